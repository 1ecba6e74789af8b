#pragma once

#include <cstddef>
#include <cstdint>

namespace KS {

// Splits an expression text into tokens, one at a time, skipping white space.
class ExpressionTokenizer {
public:
    enum class Type : uint8_t {
        kEnd,        // the terminating NUL; reading on stays here
        kNumber,     // GetNumber
        kName,       // GetName, GetNameLength: a letter, then letters, digits and '_'
        kOperator,   // GetSymbol: one of + - * / % ^
        kOpen,       // (
        kClose,      // )
        kSeparator,  // ,
        kInvalid,    // a character no token starts with
    };

    // The text must stay alive and unchanged while tokens are read. Reads the first token.
    explicit ExpressionTokenizer(const char* text);

    void Next();

    Type GetType() const { return mType; }
    double GetNumber() const { return mNumber; }
    char GetSymbol() const { return mText[mStart]; }
    const char* GetName() const { return mText + mStart; }
    size_t GetNameLength() const { return mEnd - mStart; }

    // Where a fault at this token is reported: the 1-based position of its
    // last character, or the text's length at the end (never less than 1).
    int32_t GetErrorPosition() const;

private:
    const char* mText = nullptr;
    size_t mStart = 0;  // offset of the token's first character
    size_t mEnd = 0;    // offset just after it
    double mNumber = 0.0;
    Type mType = Type::kEnd;
};

} // namespace KS
