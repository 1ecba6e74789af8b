/*
 * Follows SDL window and drop events from the delegate that collects them to what the running
 * client does with them. The first tests feed a WindowDelegate by hand: it gathers dropped files
 * with the pointer's position and folds size and display changes into one reset, and each is taken
 * once. The client tests push events into SDL's real queue and run frames, so the client's own
 * loop picks them up. They then check the objects made, renderer resets, the question asked on
 * closing and the popup closed by Ctrl+W. Because effects may come a frame later than their
 * events, the number of frames run is part of what is tested.
 */
#include <SDL.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "api/ObjectCommands.h"
#include "api/ObjectListCommands.h"
#include "client/SampleClientFixture.h"
#include "client/WindowDelegate.h"
#include "shell/EditorUI.h"
#include "shell/ModalDialog.h"
#include "shell/Pane.h"
#include "support/SDLTestEvents.h"

namespace KS {
namespace {

// Copying the event copies the pointer and not the text, so just one copy may be handed to a
// receiver that frees it. Begin and complete events carry no text and leave the pointer null.
SDL_Event DropEvent(uint32_t type, const char* file = nullptr)
{
    SDL_Event event{};
    event.type = type;
    // SDL hands the text over for the receiver to free.
    event.drop.file = file != nullptr ? SDL_strdup(file) : nullptr;
    return event;
}

SDL_Event WindowEvent(uint8_t what)
{
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.event = what;
    return event;
}

// The events a desktop drop of these files sends, as SDL sends them.
std::vector<SDL_Event> DropOf(const std::vector<std::string>& files)
{
    std::vector<SDL_Event> events{DropEvent(SDL_DROPBEGIN)};
    for (const std::string& file : files) {
        events.push_back(DropEvent(SDL_DROPFILE, file.c_str()));
    }
    events.push_back(DropEvent(SDL_DROPCOMPLETE));
    return events;
}

TEST(WindowDelegateTest, EachDropStartsANewListHandedOnOnceWithThePointerWhereItFell)
{
    bool known = true;
    // The callback stands for asking the platform where the pointer is, and its return value says
    // whether the answer counts. Clearing known later changes the answer without building a new
    // delegate.
    WindowDelegate delegate([&known](float& x, float& y) {
        x = 300.0f, y = 200.0f;
        return known;
    });
    // Handle returns true for drop events, meaning they are used up. The first drop is
    // deliberately not taken, so the next begin has to discard its three files.
    for (const SDL_Event& event : DropOf({"/tmp/a.png", "/tmp/b.wav", "/tmp/c.png"})) {
        EXPECT_TRUE(delegate.Handle(event));
    }
    for (const SDL_Event& event : DropOf({"/tmp/d.png", "/tmp/e.png"})) {
        delegate.Handle(event);
    }
    WindowDelegate::Drop drop;
    ASSERT_TRUE(delegate.TakeDrop(drop));
    EXPECT_EQ(drop.files, (std::vector<std::string>{"/tmp/d.png", "/tmp/e.png"}));
    EXPECT_EQ(drop.x, 300.0f);
    EXPECT_EQ(drop.y, 200.0f);
    EXPECT_FALSE(delegate.TakeDrop(drop)) << "a drop is handed on once";

    // Text alone is no drop and leaves the last list; a file without a begin still counts.
    SDL_Event text = DropEvent(SDL_DROPTEXT, "hello");
    for (const SDL_Event& event : {DropEvent(SDL_DROPBEGIN), text, DropEvent(SDL_DROPCOMPLETE)}) {
        EXPECT_TRUE(delegate.Handle(event));
    }
    EXPECT_FALSE(delegate.TakeDrop(drop));
    EXPECT_EQ(delegate.GetDroppedFiles(), (std::vector<std::string>{"/tmp/d.png", "/tmp/e.png"}));

    // Where the platform cannot tell the pointer, the last pointer event stands in.
    known = false;
    // Pointer motion is noted but reported as unhandled, so others still receive it. The callback
    // goes on writing 300 and 200 while returning false; a result of 40 and 50 shows that those
    // values are ignored.
    EXPECT_FALSE(delegate.Handle(MotionEvent(40, 50)));
    delegate.Handle(DropEvent(SDL_DROPFILE, "/tmp/f.png"));
    delegate.Handle(DropEvent(SDL_DROPCOMPLETE));
    ASSERT_TRUE(delegate.TakeDrop(drop));
    EXPECT_EQ(drop.files, std::vector<std::string>{"/tmp/f.png"});
    EXPECT_EQ(drop.x, 40.0f);
    EXPECT_EQ(drop.y, 50.0f);
}

TEST(WindowDelegateTest, SizeAndDisplayChangesFoldIntoOneResetAFrame)
{
    struct Case {
        const char* name;
        std::vector<SDL_Event> events;
        bool reset;
    };
    SDL_Event display{};
    display.type = SDL_DISPLAYEVENT;
    display.display.event = SDL_DISPLAYEVENT_CONNECTED;
    const Case cases[] = {
        {"a corner dragged",
         {WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED), WindowEvent(SDL_WINDOWEVENT_RESIZED),
          WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED), WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED)},
         true},
        {"moved to another display", {WindowEvent(SDL_WINDOWEVENT_DISPLAY_CHANGED)}, true},
        {"a display plugged in", {display}, true},
        {"focus and pointer", {WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), MotionEvent(3, 4)}, false},
        {"nothing", {}, false},
    };
    for (const Case& test : cases) {
        // A new delegate for each case keeps a reset left pending by one from passing into the
        // next.
        WindowDelegate delegate;
        for (const SDL_Event& event : test.events) {
            EXPECT_FALSE(delegate.Handle(event)) << test.name << ": the others see it too";
        }
        EXPECT_EQ(delegate.TakeReset(), test.reset) << test.name;
        EXPECT_FALSE(delegate.TakeReset()) << test.name << ": once";
    }
}

// A popup pane of the test's own, its middle at a point.
class NotePane : public Pane {
public:
    explicit NotePane(const ImVec2& middle) : Pane("Note", 0x4E4F5445, true), mMiddle(middle) {}
    bool IsPopup() const override { return true; }
    void BeginPane(const EditorUIFrameParameters&) override
    {
        // The pivot of one half puts the window's centre at mMiddle. For a middle of 600, 360 and
        // a size of 200 by 120, it covers 500 to 700 across and 300 to 420 down.
        ImGui::SetNextWindowPos(mMiddle, ImGuiCond_Always, ImVec2(0.5f, 0.5f));
        ImGui::SetNextWindowSize(ImVec2(200, 120), ImGuiCond_Always);
        BeginWindow(true, 0);
    }

private:
    ImVec2 mMiddle;
};

// The client headless on the sample, with SDL's event queue running so that
// the platform's events reach its loop as a window's would.
class WindowDelegateClientTest : public SampleClientFixture {
protected:
    // SDL's event queue has to run before the client starts and until it has stopped, so TearDown
    // undoes the steps in reverse. The two frames come before any test reads a pane's rectangle.
    void SetUp() override
    {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
        SampleClientFixture::SetUp();
        ASSERT_TRUE(mClient.IsProjectOpen());
        Frame();
        Frame();
    }
    void TearDown() override
    {
        SampleClientFixture::TearDown();
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }

    static void Push(std::vector<SDL_Event> events)
    {
        for (SDL_Event& event : events) {
            // SDL copies the event into its queue, so the local vector may go afterwards. A result
            // of 0 means an event filter dropped it and a negative one means an error, so only 1
            // will do.
            ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
        }
    }

    // The modifiers are passed in because pushing an event does not update SDL's own keyboard
    // state. The key symbol is looked up from the scancode in the current layout.
    static void Key(uint32_t type, SDL_Scancode code, uint16_t modifiers)
    {
        SDL_Event event{};
        event.type = type;
        event.key.keysym.scancode = code;
        event.key.keysym.sym = SDL_GetKeyFromScancode(code);
        event.key.keysym.mod = modifiers;
        Push({event});
    }

    // The middle of a pane's window, in UI points.
    static ImVec2 Middle(const Pane& pane)
    {
        // The rectangle holds left, top, width and height. For 100, 50, 400, 300 the middle is
        // 300, 200.
        const float* rect = pane.GetWindowRect();
        return ImVec2(rect[0] + rect[2] * 0.5f, rect[1] + rect[3] * 0.5f);
    }

    // Copies out the ids alone, so nothing points into the list of records when later frames
    // change it.
    static std::vector<uint64_t> Objects()
    {
        const ::GameObjectRecord* records = nullptr;
        int count = 0;
        GetGameObjectList(&records, &count);
        std::vector<uint64_t> ids;
        for (int index = 0; index < count; ++index) {
            ids.push_back(records[index].id);
        }
        return ids;
    }

    // The files dropped with the pointer at a point, the pointer gone elsewhere
    // in the same frame; what the drop made once the loop handed it over.
    std::vector<uint64_t> DropAt(const ImVec2& at, const std::vector<std::string>& files)
    {
        // The ids are noted first so that new objects can be told from old ones. All the events
        // are queued before one frame, which makes the drop depend on where the pointer was when
        // the files fell and not on its last place, 5, 5. The first frame only collects the files;
        // the second makes the objects. Fractions of a point are cut off when the motion event is
        // built.
        const std::vector<uint64_t> before = Objects();
        Push({MotionEvent(int(at.x), int(at.y))});
        Push(DropOf(files));
        Push({MotionEvent(5, 5)});
        Frame();
        EXPECT_EQ(Objects(), before) << "the files wait for the next iteration";
        Frame();
        std::vector<uint64_t> made;
        for (uint64_t id : Objects()) {
            if (std::find(before.begin(), before.end(), id) == before.end()) {
                made.push_back(id);
            }
        }
        return made;
    }

    std::string InProject(const char* relative) const { return (mProject / relative).string(); }
};

TEST_F(WindowDelegateClientTest, FilesDroppedOnTheStageBecomeObjectsWhereTheyFell)
{
    const Pane& stage = *mClient.GetEditor().GetStagePane();
    const ImVec2 middle = Middle(stage);
    const std::vector<uint64_t> made = DropAt(middle, {InProject("Images/Crate.png"), InProject("Sounds/Tick.wav")});
    ASSERT_EQ(made.size(), 2u);
    float x = 0, y = 0, rotation = 0, scaleX = 0, scaleY = 0;
    GetObjectWorldTransform(made[0], &x, &y, &rotation, &scaleX, &scaleY);
    // The pointer has since moved to 5, 5, so this also checks that the editor's scene position is
    // still that of the drop. Comparing whole numbers leaves room for rounding.
    const float sceneX = mClient.GetEditor().GetMouseSceneX(), sceneY = mClient.GetEditor().GetMouseSceneY();
    EXPECT_EQ(int(x), int(sceneX));
    EXPECT_EQ(int(y), int(sceneY));
    EXPECT_EQ(mClient.GetEditor().GetDroppedFiles().size(), 2u);

    // Further right on the stage, further right in the scene.
    const std::vector<uint64_t> right = DropAt(ImVec2(middle.x + 100, middle.y), {InProject("Images/Crate.png")});
    ASSERT_EQ(right.size(), 1u);
    float rightX = 0;
    GetObjectWorldTransform(right[0], &rightX, &y, &rotation, &scaleX, &scaleY);
    EXPECT_GT(rightX, x);
}

TEST_F(WindowDelegateClientTest, ADropOffTheStageOrOfFilesOutsideTheProjectMakesNothing)
{
    EditorUI& editor = mClient.GetEditor();
    const ImVec2 stage = Middle(*editor.GetStagePane());
    EXPECT_TRUE(DropAt(Middle(*editor.GetStaticPane(kInspectorPane)), {InProject("Images/Crate.png")}).empty());

    // On a popup over the stage; nor is it taken once the popup is gone.
    editor.NewPopupPane(new NotePane(stage));
    // The popup needs a frame to appear over the stage, or the drop would fall on the stage
    // itself.
    Frame();
    EXPECT_TRUE(DropAt(stage, {InProject("Images/Crate.png")}).empty());
    editor.ClosePopupPane(editor.GetPopupPanes()[0]);
    // With the popup closed and the pointer back over the stage, a drop that had merely been put
    // off would now make its object. Two frames give it the time a normal drop needs.
    Push({MotionEvent(int(stage.x), int(stage.y))});
    const std::vector<uint64_t> before = Objects();
    Frame();
    Frame();
    EXPECT_EQ(Objects(), before);

    // This is a copy of an image that the stage accepts, so its place outside the project is the
    // only thing that differs.
    const std::filesystem::path outside = mFolder / "Desktop.png";
    std::filesystem::copy_file(mProject / "Images" / "Crate.png", outside);
    EXPECT_TRUE(DropAt(stage, {outside.string()}).empty());
}

TEST_F(WindowDelegateClientTest, TheRendererResetsOnceAFrameAndTakesTheDisplaysScale)
{
    ImGuiIO& io = ImGui::GetIO();
    const uint64_t resets = mClient.GetRendererResets();
    // As if the window had been on a display of twice the density.
    io.DisplayFramebufferScale = ImVec2(2.0f, 2.0f);
    Frame();
    EXPECT_EQ(io.DisplayFramebufferScale.x, 2.0f) << "no change, no reset";
    Push({WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED), WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED),
          WindowEvent(SDL_WINDOWEVENT_DISPLAY_CHANGED), WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED)});
    Frame();
    EXPECT_EQ(mClient.GetRendererResets(), resets + 1);
    EXPECT_EQ(io.DisplayFramebufferScale.x, 1.0f) << "the headless image is one pixel a point";
    Frame();
    EXPECT_EQ(mClient.GetRendererResets(), resets + 1);
}

TEST_F(WindowDelegateClientTest, ClosingTheWindowAsksAboutUnsavedWorkAndCancelKeepsItOpen)
{
    mClient.GetEditor().Add_EmptyObject();
    Frame();
    ASSERT_TRUE(mClient.HasUnsavedChanges());
    Push({WindowEvent(SDL_WINDOWEVENT_CLOSE)});
    Frame();
    // The close request only opens the question; quitting waits for the answer. Each answer is
    // followed by a frame, in which the client acts on it.
    EXPECT_FALSE(mClient.IsQuitting());
    ModalDialog& alert = mClient.GetEditor().GetModalDialog();
    ASSERT_TRUE(alert.IsOpen());
    EXPECT_EQ(alert.GetMessage(), "Save changes to \u201cTitle.sne\u201d before closing?");
    alert.Answer(1);  // Cancel
    Frame();
    EXPECT_FALSE(mClient.IsQuitting());

    // Cancelling has not used up the unsaved state, so a second request must ask again.
    Push({WindowEvent(SDL_WINDOWEVENT_CLOSE)});
    Frame();
    ASSERT_TRUE(alert.IsOpen());
    alert.Answer(2);  // Don't Save
    Frame();
    EXPECT_TRUE(mClient.IsQuitting());
}

TEST_F(WindowDelegateClientTest, CtrlWClosesTheFocusedPopupPaneAndNothingElse)
{
    EditorUI& editor = mClient.GetEditor();
    // Records which static panes are open, counting an absent one as closed, so that a before and
    // after comparison reveals any pane the shortcut closed by mistake.
    const auto openPanes = [&editor] {
        std::vector<bool> open;
        for (int index = 0; index < kStaticPaneCount; ++index) {
            open.push_back(editor.GetStaticPane(index) != nullptr && editor.GetStaticPane(index)->IsOpen());
        }
        return open;
    };
    const auto ctrlW = [this] {
        Key(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, KMOD_LCTRL);
        Key(SDL_KEYDOWN, SDL_SCANCODE_W, KMOD_LCTRL);
        Key(SDL_KEYUP, SDL_SCANCODE_W, KMOD_LCTRL);
        Key(SDL_KEYUP, SDL_SCANCODE_LCTRL, 0);
        // Dear ImGui can spread queued key presses and releases over several frames, so one frame
        // might not see the whole shortcut.
        for (int frame = 0; frame < 3; ++frame) {
            Frame();
        }
    };
    const std::vector<bool> open = openPanes();
    editor.NewPopupPane(new NotePane(ImVec2(600, 360)));
    Frame();
    Frame();
    ASSERT_EQ(editor.GetPopupPanes().size(), 1u);
    // The shortcut acts on the focused popup, so this must hold first; otherwise a failure below
    // would not tell a lost focus from a broken shortcut.
    ASSERT_TRUE(editor.GetPopupPanes()[0]->IsFocused());
    ctrlW();
    EXPECT_TRUE(editor.GetPopupPanes().empty());
    EXPECT_FALSE(mClient.IsQuitting());
    EXPECT_EQ(openPanes(), open);

    // With no popup focused it closes nothing.
    ctrlW();
    EXPECT_FALSE(mClient.IsQuitting());
    EXPECT_EQ(openPanes(), open);
}

} // namespace
} // namespace KS
