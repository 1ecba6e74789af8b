/*
 * Carries out agents' requests to create, change and delete the project's clocks, virtual buttons
 * and virtual axes. Each handler first requires edit mode, then reads and checks its arguments,
 * and only then calls the commands, saves the project and replies. Buttons and axes have one
 * writer each for both create and update, where an id of 0 stands for a new item. Clocks are
 * addressed by their place in the list, so their handlers reply with the whole list.
 */
#include "mcpserver/ClockAndInputTools.h"

#include "api/ClockCommands.h"
#include "api/VirtualInputCommands.h"
#include "mcpserver/CheckedNumbers.h"
#include "mcpserver/ProjectArguments.h"
#include "mcpserver/ProjectItemObjects.h"
#include "mcpserver/ToolErrors.h"
#include "mcpserver/ToolResults.h"

namespace KS {

namespace {

// For refusals whose message already says what is needed; the two further texts stay empty.
[[noreturn]] void ThrowPlain(const char* text)
{
    ThrowMcpError(McpErrorCategory::kUserError, text, "", "");
}

mcp::json ClocksResult()
{
    // Built after the change, so the reply carries the indexes as they stand once a clock has been
    // added or removed.
    mcp::json result = mcp::json::object();
    result["clocks"] = ProjectItemObjects::Clocks();
    return JsonTextResult(result);
}

// "timeScale" as the 32-bit float it is stored in; refused where the
// command would drop it without a word (1e39 is not finite as a float).
float TimeScale(const mcp::json& arguments)
{
    const double scale = arguments.at("timeScale").get<double>();
    if (!CheckedNumbers::FitsFloat(scale)) {
        ThrowMcpError(McpErrorCategory::kUserError, "'timeScale' is too large for a clock.",
                      "A clock's time scale is stored as a 32-bit float, which holds at most about 3.4e38.",
                      "Pass a time scale such as 0.5, 1 or 2.");
    }
    return float(scale);
}

// A missing index falls through to the same refusal as one out of range. With three clocks, 1 and
// 2 are accepted, while 0, 3 and -1 are refused.
int ClockIndex(const mcp::json& arguments)
{
    RequireParamType(arguments, "index", "an integer");
    if (HasArgument(arguments, "index")) {
        const mcp::json& value = arguments.at("index");
        // Compared in 64 bits: 4294967297 names no clock rather than clock 1.
        const bool inList = value.is_number_unsigned()
                                ? value.get<uint64_t>() >= 1 && value.get<uint64_t>() < uint64_t(GetClockCount())
                                : value.get<int64_t>() >= 1 && value.get<int64_t>() < GetClockCount();
        if (inList) {
            return int(value.get<int64_t>());
        }
    }
    ThrowMcpError(McpErrorCategory::kUserError, "'index' must name a clock other than the default one.",
                  "Clock 0 is the default clock and cannot be changed or removed. Other clocks are numbered from 1 "
                  "and renumber when one is removed.",
                  "Read the current clock indexes with get_project_settings.");
}

// Turns the agent's 1 to 4 into the 0 to 3 that the commands take, so 1 gives 0 and 4 gives 3. The
// argument must be present, because at() throws on a missing key; both writers test for it first.
int ControllerIndex(const mcp::json& arguments)
{
    const mcp::json& value = arguments.at("controller");
    const bool valid = value.is_number_unsigned() ? value.get<uint64_t>() >= 1 && value.get<uint64_t>() <= 4
                                                  : value.get<int64_t>() >= 1 && value.get<int64_t>() <= 4;
    if (!valid) {
        ThrowMcpError(McpErrorCategory::kUserError, "'controller' must be 1 to 4.",
                      "Virtual buttons and axes read one of four controllers, numbered from 1.", "Pass 1, 2, 3 or 4.");
    }
    return int(value.get<int64_t>()) - 1;
}

// A given name replaces the stored one, with no falling back if it comes out empty. With neither,
// the result is "", which both writers refuse.
std::string NameOr(const mcp::json& arguments, const char* stored)
{
    if (HasArgument(arguments, "name")) {
        return StoredTextArgument(arguments, "name");
    }
    return stored != nullptr ? stored : "";
}

// Adds a button when the id is 0, otherwise changes the one given, and returns its id. The setters
// take full sets of values, so the stored ones are loaded first and the given arguments laid over
// them: an update that passes only "keys" keeps the name, the controller and the other two masks.
uint64_t WriteVirtualButton(uint64_t buttonID, const mcp::json& arguments)
{
    RequireParamType(arguments, "name", "a string");
    RequireParamType(arguments, "controller", "an integer");
    for (const char* key : {"buttons", "keys", "mouseButtons"}) {
        RequireParamType(arguments, key, "a list of names");
    }
    RequireParamType(arguments, "requireAllButtons", "a boolean");

    const char* storedName = nullptr;
    int controller = 0;
    bool requireAll = false;
    uint64_t buttons = 0, keys = 0, mouseButtons = 0;
    if (buttonID != 0) {
        GetVirtualButtonInfo(buttonID, &storedName, &controller, &requireAll);
        GetVirtualButtonButtons(buttonID, &buttons, &keys, &mouseButtons);
    }
    // Copied into a string, so the name no longer hangs on the command's pointer once the setters
    // run.
    const std::string name = NameOr(arguments, storedName);
    if (HasArgument(arguments, "controller")) {
        controller = ControllerIndex(arguments);
    }
    // A given list replaces the whole mask and is not added to it, so the agent must pass every
    // button it wants kept.
    if (HasArgument(arguments, "buttons")) {
        buttons = NamesMask(arguments, "buttons", GetControllerButtonNames);
    }
    if (HasArgument(arguments, "keys")) {
        keys = NamesMask(arguments, "keys", GetKeycodeNames);
    }
    if (HasArgument(arguments, "mouseButtons")) {
        mouseButtons = NamesMask(arguments, "mouseButtons", GetMouseButtonNames);
    }
    if (HasArgument(arguments, "requireAllButtons")) {
        requireAll = arguments.at("requireAllButtons").get<bool>();
    }
    // Tests the merged name, so an update may leave it out but a creation may not. It has to come
    // before AddVirtualButton, or a refused creation would leave a nameless button behind.
    if (name.empty()) {
        ThrowPlain("A virtual button needs a non-empty 'name'.");
    }
    if (buttonID == 0) {
        buttonID = AddVirtualButton();
    }
    SetVirtualButtonInfo(buttonID, name.c_str(), controller, requireAll);
    SetVirtualButtonButtons(buttonID, buttons, keys, mouseButtons);
    SaveChangedProject();
    return buttonID;
}

// Follows the same load, overlay and write order as the button writer, with a single mask. An id
// of 0 adds an axis, starting from controller 0 and an empty mask.
uint64_t WriteVirtualAxis(uint64_t axisID, const mcp::json& arguments)
{
    RequireParamType(arguments, "name", "a string");
    RequireParamType(arguments, "controller", "an integer");
    RequireParamType(arguments, "axes", "a list of names");

    const char* storedName = nullptr;
    int controller = 0;
    // No argument sets this. It is read from the axis and written back unchanged, so an update
    // preserves it and a new axis gets false.
    bool flag = false;
    uint64_t axes = 0;
    if (axisID != 0) {
        GetVirtualAxisInfo(axisID, &storedName, &controller, &flag, &axes);
    }
    const std::string name = NameOr(arguments, storedName);
    if (HasArgument(arguments, "controller")) {
        controller = ControllerIndex(arguments);
    }
    if (HasArgument(arguments, "axes")) {
        axes = NamesMask(arguments, "axes", GetControllerAxisNames);
    }
    // Refused before AddVirtualAxis, so a failed creation adds nothing.
    if (name.empty()) {
        ThrowPlain("A virtual axis needs a non-empty 'name'.");
    }
    if (axisID == 0) {
        axisID = AddVirtualAxis();
    }
    SetVirtualAxisInfo(axisID, name.c_str(), controller, flag, axes);
    SaveChangedProject();
    return axisID;
}

// The shared lookup is given the button list as a count and an id getter; the axis version differs
// only in these and in the wording.
uint64_t ButtonIdentifier(const mcp::json& arguments)
{
    return ProjectItemIdentifier(arguments, "a virtual button", GetVirtualButtonCount(), GetVirtualButtonID);
}

uint64_t AxisIdentifier(const mcp::json& arguments)
{
    return ProjectItemIdentifier(arguments, "a virtual axis", GetVirtualAxisCount(), GetVirtualAxisID);
}

} // namespace

mcp::json create_clock_handler(const mcp::json& arguments, const std::string&)
{
    RequireEditMode("create_clock");
    RequireParamType(arguments, "name", "a string");
    RequireParamType(arguments, "timeScale", "a number");
    // A missing name becomes empty and meets the same refusal as an empty one.
    const std::string name = HasArgument(arguments, "name") ? StoredTextArgument(arguments, "name") : std::string();
    if (name.empty()) {
        ThrowPlain("A new clock needs a 'name'.");
    }
    // TimeScale is evaluated before AddNewClock is entered, so a scale it refuses throws with no
    // clock added. Without the argument the scale is 1.
    AddNewClock(name.c_str(), HasArgument(arguments, "timeScale") ? TimeScale(arguments) : 1.0f);
    SaveChangedProject();
    return ClocksResult();
}

mcp::json update_clock_handler(const mcp::json& arguments, const std::string&)
{
    RequireEditMode("update_clock");
    RequireParamType(arguments, "name", "a string");
    RequireParamType(arguments, "timeScale", "a number");
    const int index = ClockIndex(arguments);
    const bool renamed = HasArgument(arguments, "name");
    const std::string name = renamed ? StoredTextArgument(arguments, "name") : std::string();
    if (renamed && name.empty()) {
        ThrowPlain("A clock's 'name' cannot be empty.");
    }
    const bool rescaled = HasArgument(arguments, "timeScale");
    // Both values are checked before either is set; otherwise a scale of 1e39 would be refused
    // with the clock already renamed. The 1.0f is just a filler, as the setter is skipped when no
    // scale was passed.
    const float scale = rescaled ? TimeScale(arguments) : 1.0f;
    if (renamed) {
        SetClockName(index, name.c_str());
    }
    if (rescaled) {
        SetClockTimeScale(index, scale);
    }
    SaveChangedProject();
    return ClocksResult();
}

mcp::json delete_clock_handler(const mcp::json& arguments, const std::string&)
{
    RequireEditMode("delete_clock");
    // Removal renumbers the clocks, so an index read earlier may now name a different one. An
    // agent deleting several should take each index from the latest reply.
    DeleteClock(ClockIndex(arguments));
    SaveChangedProject();
    return ClocksResult();
}

mcp::json create_virtual_button_handler(const mcp::json& arguments, const std::string&)
{
    RequireEditMode("create_virtual_button");
    // Described from the id after writing, so the reply shows the button as stored, including
    // values the agent did not pass.
    return JsonTextResult(ProjectItemObjects::VirtualButton(WriteVirtualButton(0, arguments)));
}

mcp::json update_virtual_button_handler(const mcp::json& arguments, const std::string&)
{
    RequireEditMode("update_virtual_button");
    // The writer relies on a real id here, since 0 would make it add a button.
    const uint64_t buttonID = ButtonIdentifier(arguments);
    return JsonTextResult(ProjectItemObjects::VirtualButton(WriteVirtualButton(buttonID, arguments)));
}

mcp::json delete_virtual_button_handler(const mcp::json& arguments, const std::string&)
{
    RequireEditMode("delete_virtual_button");
    DeleteVirtualButton(ButtonIdentifier(arguments));
    SaveChangedProject();
    // A bare reply, as the id no longer names a button to describe.
    return TextResult("OK");
}

mcp::json create_virtual_axis_handler(const mcp::json& arguments, const std::string&)
{
    RequireEditMode("create_virtual_axis");
    return JsonTextResult(ProjectItemObjects::VirtualAxis(WriteVirtualAxis(0, arguments)));
}

mcp::json update_virtual_axis_handler(const mcp::json& arguments, const std::string&)
{
    RequireEditMode("update_virtual_axis");
    // Resolved before any writing, and must not be 0, which the writer takes as a request for a
    // new axis.
    const uint64_t axisID = AxisIdentifier(arguments);
    return JsonTextResult(ProjectItemObjects::VirtualAxis(WriteVirtualAxis(axisID, arguments)));
}

mcp::json delete_virtual_axis_handler(const mcp::json& arguments, const std::string&)
{
    RequireEditMode("delete_virtual_axis");
    // The identifier is resolved first, so a refusal there comes before anything is deleted or
    // saved.
    DeleteVirtualAxis(AxisIdentifier(arguments));
    SaveChangedProject();
    return TextResult("OK");
}

} // namespace KS
