/*
 * Checks that a scene switch tells its subscribers by place and not by order of subscription:
 * leaving runs places 0 to 2, entering runs 3 to 5. The subscribers are instances of Note, which
 * write their number and the pool they were given to sTold, so one vector shows both who was
 * called and in what order. It outlives a test, so a test clears it before its first notification.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/SceneSwitchSubscribers.h"

namespace {

using KS::SceneSwitchSubscribers;

std::vector<std::string> sTold;

// The number is a template argument, so an instance needs no captured state: Note<2> called with
// pool 7 records "2@7".
template <int kName>
void Note(int32_t pool)
{
    sTold.push_back(std::to_string(kName) + "@" + std::to_string(pool));
}

TEST(SceneSwitchSubscribersTest, EachPlaceIsToldOnceInPlaceOrderWhateverTheSubscriptionOrder)
{
    SceneSwitchSubscribers subscribers;
    // Subscribed backwards, and one place twice: the later one holds it.
    subscribers.Subscribe(SceneSwitchSubscribers::kEditor, &Note<SceneSwitchSubscribers::kEditor>);
    subscribers.Subscribe(SceneSwitchSubscribers::kAssets, &Note<SceneSwitchSubscribers::kAssets>);
    subscribers.Subscribe(SceneSwitchSubscribers::kUndo, &Note<SceneSwitchSubscribers::kUndo>);
    subscribers.Subscribe(SceneSwitchSubscribers::kScreenEffects, &Note<SceneSwitchSubscribers::kScreenEffects>);
    // Would show up as "99@7" if the next subscription were kept beside this one instead of
    // replacing it.
    subscribers.Subscribe(SceneSwitchSubscribers::kInput, &Note<99>);
    subscribers.Subscribe(SceneSwitchSubscribers::kInput, &Note<SceneSwitchSubscribers::kInput>);
    subscribers.Subscribe(SceneSwitchSubscribers::kRenderContext, &Note<SceneSwitchSubscribers::kRenderContext>);
    // Outside the places: ignored.
    subscribers.Subscribe(SceneSwitchSubscribers::kPlaceCount, &Note<98>);

    sTold.clear();
    subscribers.NotifyLeaving(7);
    EXPECT_EQ(sTold, (std::vector<std::string>{"0@7", "1@7", "2@7"}));
    sTold.clear();
    subscribers.NotifyEntered(8);
    EXPECT_EQ(sTold, (std::vector<std::string>{"3@8", "4@8", "5@8"}));
}

TEST(SceneSwitchSubscribersTest, EmptyPlacesAreSkipped)
{
    SceneSwitchSubscribers subscribers;
    subscribers.Subscribe(SceneSwitchSubscribers::kInput, &Note<1>);
    sTold.clear();
    subscribers.NotifyEntered(3);
    EXPECT_TRUE(sTold.empty());
    subscribers.NotifyLeaving(3);
    EXPECT_EQ(sTold, std::vector<std::string>{"1@3"});
}

} // namespace
