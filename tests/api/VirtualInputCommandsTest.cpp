/*
 * Drives the host interface's free functions for virtual buttons and axes, input name tables and
 * injected events. Each test gets a fresh fixture object with its own mRoot, and the expected
 * counts and indexes rely on no button or axis being there at the start. The button and axis tests
 * write through one call and read back through another. The injection tests add a receiver
 * subscribed to the input manager and compare the text log it gathers, so they see what came out
 * at the far end of the input path.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "api/HostInterface.h"
#include "core/ObjectTracker.h"
#include "core/RootServices.h"
#include "input/CameraManager.h"
#include "input/InputCodes.h"
#include "input/InputManager.h"
#include "support/EditorTestRoot.h"
#include "support/RecordingInputReceiver.h"

namespace {

// The defaults are values that neither a new button nor an unknown id should give. A getter that
// leaves an output untouched therefore fails the check: a controller still at -7 is not 0.
struct ButtonRecord {
    const char* name = "unset";
    int controller = -7;
    bool requireAll = true;
    uint64_t buttons = 7, keys = 7, mouse = 7;
};

// Joins the two getters into one record. The name stays the pointer the getter handed back, so
// tests compare it before they change the button again.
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
    // One comparison covers three masks, since the OR is 0 only when each of them is 0.
    EXPECT_EQ(fresh.buttons | fresh.keys | fresh.mouse, 0u);

    SetVirtualButtonInfo(id, "Jump", 3, true);
    // The three masks differ, so swapped arguments would show. Key bit 36 lies beyond 32 bits and
    // would read back as 0 if the mask were narrowed on the way.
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
    // A braced list is evaluated from left to right, so ids[0] is the first button added and the
    // index checks below can rely on that order.
    const uint64_t ids[] = {AddVirtualButton(), AddVirtualButton(), AddVirtualButton()};
    SetVirtualButtonInfo(ids[1], "Fire", 1, false);
    SetVirtualButtonButtons(ids[1], 3, 0, 0);
    ASSERT_EQ(GetVirtualButtonCount(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(GetVirtualButtonID(i), ids[i]) << i;
    }
    // One past the end and below zero both give id 0, the value that AddVirtualButton must not
    // return for a new button.
    EXPECT_EQ(GetVirtualButtonID(3), 0u);
    EXPECT_EQ(GetVirtualButtonID(-1), 0u);
    DeleteVirtualButton(ids[1]);
    EXPECT_EQ(GetVirtualButtonCount(), 2);
    // With index 1 deleted, the button that stood at index 2 moves down to index 1.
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
    // A new axis has a null name, not a placeholder text as a button has, so the pointer itself is
    // compared.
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
    // Every output is optional. Nothing is left to compare, so this call only has to return.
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
    // Besides zero and an arbitrary number, the list holds a live axis id, which the button calls
    // must treat as unknown.
    for (uint64_t id : {uint64_t(0), uint64_t(424242), axis}) {
        SCOPED_TRACE(id);
        SetVirtualButtonInfo(id, "Ghost", 1, true);
        SetVirtualButtonButtons(id, 1, 1, 1);
        DeleteVirtualButton(id);
        // The axis id is valid for the axis calls: they would rename and delete the axis that the
        // checks after the loop expect to find unchanged.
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

class InjectedEventsTest : public VirtualInputCommandsTest {
protected:
    void SetUp() override
    {
        mInput = KS::RootServices::Current().Get<KS::InputManager>();
        ASSERT_TRUE(mInput.Valid());
        mReceiver = KS::Handle<RecordingInputReceiver>(
            KS::ObjectTracker::GetInstance()->CreateObject<RecordingInputReceiver>(mInput->GetPool()));
        mReceiver->mInput = mInput;
        mInput->Subscribe(mReceiver);
    }
    void TearDown() override { mInput->Unsubscribe(mReceiver); }

    // Derived members are destroyed before the base's mRoot, so both handles are released while
    // the root still stands.
    KS::Handle<KS::InputManager> mInput;
    KS::Handle<RecordingInputReceiver> mReceiver;
};

TEST(InputNameTablesTest, EachTableNamesEveryBitOfItsMaskAndCountsWithoutItsEndMark)
{
    struct Table {
        const char* const* (*get)(int*);
        int count;
        int index;
        const char* name;
    };
    const Table tables[] = {
        {GetKeycodeNames, KS::kKeycodeCount, KS::kKeySpace, "Space"},
        {GetKeycodeNames, 60, 37, "Left Arrow"},
        {GetControllerButtonNames, 14, KS::kButtonStart, "Dpad Start"},
        {GetControllerAxisNames, 10, KS::kAxisMouseX, "Mouse X"},
        {GetMouseButtonNames, 3, KS::kMouseRight, "Right"},
    };
    for (const Table& table : tables) {
        SCOPED_TRACE(table.name);
        int count = -1;
        const char* const* names = table.get(&count);
        ASSERT_NE(names, nullptr);
        EXPECT_EQ(count, table.count);
        EXPECT_STREQ(names[table.index], table.name);
        // The end mark sits at index count and is not counted: three mouse names mean a fourth
        // readable entry.
        EXPECT_STREQ(names[count], "INVALID");
        EXPECT_EQ(table.get(nullptr), names);
    }
}

TEST_F(InjectedEventsTest, KeysGoInAsTheirMaskDownAndUp)
{
    const uint64_t jump = (uint64_t(1) << KS::kKeyA) | (uint64_t(1) << KS::kKeySpace);
    EXPECT_TRUE(InjectKeyEvent(jump, true));
    EXPECT_TRUE(InjectKeyEvent(jump, false));
    // Both keys travel in one event, so the log has one entry for down and one for up, not one for
    // each key.
    EXPECT_EQ(mReceiver->mLog, (std::vector<std::string>{"keydown 100000000001 at 0 0", "keyup 100000000001 at 0 0"}));
}

TEST_F(InjectedEventsTest, AMouseEventLandsOnItsStagePointHoweverTheCameraIsZoomedAndMoved)
{
    KS::Handle<KS::CameraManager> camera = KS::RootServices::Current().Get<KS::CameraManager>();
    ASSERT_TRUE(camera.Valid());
    for (const float zoom : {1.0f, 2.0f, 0.5f}) {
        SCOPED_TRACE(zoom);
        camera->SetZoom(zoom);
        // The pan builds on the last round's value, so each round tests a new mix of zoom and
        // offset.
        camera->SetPan(camera->GetPan() + KS::Vector2(64.0f, -32.0f));
        // Without this the log would still hold the previous round's two entries and the
        // comparison would fail.
        mReceiver->mLog.clear();
        EXPECT_TRUE(InjectMouseEvent(100.0f, 200.0f, KS::kMouseLeft, true));
        EXPECT_TRUE(InjectMouseEvent(100.0f, 200.0f, KS::kMouseLeft, false));
        EXPECT_EQ(mReceiver->mLog, (std::vector<std::string>{"down 100 200 0 at 100 200", "up 100 200 0 0 at 100 200"}));
        EXPECT_EQ(mInput->GetMouseDownPosition(), KS::Vector2(100.0f, 200.0f));
    }
}

TEST_F(InjectedEventsTest, APointNotFiniteOrAButtonThatIsNoneFeedsNothing)
{
    const float infinite = std::numeric_limits<float>::infinity();
    struct Case {
        float x, y;
        int button;
    };
    // Three points have a coordinate that is infinite or not a number. The other two have a good
    // point but a button just outside the range 0 to 2.
    const Case cases[] = {{infinite, 0.0f, 0}, {0.0f, -infinite, 0}, {std::nanf(""), 0.0f, 1}, {0.0f, 0.0f, 3},
                          {0.0f, 0.0f, -1}};
    for (const Case& c : cases) {
        EXPECT_FALSE(InjectMouseEvent(c.x, c.y, c.button, true)) << c.x << " " << c.y << " " << c.button;
    }
    EXPECT_TRUE(mReceiver->mLog.empty());
    // A refused event must not move the stored mouse position either.
    EXPECT_EQ(mInput->GetMousePosition(), KS::Vector2(0.0f, 0.0f));
}

} // namespace
