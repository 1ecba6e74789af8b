#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace KS {

// The pair kerning of a font's glyph-positioning table ('GPOS'): the
// horizontal advance adjustment of pair-positioning lookups (type 2, and
// type 2 behind an extension lookup, type 9), in font units. Every offset
// the table states is checked against its bytes; the subtables are listed
// once when loading, each once, so no table makes a query loop for long.
class GlyphPositioning {
public:
    // Pair subtables beyond this are not searched.
    static constexpr size_t kMaxPairSubtables = 4096;

    // A table of no pair lookups (or no table) finds no kerning.
    explicit GlyphPositioning(std::vector<uint8_t> table);

    bool Empty() const { return mPairSubtables.empty(); }
    // The advance adjustment of the first pair subtable that applies: one
    // listing the pair, or a class-based one covering the first glyph; 0
    // when none does.
    int32_t PairAdvance(uint32_t first, uint32_t second) const;

private:
    bool U16(size_t at, uint16_t& out) const;
    // The range record (start, end, value) of count records at ranges holding the glyph.
    bool FindRange(size_t ranges, uint16_t count, uint32_t glyph, uint16_t& start, uint16_t& value) const;
    // The index of the glyph in the coverage table at that offset; -1 when not covered.
    int32_t CoverageIndex(size_t coverage, uint32_t glyph) const;
    // The class of the glyph in the class definition at that offset; 0 for none.
    uint16_t GlyphClass(size_t classDef, uint32_t glyph) const;
    // The XAdvance of a value record of that format at that offset, 0 when it has none.
    int32_t XAdvance(size_t record, uint16_t format) const;
    int32_t SubtableAdvance(size_t subtable, uint32_t first, uint32_t second, bool& applies) const;
    void ListLookups();

    std::vector<uint8_t> mTable;
    std::vector<size_t> mPairSubtables;  // offsets into the table, in lookup order
};

} // namespace KS
