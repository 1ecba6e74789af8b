/*
 * Splits an expression text into tokens on demand, holding just the current one as a pair of
 * offsets into the caller's text. The constructor reads the first token, and each later Next
 * starts where the previous token ended. CLocaleNumber decides how far a number reaches.
 */
#include "core/ExpressionTokenizer.h"

#include <cstdint>
#include <cstring>

#include "core/CLocaleNumber.h"

namespace KS {

namespace {

bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

ExpressionTokenizer::ExpressionTokenizer(const char* text) : mText(text)
{
    Next();
}

void ExpressionTokenizer::Next()
{
    mStart = mEnd;
    while (IsSpace(mText[mStart])) {
        ++mStart;
    }
    mEnd = mStart + 1;
    const char c = mText[mStart];
    // Tested before the operators because strchr also finds the terminating NUL in its set.
    if (c == '\0') {
        mType = Type::kEnd;
        // The end stays on the NUL, so another Next stops here again instead of reading past the
        // text.
        mEnd = mStart;
    } else if (IsDigit(c) || c == '.') {
        char* end = nullptr;
        mNumber = CLocaleNumber::ParseDouble(mText + mStart, &end);
        // A lone "." converts nothing.
        if (end == mText + mStart) {
            mType = Type::kInvalid;
        } else {
            mType = Type::kNumber;
            mEnd = size_t(end - mText);
        }
    } else if (IsLetter(c)) {
        mType = Type::kName;
        while (IsLetter(mText[mEnd]) || IsDigit(mText[mEnd]) || mText[mEnd] == '_') {
            ++mEnd;
        }
    } else if (std::strchr("+-*/%^", c) != nullptr) {
        mType = Type::kOperator;
    } else if (c == '(') {
        mType = Type::kOpen;
    } else if (c == ')') {
        mType = Type::kClose;
    } else if (c == ',') {
        mType = Type::kSeparator;
    } else {
        mType = Type::kInvalid;
    }
}

int32_t ExpressionTokenizer::GetErrorPosition() const
{
    // An empty text ends at offset 0, but the parser reserves 0 for success.
    if (mEnd == 0) {
        return 1;
    }
    return mEnd > size_t(INT32_MAX) ? INT32_MAX : int32_t(mEnd);
}

} // namespace KS
