#include <gtest/gtest.h>

#include <vector>

#include "ScratchRoot.h"
#include "core/ScopedProfileSample.h"

namespace {

TEST(ScopedProfileSampleTest, BracketsABlockOnTheDebugManagerOfThePoolsRoot)
{
    ScratchRoot root;
    root.Debug().StartFrame();
    {
        KS::ScopedProfileSample outer("Outer", root.Pool());
        KS::ScopedProfileSample inner("Inner", root.Pool());
        EXPECT_EQ(root.Debug().GetProfiler().GetOpenSamples().size(), 2u);
    }
    EXPECT_TRUE(root.Debug().GetProfiler().GetOpenSamples().empty());
    std::vector<KS::ProfileSample>* samples = nullptr;
    ASSERT_TRUE(root.Debug().GetSamples(0, &samples));
    ASSERT_EQ(samples->size(), 2u);
    EXPECT_STREQ((*samples)[0].name, "Inner");
    EXPECT_STREQ((*samples)[1].name, "Outer");
}

TEST(ScopedProfileSampleTest, DoesNothingWithoutADebugManagerOrARoot)
{
    ScratchRoot standalone(false);
    { KS::ScopedProfileSample sample("Ignored", standalone.Pool()); }
    { KS::ScopedProfileSample sample("Ignored", 987654); }

    // The root going away in the block is not a problem either.
    auto root = std::make_unique<ScratchRoot>();
    {
        KS::ScopedProfileSample sample("Orphan", root->Pool());
        root.reset();
    }
}

} // namespace
