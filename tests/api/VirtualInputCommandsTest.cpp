#include <gtest/gtest.h>

#include "api/HostInterface.h"
#include "support/EditorTestRoot.h"

namespace {

struct ButtonRecord {
    const char* name = "unset";
    int controller = -7;
    bool requireAll = true;
    uint64_t buttons = 7, keys = 7, mouse = 7;
};

ButtonRecord ReadButton(uint64_t id)
{
    ButtonRecord record;
    GetVirtualButtonInfo(id, &record.name, &record.controller, &record.requireAll);
    GetVirtualButtonButtons(id, &record.buttons, &record.keys, &record.mouse);
    return record;
}

class VirtualInputCommandsTest : public ::testing::Test {
protected:
    EditorTestRoot mRoot;
};

TEST_F(VirtualInputCommandsTest, ANewButtonIsUntitledAndHeldByAnyOfNoInputs)
{
    const uint64_t id = AddVirtualButton();
    ASSERT_NE(id, 0u);
    const ButtonRecord fresh = ReadButton(id);
    EXPECT_STREQ(fresh.name, "Untitled Button");
    EXPECT_EQ(fresh.controller, 0);
    EXPECT_FALSE(fresh.requireAll);
    EXPECT_EQ(fresh.buttons | fresh.keys | fresh.mouse, 0u);

    SetVirtualButtonInfo(id, "Jump", 3, true);
    SetVirtualButtonButtons(id, 1u << 4, uint64_t(1) << 36, 2);
    const ButtonRecord set = ReadButton(id);
    EXPECT_STREQ(set.name, "Jump");
    EXPECT_EQ(set.controller, 3);
    EXPECT_TRUE(set.requireAll);
    EXPECT_EQ(set.buttons, 1u << 4);
    EXPECT_EQ(set.keys, uint64_t(1) << 36);
    EXPECT_EQ(set.mouse, 2u);
    SetVirtualButtonInfo(id, "Jump", 9, false);
    EXPECT_EQ(ReadButton(id).controller, 9) << "stored as given";
}

TEST_F(VirtualInputCommandsTest, ButtonsKeepTheirPlaceWhenChangedAndCloseUpWhenOneGoes)
{
    const uint64_t ids[] = {AddVirtualButton(), AddVirtualButton(), AddVirtualButton()};
    SetVirtualButtonInfo(ids[1], "Fire", 1, false);
    SetVirtualButtonButtons(ids[1], 3, 0, 0);
    ASSERT_EQ(GetVirtualButtonCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(GetVirtualButtonID(i), ids[i]) << i;
    }
    EXPECT_EQ(GetVirtualButtonID(3), 0u);
    EXPECT_EQ(GetVirtualButtonID(-1), 0u);
    DeleteVirtualButton(ids[1]);
    EXPECT_EQ(GetVirtualButtonCount(), 2);
    EXPECT_EQ(GetVirtualButtonID(1), ids[2]);
}

TEST_F(VirtualInputCommandsTest, AnAxisStartsWithoutANameAndTakesWhatIsSet)
{
    const uint64_t id = AddVirtualAxis();
    const char* name = "unset";
    int controller = -7;
    bool invert = true;
    uint64_t sources = 7;
    GetVirtualAxisInfo(id, &name, &controller, &invert, &sources);
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(controller, 0);
    EXPECT_FALSE(invert);
    EXPECT_EQ(sources, 0u);

    SetVirtualAxisInfo(id, "Steer", 2, true, uint64_t(1) << 7);
    GetVirtualAxisInfo(id, &name, &controller, &invert, &sources);
    EXPECT_STREQ(name, "Steer");
    EXPECT_EQ(controller, 2);
    EXPECT_TRUE(invert);
    EXPECT_EQ(sources, uint64_t(1) << 7);
    GetVirtualAxisInfo(id, nullptr, nullptr, nullptr, nullptr);

    const uint64_t second = AddVirtualAxis();
    EXPECT_EQ(GetVirtualAxisCount(), 2);
    EXPECT_EQ(GetVirtualAxisID(1), second);
    EXPECT_EQ(GetVirtualAxisID(2), 0u);
    DeleteVirtualAxis(id);
    EXPECT_EQ(GetVirtualAxisID(0), second);
}

TEST_F(VirtualInputCommandsTest, AnIdNamingNoneReadsEmptyAndChangesNothing)
{
    const uint64_t kept = AddVirtualButton();
    const uint64_t axis = AddVirtualAxis();
    for (uint64_t id : {uint64_t(0), uint64_t(424242), axis}) {
        SCOPED_TRACE(id);
        SetVirtualButtonInfo(id, "Ghost", 1, true);
        SetVirtualButtonButtons(id, 1, 1, 1);
        DeleteVirtualButton(id);
        if (id != axis) {
            const ButtonRecord none = ReadButton(id);
            EXPECT_EQ(none.name, nullptr);
            EXPECT_EQ(none.controller, 0);
            EXPECT_FALSE(none.requireAll);
            EXPECT_EQ(none.buttons | none.keys | none.mouse, 0u);
            SetVirtualAxisInfo(id, "Ghost", 1, true, 1);
            DeleteVirtualAxis(id);
        }
    }
    EXPECT_EQ(GetVirtualButtonCount(), 1);
    EXPECT_STREQ(ReadButton(kept).name, "Untitled Button");
    EXPECT_EQ(GetVirtualAxisCount(), 1);
    const char* name = "unset";
    GetVirtualAxisInfo(axis, &name, nullptr, nullptr, nullptr);
    EXPECT_EQ(name, nullptr);
}

} // namespace
