// Tools 33 to 54: game objects, components, frame animation, snippets and actions.
#include "mcp/tool_builder.h"
#include "mcpserver/ActionTools.h"
#include "mcpserver/ComponentTools.h"
#include "mcpserver/FrameAnimationTools.h"
#include "mcpserver/ObjectTools.h"
#include "mcpserver/PrefabTools.h"
#include "mcpserver/ToolCatalogue.h"
#include "mcpserver/ToolSchema.h"

namespace KS {

namespace {

using Tool = mcp::tool_builder;

// Said by every tool that takes an action-sequence ID.
constexpr const char* kTransientSequenceIDs =
    "Action-sequence IDs are transient: unlike game object persistent identifiers they are not stable across a "
    "save/load, and they change when an object is rebuilt (e.g. by create_snippet). A stale ID may still read and "
    "write successfully while belonging to an object no longer in the scene, so the edits reach nothing. Re-query "
    "the sequence ID from get_game_object_components_list after any save, reload, or create_snippet rather than "
    "caching it.";

// Appended to the descriptions of get_component_list and get_action_list. The text starts with a
// space because the sentence before it ends right at its full stop; kTransientSequenceIDs works
// the other way round, and its callers supply the space. It names the "name" and "typeID" filters,
// so add it only to tools that declare both. Those two tools return 25 entries by default, against
// 200 for get_game_object_list: 60 matches would take pages at offsets 0, 25 and 50, the last
// holding 10 entries and no nextOffset.
constexpr const char* kAppliesWhen =
    R"( Filter with "name"/"typeID" rather than paging through everything -- this catalogue is large. A field carrying "appliesWhen" is only live when the field it names holds one of the listed values -- writing to it in any other mode is accepted but does nothing.)";

// Builds the description for the five variable-binding parameters of set_game_object_transform, so
// that they differ in the channel alone. The argument lands in the middle of a sentence:
// "rotation" gives "Identifier of a variable to drive rotation instead of the literal value". Pass
// a lower-case phrase without a full stop or outer spaces. It must not be null, because appending
// a null character pointer to a std::string is undefined behaviour.
std::string VariableBinding(const char* channel)
{
    // The first piece has to be a std::string, since C++ cannot add a literal and a character
    // pointer with +. The spaces after "drive" and before "instead" separate the channel from the
    // text around it. The tail is a raw literal so that the quotes inside need no escapes. The
    // result is returned by value and owns its characters; as an argument it lives until the end
    // of the whole bind statement in which it is used.
    return std::string("Identifier of a variable to drive ") + channel +
           R"( instead of the literal value; "" unbinds. See the tool description.)";
}

} // namespace

// Registers 22 tools, all but add_to_scene through BindDispatched; keep that one on
// BindOnRequestThread, as its handler does its own waiting. ItemsArraySchema is called with flags
// that follow how an entry is addressed: (true, false) for adding by typeID, (true, true) for
// update_components, which takes a typeID and an optional index, and (false, true) for
// update_action_sequence, which goes by index. Tools with a batch form mark their single-form
// fields optional, because a batch call omits them. Descriptions that append a shared constant
// start from a std::string so that + joins text.
void ToolCatalogue::RegisterObjectAndActionTools(mcp::server& server)
{
    // create_go_handler
    BindDispatched(
        server,
        Tool("create_game_object")
            .with_description("Create one or more game objects in the current scene. Pass 'objects' to create several "
                              "in a single call rather than one call each; the response lists the new persistent IDs "
                              "in the same order.")
            .with_schema_param(
                "objects",
                "Array of objects to create, each with the same fields as the single form ('name', optional "
                "'parentIdentifier', optional 'enabled'). Omit when creating just one.",
                Schema(R"({"type": "array", "items": {"type": "object", "properties": {"name": {"type": "string"}, "parentIdentifier": {"type": "string"}, "enabled": {"type": "boolean"}}}})"),
                false)
            .with_string_param("name", "Name of the created object. Omit when using 'objects'.", false)
            .with_string_param("parentIdentifier",
                               "Persistent identifier of the parent object; omit to create at the scene root", false)
            .with_boolean_param("enabled", "Initial enabled state of the object (default true)", false),
        create_go_handler);
    // duplicate_game_object_handler
    BindDispatched(
        server,
        Tool("duplicate_game_object")
            .with_description(
                "Deep-copy one or more game objects -- components, action sequences, and the whole child tree -- as "
                "new objects in the current scene. Far cheaper than rebuilding a configured object call by call. "
                "Pass 'items' to make several copies in one call, repeating a source ID to stamp out a template N "
                "times; the response lists the new root persistent IDs in the same order. Copies land on their "
                "source's transform, so follow with set_game_object_transform (which is also batched) to place "
                "them. The copy gets fresh identifiers throughout: its persistent ID is returned, and its "
                "action-sequence IDs must be re-queried with get_game_object_components_list rather than assumed "
                "from the source. Object references inside the copy that pointed within the copied tree are "
                "repointed at the copy; references to objects outside it still point at the originals.")
            .with_schema_param(
                "items",
                "Array of copies to make, each with the same fields as the single form ('persistentIdentifier' of "
                "the source, optional 'name', optional 'parentIdentifier'). Repeat the same source ID to stamp out "
                "several copies of one template in a single call. Omit when copying just one.",
                Schema(R"({"type": "array", "items": {"type": "object", "properties": {"persistentIdentifier": {"type": "string"}, "name": {"type": "string"}, "parentIdentifier": {"type": "string"}}}})"),
                false)
            .with_string_param("persistentIdentifier", "Persistent identifier of the object to copy. Omit when using "
                                                       "'items'.",
                               false)
            .with_string_param("name", "Name for the copy; omit to keep an auto-generated unique name", false)
            .with_string_param("parentIdentifier",
                               "Persistent identifier of the parent for the copy; omit to place it at the scene root",
                               false),
        duplicate_game_object_handler);
    // add_to_scene_handler, bound without the dispatch: it waits for the main thread itself.
    BindOnRequestThread(
        server,
        Tool("add_to_scene")
            .with_description(
                "Build whole configured objects the way the editor's own Add menu does, and place them in the "
                "current scene. Use this instead of create_game_object + add_components whenever the object is "
                "built from an asset: it loads the asset, attaches the right components, sizes the bounds, and for "
                ".aseprite images imports the sprite animation -- none of which the bare component path can do. "
                "Types: 'image' (png/aseprite/etc), 'flipbook', 'sound', 'snippet' (.snip), 'font' (creates a text "
                "box), 'button', 'region', 'clip_view'. The first five require 'path'; the last three take none. "
                "Items are built in one pass, so batch them. Returns one entry per item with the new object's "
                "persistentIdentifier, and for aseprite the number of imported animation sequences. Malformed items "
                "are rejected before anything is created, but an asset that fails to LOAD is only discovered "
                "mid-build: the error names the failing item and says how many earlier items were already created.")
            .with_schema_param(
                "items",
                "Objects to create. Each item: 'type' (required), 'path' (required for "
                "image/flipbook/sound/snippet/font), optional 'x'/'y' local position (omit to keep the builder's "
                "default placement), optional 'name', optional 'parentIdentifier'.",
                Schema(R"({"type": "array", "items": {"type": "object", "properties": {"type": {"type": "string"}, "path": {"type": "string"}, "x": {"type": "number"}, "y": {"type": "number"}, "name": {"type": "string"}, "parentIdentifier": {"type": "string"}}, "required": ["type"]}})"),
                true),
        add_to_scene_handler);
    // get_frame_animation_handler
    BindDispatched(
        server,
        Tool("get_frame_animation")
            .with_description(
                "Read an object's Sprite Animation component whole: every sequence with its play mode, its frames "
                "(each a source rect plus a hold time in seconds) and its events, plus the component-level "
                "playOnStartSequence and rewindWhenDisabled. This component publishes no fields, so "
                "get_component_list and update_components cannot see or change any of it -- use this pair instead. "
                "Sequences imported from an .aseprite file read back here.")
            .with_string_param("persistentIdentifier", "Persistent identifier of the object carrying the component",
                               true),
        get_frame_animation_handler);
    // set_frame_animation_handler
    BindDispatched(
        server,
        Tool("set_frame_animation")
            .with_description(
                R"(Write an object's Sprite Animation component. To change a sequence's name or play mode use 'sequenceUpdates', which edits in place and leaves frames alone -- a mode change is then a one-line call, not a resend of every frame. 'sequences' REPLACES the entire sequence list and is only for building or rebuilding an animation; omit both to change only the component settings below. Play modes are "Once", "Loop", "Ping Pong" or "Clamp"; event types are "Trigger" or "Action Library". The payload is fully validated before anything is written, because a replace begins by clearing what is there. Read the current state with get_frame_animation first.)")
            .with_string_param("persistentIdentifier", "Persistent identifier of the object carrying the component",
                               true)
            .with_schema_param(
                "sequenceUpdates",
                "In-place edits to sequences that already exist: an array of {'index', optional 'name', optional "
                "'mode'}. Frames and events are left untouched -- use this for any name or play-mode change instead "
                "of resending the whole animation.",
                Schema(R"({"type": "array", "items": {"type": "object", "properties": {"index": {"type": "integer"}, "name": {"type": "string"}, "mode": {"type": "string"}}}})"),
                false)
            .with_schema_param(
                "sequences",
                "The complete replacement sequence list, for building or rebuilding an animation. Each: 'name' "
                "(required), optional 'mode', optional 'frames' (each a 'rect' and a 'holdTime' in seconds), "
                "optional 'events' (each a 'type' and a 'time'). A rect requires "
                "topLeftX/topLeftY/bottomRightX/bottomRightY; pivotX/pivotY are optional, defaulting to 0 (no "
                "offset) -- carry them over from get_frame_animation to preserve an imported animation's pivots.",
                Schema(R"({"type": "array", "items": {"type": "object", "properties": {"name": {"type": "string"}, "mode": {"type": "string"}, "frames": {"type": "array", "items": {"type": "object", "properties": {"holdTime": {"type": "number"}, "rect": {"type": "object", "properties": {"pivotX": {"type": "number"}, "pivotY": {"type": "number"}, "topLeftX": {"type": "number"}, "topLeftY": {"type": "number"}, "bottomRightX": {"type": "number"}, "bottomRightY": {"type": "number"}}}}}}, "events": {"type": "array", "items": {"type": "object", "properties": {"type": {"type": "string"}, "time": {"type": "number"}}}}}, "required": ["name"]}})"),
                false)
            .with_number_param("playOnStartSequence", "Index of the sequence to play on start, or -1 for none", false)
            .with_boolean_param("rewindWhenDisabled", "Whether the animation rewinds when the object is disabled",
                                false),
        set_frame_animation_handler);
    // set_game_object_parent_handler
    BindDispatched(server,
                   Tool("set_game_object_parent")
                       .with_description("Set or clear a game object's parent. The object keeps its world transform.")
                       .with_string_param("persistentIdentifier", "The persistent identifier of the object to reparent",
                                          true)
                       .with_string_param(
                           "parentIdentifier",
                           R"(Persistent identifier of the new parent; omit or pass "0" to move the object to the scene root)",
                           false),
                   set_game_object_parent_handler);
    // set_game_object_enabled_handler
    BindDispatched(server, Tool("set_game_object_enabled")
                               .with_description("Enable or disable a game object at authoring time. The state persists "
                                                 "in the saved scene.")
                               .with_string_param("persistentIdentifier",
                                                  "The persistent identifier of the object to change", true)
                               .with_boolean_param("enabled", "True to enable, false to disable", true),
                   set_game_object_enabled_handler);
    // set_game_object_draw_order_handler
    BindDispatched(
        server,
        Tool("set_game_object_draw_order")
            .with_description(
                "Move one object, or an ordered run of objects, to a new position in the scene's draw order. Layer 0 "
                "draws first (back); higher layers draw on top. Other objects are renumbered around the move. Pass "
                "exactly one of 'persistentIdentifier' (single object) or 'persistentIdentifiers' (ordered array, "
                "placed consecutively starting at 'layer', keeping the order given). Ordering many objects with the "
                "array form is one call; doing it one at a time renumbers the scene on every call and is far more "
                "error-prone.")
            .with_string_param("persistentIdentifier",
                               "The persistent identifier of the object to move. Omit when using "
                               "'persistentIdentifiers'.",
                               false)
            .with_array_param("persistentIdentifiers",
                              "Ordered persistent identifiers to place consecutively starting at 'layer'; earlier "
                              "entries draw further back. Omit when using 'persistentIdentifier'.",
                              "string", false)
            .with_number_param("layer",
                               "Target position in the draw order; for the array form, the position of the first "
                               "object",
                               true),
        set_game_object_draw_order_handler);
    // get_game_object_list_handler
    BindDispatched(
        server,
        Tool("get_game_object_list")
            .with_description(
                R"(Returns the game objects in the current scene. The response is an object: "totalMatches", "offset", "items", and "nextOffset" when more remain; filter with "name" on a large scene.)")
            .with_boolean_param(
                "includeDetails",
                R"(If true, include layer, layer path, enabled state, and 'parentIdentifier' -- the parent's persistent identifier ("0" at the scene root), usable directly in any tool that takes one)",
                false)
            .with_boolean_param("includeTransform",
                                "If true, include the local and world transform of each object, plus "
                                "'transformVariables' naming any channel driven by a variable (absent when none are "
                                "bound)",
                                false)
            .with_string_param("name", "Only return objects whose name contains this text (case-insensitive)", false)
            .with_number_param("limit", "Maximum entries to return (default 200)", false)
            .with_number_param("offset", "Index of the first match; pass back 'nextOffset' to continue", false),
        get_game_object_list_handler);
    // set_game_object_transform_handler
    BindDispatched(
        server,
        Tool("set_game_object_transform")
            .with_description(
                "Set the position, rotation, or scale of one or more game objects. Pass 'objects' to place a whole "
                "scene in one call rather than one call per object. Any of the five local channels can instead be "
                "bound to a variable via 'xVariable'/'yVariable'/'rotationVariable'/'scaleXVariable'/"
                "'scaleYVariable', each taking a variable IDENTIFIER from get_variable_list (not a name -- names are "
                "not unique across scopes). The object then follows that variable at runtime, which is how pooled "
                "objects are driven without a per-frame action. get_game_object_list(includeTransform) reports "
                "current bindings as 'transformVariables', giving each channel's {identifier, name}; that object is "
                "accepted back here in place of the bare identifier string.")
            .with_schema_param(
                "objects",
                "Array of transforms, each with the same fields as the single form. Omit when moving just one.",
                Schema(R"({"type": "array", "items": {"type": "object", "properties": {"persistentIdentifier": {"type": "string"}, "worldSpace": {"type": "boolean"}, "x": {"type": "number"}, "y": {"type": "number"}, "rotation": {"type": "number"}, "scaleX": {"type": "number"}, "scaleY": {"type": "number"}, "xVariable": {"type": "string"}, "yVariable": {"type": "string"}, "rotationVariable": {"type": "string"}, "scaleXVariable": {"type": "string"}, "scaleYVariable": {"type": "string"}}}})"),
                false)
            .with_string_param("persistentIdentifier",
                               "The persistent identifier of the object to change. Omit when using 'objects'.", false)
            .with_boolean_param("worldSpace", "If true, interpret the values in world space rather than local space.",
                                false)
            .with_number_param("x", "The local X position of the object", false)
            .with_number_param("y", "The local Y position of the object", false)
            .with_number_param("rotation", "The rotation in degrees of the object", false)
            .with_number_param("scaleX", "The local X scale of the object", false)
            .with_number_param("scaleY", "The local Y scale of the object", false)
            .with_string_param("xVariable", VariableBinding("local X position"), false)
            .with_string_param("yVariable", VariableBinding("local Y position"), false)
            .with_string_param("rotationVariable", VariableBinding("rotation"), false)
            .with_string_param("scaleXVariable", VariableBinding("local X scale"), false)
            .with_string_param("scaleYVariable", VariableBinding("local Y scale"), false),
        set_game_object_transform_handler);
    // delete_game_object_handler
    BindDispatched(server, Tool("delete_game_object")
                               .with_description("Delete game objects and their children from the current scene")
                               .with_array_param("persistentIdentifiers",
                                                 "The persistent identifiers of the objects to delete", "string", true),
                   delete_game_object_handler);
    // get_component_list_handler
    BindDispatched(
        server,
        Tool("get_component_list")
            .with_description(
                std::string(
                    R"(Returns the components available in Kestrine and their fields. The response is an object: "totalMatches", "offset", "items", and "nextOffset" when more remain.)") +
                kAppliesWhen)
            .with_string_param("name", "Only return components whose name contains this text (case-insensitive)",
                               false)
            .with_number_param("typeID", "Only return the component with this typeID", false)
            .with_number_param("limit", "Maximum entries to return (default 25)", false)
            .with_number_param("offset", "Index of the first match; pass back 'nextOffset' to continue", false),
        get_component_list_handler);
    // get_game_object_components_handler
    BindDispatched(
        server,
        Tool("get_game_object_components_list")
            .with_description("Returns a list of all the components assigned to the specified game object and the "
                              "field values of each. Each entry includes the component's typeID and its per-object "
                              "'index', which distinguishes multiple components of the same type.")
            .with_schema_param("persistentIdentifiers",
                               "Array of object identifiers to read in one call. The response is then an array of "
                               "{persistentIdentifier, components} instead of a bare component list. Collecting many "
                               "objects' action-sequence IDs is the usual reason to call this -- do it in one call.",
                               Schema(R"({"type": "array", "items": {"type": "string"}})"), false)
            .with_string_param("persistentIdentifier",
                               "The persistent identifier of the game object to query. Omit when using "
                               "'persistentIdentifiers'.",
                               false)
            .with_number_param("typeID", "Only return components of this type", false)
            .with_number_param("index", "Only return the component at this index", false),
        get_game_object_components_handler);
    // add_components_tool_handler
    BindDispatched(server,
                Tool("add_components")
                    .with_description("Add components to a game object")
                    .with_string_param("persistentIdentifier", "The persistent identifier of the game object to query",
                                       true)
                    .with_object_param("components", "A description of the components to add",
                                       ItemsArraySchema(true, false), true),
        add_components_tool_handler);
    // remove_components_tool_handler
    BindDispatched(
        server,
        Tool("remove_components")
            .with_description(
                R"(Delete components from a game object. Each entry is either a typeID (removes the first component of that type) or an object {"typeID": n, "index": n} targeting a specific instance by its index from get_game_object_components_list.)")
            .with_array_param(
                "components",
                R"(Component typeIDs to remove, from get_game_object_components_list -- typeIDs, NOT the 'index' values update_components uses. Pass {"typeID": n, "index": n} instead of a bare number only when the object has several components of that type and you want one of them.)",
                "integer", true)
            .with_string_param("persistentIdentifier", "The persistent identifier of the game object to query", true),
        remove_components_tool_handler);
    // update_components_tool_handler
    BindDispatched(
        server,
        Tool("update_components")
            .with_description(
                R"(Update fields on component on a game object. Each item may include an optional 'index' (from get_game_object_components_list) to target a specific instance when an object has multiple components of the same type; without it, the first component of the type is updated. Values read from a field can be written back as-is: JSON booleans are accepted for BOOLEAN fields, and the {"variable": ..., "variableIdentifier": ...} object a read returns for a piped numeric field is accepted in place of the bare variable name.)")
            .with_string_param("persistentIdentifier", "The persistent identifier of the game object to query", true)
            .with_object_param("components", "A description of the typeID and fields of the components to modify.",
                               ItemsArraySchema(true, true), true),
        update_components_tool_handler);
    // create_snippet_handler
    BindDispatched(server, Tool("create_snippet")
                               .with_description("Save a game object (and its children) as a reusable snippet asset. The "
                                                 "filename may be a project-relative .snip path or a directory (the "
                                                 "object's name is used).")
                               .with_string_param("persistentIdentifier", "The persistent identifier of the object to save",
                                                  true)
                               .with_string_param("filename", "Destination .snip path or directory within the project",
                                                  true),
                   create_snippet_handler);
    // get_action_list_handler
    BindDispatched(
        server,
        Tool("get_action_list")
            .with_description(
                std::string(
                    R"(Returns the actions available in Kestrine and their fields. The response is an object: "totalMatches", "offset", "items", and "nextOffset" when more remain.)") +
                kAppliesWhen)
            .with_string_param("name", "Only return actions whose name contains this text (case-insensitive)", false)
            .with_number_param("typeID", "Only return the action with this typeID", false)
            .with_number_param("limit", "Maximum entries to return (default 25)", false)
            .with_number_param("offset", "Index of the first match; pass back 'nextOffset' to continue", false),
        get_action_list_handler);
    // get_action_sequence_handler
    BindDispatched(
        server,
        Tool("get_action_sequence")
            .with_description(std::string("Returns all of the actions in the queried action sequence, and "
                                          "optionally actions in all sub sequences. ") +
                              kTransientSequenceIDs)
            .with_string_param("actionID", "The ID of the action sequence to query.", true)
            .with_string_param("gameObjectID", "The ID of the game object that owns the action sequence.", true)
            .with_boolean_param("getSubActions", "If true, all sub-actions will be recursively returned.",
                                false),
        get_action_sequence_handler);
    // add_actions_tool_handler
    BindDispatched(
        server,
        Tool("add_actions")
            .with_description(std::string("Add actions to an action sequence. ") + kTransientSequenceIDs)
            .with_schema_param(
                "items",
                "Array of per-sequence edits, each with 'actionID', 'gameObjectID', 'actions' and optional "
                "'atIndex'. Rewiring many objects' handlers is then one call, not one per object. Items are applied "
                "in order and are NOT atomic: a failing item names its index and leaves earlier ones applied. Omit "
                "when editing one sequence.",
                Schema(R"({"type": "array", "items": {"type": "object", "properties": {"actionID": {"type": "string"}, "gameObjectID": {"type": "string"}, "actions": {"type": "object"}, "atIndex": {"type": "integer"}}}})"),
                false)
            .with_string_param("actionID", "The ID of the action sequence to add actions to. Omit when using 'items'.",
                               false)
            .with_string_param("gameObjectID",
                               "The ID of the game object that owns the action sequence. Supply it per entry when "
                               "using 'items'.",
                               false)
            .with_object_param("actions",
                               "A description of the typeID and fields of the actions to add. Supply it per entry when "
                               "using 'items'.",
                               ItemsArraySchema(true, false), false)
            .with_number_param("atIndex", "The index to insert the actions.", false),
        add_actions_tool_handler);
    // remove_actions_tool_handler
    BindDispatched(
        server,
        Tool("remove_actions")
            .with_description(std::string("Delete actions from an action sequence. ") + kTransientSequenceIDs)
            .with_schema_param(
                "items",
                "Array of per-sequence removals, each with 'actionID' and 'actions' (the indexes to delete). Not "
                "atomic across items. Omit when editing one sequence.",
                Schema(R"({"type": "array", "items": {"type": "object", "properties": {"actionID": {"type": "string"}, "actions": {"type": "array", "items": {"type": "integer"}}}}})"),
                false)
            .with_string_param("actionID",
                               "The ID of the action sequence to remove actions from. Omit when using 'items'.", false)
            .with_array_param("actions",
                              "Zero-based positions of the actions to delete, e.g. [0, 1] -- positions in the "
                              "sequence, not typeIDs. Supply it per entry when using 'items'.",
                              "integer", false),
        remove_actions_tool_handler);
    // update_action_sequence_tool_handler
    BindDispatched(
        server,
        Tool("update_action_sequence")
            .with_description(
                std::string(
                    R"text(Update fields on actions in an action sequence. Array-valued fields (maxArraySize > 0) take a JSON array of strings as the value; paired arrays like Case Statement's Values/Actions must be written with equal lengths. For ACTION_OBJECT array elements, pass existing sub-sequence IDs to keep them or "0" for new entries the engine should create, then re-query the action to learn the new IDs. Object-reference fields also accept the special tokens "(this object)", "(current object)", "(parent object)", "(this layer folder)", "(none)", and "channel:<Name>". Values read from a field can be written back as-is: JSON booleans are accepted for BOOLEAN fields, and the {"variable": ..., "variableIdentifier": ...} object a read returns for a piped numeric field is accepted in place of the bare variable name. )text") +
                kTransientSequenceIDs)
            .with_schema_param(
                "items",
                "Array of per-sequence updates, each with 'actionID', 'gameObjectID' and 'actions'. Not atomic "
                "across items. Omit when editing one sequence.",
                Schema(R"({"type": "array", "items": {"type": "object", "properties": {"actionID": {"type": "string"}, "gameObjectID": {"type": "string"}, "actions": {"type": "object"}}}})"),
                false)
            .with_string_param("actionID", "The ID of the action sequence to update. Omit when using 'items'.", false)
            .with_string_param("gameObjectID",
                               "The ID of the game object that owns the action sequence. Supply it per entry when "
                               "using 'items'.",
                               false)
            .with_object_param("actions",
                               "A description of the indexes and fields of the actions to modify. Supply it per entry "
                               "when using 'items'.",
                               ItemsArraySchema(false, true), false),
        update_action_sequence_tool_handler);
}

} // namespace KS
