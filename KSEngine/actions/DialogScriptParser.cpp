#include "actions/DialogScriptParser.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace KS {

namespace {

constexpr std::string_view kNotEqualSign = "\xE2\x89\xA0";
// A directive needs at most this many pieces of its line to be told apart.
constexpr size_t kDirectivePieces = 6;

bool IsTrimmed(char byte)
{
    return byte == ' ' || (byte >= '\t' && byte <= '\r');
}

std::string_view Trim(std::string_view text)
{
    while (!text.empty() && IsTrimmed(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsTrimmed(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

void TrimInPlace(std::string& text)
{
    size_t end = text.size();
    while (end > 0 && IsTrimmed(text[end - 1])) {
        --end;
    }
    size_t start = 0;
    while (start < end && IsTrimmed(text[start])) {
        ++start;
    }
    text.erase(end);
    text.erase(0, start);
}

// Pieces of a text cut at delimiters: the runs between them (empty runs
// dropped) and each delimiter as a piece of its own, in order. Stops once it
// holds limit pieces, so a caller that only tells counts apart reads no further.
class Pieces {
public:
    // delimiterAt(text, i) is the byte length of a delimiter starting at i, 0 for none.
    template <typename Delimiter>
    void Split(std::string_view text, Delimiter delimiterAt, size_t limit)
    {
        mPieces.clear();
        mCount = 0;
        size_t runStart = 0;
        size_t i = 0;
        while (i < text.size() && mCount < limit) {
            const size_t length = delimiterAt(text, i);
            if (length == 0) {
                ++i;
                continue;
            }
            if (i > runStart) {
                Add(text.substr(runStart, i - runStart));
                if (mCount == limit) {
                    return;
                }
            }
            Add(text.substr(i, length));
            i += length;
            runStart = i;
        }
        if (mCount < limit && runStart < text.size()) {
            Add(text.substr(runStart));
        }
    }
    size_t Count() const { return mCount; }
    std::string_view operator[](size_t index) const { return mPieces[index]; }

private:
    void Add(std::string_view piece)
    {
        mPieces.push_back(piece);
        ++mCount;
    }

    std::vector<std::string_view> mPieces;
    size_t mCount = 0;
};

size_t ByteDelimiter(std::string_view text, size_t i, char a, char b)
{
    return text[i] == a || text[i] == b ? 1 : 0;
}

size_t ComparisonDelimiter(std::string_view text, size_t i)
{
    const char byte = text[i];
    if (byte == '=' || byte == '<' || byte == '>' || byte == '!') {
        return 1;
    }
    return text.substr(i, kNotEqualSign.size()) == kNotEqualSign ? kNotEqualSign.size() : 0;
}

bool OnlySpacesAndTabs(std::string_view text)
{
    for (const char byte : text) {
        if (byte != ' ' && byte != '\t') {
            return false;
        }
    }
    return true;
}

// The test of a condition from its second and third pieces.
int32_t TestOf(std::string_view op, std::string_view next)
{
    if ((op == "!" && next == "=") || op == kNotEqualSign) {
        return DialogScript::kNotEqual;
    }
    if (op == "<") {
        return next == "=" ? DialogScript::kLessOrEqual : DialogScript::kLess;
    }
    if (op == ">") {
        return next == "=" ? DialogScript::kGreaterOrEqual : DialogScript::kGreater;
    }
    return DialogScript::kEqual;
}

class Reader {
public:
    void Line(std::string_view line)
    {
        if (const size_t header = line.find("::"); header != std::string_view::npos) {
            Header(line.substr(header + 2));
            return;
        }
        if (!Directive(line)) {
            mOpen.text.append(line);
        }
    }
    void LineBreak() { mOpen.text.push_back('\n'); }

    DialogScript Finish()
    {
        if (mOpen.hasLabel || mOpen.hasActionName) {
            Close(!mChoices.empty());
        }
        return std::move(mScript);
    }

private:
    void Header(std::string_view rest)
    {
        rest = rest.substr(0, rest.find('['));
        rest = rest.substr(0, rest.find('{'));
        Close(true);
        mOpen.hasLabel = true;
        mOpen.label.assign(Trim(rest));
    }

    // False when the line is plain text.
    bool Directive(std::string_view line)
    {
        // Most lines are text: only a '[' first, or after spaces and tabs, can start a directive.
        const size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos || line[first] != '[') {
            return false;
        }
        mPieces.Split(line, [](std::string_view text, size_t i) { return ByteDelimiter(text, i, '[', ']'); },
                      kDirectivePieces);
        const size_t count = mPieces.Count();
        if (count < 3) {
            return false;
        }
        const size_t k = mPieces[0] == "[" ? 0 : (OnlySpacesAndTabs(mPieces[0]) ? 1 : 2);
        if (k > 1 || count < k + 3 || mPieces[k] != "[") {
            return false;
        }
        if (mPieces[k + 1] == "[" && count >= k + 5) {
            return Choice(mPieces[k + 2]);
        }
        const std::string_view inner = Trim(mPieces[k + 1]);
        if (const size_t arrow = inner.find("->"); arrow != std::string_view::npos) {
            return Link(inner.substr(0, arrow), inner.substr(arrow + 2));
        }
        if (inner.find('=') == std::string_view::npos) {
            Close(!mChoices.empty());
            mOpen.hasActionName = true;
            mOpen.actionName.assign(inner);
            return true;
        }
        return Assignment(inner);
    }

    bool Choice(std::string_view inner)
    {
        mParts.Split(inner, [](std::string_view text, size_t i) { return ByteDelimiter(text, i, '|', '|'); }, 4);
        if (mParts.Count() == 3) {
            mChoices.push_back({std::string(Trim(mParts[2])), std::string(Trim(mParts[0]))});
            return true;
        }
        if (mParts.Count() == 1) {
            const std::string both(Trim(inner));
            mChoices.push_back({both, both});
            return true;
        }
        return false;
    }

    bool Link(std::string_view condition, std::string_view target)
    {
        target = Trim(target);
        if (target.empty()) {
            return false;
        }
        DialogScript::AutoLink link;
        link.target.assign(target);
        if (!condition.empty()) {
            mParts.Split(condition, ComparisonDelimiter, condition.size());
            if (mParts.Count() >= 3) {
                link.condition.conditional = true;
                link.condition.left.assign(mParts[0]);
                link.condition.right.assign(mParts[mParts.Count() - 1]);
                link.condition.test = TestOf(mParts[1], mParts[2]);
            }
        }
        mLinks.push_back(std::move(link));
        return true;
    }

    bool Assignment(std::string_view inner)
    {
        mParts.Split(inner, [](std::string_view text, size_t i) { return ByteDelimiter(text, i, '=', '='); }, 4);
        if (mParts.Count() != 3) {
            return false;
        }
        mAssignments.push_back({std::string(Trim(mParts[0])), std::string(Trim(mParts[2]))});
        return true;
    }

    int32_t NextSlot() { return mScript.expressionSlots++; }

    // Appends the open block when it holds anything but links, then opens an empty one.
    void Close(bool stopAtEnd)
    {
        const bool keep = mOpen.hasActionName || mOpen.hasLabel || !mOpen.text.empty() || !mAssignments.empty() ||
                          !mChoices.empty();
        if (keep) {
            DialogScript::Block& block = mScript.blocks.emplace_back(std::move(mOpen));
            TrimInPlace(block.text);
            block.stopAtEnd = stopAtEnd;
            block.assignments = std::move(mAssignments);
            block.options = std::move(mChoices);
            block.links = std::move(mLinks);
            for (DialogScript::VariableAssignment& assignment : block.assignments) {
                assignment.valueSlot = NextSlot();
            }
            for (DialogScript::AutoLink& link : block.links) {
                if (link.condition.conditional) {
                    link.condition.leftSlot = NextSlot();
                    link.condition.rightSlot = NextSlot();
                }
            }
            if (block.hasLabel) {
                mScript.labels.insert_or_assign(block.label, int32_t(mScript.blocks.size() - 1));
            }
        }
        ResetOpen();
        mAssignments.clear();
        mChoices.clear();
        mLinks.clear();
    }

    // The open block emptied in place; a moved-from block keeps no text.
    void ResetOpen()
    {
        mOpen.hasActionName = false;
        mOpen.actionName.clear();
        mOpen.hasLabel = false;
        mOpen.label.clear();
        mOpen.text.clear();
    }

    DialogScript mScript;
    DialogScript::Block mOpen;  // its name, label and text as accumulated; the lists below fill it when it closes
    std::vector<DialogScript::VariableAssignment> mAssignments;
    std::vector<DialogScript::BranchOption> mChoices;
    std::vector<DialogScript::AutoLink> mLinks;
    Pieces mPieces;
    Pieces mParts;
};

} // namespace

DialogScript DialogScriptParser::Parse(std::string_view text)
{
    Reader reader;
    size_t start = 0;
    while (start < text.size()) {
        const size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            reader.Line(text.substr(start));
            break;
        }
        if (end > start) {
            reader.Line(text.substr(start, end - start));
        }
        reader.LineBreak();
        start = end + 1;
    }
    return reader.Finish();
}

} // namespace KS
