#include <gtest/gtest.h>

#include <string>

#include "assets/AssetTestSupport.h"
#include "assets/DecodeBudget.h"
#include "core/TempFolder.h"

namespace {

using AssetTest::TestRoot;
using AssetTest::TextFileAsset;

// A budget lets work through up to its limit, then refuses everything that
// follows, of either kind, and says so once in the designer log, naming the file.
TEST(DecodeBudgetTest, StopsOnceAndSaysSoOnce)
{
    TempFolder folder;
    ASSERT_TRUE(folder.Valid());
    TestRoot root(folder.Path() + "/", false);
    KS::DebugManager* debugLog = root.KeepDebugLog(folder / "debug");
    KS::Handle<TextFileAsset> asset = root.Database()->GetOrCreateAsset<TextFileAsset>("Anim/walk.flip");
    struct Case {
        const char* name;
        bool pixelsFirst;  // which limit is passed
        const char* line;
    };
    const Case cases[] = {
        {"bytes", false, "** \"Anim/walk.flip\" needs more than 100 bytes of decoded data to decode"},
        {"pixels", true, "** \"Anim/walk.flip\" needs more than 1000 composited pixels to decode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KS::DecodeBudget budget(*asset, 100, 1000);
        const int before = debugLog->GetTotalLogCount();
        EXPECT_TRUE(budget.SpendBytes(60));
        EXPECT_TRUE(budget.SpendPixels(999));
        EXPECT_TRUE(budget.SpendBytes(40)) << "up to the limit itself";
        EXPECT_FALSE(c.pixelsFirst ? budget.SpendPixels(2) : budget.SpendBytes(1));
        EXPECT_TRUE(budget.Exhausted());
        EXPECT_FALSE(budget.SpendBytes(0)) << "nothing more once spent";
        EXPECT_FALSE(budget.SpendPixels(0));
        root.Frame();  // lines from a decode reach the log through a main-thread job
        ASSERT_EQ(debugLog->GetTotalLogCount(), before + 1);
        const std::string line = debugLog->GetLogTextAbsolute(before);
        EXPECT_NE(line.find(c.line), std::string::npos) << line;
    }
}

} // namespace
