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

// Pieces of a text cut at delimiters: the runs between them (empty runs
// dropped) and each delimiter as a piece of its own, in order. It keeps the
// first kKept pieces and the last one, and counts them all up to a limit, so
// a caller that only tells counts apart reads no further than it must, and
// nothing is allocated.
class Pieces {
public:
    static constexpr size_t kKept = 6;

    // delimiterAt(text, i) is the byte length of a delimiter starting at i, 0 for none.
    template <typename Delimiter>
    void Split(std::string_view text, Delimiter delimiterAt, size_t limit)
    {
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
    // One of the first kKept pieces.
    std::string_view operator[](size_t index) const { return mPieces[index]; }
    std::string_view Last() const { return mLast; }

private:
    void Add(std::string_view piece)
    {
        if (mCount < kKept) {
            mPieces[mCount] = piece;
        }
        mLast = piece;
        ++mCount;
    }

    std::array<std::string_view, kKept> mPieces;
    std::string_view mLast;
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
    // Its lead byte first: most bytes are not the start of the sign.
    return byte == kNotEqualSign[0] && text.substr(i, kNotEqualSign.size()) == kNotEqualSign ? kNotEqualSign.size()
                                                                                              : 0;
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

// Lines holding "::", each an upper bound on the labels to come.
size_t CountHeaders(std::string_view text)
{
    size_t count = 0;
    for (size_t at = text.find("::"); at != std::string_view::npos; at = text.find("::", at + 2)) {
        ++count;
    }
    return count;
}

class Reader {
public:
    explicit Reader(std::string_view text)
    {
        const size_t headers = CountHeaders(text);
        mScript.blocks.reserve(headers + 1);
        mScript.labels.reserve(headers);
        mScript.texts.reserve(text.size() + 1);
    }

    void Line(std::string_view line)
    {
        if (const size_t header = line.find("::"); header != std::string_view::npos) {
            Header(line.substr(header + 2));
            return;
        }
        if (!Directive(line)) {
            mScript.texts.append(line);
        }
    }
    void LineBreak() { mScript.texts.push_back('\n'); }

    DialogScript Finish()
    {
        if (mOpen.hasLabel || mOpen.hasActionName) {
            Close(PendingChoices());
        } else {
            Drop();
        }
        return std::move(mScript);
    }

private:
    bool PendingChoices() const { return mScript.options.size() > mOptionStart; }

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
        size_t first = 0;
        while (first < line.size() && (line[first] == ' ' || line[first] == '\t')) {
            ++first;
        }
        if (first == line.size() || line[first] != '[') {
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
            Close(PendingChoices());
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
            mScript.options.push_back({std::string(Trim(mParts[2])), std::string(Trim(mParts[0]))});
            return true;
        }
        if (mParts.Count() == 1) {
            const std::string both(Trim(inner));
            mScript.options.push_back({both, both});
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
        DialogScript::AutoLink& link = mScript.links.emplace_back();
        link.target.assign(target);
        if (!condition.empty()) {
            mParts.Split(condition, ComparisonDelimiter, condition.size());
            if (mParts.Count() >= 3) {
                link.condition.conditional = true;
                link.condition.left.assign(mParts[0]);
                link.condition.right.assign(mParts.Last());
                link.condition.test = TestOf(mParts[1], mParts[2]);
            }
        }
        return true;
    }

    bool Assignment(std::string_view inner)
    {
        mParts.Split(inner, [](std::string_view text, size_t i) { return ByteDelimiter(text, i, '=', '='); }, 4);
        if (mParts.Count() != 3) {
            return false;
        }
        mScript.assignments.push_back({std::string(Trim(mParts[0])), std::string(Trim(mParts[2]))});
        return true;
    }

    int32_t NextSlot() { return mScript.expressionSlots++; }

    static DialogScript::Range RangeSince(size_t first, size_t end)
    {
        return {uint32_t(first), uint32_t(end - first)};
    }

    // Appends the open block when it holds anything but links, then opens an empty one.
    void Close(bool stopAtEnd)
    {
        std::string& texts = mScript.texts;
        const bool keep = mOpen.hasActionName || mOpen.hasLabel || texts.size() > mTextStart ||
                          mScript.assignments.size() > mAssignmentStart || PendingChoices();
        if (!keep) {
            Drop();
            return;
        }
        size_t begin = mTextStart;
        size_t end = texts.size();
        while (end > begin && IsTrimmed(texts[end - 1])) {
            --end;
        }
        while (begin < end && IsTrimmed(texts[begin])) {
            ++begin;
        }
        texts.resize(end);
        texts.push_back('\0');
        mOpen.text = uint32_t(begin);
        mOpen.textLength = uint32_t(end - begin);
        mOpen.stopAtEnd = stopAtEnd;
        mOpen.assignments = RangeSince(mAssignmentStart, mScript.assignments.size());
        mOpen.options = RangeSince(mOptionStart, mScript.options.size());
        mOpen.links = RangeSince(mLinkStart, mScript.links.size());
        for (size_t i = mAssignmentStart; i < mScript.assignments.size(); ++i) {
            mScript.assignments[i].valueSlot = NextSlot();
        }
        for (size_t i = mLinkStart; i < mScript.links.size(); ++i) {
            DialogScript::Condition& condition = mScript.links[i].condition;
            if (condition.conditional) {
                condition.leftSlot = NextSlot();
                condition.rightSlot = NextSlot();
            }
        }
        if (mOpen.hasLabel) {
            mScript.labels.insert_or_assign(mOpen.label, int32_t(mScript.blocks.size()));
        }
        mScript.blocks.push_back(std::move(mOpen));
        Open();
    }

    // Forgets what the open block gathered and opens an empty one.
    void Drop()
    {
        mScript.texts.resize(mTextStart);
        mScript.assignments.resize(mAssignmentStart);
        mScript.options.resize(mOptionStart);
        mScript.links.resize(mLinkStart);
        Open();
    }

    void Open()
    {
        mOpen = DialogScript::Block();
        mTextStart = mScript.texts.size();
        mAssignmentStart = mScript.assignments.size();
        mOptionStart = mScript.options.size();
        mLinkStart = mScript.links.size();
    }

    DialogScript mScript;
    DialogScript::Block mOpen;  // its name and label; its text and lists gather at the ends of the script's arrays
    size_t mTextStart = 0;
    size_t mAssignmentStart = 0;
    size_t mOptionStart = 0;
    size_t mLinkStart = 0;
    Pieces mPieces;
    Pieces mParts;
};

} // namespace

DialogScript DialogScriptParser::Parse(std::string_view text)
{
    Reader reader(text);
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
