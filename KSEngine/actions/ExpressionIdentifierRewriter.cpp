/*
 * Scans the input from left to right and builds three results side by side: the rewritten text,
 * the input index behind each output character, and a token for each identifier, matched or not.
 * Rewrite copies other characters one by one and leaves identifiers to RewriteIdentifier; both
 * append through Emit, which keeps text and indices the same length.
 */
#include "actions/ExpressionIdentifierRewriter.h"

#include "core/Log.h"
#include "core/StringObject.h"
#include "data/VariableDatabase.h"

namespace KS {

namespace {

// Lower case only, which is why the input has to be lowered first: a capital would be copied as a
// plain character and never looked up.
bool IsLetter(char c)
{
    return c >= 'a' && c <= 'z';
}

bool IsIdentifierCharacter(char c)
{
    return IsLetter(c) || (c >= '0' && c <= '9') || c == '_' || c == '/';
}

// Turns text into its canonical form through scratch; true when a record of the list carries that name.
bool NamesRecord(std::string& text, const std::vector<ExpressionVariable>& list, const Handle<StringObject>& scratch)
{
    scratch->Set(text);
    VariableDatabase::Canonicalize(scratch);
    text = scratch->CString();
    for (const ExpressionVariable& record : list) {
        if (record.HasName(text.c_str(), text.size())) {
            return true;
        }
    }
    return false;
}

} // namespace

void ExpressionIdentifierRewriter::Rewrite(const std::string& input, const std::vector<ExpressionVariable>& list,
                                           int32_t pool)
{
    mOutput.clear();
    mSourceIndices.clear();
    mTokens.clear();
    Handle<StringObject> scratch = StringObject::CreateFromCString("", pool);
    if (!scratch.Valid()) {
        // Unrewritten, names with folders or underscores fail to compile and are reported as unknown.
        KS_ERROR("Expression \"%s\" not rewritten: no string in pool %d", input.c_str(), pool);
        Emit(input, 0, input.size());
        return;
    }
    size_t index = 0;
    while (index < input.size()) {
        if (IsLetter(input[index])) {
            index = RewriteIdentifier(input, index, list, scratch);
        } else {
            Emit(std::string_view(input).substr(index, 1), index, 1);
            ++index;
        }
    }
}

// For "a/b/c" it tries "a/b/c", "a/b" and then "a". If "a/b" matches, 3 characters are consumed
// and the caller goes on at "/c", where the slash is copied and "c" starts a new identifier.
size_t ExpressionIdentifierRewriter::RewriteIdentifier(const std::string& input, size_t start,
                                                       const std::vector<ExpressionVariable>& list,
                                                       const Handle<StringObject>& scratch)
{
    size_t end = start;
    while (end < input.size() && IsIdentifierCharacter(input[end])) {
        ++end;
    }
    const std::string run = input.substr(start, end - start);
    IdentifierToken token;
    std::string written;
    for (size_t length = run.size(); length != 0 && token.matched == 0;) {
        token.text = run.substr(0, length);
        written = token.text;
        if (NamesRecord(written, list, scratch)) {
            token.matched = 1;
        } else {
            const size_t slash = token.text.rfind('/');
            length = slash == std::string::npos ? 0 : slash;
        }
    }
    if (token.matched == 0) {
        // With no match only the part before the first slash is taken, unchanged, so the slash
        // becomes a division and what follows gets its own lookup. The part is never empty, as a
        // run starts with a letter, so the scan always advances.
        token.text = run.substr(0, run.find('/'));
        written = token.text;
    }
    token.start = mOutput.size();
    Emit(written, start, token.text.size());
    token.end = mOutput.size();
    // Read before the token is moved from. It counts input characters, while start and end of the
    // token are output positions.
    const size_t consumed = token.text.size();
    mTokens.push_back(std::move(token));
    return start + consumed;
}

void ExpressionIdentifierRewriter::Emit(std::string_view text, size_t source, size_t sourceLength)
{
    mOutput += text;
    for (size_t i = 0; i < text.size(); ++i) {
        // A rewritten name may be longer than what it came from: its extra characters map to its last one.
        mSourceIndices.push_back(source + (i < sourceLength ? i : sourceLength - 1));
    }
}

} // namespace KS
