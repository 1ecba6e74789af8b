/*
 * Answers kerning queries straight from the raw bytes of a 'GPOS' table, without building a
 * decoded copy. The constructor walks the lookup list once and stores the offset of each distinct
 * pair subtable. PairAdvance then tries those offsets in order, and SubtableAdvance resolves the
 * first glyph through the coverage table and the pair through a sorted list or a class matrix.
 * Reads of the table go through U16, so a truncated or malformed table ends in "no kerning"
 * instead of a read past the end. Nothing changes after construction.
 */
#include "assets/GlyphPositioning.h"

#include <algorithm>
#include <bit>
#include <set>
#include <utility>

namespace KS {

namespace {

constexpr uint16_t kPairPositioning = 2;
constexpr uint16_t kExtension = 9;
// The bit of a value format that says a horizontal advance field is present.
constexpr uint16_t kXAdvance = 0x0004;

// Bytes of a value record of that format: one 16-bit field per bit set.
size_t ValueRecordSize(uint16_t format)
{
    // For example, format 0x0005 has two bits set, so its records take 4 bytes; format 0 takes
    // none.
    return size_t(std::popcount(format)) * 2;
}

} // namespace

GlyphPositioning::GlyphPositioning(std::vector<uint8_t> table) : mTable(std::move(table))
{
    // Must run after mTable holds the bytes, since it reads them through U16.
    ListLookups();
}

bool GlyphPositioning::U16(size_t at, uint16_t& out) const
{
    // The first test keeps the subtraction from wrapping around when the offset already lies past
    // the end.
    if (at > mTable.size() || mTable.size() - at < 2) {
        return false;
    }
    // Font tables are big-endian, whatever the host's byte order.
    out = uint16_t((mTable[at] << 8) | mTable[at + 1]);
    return true;
}

void GlyphPositioning::ListLookups()
{
    uint16_t major = 0;
    uint16_t list = 0;
    uint16_t count = 0;
    if (!U16(0, major) || major != 1 || !U16(8, list) || !U16(list, count)) {
        return;
    }
    // Several lookups can point at the same subtable; a repeat is dropped and does not count
    // towards the cap.
    std::set<size_t> seen;
    for (uint16_t i = 0; i < count && mPairSubtables.size() < kMaxPairSubtables; ++i) {
        uint16_t offset = 0;
        uint16_t type = 0;
        uint16_t subtables = 0;
        if (!U16(size_t(list) + 2 + size_t(i) * 2, offset)) {
            return;
        }
        const size_t lookup = size_t(list) + offset;
        // The count sits at +4 because the lookup's flags occupy +2. An unreadable or unrelated
        // lookup is skipped and the walk goes on.
        if (!U16(lookup, type) || !U16(lookup + 4, subtables) || (type != kPairPositioning && type != kExtension)) {
            continue;
        }
        for (uint16_t j = 0; j < subtables && mPairSubtables.size() < kMaxPairSubtables; ++j) {
            uint16_t at = 0;
            if (!U16(lookup + 6 + size_t(j) * 2, at)) {
                break;
            }
            size_t subtable = lookup + at;
            if (type == kExtension) {
                uint16_t extensionType = 0;
                uint16_t high = 0;
                uint16_t low = 0;
                if (!U16(subtable + 2, extensionType) || extensionType != kPairPositioning ||
                    !U16(subtable + 4, high) || !U16(subtable + 6, low)) {
                    continue;
                }
                // The 32-bit offset counts from the start of the extension subtable itself, not
                // from the lookup.
                subtable += (size_t(high) << 16) | low;
            }
            if (seen.insert(subtable).second) {
                mPairSubtables.push_back(subtable);
            }
        }
    }
}

// The outputs are meaningful only when this returns true; a glyph in a gap between ranges has
// already overwritten them.
bool GlyphPositioning::FindRange(size_t ranges, uint16_t count, uint32_t glyph, uint16_t& start,
                                 uint16_t& value) const
{
    // Records are sorted by their first glyph: the last one starting at or
    // before the glyph is the only one that can hold it. Every pair of a
    // laid-out text asks, so a font's hundreds of ranges are not walked.
    size_t low = 0;
    size_t high = count;
    while (low < high) {
        const size_t middle = low + (high - low) / 2;
        uint16_t first = 0;
        if (!U16(ranges + middle * 6, first)) {
            return false;
        }
        if (first <= glyph) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    // low is now the number of records starting at or before the glyph, so 0 means all start after
    // it. With ranges 10-20 and 30-40, glyph 25 gives low = 1, and record 0 ends at 20, so it is
    // rejected.
    uint16_t end = 0;
    if (low == 0 || !U16(ranges + (low - 1) * 6, start) || !U16(ranges + (low - 1) * 6 + 2, end) ||
        !U16(ranges + (low - 1) * 6 + 4, value)) {
        return false;
    }
    return glyph <= end;
}

int32_t GlyphPositioning::CoverageIndex(size_t coverage, uint32_t glyph) const
{
    uint16_t format = 0;
    uint16_t count = 0;
    if (!U16(coverage, format) || !U16(coverage + 2, count)) {
        return -1;
    }
    if (format == 1) {
        // Glyphs in increasing order.
        size_t low = 0;
        size_t high = count;
        while (low < high) {
            const size_t middle = (low + high) / 2;
            uint16_t value = 0;
            if (!U16(coverage + 4 + middle * 2, value)) {
                return -1;
            }
            if (value == glyph) {
                return int32_t(middle);
            }
            if (value < glyph) {
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        return -1;
    }
    uint16_t start = 0;
    uint16_t index = 0;
    if (format == 2 && FindRange(coverage + 4, count, glyph, start, index)) {
        // The record's value is the coverage index of its first glyph: a range starting at glyph
        // 40 with value 12 gives glyph 43 index 15.
        return int32_t(index) + int32_t(glyph - start);
    }
    return -1;
}

uint16_t GlyphPositioning::GlyphClass(size_t classDef, uint32_t glyph) const
{
    uint16_t format = 0;
    if (!U16(classDef, format)) {
        return 0;
    }
    if (format == 1) {
        uint16_t start = 0;
        uint16_t count = 0;
        uint16_t value = 0;
        // Testing glyph >= start first keeps the unsigned difference from wrapping.
        if (U16(classDef + 2, start) && U16(classDef + 4, count) && glyph >= start && glyph - start < count &&
            U16(classDef + 6 + size_t(glyph - start) * 2, value)) {
            return value;
        }
        return 0;
    }
    uint16_t count = 0;
    uint16_t start = 0;
    uint16_t value = 0;
    if (format == 2 && U16(classDef + 2, count) && FindRange(classDef + 4, count, glyph, start, value)) {
        return value;
    }
    return 0;
}

int32_t GlyphPositioning::XAdvance(size_t record, uint16_t format) const
{
    uint16_t value = 0;
    // Fields are stored in bit order, so the advance follows whichever lower bits are set: format
    // 0x0005 puts it 2 bytes into the record.
    if ((format & kXAdvance) == 0 || !U16(record + ValueRecordSize(format & (kXAdvance - 1)), value)) {
        return 0;
    }
    // The field is signed: 0xFFCE is -50, which pulls the pair together.
    return int16_t(value);
}

int32_t GlyphPositioning::SubtableAdvance(size_t subtable, uint32_t first, uint32_t second, bool& applies) const
{
    uint16_t format = 0;
    uint16_t coverage = 0;
    uint16_t format1 = 0;
    uint16_t format2 = 0;
    applies = false;
    // Both subtable formats begin with these four fields, and their offsets count from the
    // subtable's start.
    if (!U16(subtable, format) || !U16(subtable + 2, coverage) || !U16(subtable + 4, format1) ||
        !U16(subtable + 6, format2)) {
        return 0;
    }
    const int32_t index = CoverageIndex(subtable + coverage, first);
    if (index < 0) {
        return 0;
    }
    const size_t size1 = ValueRecordSize(format1);
    const size_t size2 = ValueRecordSize(format2);
    if (format == 1) {
        uint16_t sets = 0;
        uint16_t at = 0;
        uint16_t pairs = 0;
        if (!U16(subtable + 8, sets) || index >= sets || !U16(subtable + 10 + size_t(index) * 2, at) ||
            !U16(subtable + at, pairs)) {
            return 0;
        }
        const size_t pairSet = subtable + at;
        // A record is the second glyph's id and both value records. The second value is never
        // read, but its size is needed for the stride.
        const size_t recordSize = 2 + size1 + size2;
        // Second glyphs in increasing order.
        size_t low = 0;
        size_t high = pairs;
        while (low < high) {
            const size_t middle = (low + high) / 2;
            const size_t record = pairSet + 2 + middle * recordSize;
            uint16_t glyph = 0;
            if (!U16(record, glyph)) {
                return 0;
            }
            if (glyph == second) {
                applies = true;
                return XAdvance(record + 2, format1);
            }
            if (glyph < second) {
                low = middle + 1;
            } else {
                high = middle;
            }
        }
        // applies stays false for an unlisted pair, so PairAdvance goes on to later subtables.
        return 0;
    }
    uint16_t classDef1 = 0;
    uint16_t classDef2 = 0;
    uint16_t classes1 = 0;
    uint16_t classes2 = 0;
    if (format != 2 || !U16(subtable + 8, classDef1) || !U16(subtable + 10, classDef2) ||
        !U16(subtable + 12, classes1) || !U16(subtable + 14, classes2)) {
        return 0;
    }
    // Covering the first glyph is enough to settle the pair, so even a zero adjustment ends the
    // search.
    applies = true;
    const uint16_t class1 = GlyphClass(subtable + classDef1, first);
    const uint16_t class2 = GlyphClass(subtable + classDef2, second);
    if (class1 >= classes1 || class2 >= classes2) {
        return 0;
    }
    // The matrix is stored row by row, by first class. With 5 second classes and 2-byte records,
    // classes 2 and 3 select record 13, at 16 + 26 = 42.
    const size_t record = subtable + 16 + (size_t(class1) * classes2 + class2) * (size1 + size2);
    return XAdvance(record, format1);
}

int32_t GlyphPositioning::PairAdvance(uint32_t first, uint32_t second) const
{
    // Order decides the result: a subtable listing specific pairs overrides a class-based one only
    // if it comes earlier.
    for (const size_t subtable : mPairSubtables) {
        bool applies = false;
        const int32_t advance = SubtableAdvance(subtable, first, second, applies);
        if (applies) {
            return advance;
        }
    }
    return 0;
}

} // namespace KS
