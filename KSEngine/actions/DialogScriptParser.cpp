#include "actions/DialogScriptParser.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/Log.h"

namespace KS {

namespace {

constexpr std::string_view kNotEqualSign = "\xE2\x89\xA0";
constexpr size_t kNone = std::string_view::npos;

// Space, tab, line feed, vertical tab, form feed and carriage return, as one bit test.
bool IsTrimmed(char byte)
{
    constexpr uint64_t kTrimmed = (uint64_t(1) << ' ') | (uint64_t(0x1F) << '\t');
    const unsigned char code = static_cast<unsigned char>(byte);
    return code <= ' ' && ((kTrimmed >> code) & 1) != 0;
}

// [first, last) of the items without the ones 'drop' holds for at either end.
struct Kept {
    size_t first = 0;
    size_t last = 0;
};

template <typename Items, typename Drop>
Kept KeptOf(const Items& items, Drop drop)
{
    Kept kept{0, items.size()};
    while (kept.first < kept.last && drop(items[kept.first])) {
        ++kept.first;
    }
    while (kept.last > kept.first && drop(items[kept.last - 1])) {
        --kept.last;
    }
    return kept;
}

std::string_view Trim(std::string_view text)
{
    const Kept kept = KeptOf(text, IsTrimmed);
    return {text.data() + kept.first, kept.last - kept.first};
}

// Where a delimiter starts and how many bytes it takes; at is kNone for none.
struct Cut {
    size_t at = kNone;
    size_t length = 0;
};

Cut FindByte(std::string_view text, size_t from, char byte)
{
    if (from >= text.size()) {
        return {};
    }
    const void* found = std::memchr(text.data() + from, byte, text.size() - from);
    return found != nullptr ? Cut{size_t(static_cast<const char*>(found) - text.data()), 1} : Cut{};
}

// Bytes equal to 'byte' in a word of eight: the lowest flagged byte is the
// first match (flags above it may be false), which is all a search needs.
uint64_t MatchesIn(uint64_t word, unsigned char byte)
{
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    const uint64_t x = word ^ (kOnes * byte);
    return (x - kOnes) & ~x & (kOnes << 7);
}

// The first of the bytes from 'from' on, eight bytes at a time: directive
// lines are short and read more than once, so this is the parse's inner loop
// and it is not worth a call.
template <char... kBytes>
Cut FindAny(std::string_view text, size_t from)
{
    size_t i = from;
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + sizeof(uint64_t) <= text.size(); i += sizeof(uint64_t)) {
            uint64_t word;
            std::memcpy(&word, text.data() + i, sizeof(word));
            const uint64_t matches = (MatchesIn(word, kBytes) | ...);
            if (matches != 0) {
                return {i + size_t(std::countr_zero(matches)) / 8, 1};
            }
        }
    }
    for (; i < text.size(); ++i) {
        if (((text[i] == kBytes) || ...)) {
            return {i, 1};
        }
    }
    return {};
}

// Calls visit(at) at each of the bytes from 'from' on, in order, until it
// returns false; where it stopped, kNone when the text ran out. One pass
// tells a directive's delimiters apart where one search each would read the
// line again.
template <char... kBytes, typename Visit>
size_t VisitEach(std::string_view text, size_t from, Visit visit)
{
    size_t i = from;
    if constexpr (std::endian::native == std::endian::little) {
        for (; i + sizeof(uint64_t) <= text.size(); i += sizeof(uint64_t)) {
            uint64_t word;
            std::memcpy(&word, text.data() + i, sizeof(word));
            // Flags above the first match may be false, so each is checked.
            for (uint64_t matches = (MatchesIn(word, kBytes) | ...); matches != 0; matches &= matches - 1) {
                const size_t at = i + size_t(std::countr_zero(matches)) / 8;
                if (((text[at] == kBytes) || ...) && !visit(at)) {
                    return at;
                }
            }
        }
    }
    for (; i < text.size(); ++i) {
        if (((text[i] == kBytes) || ...) && !visit(i)) {
            return i;
        }
    }
    return kNone;
}

// The first "->" of the text; kNone when there is none.
size_t FindArrow(std::string_view text)
{
    for (Cut dash = FindAny<'-'>(text, 0); dash.at != kNone; dash = FindAny<'-'>(text, dash.at + 1)) {
        if (dash.at + 1 < text.size() && text[dash.at + 1] == '>') {
            return dash.at;
        }
    }
    return kNone;
}

Cut FindComparison(std::string_view text, size_t from)
{
    for (size_t i = from; i < text.size(); ++i) {
        const char byte = text[i];
        if (byte == '=' || byte == '<' || byte == '>' || byte == '!') {
            return {i, 1};
        }
        // Its lead byte first: most bytes are not the start of the sign.
        if (byte == kNotEqualSign[0] && text.substr(i, kNotEqualSign.size()) == kNotEqualSign) {
            return {i, kNotEqualSign.size()};
        }
    }
    return {};
}

// Pieces of a text cut at delimiters: the runs between them (empty runs
// dropped) and each delimiter as a piece of its own, in order. It keeps the
// first kKept pieces and the last one, and counts them all up to a limit, so
// a caller that only tells counts apart reads no further than it must, and
// nothing is allocated.
class Pieces {
public:
    static constexpr size_t kKept = 3;

    // find(text, from) is the first delimiter at or after from.
    template <typename Find>
    void Split(std::string_view text, Find find, size_t limit)
    {
        mCount = 0;
        size_t runStart = 0;
        while (mCount < limit) {
            const Cut cut = find(text, runStart);
            if (cut.at == kNone) {
                if (runStart < text.size()) {
                    Add(text.substr(runStart));
                }
                return;
            }
            if (cut.at > runStart) {
                Add(text.substr(runStart, cut.at - runStart));
                if (mCount == limit) {
                    return;
                }
            }
            Add(text.substr(cut.at, cut.length));
            runStart = cut.at + cut.length;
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

// Where the piece of the line at 'at' ends: a bracket is a piece of its
// own, any other run goes up to the next bracket. 'at' itself past the end.
size_t PieceEnd(std::string_view line, size_t at)
{
    if (at >= line.size()) {
        return at;
    }
    if (line[at] == '[' || line[at] == ']') {
        return at + 1;
    }
    const size_t bracket = FindAny<'[', ']'>(line, at).at;
    return bracket != kNone ? bracket : line.size();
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

bool Blank(std::string_view text)
{
    for (const char byte : text) {
        if (!IsTrimmed(byte)) {
            return false;
        }
    }
    return true;
}

// The script's bytes are copied once, and every piece a block names is a
// range of the copy with a NUL put after it: the byte after a piece is a
// delimiter or white space of its line, which no other piece holds. Pieces
// are cut from the source, so those NULs never change what is read. Text
// lines are not copied: a run of them between directives is noted, and only
// a block text with words in more than one run is joined at the end.
// The copy is made a stretch at a time just ahead of the lines read, so the
// NULs go into bytes still in the cache, not into a copy of a long script
// made up front and long since written back.
class Reader {
public:
    explicit Reader(std::string_view text) : mSource(text), mNextHeader(text.find("::"))
    {
        const size_t headers = CountHeaders();
        // Each header line opens a labelled block, so these are used in full.
        mScript.blocks.reserve(headers + 1);
        mScript.labels.Reserve(headers);
        // A passage has a few of each, often a choice of two: a first guess that saves growing from nothing.
        mScript.assignments.reserve(headers);
        mScript.options.reserve(headers * 2);
        mScript.optionLines.reserve(headers * 2);
        mScript.links.reserve(headers);
        // Its own NUL ends a piece at the end of the script, whatever is added after.
        mScript.bytes.reserve(text.size() + 1);
    }

    // A line without its line feed, at [start, end) of the source; number counts from 1.
    void Line(size_t start, size_t end, uint32_t number)
    {
        mLine = number;
        CopyThrough(end);
        const std::string_view line = mSource.substr(start, end - start);
        if (const size_t header = NextHeaderFrom(start); header < end) {
            TakeTextUpTo(start);
            Header(mSource.substr(header + 2, end - header - 2));
        } else if (Directive(line, start)) {
            TakeTextUpTo(start);
        } else {
            NoteMalformed(line);
            return;
        }
        mRunStart = end;  // the line feed after a directive is text
    }

    DialogScript Finish()
    {
        CopyThrough(mSource.size());
        TakeTextUpTo(mSource.size());
        if (mOpen.hasLabel || mOpen.hasActionName) {
            Close(PendingChoices());
        } else {
            Drop();
        }
        SetPendingLabel();
        NoteMissingLabels();
        const uint32_t joinedAt = uint32_t(mScript.bytes.size());
        for (const uint32_t block : mJoinedBlocks) {
            mScript.blocks[block].text.at += joinedAt;
        }
        mScript.bytes.append(mJoined);
        return std::move(mScript);
    }

private:
    // Copies the source on to at least byte 'at' (its end: the NUL after it).
    void CopyThrough(size_t at)
    {
        constexpr size_t kStretch = 16 << 10;  // well inside the first cache level
        std::string& bytes = mScript.bytes;
        if (at < bytes.size()) {
            return;
        }
        const size_t upTo = std::min(mSource.size(), std::max(at + 1, bytes.size() + kStretch));
        bytes.append(mSource.substr(bytes.size(), upTo - bytes.size()));
        if (at >= mSource.size()) {
            bytes.push_back('\0');
        }
    }

    // Lines with a "::". One search runs on to the next header over all the
    // lines between, instead of one search per line.
    size_t CountHeaders() const
    {
        size_t count = 0;
        for (size_t at = mNextHeader; at != kNone;) {
            ++count;
            const size_t feed = FindByte(mSource, at + 2, '\n').at;
            at = feed != kNone ? mSource.find("::", feed + 1) : kNone;
        }
        return count;
    }

    // The first "::" from the line start on; kNone when there is none. A "::"
    // never spans a line feed, so one before the line's end is in the line;
    // one found from an earlier line start is still the first until passed.
    size_t NextHeaderFrom(size_t lineStart)
    {
        if (mNextHeader < lineStart) {
            mNextHeader = mSource.find("::", lineStart);
        }
        return mNextHeader;
    }

    bool PendingChoices() const { return mScript.options.size() > mOptionStart; }

    void TakeTextUpTo(size_t end)
    {
        if (end > mRunStart) {
            mRuns.push_back(mSource.substr(mRunStart, end - mRunStart));
            mRunStart = end;
        }
    }

    // The piece of the source as a piece of the script.
    DialogScript::Text Piece(std::string_view piece)
    {
        const size_t at = size_t(piece.data() - mSource.data());
        mScript.bytes[at + piece.size()] = '\0';
        return {uint32_t(at), uint32_t(piece.size())};
    }

    // The open block's runs of text joined and trimmed.
    DialogScript::Text BlockText()
    {
        const auto [first, last] = KeptOf(mRuns, Blank);
        if (first == last) {
            return {};
        }
        if (last - first == 1) {
            return Piece(Trim(mRuns[first]));
        }
        std::string_view head = mRuns[first];
        while (IsTrimmed(head.front())) {
            head.remove_prefix(1);
        }
        std::string_view tail = mRuns[last - 1];
        while (IsTrimmed(tail.back())) {
            tail.remove_suffix(1);
        }
        // Joined texts go after the copy once it is whole, in the order they were joined.
        const size_t at = mJoined.size();
        mJoined.append(head);
        for (size_t i = first + 1; i + 1 < last; ++i) {
            mJoined.append(mRuns[i]);
        }
        mJoined.append(tail);
        const size_t length = mJoined.size() - at;
        mJoined.push_back('\0');
        mJoinedBlocks.push_back(uint32_t(mScript.blocks.size()));
        return {uint32_t(at), uint32_t(length)};
    }

    void Header(std::string_view rest)
    {
        rest = rest.substr(0, rest.find('['));
        rest = rest.substr(0, rest.find('{'));
        Close(true);
        mOpen.hasLabel = true;
        mOpen.label = Piece(Trim(rest));
    }

    // False when the line is plain text.
    bool Directive(std::string_view line, size_t start)
    {
        // Most lines are text: only a '[' first, or after spaces and tabs, can start a directive.
        size_t first = 0;
        while (first < line.size() && (line[first] == ' ' || line[first] == '\t')) {
            ++first;
        }
        if (first + 1 >= line.size() || line[first] != '[') {
            return false;
        }
        const char second = line[first + 1];
        if (second == '[') {
            if (first + 2 < line.size() && line[first + 2] != '[' && line[first + 2] != ']') {
                return QuickChoice(line, first + 2, start);
            }
        } else if (second != ']') {
            return QuickDirective(line, first + 1, start);
        }
        return CutDirective(line, first, start);
    }

    // A line of '[[' and a text without brackets at 'from': one pass finds
    // its bars and closing bracket. Any other choice is cut in full.
    bool QuickChoice(std::string_view line, size_t from, size_t start)
    {
        size_t bar = kNone;
        bool oneBar = true;
        const size_t close = VisitEach<'[', ']', '|'>(line, from, [&](size_t at) {
            if (line[at] != '|') {
                return false;
            }
            oneBar = bar == kNone;
            bar = at;
            return oneBar;
        });
        if (close == kNone || close + 1 >= line.size() || line[close] == '|') {
            return CutDirective(line, from - 2, start);
        }
        if (bar == kNone) {
            const std::string_view inner = Trim(line.substr(from, close - from));
            AddOption(inner, inner);
            return true;
        }
        if (bar == from || bar + 1 == close) {
            return CutDirective(line, from - 2, start);
        }
        AddOption(Trim(line.substr(bar + 1, close - bar - 1)), Trim(line.substr(from, bar - from)));
        return true;
    }

    // A line of '[' and no second bracket: one pass up to the closing
    // bracket finds its first arrow and its signs of equality.
    bool QuickDirective(std::string_view line, size_t from, size_t start)
    {
        size_t arrow = kNone;
        size_t equals = kNone;
        bool oneEquals = true;
        const size_t close = VisitEach<'[', ']', '-', '='>(line, from, [&](size_t at) {
            const char byte = line[at];
            if (byte == '-') {
                if (arrow == kNone && at + 1 < line.size() && line[at + 1] == '>') {
                    arrow = at;
                }
                return true;
            }
            if (byte == '=') {
                oneEquals = equals == kNone;
                equals = oneEquals ? at : equals;
                return true;
            }
            return false;
        });
        if (close == kNone) {
            return false;
        }
        const std::string_view inner = Trim(line.substr(from, close - from));
        const size_t innerStart = size_t(inner.data() - line.data());
        if (arrow != kNone) {
            return Link(inner.substr(0, arrow - innerStart), inner.substr(arrow - innerStart + 2));
        }
        if (equals == kNone) {
            Command(inner, start);
            return true;
        }
        const size_t innerEnd = innerStart + inner.size();
        if (!oneEquals || equals == innerStart || equals + 1 == innerEnd) {
            return Assignment(inner);
        }
        AddAssignment(line.substr(innerStart, equals - innerStart), line.substr(equals + 1, innerEnd - equals - 1));
        return true;
    }

    // Any directive line, cut piece by piece; 'first' is its first bracket.
    bool CutDirective(std::string_view line, size_t first, size_t start)
    {
        // The line cut at brackets, each bracket a piece of its own: the
        // opening one needs two pieces after it, a choice's "[[" four.
        const size_t afterFirst = PieceEnd(line, first + 1);
        if (afterFirst >= line.size()) {
            return false;
        }
        if (line[first + 1] == '[') {
            const size_t afterSecond = PieceEnd(line, afterFirst);
            if (afterSecond < line.size() && PieceEnd(line, afterSecond) < line.size()) {
                return Choice(line.substr(afterFirst, afterSecond - afterFirst));
            }
            Note(mLine, "a choice \"[[\" that is not closed by \"]]\"");
        }
        const std::string_view inner = Trim(line.substr(first + 1, afterFirst - first - 1));
        if (const size_t arrow = FindArrow(inner); arrow != kNone) {
            return Link(inner.substr(0, arrow), inner.substr(arrow + 2));
        }
        if (FindAny<'='>(inner, 0).at == kNone) {
            Command(inner, start);
            return true;
        }
        return Assignment(inner);
    }

    void Command(std::string_view name, size_t start)
    {
        TakeTextUpTo(start);
        Close(PendingChoices());
        mOpen.hasActionName = true;
        mOpen.actionName = Piece(name);
    }

    bool Choice(std::string_view inner)
    {
        mParts.Split(inner, FindAny<'|'>, 4);
        if (mParts.Count() == 3) {
            AddOption(Trim(mParts[2]), Trim(mParts[0]));
            return true;
        }
        if (mParts.Count() == 1) {
            AddOption(Trim(inner), Trim(inner));
            return true;
        }
        return false;
    }

    void AddOption(std::string_view target, std::string_view text)
    {
        DialogScript::BranchOption& option = mScript.options.emplace_back();
        option.target = Piece(target);
        option.text = Piece(text);
        mScript.optionLines.push_back(mLine);
    }

    // A line that starts as a choice or an assignment but is none is shown
    // as text; the designer is told where.
    void NoteMalformed(std::string_view line)
    {
        const std::string_view trimmed = Trim(line);
        if (trimmed.size() < 2 || trimmed[0] != '[') {
            return;
        }
        if (trimmed[1] == '[') {
            Note(mLine, "a choice that is not written [[text|label]], shown as text");
        } else if (trimmed.find('=') != kNone && FindArrow(trimmed) == kNone) {
            Note(mLine, "an assignment that is not written [variable = value], shown as text");
        }
    }

    // Choices and links whose label no block has; their lines are kept apart
    // from the links themselves, which a frame reads.
    void NoteMissingLabels()
    {
        for (size_t i = 0; i < mScript.options.size(); ++i) {
            const std::string_view target = mScript.View(mScript.options[i].target);
            if (mScript.FindLabel(target) < 0) {
                Note(mScript.optionLines[i], "a choice leads to \"" + std::string(target) + "\", which no block is labelled");
            }
        }
        for (size_t i = 0; i < mScript.links.size(); ++i) {
            const std::string_view target = mScript.View(mScript.links[i].target);
            if (mScript.FindLabel(target) < 0) {
                Note(mLinkLines[i], "a link leads to \"" + std::string(target) + "\", which no block is labelled");
            }
        }
        std::stable_sort(mScript.problems.begin(), mScript.problems.end(),
                         [](const DialogScript::Problem& a, const DialogScript::Problem& b) { return a.line < b.line; });
    }

    void Note(uint32_t line, std::string_view what)
    {
        DialogScript::Problem& problem = mScript.problems.emplace_back();
        problem.line = line;
        problem.what.assign(what.data(), what.size());
    }

    bool Link(std::string_view condition, std::string_view target)
    {
        target = Trim(target);
        if (target.empty()) {
            return false;
        }
        DialogScript::AutoLink& link = mScript.links.emplace_back();
        link.target = Piece(target);
        mLinkLines.push_back(mLine);
        if (!condition.empty()) {
            mParts.Split(condition, FindComparison, condition.size());
            if (mParts.Count() >= 3) {
                link.condition.conditional = true;
                link.condition.left = Piece(mParts[0]);
                link.condition.right = Piece(mParts.Last());
                link.condition.test = TestOf(mParts[1], mParts[2]);
            }
        }
        return true;
    }

    bool Assignment(std::string_view inner)
    {
        mParts.Split(inner, FindAny<'='>, 4);
        if (mParts.Count() != 3) {
            return false;
        }
        AddAssignment(mParts[0], mParts[2]);
        return true;
    }

    void AddAssignment(std::string_view variable, std::string_view value)
    {
        DialogScript::VariableAssignment& assignment = mScript.assignments.emplace_back();
        assignment.variable = Piece(Trim(variable));
        assignment.value = Piece(Trim(value));
    }

    int32_t NextSlot() { return mScript.expressionSlots++; }

    static DialogScript::Range RangeSince(size_t first, size_t end)
    {
        return {uint32_t(first), uint32_t(end - first)};
    }

    // Appends the open block when it holds anything but links, then opens an empty one.
    void Close(bool stopAtEnd)
    {
        const bool keep = mOpen.hasActionName || mOpen.hasLabel || !mRuns.empty() ||
                          mScript.assignments.size() > mAssignmentStart || PendingChoices();
        if (!keep) {
            Drop();
            return;
        }
        mOpen.text = BlockText();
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
            const uint32_t hash = DialogScriptLabels::HashOf(mScript.View(mOpen.label));
            mScript.labels.Prefetch(hash);
            SetPendingLabel();
            mPendingLabel = {mOpen.label, hash, int32_t(mScript.blocks.size())};
        }
        mScript.blocks.push_back(std::move(mOpen));
        Open();
    }

    void SetPendingLabel()
    {
        if (mPendingLabel.block >= 0) {
            mScript.labels.Set(mScript.View(mPendingLabel.label), mPendingLabel.hash, mPendingLabel.block);
        }
    }

    // Forgets what the open block gathered and opens an empty one.
    void Drop()
    {
        mScript.assignments.resize(mAssignmentStart);
        mScript.options.resize(mOptionStart);
        mScript.optionLines.resize(mOptionStart);
        mScript.links.resize(mLinkStart);
        mLinkLines.resize(mLinkStart);
        Open();
    }

    void Open()
    {
        mOpen = DialogScript::Block();
        mRuns.clear();
        mAssignmentStart = mScript.assignments.size();
        mOptionStart = mScript.options.size();
        mLinkStart = mScript.links.size();
    }

    std::string_view mSource;
    size_t mRunStart = 0;  // where the text not yet in the block's text starts
    size_t mNextHeader;  // the first "::" not before the last line read
    DialogScript mScript;
    DialogScript::Block mOpen;  // its name and label; its lists gather at the ends of the script's arrays
    std::vector<std::string_view> mRuns;  // the open block's runs of text, in order
    std::string mJoined;                  // block texts joined from several runs, each with its NUL
    std::vector<uint32_t> mJoinedBlocks;  // the blocks whose text is in mJoined, their 'at' relative to it
    // The last label closed: it goes into the table a block later, when its slot has come in.
    struct PendingLabel {
        DialogScript::Text label;
        uint32_t hash = 0;
        int32_t block = -1;  // -1: none
    };
    PendingLabel mPendingLabel;
    uint32_t mLine = 0;                 // of the line being read, from 1
    std::vector<uint32_t> mLinkLines;   // the line of each link, from 1
    size_t mAssignmentStart = 0;
    size_t mOptionStart = 0;
    size_t mLinkStart = 0;
    Pieces mParts;
};

} // namespace

DialogScript DialogScriptParser::Parse(std::string_view text, size_t maxBytes)
{
    if (text.size() > std::min(maxBytes, kMaxScriptBytes)) {
        KS_ERROR("Dialog script of %zu bytes is over the %zu bytes a script may have; nothing read", text.size(),
                 std::min(maxBytes, kMaxScriptBytes));
        text = std::string_view();
    }
    Reader reader(text);
    uint32_t number = 0;
    for (size_t start = 0; start < text.size();) {
        const void* feed = std::memchr(text.data() + start, '\n', text.size() - start);
        const size_t end = feed != nullptr ? size_t(static_cast<const char*>(feed) - text.data()) : text.size();
        ++number;
        if (end > start) {
            reader.Line(start, end, number);
        }
        start = end + 1;
    }
    return reader.Finish();
}

} // namespace KS
