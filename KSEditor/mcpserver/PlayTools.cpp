/*
 * Lets an agent start, stop, pause, resume and step the game in the editor, ask for its state, and
 * send it key, mouse and virtual button input. Each handler first goes through Shell, directly or
 * by way of Playing, so the thread requirement is made before any editor or player state is read.
 * Input is turned into one InjectedInput and handed to InjectedInputQueue, and the reply is sent
 * once it is queued. A request that finds play or pause already in the wanted state gets a plain
 * text answer, while bad input arguments and a failed start are raised as errors.
 */
#include "mcpserver/PlayTools.h"

#include <cmath>
#include <limits>

#include "api/PlayerCommands.h"
#include "api/VirtualInputCommands.h"
#include "mcpserver/InjectedInput.h"
#include "mcpserver/ServerThread.h"
#include "mcpserver/ToolErrors.h"
#include "mcpserver/ToolResults.h"
#include "shell/EditorUI.h"

namespace KS {

namespace {

// The shell the server was started for; playing and stopping are its own
// commands, which these bodies run on its main thread.
EditorUI& Shell(const char* tool)
{
    // Must come before the editor pointer is dereferenced; the tool name is passed along so that
    // the requirement is tied to the calling tool.
    ServerThread::Require(tool);
    return *ServerThread::Editor();
}

bool Playing(const char* tool)
{
    return Shell(tool).IsPlaying();
}

// A missing argument reads as an empty string, which lets callers treat "absent" and "not one of
// the accepted words" in a single comparison.
std::string StringArgument(const mcp::json& arguments, const char* name)
{
    const auto found = arguments.find(name);
    return found == arguments.end() ? std::string() : found->get<std::string>();
}

uint64_t KeyMaskNamed(const std::string& key)
{
    int count = 0;
    const char* const* names = GetKeycodeNames(&count);
    for (int code = 0; code < count; ++code) {
        if (key == names[code]) {
            // The position in the name table is the key code, and the mask has one bit per code: a
            // name at index 3 gives 8. The one is widened first because a plain int could not hold
            // the bit for codes of 32 and above.
            return uint64_t(1) << code;
        }
    }
    // Nothing is returned after this point, so the function relies on ThrowMcpError not coming
    // back.
    ThrowMcpError(McpErrorCategory::kUserError, "Unknown key '" + key + "'.", "",
                  "Use a key name from Check For Key's values, e.g. \"Space\" or \"Left Arrow\".");
}

// All keyboard keys of the first of the running game's virtual buttons so named.
uint64_t VirtualButtonKeys(const std::string& name)
{
    // Stays zero unless a button matches and has keys, which is what the check after the loop
    // tests.
    uint64_t keys = 0;
    const int count = GetVirtualButtonCount();
    for (int index = 0; index < count; ++index) {
        const uint64_t id = GetVirtualButtonID(index);
        const char* buttonName = nullptr;
        GetVirtualButtonInfo(id, &buttonName, nullptr, nullptr);
        if (buttonName != nullptr && name == buttonName) {
            GetVirtualButtonButtons(id, nullptr, &keys, nullptr);
            // The search ends at the first match even if that button has no keys; a later button
            // of the same name is not tried.
            break;
        }
    }
    if (keys == 0) {
        ThrowMcpError(McpErrorCategory::kUserError, "Virtual button '" + name + "' not found or not key-mapped.",
                      "Only key-mapped virtual buttons can be injected; controller/mouse-only mappings cannot.",
                      "Check the name, or inject the mapped key directly.");
    }
    return keys;
}

constexpr int32_t kLeftButton = 0;
constexpr int32_t kRightButton = 1;

// Read as a 32-bit float; one too large for it would reach the game's hit tests as NaN.
float StageCoordinate(const mcp::json& arguments, const char* name)
{
    const double value = arguments.at(name).get<double>();
    // NaN needs the isfinite test because it compares false with any limit. The range test stops
    // finite doubles such as 1e39, which lie beyond the largest float, about 3.4e38, before the
    // cast narrows them.
    if (!std::isfinite(value) || std::fabs(value) > double(std::numeric_limits<float>::max())) {
        ThrowMcpError(McpErrorCategory::kUserError, std::string("Mouse '") + name + "' is not a finite stage coordinate.",
                      "Stage coordinates are 32-bit floats.", "Pass x and y within the stage, in stage units.");
    }
    return float(value);
}

InjectedInput MouseInput(const mcp::json& arguments)
{
    if (!arguments.contains("x") || !arguments.contains("y")) {
        ThrowMcpError(McpErrorCategory::kUserError, "Mouse input requires 'x' and 'y'.", "",
                      "Pass stage-space x and y.");
    }
    InjectedInput input;
    input.isMouse = true;
    // Any value other than "right", or none at all, selects the left button.
    input.mouseButton = StringArgument(arguments, "button") == "right" ? kRightButton : kLeftButton;
    input.x = StageCoordinate(arguments, "x");
    input.y = StageCoordinate(arguments, "y");
    return input;
}

} // namespace

mcp::json play_start_handler(const mcp::json&, const std::string&)
{
    EditorUI& editor = Shell("play_start");
    if (editor.IsPlaying()) {
        return TextResult("Already in play mode.");
    }
    editor.Run_Play();
    // The play state is asked again because it is what shows whether the start took effect.
    if (!editor.IsPlaying()) {
        // Said plainly: an agent that read "started" would drive a game that is not there.
        ThrowMcpError(McpErrorCategory::kStateError, "Play mode did not start.",
                      "The current scene could not be saved for play, or no project is open.",
                      "Open a project and a scene, then call play_start again; the editor's log names the cause.");
    }
    return TextResult("Play mode started.");
}

mcp::json play_stop_handler(const mcp::json&, const std::string&)
{
    EditorUI& editor = Shell("play_stop");
    if (!editor.IsPlaying()) {
        return TextResult("Not in play mode.");
    }
    editor.Run_Stop();
    return TextResult("Play mode stopped.");
}

mcp::json play_pause_handler(const mcp::json&, const std::string&)
{
    if (!Playing("play_pause")) {
        return TextResult("Not in play mode.");
    }
    // Asked only once play is confirmed, since the paused flag can outlast a session.
    if (IsPlayerPaused()) {
        return TextResult("Player is already paused.");
    }
    PausePlayer();
    return TextResult("Player paused.");
}

mcp::json play_resume_handler(const mcp::json&, const std::string&)
{
    if (!Playing("play_resume")) {
        return TextResult("Not in play mode.");
    }
    if (!IsPlayerPaused()) {
        return TextResult("Player is not paused.");
    }
    ResumePlayer();
    return TextResult("Player resumed.");
}

mcp::json play_step_handler(const mcp::json&, const std::string&)
{
    if (!Playing("play_step")) {
        return TextResult("Not in play mode.");
    }
    // Stepping is refused while the game runs freely, so a caller has to pause first and then
    // step.
    if (!IsPlayerPaused()) {
        return TextResult("Player must be paused to step.");
    }
    AdvancePlayer();
    return TextResult("Advanced one frame.");
}

mcp::json get_play_state_handler(const mcp::json&, const std::string&)
{
    const bool playing = Playing("get_play_state");
    mcp::json state = mcp::json::object();
    state["inPlayMode"] = playing;
    // A paused flag left over from the last session means nothing outside play.
    state["paused"] = playing && IsPlayerPaused();
    return JsonTextResult(state);
}

mcp::json submit_input_handler(const mcp::json& arguments, const std::string&)
{
    // Raised as an error, unlike the plain answers of the pause and step handlers, so that
    // undelivered input cannot be mistaken for success.
    if (!Playing("submit_input")) {
        ThrowMcpError(McpErrorCategory::kStateError, "submit_input requires play mode.",
                      "Input is delivered to the running game; there is no game to receive it in editor mode.",
                      "Start play mode (play_start) first.");
    }
    const std::string type = StringArgument(arguments, "type");
    const std::string action = StringArgument(arguments, "action");
    // Checked before the type, so a call with both wrong hears about the action first. Every
    // argument check precedes the queue calls, and a rejected request therefore leaves nothing
    // queued.
    if (action != "press" && action != "release" && action != "tap") {
        ThrowMcpError(McpErrorCategory::kUserError, "Invalid 'action'.", "action must be press, release, or tap.",
                      "Use one of: press, release, tap.");
    }
    InjectedInput input;
    if (type == "key") {
        input.keyMask = KeyMaskNamed(StringArgument(arguments, "key"));
    } else if (type == "mouse") {
        input = MouseInput(arguments);
    } else if (type == "virtual_button") {
        input.keyMask = VirtualButtonKeys(StringArgument(arguments, "name"));
    } else {
        ThrowMcpError(McpErrorCategory::kUserError, "Invalid 'type'.", "type must be key, mouse, or virtual_button.",
                      "Use one of: key, mouse, virtual_button.");
    }
    // Both "press" and "tap" set this; what tells a tap apart is the queue function chosen below.
    input.down = action != "release";
    if (action == "tap") {
        InjectedInputQueue::QueueTap(input);
    } else {
        InjectedInputQueue::Queue(input);
    }
    return TextResult("OK");
}

} // namespace KS
