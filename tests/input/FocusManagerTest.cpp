#include <gtest/gtest.h>

#include "input/FocusManager.h"
#include "core/Handle.h"
#include "core/ObjectTracker.h"

namespace {

class FocusManagerTest : public ::testing::Test {
protected:
    KS::Handle<KS::FocusManager> mFocus{KS::ObjectTracker::GetInstance()->CreateObject<KS::FocusManager>(0)};
};

TEST_F(FocusManagerTest, NothingHasFocusAfterInit)
{
    EXPECT_EQ(mFocus->GetFocusedIdentifier(), 0u);
    EXPECT_FALSE(mFocus->HasFocusIdentifier(0));  // no object: never focused, even when nothing is
    EXPECT_FALSE(mFocus->HasFocusIdentifier(17));
}

TEST_F(FocusManagerTest, FocusMovesAndClears)
{
    mFocus->SetFocusedIdentifier(17);
    EXPECT_TRUE(mFocus->HasFocusIdentifier(17));
    EXPECT_FALSE(mFocus->HasFocusIdentifier(18));

    mFocus->SetFocusedIdentifier(18);
    EXPECT_FALSE(mFocus->HasFocusIdentifier(17));
    EXPECT_TRUE(mFocus->HasFocusIdentifier(18));
    EXPECT_EQ(mFocus->GetFocusedIdentifier(), 18u);

    mFocus->SetFocusedIdentifier(0);
    EXPECT_EQ(mFocus->GetFocusedIdentifier(), 0u);
    EXPECT_FALSE(mFocus->HasFocusIdentifier(18));
    EXPECT_FALSE(mFocus->HasFocusIdentifier(0));
}

} // namespace
