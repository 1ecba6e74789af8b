#pragma once

#include <imgui.h>
#include <imgui_internal.h>

#include <functional>
#include <vector>

// Drives an ImGui context as the editor's client does, without a window:
// a fixed frame time and display size, a font atlas built in memory, input
// set on ImGuiIO between frames, and one call per frame that runs the UI
// under test. Windows, items and dock tabs are found by name, and each
// frame's draw lists stay readable until the next.
//
// This ImGui reads input as state, not as events: a press and a release
// need a frame each, which the gestures below take care of.
class UITestDriver {
public:
    struct Options {
        ImVec2 DisplaySize = ImVec2(1280.0f, 720.0f);
        float DeltaTime = 1.0f / 60.0f;
        ImVec2 FramebufferScale = ImVec2(1.0f, 1.0f);
        // A context of the caller's (a UI renderer's) to drive instead of one of our own.
        ImGuiContext* Context = nullptr;
    };

    UITestDriver();
    explicit UITestDriver(const Options& options);
    ~UITestDriver();
    UITestDriver(const UITestDriver&) = delete;
    UITestDriver& operator=(const UITestDriver&) = delete;

    ImGuiContext* Context() const { return mContext; }
    ImGuiIO& IO();
    // Makes this driver's context current, for checks between frames.
    void MakeCurrent();

    // The UI every frame runs, between NewFrame and Render.
    void SetUI(std::function<void()> ui) { mUI = std::move(ui); }
    void Frame();
    void Frames(int count);

    // Input as the client sets it, kept until changed.
    void MouseMove(ImVec2 pos);
    void MouseDown(int button = 0);
    void MouseUp(int button = 0);
    void MouseWheel(float vertical, float horizontal = 0.0f);
    // Keys go through the native key map as the client's do; the scan code is the driver's own.
    void KeyDown(ImGuiKey key);
    void KeyUp(ImGuiKey key);
    void Modifiers(bool ctrl, bool shift, bool alt, bool super);
    void Text(const char* utf8);

    // A key of the native key map pressed and let go with the modifiers held, then a frame.
    void PressChord(int keyIndex, bool ctrl, bool shift);

    // Gestures, one frame per step: a click (button 1 the right), and a
    // left-button drag moved in `steps` frames.
    void Click(ImVec2 pos, int button = 0);
    void Drag(ImVec2 from, ImVec2 to, int steps = 8);
    // A drag that lets go over `to` only after holding there a frame.
    void DragAndHold(ImVec2 from, ImVec2 to, int steps = 8);
    // Presses the left button over `from` and moves to `to` in `steps` frames, still held.
    void PressAndMove(ImVec2 from, ImVec2 to, int steps);

    // Lookups after a frame.
    ImGuiWindow* FindWindow(const char* name) const;
    ImRect WindowRect(const char* name) const;
    // The id an item of that label gets at the window's top level.
    ImGuiID ItemId(const char* window, const char* label) const;
    // Runs a frame that finds the item's rectangle (screen pixels); false when the item was not drawn.
    bool FindItemRect(const char* window, const char* label, ImRect* rect);
    // The same for an item id built by the caller (a popup's rows, an id under pushed ids).
    bool FindItemRect(const char* window, ImGuiID id, ImRect* rect);
    // The rectangle of a docked window's tab; false when it shows none.
    bool FindTabRect(const char* window, ImRect* rect) const;
    static ImVec2 Centre(const ImRect& rect) { return rect.GetCenter(); }

    // The last frame's draw data.
    const ImDrawData* DrawData() const;
    std::vector<const ImDrawList*> DrawLists() const;
    // Whether a drawn, solid quad of that colour covers the rectangle, within a pixel.
    bool HasFilledRect(const ImRect& rect, ImU32 colour) const;
    // How many vertices of that colour the frame drew.
    int CountVertices(ImU32 colour) const;

private:
    static constexpr int kScanCodeBase = 400;


    ImGuiContext* mContext = nullptr;
    ImGuiContext* mPrevious = nullptr;
    bool mOwnsContext = false;
    std::function<void()> mUI;
};
