/*
 * Compares the text built from a prefix and a 64-bit id with a fixed string for each pair.
 */
#include "panes/PaneRows.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Ids that share their low 32 bits are two labels, so two widgets.
TEST(PaneRowsTest, IdLabelsPrintTheWhole64BitId)
{
    struct Case {
        const char* prefix;
        uint64_t id;
        const char* label;
    };
    // (1 << 32) | 7 is 4294967296 + 7 = 4294967303; cut to 32 bits it would print 7, like the case
    // before it.
    for (const Case& label : {Case{"##chx_", 0, "##chx_0"}, Case{"##_i_", 7, "##_i_7"},
                              Case{"##_i_", (uint64_t(1) << 32) | 7, "##_i_4294967303"},
                              Case{"", UINT64_MAX, "18446744073709551615"},
                              Case{"###_lockButton_", 1000000000000ull, "###_lockButton_1000000000000"}}) {
        EXPECT_STREQ(KS::PaneRows::IdLabel(label.prefix, label.id), label.label);
    }
}

} // namespace
