/*
 * Checks that a profile sample bound to a block opens on the debug manager of the root that owns
 * the given pool, and closes when the block ends. ScratchRoot supplies the roots, with or without
 * a debug manager. Where there is nothing to record on, the sample must do nothing rather than
 * fall back to the current root.
 */
#include <gtest/gtest.h>

#include <memory>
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
    // Locals are destroyed in reverse order, so Inner closes before Outer and stands first.
    EXPECT_STREQ((*samples)[0].name, "Inner");
    EXPECT_STREQ((*samples)[1].name, "Outer");
}

TEST(ScopedProfileSampleTest, DoesNothingWithoutADebugManagerOrARoot)
{
    // The current root, with a sample of its own open: a sample that strays
    // from its pool would land here.
    ScratchRoot witness;
    witness.Debug().StartFrame();
    KS::PushCurrentPool(witness.Pool());
    witness.Debug().PushSample("Witness");

    ScratchRoot standalone(false);
    { KS::ScopedProfileSample sample("Ignored", standalone.Pool()); }
    { KS::ScopedProfileSample sample("Ignored", 987654); }
    // The root going away in the block is not a problem either.
    auto root = std::make_unique<ScratchRoot>();
    root->Debug().StartFrame();
    {
        KS::ScopedProfileSample sample("Orphan", root->Pool());
        EXPECT_EQ(root->Debug().GetProfiler().GetOpenSamples().size(), 1u);
        // The sample's destructor still has to run after this, with its root gone. It must not pop
        // the sample open on the witness instead.
        root.reset();
    }

    const std::vector<KS::ProfileSample>& open = witness.Debug().GetProfiler().GetOpenSamples();
    ASSERT_EQ(open.size(), 1u);
    EXPECT_STREQ(open[0].name, "Witness");
    witness.Debug().PopSample();
    std::vector<KS::ProfileSample>* samples = nullptr;
    ASSERT_TRUE(witness.Debug().GetSamples(0, &samples));
    ASSERT_EQ(samples->size(), 1u);
    EXPECT_STREQ((*samples)[0].name, "Witness");
    // Undoes the push above while the witness still exists.
    KS::PopCurrentPool();
}

} // namespace
