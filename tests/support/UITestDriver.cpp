/*
 * Runs an ImGui context frame by frame with scripted input and answers questions about the
 * windows, items and vertices that come out. Input methods write to ImGuiIO, where the state waits
 * until Frame runs the UI callback between NewFrame and Render; gestures are such writes with
 * frames in between. Lookups read what the last frame left, except FindItemRect, which runs a
 * frame of its own. Methods that need the driver's context make it current first, so another
 * context may be in use between calls.
 */
#include "support/UITestDriver.h"

#include <cmath>

#include "shell/Dock.h"
#include "ui/ImGui_BgFX.h"

UITestDriver::UITestDriver() : UITestDriver(Options()) {}

UITestDriver::UITestDriver(const Options& options)
{
    // Read before CreateContext, which makes the new context current when there was none; read
    // later, it could name the very context the destructor destroys.
    mPrevious = ImGui::GetCurrentContext();
    mOwnsContext = options.Context == nullptr;
    mContext = mOwnsContext ? ImGui::CreateContext() : options.Context;
    ImGui::SetCurrentContext(mContext);
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = options.DisplaySize;
    io.DisplayFramebufferScale = options.FramebufferScale;
    io.DeltaTime = options.DeltaTime;
    if (mOwnsContext) {
        // A null settings name keeps ImGui from loading or saving window layout on disk, so one
        // run does not shape the next.
        io.IniFilename = nullptr;
        io.LogFilename = nullptr;
        // ImGui's own font, rasterised in memory: nothing on disk, nothing on a GPU.
        io.Fonts->AddFontDefault();
        unsigned char* pixels = nullptr;
        int width = 0;
        int height = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
        // No texture is made, so the id is a plain non-zero number for draw commands to carry.
        io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(intptr_t(1)));
    }
    // ImGui takes -FLT_MAX as no mouse at all, so nothing is hovered before the first MouseMove.
    io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
    KS::Dock::CreateContext();
}

UITestDriver::~UITestDriver()
{
    // A context of the caller's stays theirs, and current.
    if (mOwnsContext) {
        ImGui::DestroyContext(mContext);
        ImGui::SetCurrentContext(mPrevious);
    }
}

ImGuiIO& UITestDriver::IO()
{
    MakeCurrent();
    return ImGui::GetIO();
}

void UITestDriver::MakeCurrent()
{
    ImGui::SetCurrentContext(mContext);
}

void UITestDriver::Frame()
{
    MakeCurrent();
    ImGui::NewFrame();
    if (mUI) {
        mUI();
    }
    ImGui::Render();
    // A wheel turn is one event of the client's, read by one frame.
    ImGui::GetIO().MouseWheel = ImGui::GetIO().MouseWheelH = 0.0f;
}

void UITestDriver::Frames(int count)
{
    for (int frame = 0; frame < count; ++frame) {
        Frame();
    }
}

void UITestDriver::MouseMove(ImVec2 pos)
{
    IO().MousePos = pos;
}

void UITestDriver::MouseDown(int button)
{
    // IM_ARRAYSIZE comes down to sizeof, so no ImGuiIO is built here. A button outside the array
    // is ignored.
    if (button >= 0 && button < IM_ARRAYSIZE(ImGuiIO().MouseDown)) {
        IO().MouseDown[button] = true;
    }
}

void UITestDriver::MouseUp(int button)
{
    if (button >= 0 && button < IM_ARRAYSIZE(ImGuiIO().MouseDown)) {
        IO().MouseDown[button] = false;
    }
}

void UITestDriver::MouseWheel(float vertical, float horizontal)
{
    // Turns add up until a frame has read them: two calls of 1 before one Frame scroll by 2.
    IO().MouseWheel += vertical;
    IO().MouseWheelH += horizontal;
}

void UITestDriver::KeyDown(ImGuiKey key)
{
    MakeCurrent();
    // Adding the key to a fixed base gives each key a scan code of its own, and KeyUp forms the
    // same one to match the press.
    KS::ImGui_BgFX::ImGUI_AddKeyEvent(key, true, 0, kScanCodeBase + key);
}

void UITestDriver::KeyUp(ImGuiKey key)
{
    MakeCurrent();
    KS::ImGui_BgFX::ImGUI_AddKeyEvent(key, false, 0, kScanCodeBase + key);
}

void UITestDriver::Modifiers(bool ctrl, bool shift, bool alt, bool super)
{
    ImGuiIO& io = IO();
    io.KeyCtrl = ctrl;
    io.KeyShift = shift;
    io.KeyAlt = alt;
    io.KeySuper = super;
}

void UITestDriver::Text(const char* utf8)
{
    IO().AddInputCharactersUTF8(utf8);
}

void UITestDriver::PressChord(int keyIndex, bool ctrl, bool shift)
{
    Modifiers(ctrl, shift, false, false);
    // keyIndex goes straight into KeysDown, without the key event call that KeyDown makes. The
    // modifiers are set before the frame that sees the press and dropped before the one that sees
    // the release.
    IO().KeysDown[keyIndex] = true;
    Frame();
    IO().KeysDown[keyIndex] = false;
    Modifiers(false, false, false, false);
    Frame();
}

void UITestDriver::Click(ImVec2 pos, int button)
{
    // The move gets a frame of its own, so that ImGui sees the pointer over the item before the
    // button goes down.
    MouseMove(pos);
    Frame();
    MouseDown(button);
    Frame();
    MouseUp(button);
    Frame();
}

void UITestDriver::Drag(ImVec2 from, ImVec2 to, int steps)
{
    PressAndMove(from, to, steps);
    MouseUp();
    Frame();
}

void UITestDriver::DragAndHold(ImVec2 from, ImVec2 to, int steps)
{
    PressAndMove(from, to, steps);
    Frame();
}

void UITestDriver::PressAndMove(ImVec2 from, ImVec2 to, int steps)
{
    MouseMove(from);
    Frame();
    MouseDown();
    Frame();
    // A count below 1 becomes 1, which also keeps the division from having a zero divisor. With 4
    // steps t runs 0.25, 0.5, 0.75 and 1, so a drag from x 0 to 80 visits 20, 40, 60 and 80 and
    // ends exactly on the target.
    steps = steps < 1 ? 1 : steps;
    for (int step = 1; step <= steps; ++step) {
        const float t = float(step) / float(steps);
        MouseMove(ImVec2(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t));
        Frame();
    }
}

ImGuiWindow* UITestDriver::FindWindow(const char* name) const
{
    // MakeCurrent is not const, so the const lookups select the context themselves.
    ImGui::SetCurrentContext(mContext);
    return ImGui::FindWindowByName(name);
}

ImRect UITestDriver::WindowRect(const char* name) const
{
    const ImGuiWindow* window = FindWindow(name);
    return window == nullptr ? ImRect() : window->Rect();
}

ImGuiID UITestDriver::ItemId(const char* window, const char* label) const
{
    // The window name's hash seeds the label's, as ImGui does for an item with no pushed ids in
    // between. The 0 means the label ends at its null character.
    return ImHashStr(label, 0, ImHashStr(window));
}

bool UITestDriver::FindItemRect(const char* window, const char* label, ImRect* rect)
{
    return FindItemRect(window, ItemId(window, label), rect);
}

bool UITestDriver::FindItemRect(const char* window, ImGuiID id, ImRect* rect)
{
    ImGuiWindow* found = FindWindow(window);
    if (found == nullptr) {
        return false;
    }
    // ImGui records the rectangle of the item that has keyboard focus; a
    // frame with the focus set on the item reads it back without a click.
    ImGuiContext& g = *mContext;
    // Written straight into ImGui's navigation state. The focus is not put back afterwards, so a
    // lookup moves keyboard focus to the item and also uses up a frame of any input that is
    // waiting.
    g.NavId = id;
    g.NavWindow = found;
    g.NavLayer = ImGuiNavLayer_Main;
    g.NavDisableHighlight = true;
    Frame();
    found = FindWindow(window);
    // NavIdIsAlive turns true only when an item with the focused id is submitted during the frame.
    // The id is compared too, because the UI may have moved the focus elsewhere, and the rectangle
    // would then be another item's.
    if (!g.NavIdIsAlive || found == nullptr || g.NavId != id) {
        return false;
    }
    // Kept relative to where the window's contents start.
    const ImRect relative = found->NavRectRel[ImGuiNavLayer_Main];
    // With contents starting at (100, 60), a relative corner of (8, 20) is (108, 80) on the
    // screen.
    const ImVec2 origin = found->DC.CursorStartPos;
    rect->Min = ImVec2(relative.Min.x + origin.x, relative.Min.y + origin.y);
    rect->Max = ImVec2(relative.Max.x + origin.x, relative.Max.y + origin.y);
    return true;
}

bool UITestDriver::FindTabRect(const char* window, ImRect* rect) const
{
    ImGui::SetCurrentContext(mContext);
    return KS::Dock::GetWindowTabRect(ImHashStr(window), rect);
}

const ImDrawData* UITestDriver::DrawData() const
{
    ImGui::SetCurrentContext(mContext);
    return ImGui::GetDrawData();
}

std::vector<const ImDrawList*> UITestDriver::DrawLists() const
{
    std::vector<const ImDrawList*> lists;
    // GetDrawData gives null before the first rendered frame; the result is then an empty vector.
    if (const ImDrawData* data = DrawData()) {
        for (int index = 0; index < data->CmdListsCount; ++index) {
            lists.push_back(data->CmdLists[index]);
        }
    }
    return lists;
}

bool UITestDriver::HasFilledRect(const ImRect& rect, ImU32 colour) const
{
    for (const ImDrawList* list : DrawLists()) {
        // Solid rectangles are two triangles over four vertices of one colour.
        const ImVector<ImDrawVert>& vertices = list->VtxBuffer;
        // Each start is tried, not just multiples of four, because shapes drawn earlier in the
        // list can have other vertex counts. Five vertices give the starts 0 and 1, and a list of
        // fewer than four gives none.
        for (int first = 0; first + 3 < vertices.Size; ++first) {
            bool matches = true;
            ImRect bounds(vertices[first].pos, vertices[first].pos);
            for (int corner = 0; corner < 4 && matches; ++corner) {
                matches = vertices[first + corner].col == colour;
                bounds.Add(vertices[first + corner].pos);
            }
            // The edges are compared one by one: a wanted left edge of 10 accepts 9 to 11.
            if (matches && std::fabs(bounds.Min.x - rect.Min.x) <= 1.0f && std::fabs(bounds.Min.y - rect.Min.y) <= 1.0f &&
                std::fabs(bounds.Max.x - rect.Max.x) <= 1.0f && std::fabs(bounds.Max.y - rect.Max.y) <= 1.0f) {
                return true;
            }
        }
    }
    return false;
}

int UITestDriver::CountVertices(ImU32 colour) const
{
    int count = 0;
    for (const ImDrawList* list : DrawLists()) {
        for (const ImDrawVert& vertex : list->VtxBuffer) {
            // Vertices are counted, not shapes, so one plain filled rectangle adds four.
            count += vertex.col == colour ? 1 : 0;
        }
    }
    return count;
}
