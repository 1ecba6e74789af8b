#include "client/FrameEventQueue.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace KS {
namespace {

SDL_Event Key(Uint32 type, SDL_Scancode scancode)
{
    SDL_Event event{};
    event.type = type;
    event.key.type = type;
    event.key.keysym.scancode = scancode;
    return event;
}

SDL_Event Button(Uint32 type, Uint8 button)
{
    SDL_Event event{};
    event.type = type;
    event.button.type = type;
    event.button.button = button;
    return event;
}

SDL_Event Motion()
{
    SDL_Event event{};
    event.type = SDL_MOUSEMOTION;
    return event;
}

SDL_Event Text()
{
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    return event;
}

// The queue over a list of waiting events; each frame lists what it handed out.
class FrameEventQueueTest : public ::testing::Test {
protected:
    std::vector<std::vector<Uint32>> Frames(int count)
    {
        std::vector<std::vector<Uint32>> frames;
        for (int frame = 0; frame < count; ++frame) {
            mQueue.BeginFrame();
            frames.emplace_back();
            SDL_Event event;
            while (mQueue.Next(event)) {
                frames.back().push_back(event.type);
            }
        }
        return frames;
    }

    std::deque<SDL_Event> mWaiting;
    FrameEventQueue mQueue{[this](SDL_Event& event) {
        if (mWaiting.empty()) {
            return false;
        }
        event = mWaiting.front();
        mWaiting.pop_front();
        return true;
    }};
};

TEST_F(FrameEventQueueTest, AShortcutTypedInOneGoIsSeenDownForAFrame)
{
    // Ctrl+N as a script types it: both down, both up, before any frame.
    mWaiting = {Key(SDL_KEYDOWN, SDL_SCANCODE_LCTRL), Key(SDL_KEYDOWN, SDL_SCANCODE_N), Key(SDL_KEYUP, SDL_SCANCODE_N),
                Key(SDL_KEYUP, SDL_SCANCODE_LCTRL), Text()};
    const std::vector<std::vector<Uint32>> frames = Frames(3);
    EXPECT_EQ(frames[0], (std::vector<Uint32>{SDL_KEYDOWN, SDL_KEYDOWN}));
    EXPECT_EQ(frames[1], (std::vector<Uint32>{SDL_KEYUP, SDL_KEYUP, SDL_TEXTINPUT})) << "the rest keeps its order";
    EXPECT_TRUE(frames[2].empty());
}

TEST_F(FrameEventQueueTest, ModifiersLetGoBeforeTheirKeyStayDownForItsFrame)
{
    // Ctrl+Shift+O as xdotool's key sends it, a frame falling after the modifiers:
    // they are let go before the letter.
    mWaiting = {Key(SDL_KEYDOWN, SDL_SCANCODE_LCTRL), Key(SDL_KEYDOWN, SDL_SCANCODE_LSHIFT)};
    EXPECT_EQ(Frames(1)[0], (std::vector<Uint32>{SDL_KEYDOWN, SDL_KEYDOWN}));
    mWaiting = {Key(SDL_KEYDOWN, SDL_SCANCODE_O), Key(SDL_KEYUP, SDL_SCANCODE_LSHIFT),
                Key(SDL_KEYUP, SDL_SCANCODE_LCTRL), Key(SDL_KEYUP, SDL_SCANCODE_O)};
    const std::vector<std::vector<Uint32>> frames = Frames(3);
    EXPECT_EQ(frames[0], (std::vector<Uint32>{SDL_KEYDOWN})) << "Ctrl and Shift are down while O is pressed";
    EXPECT_EQ(frames[1], (std::vector<Uint32>{SDL_KEYUP, SDL_KEYUP, SDL_KEYUP}));
    EXPECT_TRUE(frames[2].empty());
    // A modifier let go with no key pressed in the frame goes at once, and other keys' releases too.
    mWaiting = {Key(SDL_KEYUP, SDL_SCANCODE_LCTRL), Key(SDL_KEYDOWN, SDL_SCANCODE_A), Key(SDL_KEYUP, SDL_SCANCODE_B)};
    EXPECT_EQ(Frames(1)[0], (std::vector<Uint32>{SDL_KEYUP, SDL_KEYDOWN, SDL_KEYUP}));
}

TEST_F(FrameEventQueueTest, AClickIsSplitButAReleaseOfAnEarlierPressAndOtherKeysAreNot)
{
    mWaiting = {Key(SDL_KEYUP, SDL_SCANCODE_A), Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT),
                Key(SDL_KEYDOWN, SDL_SCANCODE_B), Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT),
                Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT), Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT),
                Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT)};
    const std::vector<std::vector<Uint32>> frames = Frames(4);
    EXPECT_EQ(frames[0], (std::vector<Uint32>{SDL_KEYUP, SDL_MOUSEBUTTONDOWN, SDL_KEYDOWN, SDL_MOUSEBUTTONUP}));
    EXPECT_EQ(frames[1], (std::vector<Uint32>{SDL_MOUSEBUTTONUP, SDL_MOUSEBUTTONDOWN}));
    EXPECT_EQ(frames[2], (std::vector<Uint32>{SDL_MOUSEBUTTONUP}));
    EXPECT_TRUE(frames[3].empty());
}

// A jump of the pointer and a click in one go, as a script or a remote
// desktop sends them: the UI sees the pointer at its new place a frame
// before the press, and the press a frame before the release.
TEST_F(FrameEventQueueTest, APressAfterAMoveInTheSameFrameWaitsForTheNext)
{
    mWaiting = {Motion(), Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT), Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT)};
    std::vector<std::vector<Uint32>> frames = Frames(4);
    EXPECT_EQ(frames[0], (std::vector<Uint32>{SDL_MOUSEMOTION}));
    EXPECT_EQ(frames[1], (std::vector<Uint32>{SDL_MOUSEBUTTONDOWN}));
    EXPECT_EQ(frames[2], (std::vector<Uint32>{SDL_MOUSEBUTTONUP}));
    EXPECT_TRUE(frames[3].empty());
    // Moves while held down, and a press with no move before it in its frame, pass at once.
    mWaiting = {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT), Motion(), Motion()};
    frames = Frames(1);
    EXPECT_EQ(frames[0], (std::vector<Uint32>{SDL_MOUSEBUTTONDOWN, SDL_MOUSEMOTION, SDL_MOUSEMOTION}));
}

TEST_F(FrameEventQueueTest, AHeldEventComesOutFirst)
{
    mWaiting = {Key(SDL_KEYDOWN, SDL_SCANCODE_B)};
    mQueue.Hold(Text());
    EXPECT_TRUE(mQueue.HasHeld());
    EXPECT_EQ(Frames(1)[0], (std::vector<Uint32>{SDL_TEXTINPUT, SDL_KEYDOWN}));
    EXPECT_FALSE(mQueue.HasHeld());
}

} // namespace
} // namespace KS
