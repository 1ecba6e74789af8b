/*
 * Hand-made SDL events go into ImGuiEventRouter::Route, and the tests check what comes back (true
 * when the UI keeps the event) and what the event left behind in ImGui's IO, the router's
 * composition or the project's used characters. The fixture's driver runs ImGui frames around
 * those calls. Tests that need the keyboard captured call FocusTextField first, because ImGui
 * works out WantCaptureKeyboard from frames and not from events. Nothing is posted to SDL's own
 * queue, so each result comes from the Route calls and frames of its test.
 */
#include "client/ImGuiEventRouter.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "KSBuildPaths.h"
#include "api/AssetStatusCommands.h"
#include "support/EditorTestRoot.h"
#include "support/UITestDriver.h"

namespace KS {
namespace {

SDL_Event Key(Uint32 type, SDL_Scancode scancode, Uint16 modifiers)
{
    SDL_Event event{};
    event.type = type;
    event.key.type = type;
    event.key.keysym.scancode = scancode;
    // The symbol follows SDL's current key layout while the scancode names the physical key, so
    // both are filled as in a real event.
    event.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
    event.key.keysym.mod = modifiers;
    return event;
}

SDL_Event Button(Uint32 type, Uint8 button, int x, int y)
{
    SDL_Event event{};
    event.type = type;
    event.button.type = type;
    event.button.button = button;
    event.button.x = x;
    event.button.y = y;
    return event;
}

// A frame in which a text field has the keyboard, so the UI wants it.
class ImGuiEventRouterTest : public ::testing::Test {
protected:
    void FocusTextField()
    {
        // The driver runs this again for each frame, so what it uses lives in the fixture. Focus
        // is asked for on the first frame alone; the field then keeps it by itself.
        mDriver.SetUI([this] {
            ImGui::SetNextWindowPos(ImVec2(0, 0));
            ImGui::Begin("Fields");
            if (mFocus) {
                ImGui::SetKeyboardFocusHere();
                mFocus = false;
            }
            ImGui::InputText("Name", mText, sizeof mText);
            ImGui::End();
        });
        // One frame is not enough: the focus request takes effect on a later frame than the one
        // that makes it, and WantCaptureKeyboard is set at the start of a frame from the item
        // active before it.
        mDriver.Frames(3);
    }

    UITestDriver mDriver;
    ImGuiEventRouter mRouter;
    char mText[64] = {};
    bool mFocus = true;
};

TEST_F(ImGuiEventRouterTest, KeysTheUIWantsAreConsumedUnlessCtrlIsHeld)
{
    // With no field on screen the same kind of key press is passed on, so the results below come
    // from the focus.
    mDriver.Frame();
    ASSERT_FALSE(ImGui::GetIO().WantCaptureKeyboard);
    EXPECT_FALSE(mRouter.Route(Key(SDL_KEYDOWN, SDL_SCANCODE_A, KMOD_NONE)));
    FocusTextField();
    ASSERT_TRUE(ImGui::GetIO().WantCaptureKeyboard);
    struct Case {
        Uint32 type;
        Uint16 modifiers;
        bool consumed;
    };
    // The order matters at the end: the right Alt row must stay last, because the KeyAlt check
    // after the loop reads the state that row left.
    const Case cases[] = {
        {SDL_KEYDOWN, KMOD_NONE, true},
        {SDL_KEYDOWN, KMOD_LSHIFT, true},
        {SDL_KEYDOWN, KMOD_LCTRL, false},   // a shortcut: the engine and the menus see it
        {SDL_KEYUP, KMOD_NONE, false},      // releases always reach the engine
        {SDL_KEYDOWN, KMOD_RALT, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mRouter.Route(Key(c.type, SDL_SCANCODE_C, c.modifiers)), c.consumed)
            << c.type << " " << c.modifiers;
    }
    EXPECT_TRUE(ImGui::GetIO().KeyAlt);
}

TEST_F(ImGuiEventRouterTest, MouseEventsAreNeverConsumedAndCtrlClickStaysLeft)
{
    FocusTextField();
    // Control goes down first so that the click arrives with it held. A click turned into a right
    // click would show up in MouseDown[1].
    SDL_Event ctrl = Key(SDL_KEYDOWN, SDL_SCANCODE_LCTRL, KMOD_LCTRL);
    mRouter.Route(ctrl);
    EXPECT_FALSE(mRouter.Route(Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 40, 50)));
    EXPECT_TRUE(ImGui::GetIO().MouseDown[0]);
    EXPECT_FALSE(ImGui::GetIO().MouseDown[1]);
    // No motion event was sent, so the position can only have come from the button event.
    EXPECT_EQ(ImGui::GetIO().MousePos.x, 40.0f);
    EXPECT_FALSE(mRouter.Route(Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 40, 50)));
    EXPECT_FALSE(ImGui::GetIO().MouseDown[0]);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 2;
    EXPECT_FALSE(mRouter.Route(wheel));
    // Read before another frame runs, since ImGui clears the wheel amount when a frame ends.
    EXPECT_EQ(ImGui::GetIO().MouseWheel, 2.0f);
}

TEST_F(ImGuiEventRouterTest, ACompositionIsShownUntilItsTextIsTyped)
{
    FocusTextField();
    SDL_Event editing{};
    editing.type = SDL_TEXTEDITING;
    std::strcpy(editing.edit.text, "\xe3\x81\x8b");  // "か" being composed
    // Unlike mouse events, a composition event is consumed, and its UTF-8 bytes are kept
    // unchanged.
    EXPECT_TRUE(mRouter.Route(editing));
    EXPECT_EQ(mRouter.GetComposition(), "\xe3\x81\x8b");
    // Keys typed into the composition are the input method's, not the UI's.
    mRouter.Route(Key(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, KMOD_NONE));
    EXPECT_FALSE(ImGui::IsKeyDown(ImGui::GetKeyIndex(ImGuiKey_Backspace)));
    // This replaces the text field's UI, so from here a frame draws nothing but the composition.
    mDriver.SetUI([this] { mRouter.DrawComposition(); });
    mDriver.Frame();
    EXPECT_NE(mDriver.FindWindow("##IMEPreedit"), nullptr);
    EXPECT_TRUE(mDriver.FindWindow("##IMEPreedit")->Active);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, "\xe3\x81\x8b");
    mRouter.Route(text);
    EXPECT_TRUE(mRouter.GetComposition().empty());
    mDriver.Frame();
    // ImGui keeps a window's record after it stops being drawn, so the lookup still succeeds and
    // Active tells whether it was shown in the last frame.
    EXPECT_FALSE(mDriver.FindWindow("##IMEPreedit")->Active);
}

TEST_F(ImGuiEventRouterTest, TheNamedKeysAreMappedBeforeAnyIsPressed)
{
    // No event has been routed here; the map must be complete from this call alone.
    ImGuiEventRouter::MapKeys();
    const ImGuiIO& io = ImGui::GetIO();
    EXPECT_EQ(io.KeyMap[ImGuiKey_Y], SDL_SCANCODE_Y);
    EXPECT_EQ(io.KeyMap[ImGuiKey_Z], SDL_SCANCODE_Z);
    EXPECT_EQ(io.KeyMap[ImGuiKey_Enter], SDL_SCANCODE_RETURN);
}

// What is typed or composed is a character the project's texts must be able to show.
TEST_F(ImGuiEventRouterTest, TypedAndComposedTextJoinsTheUsedCharacters)
{
    EditorTestRoot root;
    ASSERT_TRUE(root.LoadProject(std::string(KS_SAMPLE_PROJECT) + "/Sample.ksp"));
    // The returned array belongs to the caller and is freed with delete[]. A null result counts as
    // no characters, so the searches below work on an empty string.
    const auto used = [] {
        const std::unique_ptr<char[]> text(GetUniqueCharacters());
        return text != nullptr ? std::string(text.get()) : std::string();
    };
    const char* typed = "\xd0\xb6";     // "ж"
    const char* composed = "\xe3\x81\x8b"; // "か"
    // Both must be absent at first, or finding them at the end would prove nothing about Route.
    ASSERT_EQ(used().find(typed), std::string::npos);
    ASSERT_EQ(used().find(composed), std::string::npos);
    FocusTextField();
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    std::strcpy(text.text.text, typed);
    mRouter.Route(text);
    SDL_Event editing{};
    editing.type = SDL_TEXTEDITING;
    std::strcpy(editing.edit.text, composed);
    mRouter.Route(editing);
    EXPECT_NE(used().find(typed), std::string::npos);
    EXPECT_NE(used().find(composed), std::string::npos);
}

} // namespace
} // namespace KS
