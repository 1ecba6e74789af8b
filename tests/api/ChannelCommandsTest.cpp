/*
 * Drives the custom-channel and channel-assignment commands in an editor root and checks names,
 * adding order, undo and redo, and rejected input. A snapshot of the project's channel state,
 * taken before and after a step, is compared whole, so a step that restores a name but loses the
 * order or the search position fails. The undo checkpoint count shows whether a command recorded a
 * step, merged into the last one or did nothing.
 */
#include "api/ChannelCommands.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "api/UndoCommands.h"
#include "editor/UndoManager.h"
#include "project/Project.h"
#include "scene/GameObject.h"
#include "support/EditorTestRoot.h"

namespace {

using KS::GameObject;
using KS::Handle;
using KS::Project;

constexpr uint64_t kAllOnes = ~uint64_t(0);

// Everything the custom-channel steps must give back exactly.
struct Channels {
    struct Slot {
        bool active;
        std::string name;
        std::array<float, 4> color;
        bool operator==(const Slot&) const = default;
    };
    std::vector<Slot> slots;
    // The order in which channels were added, which need not follow their indexes; below it, the
    // index the next add searches on from.
    std::vector<int> order;
    int lastAdded;
    bool operator==(const Channels&) const = default;
};

class ChannelCommandsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(mRoot.SelectEmptyScene()); }
    Project& GetProject() const { return *mRoot.Root().Get<Project>(); }
    Channels Capture() const
    {
        Channels channels;
        for (int i = 0; i < Project::kChannelCount; ++i) {
            const Project::ChannelDefinition slot = GetProject().GetChannel(i);
            // Names are copied into strings, so a later rename cannot alter a snapshot, and a
            // missing name stays distinct from an empty one.
            channels.slots.push_back({slot.active, slot.name.Valid() ? slot.name->CString() : "<none>",
                                      {slot.color.r, slot.color.g, slot.color.b, slot.color.a}});
        }
        channels.order = GetProject().mChannelOrder;
        channels.lastAdded = GetProject().mLastChannelIndex;
        return channels;
    }
    std::vector<int> Order() const
    {
        int* ids = nullptr;
        int count = 0;
        GetCustomChannelIDs(&ids, &count);
        // With no channels in use the command leaves ids untouched, so the pointer is read only
        // when count is above zero.
        return count > 0 ? std::vector<int>(ids, ids + count) : std::vector<int>();
    }
    int32_t Steps() const { return mRoot.Undo().GetCheckpointCount(); }

    EditorTestRoot mRoot;
};

TEST_F(ChannelCommandsTest, SpecialReferencesByNameAndIdForm)
{
    AddCustomChannel();
    AddCustomChannel();
    AddCustomChannel();
    SetCustomChannelName(3, "Boss");
    SetCustomChannelName(2, "Red");
    EXPECT_EQ(int64_t(GetSpecialReferenceHandle("(this object)")), -2);
    EXPECT_STREQ(GetSpecialReferenceName(uint64_t(-2)), "(this object)");
    // A handle is minus the reference's value minus one: Red is value 5 and gives -6, while custom
    // channel 3 is 1024 + 3 = 1027 and gives -1028. Channel 2 was named Red too and would have
    // given -1027.
    EXPECT_EQ(int64_t(GetSpecialReferenceHandle("Red")), -6) << "the colour channel comes first";
    EXPECT_EQ(GetSpecialReferenceHandle("red"), kAllOnes);
    EXPECT_EQ(int64_t(GetSpecialReferenceHandle("Boss")), -1028);
    EXPECT_STREQ(GetReferenceValueName(1027), "Boss");
    EXPECT_STREQ(GetSpecialReferenceName(uint64_t(-1028)), "Boss");
    EXPECT_STREQ(GetReferenceValueName(14), "Gray");
    EXPECT_EQ(GetSpecialReferenceHandle(""), kAllOnes);
    EXPECT_EQ(GetSpecialReferenceHandle(nullptr), kAllOnes);
    // Values just outside what has a name here: 15 follows Gray at 14, 1023 precedes the custom
    // channels, 1030 is unused channel 6, and 1152 is 1024 + 128, one past the last.
    for (int value : {-1, 15, 1023, 1030, 1152, 1 << 30}) {
        EXPECT_STREQ(GetReferenceValueName(value), "") << value;
    }
    Handle<GameObject> object = mRoot.AddObject("Plain", 0, 0);
    EXPECT_EQ(GetSpecialReferenceName(object->GetUniqueID()), nullptr);
    EXPECT_EQ(GetSpecialReferenceName(uint64_t(-1)), nullptr);
    EXPECT_EQ(GetSpecialReferenceName(uint64_t(-1030)), nullptr) << "a channel not in use has no name";
}

TEST_F(ChannelCommandsTest, AddsSearchOnFromTheLastChannelAdded)
{
    // An address that is compared and never read, so a write to ids would show.
    int* untouched = reinterpret_cast<int*>(this);
    int* ids = untouched;
    int count = 9;
    GetCustomChannelIDs(&ids, &count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(ids, untouched);

    AddCustomChannel();
    AddCustomChannel();
    AddCustomChannel();
    EXPECT_EQ(Order(), (std::vector<int>{1, 2, 3}));
    EXPECT_STREQ(GetCustomChannelName(2), "New Custom Channel");
    DeleteCustomChannel(2);
    AddCustomChannel();
    EXPECT_EQ(Order(), (std::vector<int>{1, 3, 4}));
    // Channels 1 and 3 to 127 make 126 entries, so 0 lands at position 126 and 2 at 127, the end
    // of the list.
    while (Order().size() < size_t(Project::kChannelCount)) {
        AddCustomChannel();
    }
    // Past 127 the search wraps to 0, then finds the freed 2.
    EXPECT_EQ(Order()[size_t(Project::kChannelCount) - 2], 0);
    EXPECT_EQ(Order().back(), 2);
    const Channels full = Capture();
    const int32_t steps = Steps();
    AddCustomChannel();
    EXPECT_EQ(Capture(), full);
    EXPECT_EQ(Steps(), steps);
}

TEST_F(ChannelCommandsTest, EveryChannelStepGivesTheProjectBackExactly)
{
    AddCustomChannel();
    AddCustomChannel();
    AddCustomChannel();
    const float blue[4] = {0.0f, 0.0f, 1.0f, 0.5f};
    struct Edit {
        const char* step;
        void (*run)(const float* rgba);
    };
    const Edit edits[] = {
        {"Add Custom Channel", [](const float*) { AddCustomChannel(); }},
        {"Delete Custom Channel", [](const float*) { DeleteCustomChannel(2); }},
        {"Set Custom Channel Color", [](const float* rgba) { SetCustomChannelColor(3, rgba); }},
        {"Set Custom Channel Name", [](const float*) { SetCustomChannelName(1, "Hero"); }},
    };
    for (const Edit& edit : edits) {
        SCOPED_TRACE(edit.step);
        const Channels before = Capture();
        edit.run(blue);
        EXPECT_STREQ(GetLastUndoOperation(), edit.step);
        const Channels after = Capture();
        EXPECT_NE(after, before);
        Undo();
        EXPECT_EQ(Capture(), before);
        Redo();
        EXPECT_EQ(Capture(), after);
        // Leaves the three channels as they were, so the next edit starts from the same state.
        Undo();
        EXPECT_EQ(Capture(), before);
    }
    // A deleted channel comes back in the middle of the order.
    DeleteCustomChannel(2);
    Undo();
    EXPECT_EQ(Order(), (std::vector<int>{1, 2, 3}));
    // An undone add gives the next add the same index.
    AddCustomChannel();
    // The undo must also take back the search position, or the next add would start past 4 and
    // give 5.
    Undo();
    AddCustomChannel();
    EXPECT_EQ(Order(), (std::vector<int>{1, 2, 3, 4}));
}

TEST_F(ChannelCommandsTest, RenamesOfOneChannelMergeUntilClosed)
{
    AddCustomChannel();
    SetCustomChannelName(1, "A");
    // Ends the step that set A; the next two renames merge into one, so a single undo goes from Bo
    // to A.
    CloseUndoCheckpoint();
    SetCustomChannelName(1, "B");
    SetCustomChannelName(1, "Bo");
    const int32_t steps = Steps();
    Undo();
    EXPECT_STREQ(GetCustomChannelName(1), "A");
    Redo();
    EXPECT_STREQ(GetCustomChannelName(1), "Bo");
    SetCustomChannelName(1, "C");
    EXPECT_EQ(Steps(), steps + 1) << "a redone step takes no more renames";
    Undo();
    Undo();
    Redo();
    EXPECT_STREQ(GetCustomChannelName(1), "Bo");
    // The project holds copies: renaming it does not reach a recorded step.
    SetCustomChannelName(1, "D");
    Undo();
    EXPECT_STREQ(GetCustomChannelName(1), "Bo");
}

TEST_F(ChannelCommandsTest, IndexesOutsideTheChannelsOrNotInUseChangeNothing)
{
    AddCustomChannel();
    const Channels before = Capture();
    const float red[4] = {1, 0, 0, 1};
    // Channel 1 is the sole one in use: 0, 2 and 127 are valid but unused indexes, the others lie
    // outside 0 to 127.
    for (int index : {-1, 0, 2, 127, 128, 1 << 30}) {
        SCOPED_TRACE(index);
        float rgba[4] = {7, 7, 7, 7};
        GetCustomChannelColor(index, rgba);
        EXPECT_EQ(rgba[0], 7.0f);
        EXPECT_STREQ(GetCustomChannelName(index), "");
        SetCustomChannelColor(index, red);
        SetCustomChannelName(index, "X");
        DeleteCustomChannel(index);
    }
    SetCustomChannelColor(1, nullptr);
    SetCustomChannelName(1, nullptr);
    GetCustomChannelColor(1, nullptr);
    EXPECT_EQ(Capture(), before);
    EXPECT_EQ(Steps(), 1);
}

TEST_F(ChannelCommandsTest, AssignmentsAreUndoneAndRedone)
{
    Handle<GameObject> hero = mRoot.AddObject("Hero", 0, 0);
    Handle<GameObject> villain = mRoot.AddObject("Villain", 0, 0);
    SetObjectToChannel(5, hero->GetUniqueID());
    EXPECT_STREQ(GetLastUndoOperation(), "Set Channel Assignment");
    EXPECT_EQ(GetObjectForChannel(5), hero->GetUniqueID());
    SetObjectToChannel(5, villain->GetUniqueID());
    SetObjectToChannel(1024, villain->GetUniqueID());
    SetObjectToChannel(5, 0);
    EXPECT_STREQ(GetLastUndoOperation(), "Remove Channel Assignment");
    EXPECT_EQ(GetObjectForChannel(5), 0u);
    // Undoes the removal; the next undo clears 1024, and two more take villain and then hero off
    // channel 5.
    Undo();
    EXPECT_EQ(GetObjectForChannel(5), villain->GetUniqueID());
    Undo();
    EXPECT_EQ(GetObjectForChannel(1024), 0u);
    Undo();
    Undo();
    EXPECT_EQ(GetObjectForChannel(5), 0u) << "the channel was empty";
    Redo();
    EXPECT_EQ(GetObjectForChannel(5), hero->GetUniqueID());

    const int32_t steps = Steps();
    // 4 and 15 lie beside the colour channels 5 to 14; 1023 and 1152 lie beside the custom range
    // 1024 to 1151.
    for (int channel : {-1, 0, 4, 15, 1023, 1152}) {
        SetObjectToChannel(channel, hero->GetUniqueID());
        EXPECT_EQ(GetObjectForChannel(channel), 0u) << channel;
    }
    EXPECT_EQ(Steps(), steps);
}

TEST_F(ChannelCommandsTest, WhileAGameRunsNothingIsRecorded)
{
    Handle<GameObject> hero = mRoot.AddObject("Hero", 0, 0);
    TestRootBuilder player(KS::AppRoot::kModePlayer);
    // Commands act on the root of the current pool, so the player's is pushed for the calls and
    // popped before the checks, which then read the editor's root.
    KS::PushCurrentPool(player.Pool());
    SetObjectToChannel(5, hero->GetUniqueID());  // the game's root has no scene here
    AddCustomChannel();
    KS::PopCurrentPool();
    EXPECT_EQ(GetObjectForChannel(5), 0u);
    EXPECT_EQ(Steps(), 0);
}

} // namespace
