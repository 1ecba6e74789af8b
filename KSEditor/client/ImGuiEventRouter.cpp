/*
 * Translates SDL events into ImGui's input state and tells the caller whether the UI claims each
 * one. One key table serves both MapKeys, which fills ImGui's key map, and ReportKey, which passes
 * on presses and releases. Route keeps the input method's unfinished text in mComposition; while
 * that is not empty, keys are held back from ImGui and DrawComposition shows the text in a small
 * window. Everything here works on the current ImGui context, which must exist first.
 */
#include "client/ImGuiEventRouter.h"

#include <SDL.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cfloat>

#include "api/AssetStatusCommands.h"
#include "ui/ImGui_BgFX.h"

namespace KS {

namespace {

struct KeyRow {
    SDL_Scancode scancode;
    ImGuiKey key;
};

// Searched by scan code in ReportKey and walked whole in MapKeys, so a row added here takes effect
// in both.
constexpr KeyRow kKeys[] = {
    {SDL_SCANCODE_TAB, ImGuiKey_Tab},         {SDL_SCANCODE_LEFT, ImGuiKey_LeftArrow},
    {SDL_SCANCODE_RIGHT, ImGuiKey_RightArrow}, {SDL_SCANCODE_UP, ImGuiKey_UpArrow},
    {SDL_SCANCODE_DOWN, ImGuiKey_DownArrow},   {SDL_SCANCODE_PAGEUP, ImGuiKey_PageUp},
    {SDL_SCANCODE_PAGEDOWN, ImGuiKey_PageDown}, {SDL_SCANCODE_HOME, ImGuiKey_Home},
    {SDL_SCANCODE_END, ImGuiKey_End},          {SDL_SCANCODE_INSERT, ImGuiKey_Insert},
    {SDL_SCANCODE_DELETE, ImGuiKey_Delete},    {SDL_SCANCODE_BACKSPACE, ImGuiKey_Backspace},
    {SDL_SCANCODE_SPACE, ImGuiKey_Space},      {SDL_SCANCODE_RETURN, ImGuiKey_Enter},
    {SDL_SCANCODE_ESCAPE, ImGuiKey_Escape},    {SDL_SCANCODE_KP_ENTER, ImGuiKey_KeyPadEnter},
    {SDL_SCANCODE_A, ImGuiKey_A},              {SDL_SCANCODE_C, ImGuiKey_C},
    {SDL_SCANCODE_V, ImGuiKey_V},              {SDL_SCANCODE_X, ImGuiKey_X},
    {SDL_SCANCODE_Y, ImGuiKey_Y},              {SDL_SCANCODE_Z, ImGuiKey_Z},
};

// Each KMOD mask covers the left and the right key. All four flags are overwritten, so passing 0
// releases every modifier.
void SetModifiers(ImGuiIO& io, uint16_t modifiers)
{
    io.KeyCtrl = (modifiers & KMOD_CTRL) != 0;
    io.KeyShift = (modifiers & KMOD_SHIFT) != 0;
    io.KeyAlt = (modifiers & KMOD_ALT) != 0;
    io.KeySuper = (modifiers & KMOD_GUI) != 0;
}

// This ImGui keeps keys by native code: every key, right Alt included,
// lands in KeysDown; the ones it names get their map entry too.
void ReportKey(const SDL_KeyboardEvent& key)
{
    const bool down = key.type == SDL_KEYDOWN;
    for (const KeyRow& row : kKeys) {
        if (row.scancode == key.keysym.scancode) {
            ImGui_BgFX::ImGUI_AddKeyEvent(row.key, down, key.keysym.sym, key.keysym.scancode);
            return;
        }
    }
    ImGuiIO& io = ImGui::GetIO();
    // KeysDown is a fixed array, so a scan code beyond its end is dropped instead of being written
    // past it.
    if (key.keysym.scancode >= 0 && key.keysym.scancode < int(IM_ARRAYSIZE(io.KeysDown))) {
        io.KeysDown[key.keysym.scancode] = down;
    }
}

} // namespace

void ImGuiEventRouter::MapKeys()
{
    ImGuiIO& io = ImGui::GetIO();
    for (const KeyRow& row : kKeys) {
        io.KeyMap[row.key] = row.scancode;
    }
}

// ImGui's state is updated whatever the answer is. The Want flags behind the answer are worked out
// by ImGui when a frame starts, so they reflect the UI as it stood then, not the event just added.
bool ImGuiEventRouter::Route(const SDL_Event& event)
{
    ImGuiIO& io = ImGui::GetIO();
    switch (event.type) {
    case SDL_MOUSEMOTION:
        io.MousePos = ImVec2(float(event.motion.x), float(event.motion.y));
        return false;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        const bool down = event.type == SDL_MOUSEBUTTONDOWN;
        // The button event carries its own position, so the click lands there even if no motion
        // event came before it.
        io.MousePos = ImVec2(float(event.button.x), float(event.button.y));
        // SDL counts left, middle, right from 1, while ImGui has left 0, right 1, middle 2, so
        // subtracting one would swap right and middle. Other buttons give -1 and are ignored.
        const int button = event.button.button == SDL_BUTTON_LEFT    ? 0
                           : event.button.button == SDL_BUTTON_RIGHT ? 1
                           : event.button.button == SDL_BUTTON_MIDDLE ? 2
                                                                      : -1;
        if (button >= 0) {
            io.MouseDown[button] = down;
        }
        return false;
    }
    case SDL_MOUSEWHEEL:
        // Added up, since several wheel events can arrive in one frame; ImGui zeroes both values
        // when the frame ends.
        io.MouseWheelH += float(event.wheel.x);
        io.MouseWheel += float(event.wheel.y);
        return false;
    case SDL_TEXTINPUT:
        // Committed text ends the composition, and clearing it lets the keys that follow reach
        // ImGui again.
        mComposition.clear();
        io.AddInputCharactersUTF8(event.text.text);
        AddUniqueCharactersFromInput(event.text.text);
        return io.WantTextInput;
    case SDL_TEXTEDITING:
        // Each edit event replaces the whole composition; an empty one ends it.
        mComposition = event.edit.text;
        AddUniqueCharactersFromInput(event.edit.text);
        return io.WantTextInput;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        SetModifiers(io, event.key.keysym.mod);
        // Keys typed into a composition belong to the input method.
        if (mComposition.empty() && event.key.repeat == 0) {
            // Auto-repeated presses are skipped because ImGui makes its own repeats from how long
            // a key stays down.
            ReportKey(event.key);
        }
        const bool ctrl = (event.key.keysym.mod & KMOD_CTRL) != 0;
        // With the keyboard captured, pressing A gives true, while Ctrl+A and the release of A
        // give false.
        return event.type == SDL_KEYDOWN && io.WantCaptureKeyboard && !ctrl;
    }
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            // A modifier released while another window has the focus sends no event here and would
            // stay down in the UI.
            SetModifiers(io, 0);
        } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
            // Modifiers may have changed while the window was in the background, so their present
            // state is read afresh.
            SetModifiers(io, uint16_t(SDL_GetModState()));
        } else if (event.window.event == SDL_WINDOWEVENT_LEAVE) {
            // ImGui takes this position as no mouse at all, so nothing stays hovered after the
            // pointer leaves.
            io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
        }
        return false;
    default:
        return false;
    }
}

void ImGuiEventRouter::DrawComposition() const
{
    if (mComposition.empty()) {
        return;
    }
    const ImGuiContext& context = *ImGui::GetCurrentContext();
    // FLT_MAX stands for no text cursor position; the window then goes to the top left corner.
    const ImVec2 position = context.PlatformImePos.x != FLT_MAX ? context.PlatformImePos : ImVec2(0, 0);
    ImGui::SetNextWindowPos(position, ImGuiCond_Always);
    ImGui::SetNextWindowBgAlpha(0.95f);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
    // The preview must not take the focus from the field being typed into, and its size follows
    // the text.
    const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                   ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse |
                                   ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoSavedSettings |
                                   ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNavInputs |
                                   ImGuiWindowFlags_NoNavFocus;
    if (ImGui::Begin("##IMEPreedit", nullptr, flags)) {
        ImGui::TextUnformatted(mComposition.c_str());
        const ImVec2 min = ImGui::GetItemRectMin();
        const ImVec2 max = ImGui::GetItemRectMax();
        // Underlines the text along the bottom edge of its rectangle.
        ImGui::GetWindowDrawList()->AddLine(ImVec2(min.x, max.y), max, ImGui::GetColorU32(ImGuiCol_Text));
        // Lines drawn through the draw list take no room in the layout; this item adds height so
        // the auto-sized window has space for the underline.
        ImGui::Dummy(ImVec2(0, 1));
    }
    // ImGui needs End even when Begin returned false, and the pop count must match the two pushes
    // above.
    ImGui::End();
    ImGui::PopStyleVar(2);
}

} // namespace KS
