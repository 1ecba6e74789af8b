#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "actions/ExpressionUtils.h"
#include "core/ExpressionVariable.h"
#include "core/Handle.h"

namespace KS {

class StringObject;

// Turns a designer's expression into one the evaluator reads: every
// identifier that names a record of the list, possibly with folders written
// as "a/b", is replaced by that record's canonical name. Of a run such as
// "a/b/c" the longest prefix ending before a "/" that names a record wins,
// so "a/b" is the variable b of folder a when there is one, else a divided by b.
class ExpressionIdentifierRewriter {
public:
    using IdentifierToken = ExpressionUtils::IdentifierToken;

    // Replaces the previous result. input is already lowered and free of
    // white space; pool holds the string the candidate names are canonicalized in.
    void Rewrite(const std::string& input, const std::vector<ExpressionVariable>& list, int32_t pool);

    const std::string& GetOutput() const { return mOutput; }
    const std::vector<IdentifierToken>& GetTokens() const { return mTokens; }
    // The input index the output character at index came from; index must be below the output's length.
    size_t GetSourceIndex(size_t index) const { return mSourceIndices[index]; }

private:
    // Rewrites the identifier starting at input index start; the index after it.
    size_t RewriteIdentifier(const std::string& input, size_t start, const std::vector<ExpressionVariable>& list,
                             const Handle<StringObject>& scratch);
    // Appends text that stands for the sourceLength input characters from source on.
    void Emit(std::string_view text, size_t source, size_t sourceLength);

    std::string mOutput;
    std::vector<size_t> mSourceIndices;  // one per output character
    std::vector<IdentifierToken> mTokens;
};

} // namespace KS
