// Tools 1 to 32: scenes, the log, project settings, play mode, input, the screenshot and files.
#include "mcp/server.h"
#include "mcp/tool_builder.h"
#include "mcpserver/AchievementAndExportTools.h"
#include "mcpserver/CatalogueDescriptions.h"
#include "mcpserver/ClockAndInputTools.h"
#include "mcpserver/DebugLogTools.h"
#include "mcpserver/PlayTools.h"
#include "mcpserver/ProjectFileTools.h"
#include "mcpserver/ProjectSettingsTools.h"
#include "mcpserver/SceneFileTools.h"
#include "mcpserver/ScreenshotTools.h"
#include "mcpserver/ToolCatalogue.h"

namespace KS {

namespace {

using Tool = mcp::tool_builder;

// Shared end of the create_export_target and update_export_target descriptions, kept in one place
// so that the two tools tell a client the same rules. It matters because the schema accepts every
// setting for every type: a steamAppID given to a KestrineHub target is described as kept and as
// taking effect once the type becomes Windows, so a client shouldn't read the lack of an effect as
// a failure. It is a plain char pointer, so it has to be joined to a std::string and not to
// another literal.
constexpr const char* kExportTargetTail =
    "projectName applies to KestrineHub targets, steamAppID to Linux and Windows targets, and the signing and "
    "notarization settings to Linux targets. Settings for another type are kept and take effect if the "
    "target's type changes to one that uses them. get_project_settings shows the ones that apply to the current "
    "type.";

// The parameters after "identifier" that create_export_target and update_export_target share.
Tool& WithExportTargetSettings(Tool& tool, const CatalogueDescriptions& descriptions)
{
    // The builder is changed in place and handed back by reference, so the call can stand directly
    // as an argument of BindDispatched. The closing false on each parameter marks it optional.
    // That suits both callers: create can start from a few settings, and update reads an omitted
    // one as "leave it alone". Because omission already has that meaning in update, firstScene
    // needs a value of its own for removing the override. A setting added here appears in both
    // tools, so both handlers have to know it.
    return tool.with_string_param("name", "Target name", false)
        .with_string_param("type", descriptions.exportTargetType, false)
        .with_string_param("firstScene",
                           R"(Project-local .sne path that overrides the project's first scene, or "" for none)",
                           false)
        .with_boolean_param("clampImages", "Clamp image size on export", false)
        .with_number_param("maxImageDimension", "Largest image dimension in pixels when clamping", false)
        .with_string_param("projectName", "KestrineHub project name: lower case letters, numbers and hyphens", false)
        .with_number_param("steamAppID", "Steam App ID", false)
        .with_boolean_param("signEnabled", "Sign with a Developer ID certificate", false)
        .with_string_param("signingIdentity", "Certificate name from get_project_settings' signingIdentities", false)
        .with_boolean_param("notarize", "Notarize with Apple", false)
        .with_string_param("notarizationProfile", "Keychain profile name for notarytool", false);
}

// The inputs after "controller" that create_virtual_button and update_virtual_button share.
Tool& WithButtonInputs(Tool& tool, const CatalogueDescriptions& descriptions)
{
    // These inputs are optional for the same reason as the export target settings:
    // update_virtual_button treats an omitted list as unchanged. The three lists together make up
    // one button. With keys "Space" and mouseButtons "left", either one presses it by default,
    // while requireAllButtons asks for both at once. The allowed names come from the descriptions
    // object, so the text a client reads is not repeated here.
    return tool.with_array_param("buttons", descriptions.controllerButtons, "string", false)
        .with_array_param("keys", descriptions.keys, "string", false)
        .with_array_param("mouseButtons", descriptions.mouseButtons, "string", false)
        .with_boolean_param("requireAllButtons", "Require all the inputs to be pressed together", false);
}

} // namespace

// Pairs each tool's name, description and parameter schema with the handler that serves it. No
// handler runs here; they are called later, when a client invokes the tool. Arguments reach a
// handler as JSON keyed by the parameter names written below, so renaming a parameter means
// changing its handler too. The descriptions are the client's guide to units, defaults and side
// effects, and have to be kept in step with what the handlers do.
void ToolCatalogue::RegisterSceneAndProjectTools(mcp::server& server, const CatalogueDescriptions& descriptions)
{
    // No dialog can be shown to a remote client, so the loss of unsaved changes is spelled out in
    // the description, and the client has to call save_scene beforehand. The path has the form
    // get_project_files returns, which lets a client pass a listed entry straight on.
    BindDispatched(server, Tool("open_scene")
                            .with_description("Open a scene, the same as File > Open Scene but without prompting. "
                                              "Unsaved changes in the current scene are discarded, so call "
                                              "save_scene first to keep them.")
                            .with_string_param("filename",
                                               "Project-local path of the .sne scene, as get_project_files lists it",
                                               true), open_scene_handler);
    // The filename is optional in the schema although a scene that was never saved needs it.
    // Whether it is needed depends on the editor's state at the time of the call, which a fixed
    // schema can't express. Giving a filename also changes which file the scene belongs to, so a
    // later call without one writes to the new file.
    BindDispatched(server,
                Tool("save_scene")
                    .with_description("Save the scene without any prompt, to its current file or, with 'filename', "
                                      "as a new file it then belongs to (File > Save As). A scene that was never "
                                      "saved needs 'filename'.")
                    .with_string_param("filename",
                                       "Project-local .sne path to save as. Omit to save to the scene's current file.",
                                       false), save_scene_handler);
    BindDispatched(server,
                Tool("get_scene_path").with_description("Get the project-local path of the current scene"),
                   get_scene_path_handler);
    // Paging goes backwards from the newest entries. Each window is oldest first, so the index of
    // its first entry is the next beforeIndex: if a page starts at 800, passing 800 gives entries
    // up to 799, with no overlap because the bound is exclusive. aroundIndex is a separate mode
    // that sets the filters aside, so that the neighbours of a filtered hit become visible; index
    // 400 with the default radius of 25 spans roughly 375 to 425.
    BindDispatched(
        server,
        Tool("get_log")
            .with_description(
                "Read the player's debug/event log. Logs game events (Start, Idle, Trigger, Click, Animation, "
                "Dialog, ...) plus Error and Info; each line carries the frame number and time. It is the running "
                "(or most recent) play session's log: it persists after play stops and is cleared when a new play "
                "session starts. Returns a bounded, oldest-first window; every entry has an absolute 'index' for "
                "paging and context lookups. The default filter omits high-volume Idle and Network events -- "
                "request them explicitly via 'tags'. Filtering never changes the editor's log view.")
            .with_array_param("tags",
                              R"(Include only these tag names, e.g. ["Error","Trigger"]. Omit for all tags except Idle and Network.)",
                              "string", false)
            .with_string_param("text", "Case-insensitive substring; return only entries containing it.", false)
            .with_number_param("limit", "Max entries to return (default 200, max 1000).", false)
            .with_number_param("beforeIndex", "Page older: return only entries with index < this. Omit for the newest.",
                               false)
            .with_number_param("aroundIndex",
                               "Return an UNFILTERED window centered on this absolute index (ignores "
                               "tags/text/limit); use it to see context around an entry found by filtering.",
                               false)
            .with_number_param("radius", "Half-size of the aroundIndex window (default 25).", false), get_log_handler);
    BindDispatched(server, Tool("new_scene").with_description(
                            "Start a new, unsaved scene, the same as File > New Scene but without prompting. Unsaved "
                            "changes in the current scene are discarded, so call save_scene first to keep them."),
                   new_scene_handler);
    // The starting point for the editing tools below. It supplies the clock indices, the
    // identifiers of buttons, axes, achievements and export targets, and the certificate names
    // that those tools take as arguments.
    BindDispatched(server,
                Tool("get_project_settings")
                    .with_description("Read the project's settings: title, company, copyright, first scene, stage "
                                      "size, origin location, resize behavior, grid and ruler units, anti-aliasing, "
                                      "clocks, virtual buttons and axes (controller setup), achievements, export "
                                      "targets, and the Developer ID certificates available for signing."),
                   get_project_settings_handler);
    // Every parameter is optional, since an omitted one means "keep the present value"; marking
    // one as required would force clients to resend settings they don't want to touch. The full
    // settings come back so that a client can check the result without a second call.
    BindDispatched(server,
                Tool("set_project_settings")
                    .with_description("Change project settings and save the project. Pass only the settings to "
                                      "change. Returns the full settings afterwards.")
                    .with_string_param("title", "Game title", false)
                    .with_string_param("company", "Company name", false)
                    .with_string_param("copyright", "Copyright notice", false)
                    .with_string_param("firstScene", "Project-local path of the .sne scene the Player opens on launch",
                                       false)
                    .with_number_param("stageWidth", "Stage width in pixels", false)
                    .with_number_param("stageHeight", "Stage height in pixels", false)
                    .with_string_param("originLocation", descriptions.originLocation, false)
                    .with_string_param("resizeBehavior", descriptions.resizeBehavior, false)
                    .with_number_param("gridUnits", "Editor grid spacing", false)
                    .with_number_param("rulerUnits", "Editor ruler spacing", false)
                    .with_boolean_param("antiAliasing", "Use anti-aliasing", false), set_project_settings_handler);
    BindDispatched(server, Tool("create_clock")
                            .with_description("Add a clock to the project and save it. Returns all clocks.")
                            .with_string_param("name", "Clock name", true)
                            .with_number_param("timeScale", "Time scale (default 1)", false), create_clock_handler);
    // Clocks are addressed by their position in the list, unlike buttons, axes, achievements and
    // export targets, which have identifiers. The index is required and starts at 1 for editing
    // because clock 0 is the fixed default.
    BindDispatched(server, Tool("update_clock")
                            .with_description("Rename a clock or change its time scale, and save the project. Clock 0 "
                                              "is the default clock and cannot be changed. Returns all clocks.")
                            .with_number_param("index", "Clock index from get_project_settings (1 or higher)", true)
                            .with_string_param("name", "New name", false)
                            .with_number_param("timeScale", "New time scale", false), update_clock_handler);
    // Removal shifts the later indices. With clocks 0 to 4, deleting 2 turns 3 into 2 and 4 into
    // 3, so an index remembered from before now points at another clock. The returned list gives
    // the new numbering; a client removing several clocks can also work from the highest index
    // down.
    BindDispatched(server, Tool("delete_clock")
                            .with_description("Remove a clock and save the project. Later clocks renumber. Clock 0 "
                                              "cannot be removed. Returns all clocks.")
                            .with_number_param("index", "Clock index from get_project_settings (1 or higher)", true),
                   delete_clock_handler);
    // A named builder is used because WithButtonInputs takes a non-const reference, which a bare
    // temporary can't bind to. The parameters that differ between create and update are added
    // here, and the shared ones follow in the helper.
    Tool createButton("create_virtual_button");
    createButton
        .with_description("Add a virtual button (Project Settings > Controller) and save the project. A virtual "
                          "button is pressed when any of its controller buttons, keys or mouse buttons is pressed, or "
                          "all of them with requireAllButtons.")
        .with_string_param("name", "Button name", true)
        .with_number_param("controller", "Controller 1 to 4 (default 1)", false);
    // The helper runs while the arguments are being evaluated, so the shared inputs are already in
    // the builder when BindDispatched receives it.
    BindDispatched(server, WithButtonInputs(createButton, descriptions), create_virtual_button_handler);
    Tool updateButton("update_virtual_button");
    // The name is optional here but required in create, and controller states no default, because
    // leaving either out means no change. Lists are replaced and not merged: to add "B" to a
    // button whose keys are "A", the client has to send both.
    updateButton
        .with_description(
            "Change a virtual button and save the project. Pass only what changes. A list replaces the whole list.")
        .with_string_param("identifier", "Virtual button identifier from get_project_settings", true)
        .with_string_param("name", "Button name", false)
        .with_number_param("controller", "Controller 1 to 4", false);
    BindDispatched(server, WithButtonInputs(updateButton, descriptions), update_virtual_button_handler);
    BindDispatched(server, Tool("delete_virtual_button")
                            .with_description("Remove a virtual button and save the project.")
                            .with_string_param("identifier", "Virtual button identifier from get_project_settings",
                                               true), delete_virtual_button_handler);
    // The axis tools have no shared helper; create and update each spell out name, controller and
    // axes. A change to one of these parameters has to be made in both places.
    BindDispatched(server,
                Tool("create_virtual_axis")
                    .with_description("Add a virtual axis (Project Settings > Controller) and save the project.")
                    .with_string_param("name", "Axis name", true)
                    .with_number_param("controller", "Controller 1 to 4 (default 1)", false)
                    .with_array_param("axes", descriptions.controllerAxes, "string", false),
                   create_virtual_axis_handler);
    BindDispatched(server, Tool("update_virtual_axis")
                            .with_description("Change a virtual axis and save the project. Pass only what changes. A "
                                              "list replaces the whole list.")
                            .with_string_param("identifier", "Virtual axis identifier from get_project_settings", true)
                            .with_string_param("name", "Axis name", false)
                            .with_number_param("controller", "Controller 1 to 4", false)
                            .with_array_param("axes", descriptions.controllerAxes, "string", false),
                   update_virtual_axis_handler);
    BindDispatched(server,
                Tool("delete_virtual_axis")
                    .with_description("Remove a virtual axis and save the project.")
                    .with_string_param("identifier", "Virtual axis identifier from get_project_settings", true),
                   delete_virtual_axis_handler);
    // The associated variable has no parameter in either create or update, so the description says
    // it is read-only to keep clients from trying to set it.
    BindDispatched(server, Tool("create_achievement")
                            .with_description("Add an achievement and save the project. Its associated variable is "
                                              "read-only here.")
                            .with_string_param("name", "Achievement name", true)
                            .with_string_param("type", descriptions.createAchievementType, false),
                   create_achievement_handler);
    // Uses a different type text from create_achievement, so a change to the wording of the types
    // may have to be made in both fields of the descriptions object.
    BindDispatched(server, Tool("update_achievement")
                            .with_description("Rename an achievement or change its type, and save the project.")
                            .with_string_param("identifier", "Achievement identifier from get_project_settings", true)
                            .with_string_param("name", "Achievement name", false)
                            .with_string_param("type", descriptions.achievementType, false),
                   update_achievement_handler);
    BindDispatched(server,
                Tool("delete_achievement")
                    .with_description("Remove an achievement and save the project.")
                    .with_string_param("identifier", "Achievement identifier from get_project_settings", true),
                   delete_achievement_handler);
    Tool createTarget("create_export_target");
    // The std::string around the first literal is needed: two char pointers can't be added with +,
    // and the shared tail is a pointer.
    createTarget.with_description(
        std::string("Add an export target (Project Settings > Targets) and save the project. ") + kExportTargetTail);
    BindDispatched(server, WithExportTargetSettings(createTarget, descriptions), create_export_target_handler);
    Tool updateTarget("update_export_target");
    // Only the identifier is required. It is added before the shared settings, which are the same
    // ones create_export_target takes.
    updateTarget
        .with_description(std::string("Change an export target and save the project. Pass only what changes. ") +
                          kExportTargetTail)
        .with_string_param("identifier", "Export target identifier from get_project_settings", true);
    BindDispatched(server, WithExportTargetSettings(updateTarget, descriptions), update_export_target_handler);
    BindDispatched(server,
                Tool("delete_export_target")
                    .with_description("Remove an export target and save the project.")
                    .with_string_param("identifier", "Export target identifier from get_project_settings", true),
                   delete_export_target_handler);
    // Bound without the dispatch: it hands its one step to the main thread itself.
    server.register_tool(Tool("take_screenshot")
                             .with_description("Capture a screenshot and return it as an image. Captures the running "
                                               "game while in play mode, and the editor stage otherwise. Useful for "
                                               "visually verifying scene layout, object positions, and overall "
                                               "appearance.")
                             .build(),
                         take_screenshot_handler);
    // The play tools depend on one another's state. To go through a scene frame by frame, a client
    // calls play_start, then play_pause, then play_step once per frame, and ends with play_resume
    // or play_stop. get_play_state tells it where in that sequence the editor is.
    BindDispatched(server,
                   Tool("play_start").with_description("Enter play mode, running the current scene in the embedded player"),
                   play_start_handler);
    BindDispatched(server, Tool("play_stop").with_description("Exit play mode and return to editing"),
                   play_stop_handler);
    BindDispatched(server, Tool("play_pause").with_description("Pause the running player"), play_pause_handler);
    BindDispatched(server, Tool("play_resume").with_description("Resume the paused player"), play_resume_handler);
    BindDispatched(server, Tool("play_step").with_description("Advance the paused player by a single frame"),
                   play_step_handler);
    BindDispatched(
        server,
        Tool("get_play_state")
            .with_description("Returns whether the editor is in play mode and whether the player is paused"),
        get_play_state_handler);
    // Only type and action are required, because which of the others are needed depends on type
    // and the schema can't state that; the description carries the rule instead. A click is type
    // "mouse", action "tap", x 120 and y 80, while a key event needs key and no coordinates. A
    // press has to be followed by its own release, whereas a tap includes both.
    BindDispatched(
        server,
        Tool("submit_input")
            .with_description(
                "Inject input into the running game (play mode only). KS is event-driven, so use 'tap' for a click "
                "or single keypress (down, then up a few frames later), or 'press'/'release' to hold and release "
                "(e.g. hold an arrow to keep moving). 'type' is 'key' (needs 'key' name), 'mouse' (needs 'x'/'y' "
                "stage coords, optional 'button'), or 'virtual_button' (needs 'name').")
            .with_string_param("type", "key, mouse, or virtual_button", true)
            .with_string_param("action", "press, release, or tap", true)
            .with_string_param("key", R"(Key name for type=key (e.g. "Space", "Left Arrow"))", false)
            .with_string_param("name", "Virtual button name for type=virtual_button", false)
            .with_string_param("button", "Mouse button for type=mouse: left or right", false)
            .with_number_param("x", "Stage-space X for type=mouse", false)
            .with_number_param("y", "Stage-space Y for type=mouse", false),
        submit_input_handler);
    // Takes an absolute path, unlike the scene tools, whose paths are relative to the project that
    // is already open. The current scene is replaced as well, so the warning about unsaved changes
    // applies here too.
    BindDispatched(server,
                Tool("open_project")
                    .with_description("Open a project, the same as File > Open Project but without prompting. It "
                                      "starts with a new, unsaved scene. Unsaved changes in the current scene are "
                                      "discarded, so call save_scene first to keep them.")
                    .with_string_param("filename", "Absolute path of the project folder, or of the .ksp file inside it",
                                       true), open_project_handler);
    // A client pages by passing nextOffset back until it is absent. With 1200 matches and the
    // default limit, the offsets are 0, 500 and 1000, and the last page holds 200 files. Offsets
    // count matches and not files, so glob and mimeType have to stay the same between pages. Since
    // '*' also matches '/', "*.png" finds images in subfolders, and the MIME filter is a prefix,
    // so "image" covers both image/png and image/jpeg.
    BindDispatched(
        server,
        Tool("get_project_files")
            .with_description("Returns files in the current project directory with their relative paths and MIME "
                              "types. The response is an object: 'totalMatches', 'offset', 'files', and 'nextOffset' "
                              "when more remain. Results are paged (500 by default) because an unfiltered listing on "
                              "a real project is large enough to be truncated -- filter with 'glob'/'mimeType' rather "
                              "than paging through everything.")
            .with_string_param("glob",
                               "Only return files whose relative path matches this pattern ('*' matches any characters "
                               "including '/', '?' matches one)",
                               false)
            .with_string_param("mimeType",
                               "Only return files whose MIME type starts with this string (e.g. 'image' or "
                               "'audio/wav')",
                               false)
            .with_number_param("limit", "Maximum files to return (default 500)", false)
            .with_number_param("offset",
                               "Index of the first match to return (default 0); pass back 'nextOffset' to continue",
                               false),
        get_project_files_handler);
}

} // namespace KS
