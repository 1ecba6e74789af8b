#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "assets/AssetTestSupport.h"
#include "assets/GlyphPositioning.h"

namespace {

using KS::GlyphPositioning;

// Big-endian fields of a hand-made table.
class Table {
public:
    Table& U16(uint32_t v)
    {
        mBytes.push_back(uint8_t(v >> 8));
        mBytes.push_back(uint8_t(v));
        return *this;
    }
    Table& U32(uint32_t v) { return U16(v >> 16).U16(v); }
    size_t Size() const { return mBytes.size(); }
    std::vector<uint8_t> Bytes() const { return mBytes; }

private:
    std::vector<uint8_t> mBytes;
};

// A table of one lookup holding three pair subtables, searched in order:
// format 1 kerning glyph 10 before 20 by -50 (and, with a value record of
// placement and advance, 10 before 21 by -7); format 2 kerning class 1
// (glyphs 30 to 32) before class 1 (glyph 40) by -120; and behind an
// extension lookup, format 1 kerning 10 before 22 by +9.
std::vector<uint8_t> HandMadeTable()
{
    Table t;
    t.U16(1).U16(0).U16(0).U16(0).U16(10);  // header: version 1.0, the lookup list at 10
    t.U16(2).U16(6).U16(128);               // lookup list at 10: lookups at 16 and 138
    t.U16(2).U16(0).U16(3).U16(12).U16(38).U16(66);  // lookup at 16: type 2, subtables at 28, 54, 82
    // Format 1 at 28: coverage at +14, value formats 4 and 0, one pair set at +20.
    t.U16(1).U16(14).U16(4).U16(0).U16(1).U16(20).U16(0);
    t.U16(1).U16(1).U16(10);              // coverage: glyph 10
    t.U16(1).U16(20).U16(uint16_t(-50));  // pair set: before glyph 20, -50
    // Format 1 at 54 with value format 5 (placement and advance).
    t.U16(1).U16(14).U16(5).U16(0).U16(1).U16(20).U16(0);
    t.U16(1).U16(1).U16(10);
    t.U16(1).U16(21).U16(3).U16(uint16_t(-7));
    EXPECT_EQ(t.Size(), 82u);
    // Format 2 at 82: coverage at +46, value formats 4 and 0, class definitions at +24 and +36, 2 x 2 classes.
    t.U16(2).U16(46).U16(4).U16(0).U16(24).U16(36).U16(2).U16(2);
    t.U16(0).U16(0).U16(0).U16(uint16_t(-120));  // class records (0,0) (0,1) (1,0) (1,1)
    t.U16(1).U16(30).U16(3).U16(1).U16(1).U16(1);  // first classes (format 1): 30 to 32 are class 1
    t.U16(2).U16(1).U16(40).U16(40).U16(1);        // second classes (format 2): 40 is class 1
    t.U16(2).U16(1).U16(30).U16(32).U16(0);        // coverage (format 2): 30 to 32
    EXPECT_EQ(t.Size(), 138u);
    // Lookup at 138: an extension (type 9) whose subtable at +8 points 8 further to a format 1 subtable.
    t.U16(9).U16(0).U16(1).U16(8);
    t.U16(1).U16(2).U32(8);
    t.U16(1).U16(14).U16(4).U16(0).U16(1).U16(20).U16(0);
    t.U16(1).U16(1).U16(10);
    t.U16(1).U16(22).U16(9);
    return t.Bytes();
}

struct PairCase {
    uint32_t first, second;
    int32_t advance;
};

void ExpectAdvances(const std::vector<uint8_t>& table, std::initializer_list<PairCase> cases)
{
    const GlyphPositioning positioning(table);
    ASSERT_FALSE(positioning.Empty());
    for (const PairCase& c : cases) {
        EXPECT_EQ(positioning.PairAdvance(c.first, c.second), c.advance) << c.first << " " << c.second;
    }
}

TEST(GlyphPositioningTest, PairsAndClassesKern)
{
    ExpectAdvances(HandMadeTable(), {
        {10, 20, -50}, {10, 21, -7}, {10, 22, 9}, {10, 23, 0},  // pairs, the extension's last
        {31, 40, -120}, {31, 41, 0}, {33, 40, 0},            // classes; 33 is not covered
        {20, 10, 0},                                        // pairs are ordered
    });
    EXPECT_TRUE(GlyphPositioning({}).Empty());
}

// One class-kerning subtable whose coverage and first classes are ranges:
// glyphs 5 to 7 are class 1, 20 class 2 and 100 to 199 class 3, each kerned
// before glyph 40 by -10 times its class.
std::vector<uint8_t> RangesTable()
{
    Table t;
    t.U16(1).U16(0).U16(0).U16(0).U16(10);  // header: the lookup list at 10
    t.U16(1).U16(4);                        // lookup list: one lookup at 14
    t.U16(2).U16(0).U16(1).U16(8);          // lookup: type 2, its subtable at 22
    // Format 2: coverage at +62, value formats 4 and 0, class definitions at +32 and +54, 4 x 2 classes.
    t.U16(2).U16(62).U16(4).U16(0).U16(32).U16(54).U16(4).U16(2);
    for (uint32_t first = 0; first < 4; ++first) {
        t.U16(0).U16(uint16_t(-10 * int32_t(first)));
    }
    t.U16(2).U16(3).U16(5).U16(7).U16(1).U16(20).U16(20).U16(2).U16(100).U16(199).U16(3);  // first classes
    t.U16(1).U16(40).U16(1).U16(1);                                                         // second: 40 is class 1
    t.U16(2).U16(3).U16(5).U16(7).U16(0).U16(20).U16(20).U16(3).U16(100).U16(199).U16(4);  // coverage
    return t.Bytes();
}

TEST(GlyphPositioningTest, GlyphsAreFoundInTheirRangeAndNotBetweenRanges)
{
    ExpectAdvances(RangesTable(), {
        {5, 40, -10}, {7, 40, -10}, {20, 40, -20}, {100, 40, -30}, {150, 40, -30}, {199, 40, -30},  // in a range
        {4, 40, 0}, {8, 40, 0}, {19, 40, 0}, {21, 40, 0}, {200, 40, 0}, {0, 40, 0}, {65535, 40, 0},  // outside
        {6, 41, 0},                                                                                  // not class 1
    });
}

// Every offset is checked against the table: cut short or damaged anywhere,
// the table answers without a read outside it (the sanitizers watch).
TEST(GlyphPositioningTest, DamagedTablesStayInsideTheirBytes)
{
    const std::vector<uint8_t> table = HandMadeTable();
    for (size_t cut = 0; cut <= table.size(); ++cut) {
        const GlyphPositioning positioning(std::vector<uint8_t>(table.begin(), table.begin() + cut));
        positioning.PairAdvance(10, 22);
        positioning.PairAdvance(31, 40);
    }
    uint32_t seed = 5;
    for (int round = 0; round < 3000; ++round) {
        std::vector<uint8_t> damaged = table;
        for (int flips = 0; flips < 2; ++flips) {
            seed = seed * 1103515245u + 12345u;
            damaged[(seed >> 8) % damaged.size()] = uint8_t(seed >> 3);
        }
        const GlyphPositioning positioning(std::move(damaged));
        for (uint32_t glyph : {10u, 31u, 0u, 65535u}) {
            positioning.PairAdvance(glyph, 20);
            positioning.PairAdvance(glyph, 40);
        }
    }
}

} // namespace
