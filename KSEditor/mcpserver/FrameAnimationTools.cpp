/*
 * Two tool handlers that read and write the sprite animation of one object. The reader turns each
 * sequence, with its frames and events, into JSON. The writer takes either a full list, which
 * replaces the animation, or updates to the name and play mode of existing sequences, and can
 * change two component settings besides. It checks the arguments before the first change, since
 * Rebuild and UpdateInPlace index and convert the JSON on the strength of those checks and undo
 * nothing if they fail. A new key must therefore be added to the checks and the edits together.
 */
#include "mcpserver/FrameAnimationTools.h"

#include "api/ComponentFieldCommands.h"
#include "api/FrameAnimationCommands.h"
#include "api/ObjectCommands.h"
#include "api/UndoCommands.h"
#include "core/StructDescription.h"
#include "mcpserver/CheckedNumbers.h"
#include "mcpserver/ComponentPositions.h"
#include "mcpserver/FieldChecks.h"
#include "mcpserver/ObjectIdentifiers.h"
#include "mcpserver/ToolArguments.h"
#include "mcpserver/ToolErrors.h"
#include "mcpserver/ToolResults.h"
#include "mcpserver/Utf8Text.h"

namespace KS {

namespace {

constexpr int32_t kSpriteAnimationType = 'FRAN';
// The position in this list is the mode number given to and read from the engine, so the order
// must stay; a new name also needs the count of 4 raised in FrameAnimationModeFromName and
// SequenceJson.
const char* const kModeNames[] = {"Once", "Loop", "Ping Pong", "Clamp"};
// Positions matter here too: 0 and 1 are the event types that SequenceJson reads and
// AddSequenceFrameEvent is given.
const char* const kEventTypeNames[] = {"Trigger", "Action Library"};

bool Has(const mcp::json& object, const char* key)
{
    // A key whose value is null counts as present, so "mode": null is refused by the checks rather
    // than ignored.
    return object.is_object() && object.contains(key);
}

int32_t FrameAnimationModeFromName(const std::string& name)
{
    // Case is ignored, so "ping pong" gives 2. The checks call this for its throw alone, and the
    // edits call it again for the number.
    const int32_t mode = FieldChecks::FindChoice(kModeNames, 4, name);
    if (mode < 0) {
        ThrowMcpError(McpErrorCategory::kUserError, "Unknown play mode '" + Utf8Text(name) + "'.",
                      "A sequence's play mode is one of a fixed set.",
                      "Use \"Once\", \"Loop\", \"Ping Pong\", or \"Clamp\".");
    }
    return mode;
}

int32_t FrameEventTypeFromName(const std::string& name)
{
    const int32_t type = FieldChecks::FindChoice(kEventTypeNames, 2, name);
    if (type < 0) {
        ThrowMcpError(McpErrorCategory::kUserError, "Unknown frame event type '" + Utf8Text(name) + "'.",
                      "A sequence event is one of a fixed set.", "Use \"Trigger\" or \"Action Library\".");
    }
    return type;
}

// A number the engine keeps as a float: present, a JSON number and within
// the float range, so nothing stored becomes infinity.
float RequiredNumber(const mcp::json& object, const char* key, const std::string& label)
{
    const mcp::json& value = ToolArguments::Member(object, key);
    if (!value.is_number() || !CheckedNumbers::FitsFloat(value.get<double>())) {
        ThrowUserError(label + " requires a numeric '" + key + "'.");
    }
    return float(value.get<double>());
}

// A pivot: 0 when absent or not a number; a number out of the float range is refused.
float Pivot(const mcp::json& rect, const char* key, const std::string& label)
{
    return ToolArguments::Member(rect, key).is_number() ? RequiredNumber(rect, key, label) : 0.0f;
}

uint64_t ResolveFrameAnimationObject(const mcp::json& arguments)
{
    const uint64_t objectID = ObjectIdentifiers::Required(arguments);
    // A negative result means there is no such component. Both handlers get their object here, so
    // neither goes on to an object without one.
    if (ComponentPositions::Find(objectID, kSpriteAnimationType, -1) < 0) {
        ThrowMcpError(McpErrorCategory::kUserError,
                      "'" + Utf8Text(GetObjectName(objectID)) + "' has no Sprite Animation component.",
                      "Sprite animation data lives on that component; there is nothing to read or write without it.",
                      "Attach one with add_components, or build the object from an .aseprite image with "
                      "add_to_scene, which attaches it and imports the sequences.");
    }
    return objectID;
}

mcp::json RectJson(const FrameRectInfo& rect)
{
    // The keys are those ValidateFrames and Rebuild read, so a rect from the reader can be sent
    // back as it is.
    return {{"pivotX", double(rect.pivotX)},
            {"pivotY", double(rect.pivotY)},
            {"topLeftX", double(rect.topLeftX)},
            {"topLeftY", double(rect.topLeftY)},
            {"bottomRightX", double(rect.bottomRightX)},
            {"bottomRightY", double(rect.bottomRightY)}};
}

mcp::json SequenceJson(uint64_t objectID, int32_t sequence)
{
    // Zeroed before the call, as are the records below, so whatever the engine leaves unfilled
    // reads as 0.
    AnimationSequenceInfo info = {};
    GetAnimationSequenceInfo(&info, objectID, sequence);
    mcp::json frames = mcp::json::array();
    const int32_t frameCount = GetNumFramesInSequence(objectID, sequence);
    for (int32_t frame = 0; frame < frameCount; ++frame) {
        FrameRectInfo rect = {};
        GetSequenceFrameRect(&rect, objectID, sequence, frame);
        frames.push_back(
            {{"holdTime", double(GetSequenceHoldTime(objectID, sequence, frame))}, {"rect", RectJson(rect)}});
    }
    mcp::json events = mcp::json::array();
    const int32_t eventCount = GetNumEventsInSequence(objectID, sequence);
    for (int32_t event = 0; event < eventCount; ++event) {
        SequenceFrameEventInfo record = {};
        GetSequenceFrameEvent(&record, objectID, sequence, event);
        // Type 1 is "Action Library" and any other number shows as "Trigger", which keeps the
        // index inside the list.
        events.push_back({{"type", kEventTypeNames[record.type == 1 ? 1 : 0]},
                          {"time", double(record.time)},
                          {"identifier", std::to_string(record.target)},
                          {"libraryName", Utf8Text(record.text)}});
    }
    // A mode outside 0 to 3 shows as "Once" instead of reading past the list.
    const bool knownMode = info.mode >= 0 && info.mode < 4;
    return {{"index", sequence},
            {"name", Utf8Text(info.name)},
            {"mode", kModeNames[knownMode ? info.mode : 0]},
            {"length", double(info.length)},
            {"frames", std::move(frames)},
            {"events", std::move(events)}};
}

void ValidateUpdates(const mcp::json& updates, int32_t sequenceCount)
{
    // An empty list is an error here, while ValidateSequences accepts one, since there it means an
    // animation with no sequences.
    if (!updates.is_array() || updates.empty()) {
        ThrowUserError("'sequenceUpdates' must be a non-empty array.");
    }
    for (size_t k = 0; k < updates.size(); ++k) {
        const mcp::json& update = updates[k];
        const std::string label = "sequenceUpdates[" + std::to_string(k) + "]";
        if (!ToolArguments::Member(update, "index").is_number()) {
            ThrowUserError(label + " requires a numeric 'index'.");
        }
        // update is const, and a const json may be indexed only by a key it has; the check above
        // makes sure of that.
        const int32_t index = CheckedNumbers::ClampedInt(update["index"]);
        // With 3 sequences, 0 to 2 pass and 3 is refused, so updates cannot add a sequence.
        if (index < 0 || index >= sequenceCount) {
            ThrowMcpError(McpErrorCategory::kUserError,
                          label + " names sequence " + std::to_string(index) + ", which does not exist.",
                          "This edits sequences in place, so the index must already be present; the animation has " +
                              std::to_string(sequenceCount) + ".",
                          "Read the current indexes with get_frame_animation, or use 'sequences' to build the list.");
        }
        if (Has(update, "mode")) {
            if (!update["mode"].is_string()) {
                ThrowUserError(label + " 'mode' must be a string.");
            }
            FrameAnimationModeFromName(update["mode"].get<std::string>());
        }
        // UpdateInPlace takes the name by reference as a string, which throws for another type,
        // and by then the undo bracket is open.
        if (Has(update, "name") && !update["name"].is_string()) {
            ThrowUserError(label + " 'name' must be a string.");
        }
    }
}

void ValidateFrames(const mcp::json& frames, const std::string& label)
{
    if (!frames.is_array()) {
        ThrowUserError(label + " 'frames' must be an array.");
    }
    for (size_t i = 0; i < frames.size(); ++i) {
        // Labels grow with the depth, so an error reads like sequences[0].frames[2].rect and
        // points at the exact value.
        const std::string frameLabel = label + ".frames[" + std::to_string(i) + "]";
        const mcp::json& rect = ToolArguments::Member(frames[i], "rect");
        if (!rect.is_object()) {
            ThrowUserError(frameLabel + " requires a 'rect' object.");
        }
        // The corner values must be numbers because Rebuild converts them with get<float>()
        // directly; the pivots may be left out.
        for (const char* key : {"topLeftX", "topLeftY", "bottomRightX", "bottomRightY"}) {
            RequiredNumber(rect, key, frameLabel + ".rect");
        }
        Pivot(rect, "pivotX", frameLabel + ".rect");
        Pivot(rect, "pivotY", frameLabel + ".rect");
        RequiredNumber(frames[i], "holdTime", frameLabel);
    }
}

void ValidateEvents(const mcp::json& events, const std::string& label)
{
    if (!events.is_array()) {
        ThrowUserError(label + " 'events' must be an array.");
    }
    for (size_t i = 0; i < events.size(); ++i) {
        const std::string eventLabel = label + ".events[" + std::to_string(i) + "]";
        const mcp::json& type = ToolArguments::Member(events[i], "type");
        if (!type.is_string()) {
            ThrowUserError(eventLabel + " requires a string 'type'.");
        }
        // The number is thrown away; the call is made to refuse an unknown name now and not in the
        // middle of Rebuild.
        FrameEventTypeFromName(type.get<std::string>());
        RequiredNumber(events[i], "time", eventLabel);
    }
}

void ValidateSequences(const mcp::json& sequences)
{
    if (!sequences.is_array()) {
        ThrowUserError("'sequences' must be an array.");
    }
    // An empty array passes, and Rebuild then just clears the animation.
    for (size_t d = 0; d < sequences.size(); ++d) {
        const mcp::json& sequence = sequences[d];
        const std::string label = "sequences[" + std::to_string(d) + "]";
        if (!sequence.is_object()) {
            ThrowUserError(label + " must be an object.");
        }
        if (!ToolArguments::Member(sequence, "name").is_string()) {
            ThrowUserError(label + " requires a string 'name'.");
        }
        if (Has(sequence, "mode")) {
            if (!sequence["mode"].is_string()) {
                ThrowUserError(label + " 'mode' must be a string.");
            }
            FrameAnimationModeFromName(sequence["mode"].get<std::string>());
        }
        // Both frames and events may be left out; Rebuild then creates the sequence without adding
        // any.
        if (Has(sequence, "frames")) {
            ValidateFrames(sequence["frames"], label);
        }
        if (Has(sequence, "events")) {
            ValidateEvents(sequence["events"], label);
        }
    }
}

void Rebuild(uint64_t objectID, const mcp::json& sequences)
{
    // The old animation is cleared first, so the list sent must be complete; a sequence not named
    // in it is gone.
    ClearFrameAnimation(objectID);
    for (const mcp::json& sequence : sequences) {
        // The index that comes back, not the position in the request, addresses the sequence in
        // the calls that follow.
        const int32_t index = CreateSequence(objectID, sequence["name"].get_ref<const std::string&>().c_str());
        if (Has(sequence, "mode")) {
            SetSequencePlayMode(objectID, index, FrameAnimationModeFromName(sequence["mode"].get<std::string>()));
        }
        for (const mcp::json& frame : ToolArguments::Member(sequence, "frames")) {
            const mcp::json& rect = frame["rect"];
            // The values follow the member order of FrameRectInfo, with the pivots first, so a
            // change of that order would shift them unnoticed. The labels are empty because
            // ValidateFrames has already refused what Pivot would throw for.
            const FrameRectInfo info = {Pivot(rect, "pivotX", ""),         Pivot(rect, "pivotY", ""),
                                        rect["topLeftX"].get<float>(),     rect["topLeftY"].get<float>(),
                                        rect["bottomRightX"].get<float>(), rect["bottomRightY"].get<float>()};
            AddFrameAnimationFrame(objectID, index, AddFrameAnimationRect(objectID, &info),
                                   frame["holdTime"].get<float>());
        }
        for (const mcp::json& event : ToolArguments::Member(sequence, "events")) {
            AddSequenceFrameEvent(objectID, index, FrameEventTypeFromName(event["type"].get<std::string>()),
                                  event["time"].get<float>());
        }
    }
}

void UpdateInPlace(uint64_t objectID, const mcp::json& updates)
{
    for (const mcp::json& update : updates) {
        // The range was checked by ValidateUpdates. Updates run in order, so a sequence named
        // twice keeps the later name and mode.
        const int32_t index = CheckedNumbers::ClampedInt(update["index"]);
        if (Has(update, "name")) {
            RenameSequence(objectID, index, update["name"].get_ref<const std::string&>().c_str());
        }
        if (Has(update, "mode")) {
            SetSequencePlayMode(objectID, index, FrameAnimationModeFromName(update["mode"].get<std::string>()));
        }
    }
}

} // namespace

mcp::json get_frame_animation_handler(const mcp::json& arguments, const std::string&)
{
    const uint64_t objectID = ResolveFrameAnimationObject(arguments);
    FrameAnimationInfo info = {};
    GetFrameAnimationInfo(&info, objectID);
    mcp::json sequences = mcp::json::array();
    for (int32_t sequence = 0; sequence < info.sequenceCount; ++sequence) {
        sequences.push_back(SequenceJson(objectID, sequence));
    }
    return JsonTextResult({{"playOnStartSequence", info.playOnStartSequence},
                           {"rewindWhenDisabled", info.rewindWhenDisabled != 0},
                           {"sequences", std::move(sequences)}});
}

mcp::json set_frame_animation_handler(const mcp::json& arguments, const std::string&)
{
    RequireEditMode("set_frame_animation");
    const uint64_t objectID = ResolveFrameAnimationObject(arguments);
    const mcp::json& sequences = ToolArguments::Member(arguments, "sequences");
    const mcp::json& updates = ToolArguments::Member(arguments, "sequenceUpdates");
    // Here null counts as not passed, unlike for the keys tested with Has.
    if (!sequences.is_null() && !updates.is_null()) {
        ThrowMcpError(McpErrorCategory::kUserError, "Pass either 'sequences' or 'sequenceUpdates', not both.",
                      "'sequences' rebuilds the whole list; 'sequenceUpdates' edits sequences that already exist in "
                      "place.",
                      "Use 'sequenceUpdates' to change a name or play mode without resending every frame.");
    }
    FrameAnimationInfo info = {};
    GetFrameAnimationInfo(&info, objectID);
    if (!updates.is_null()) {
        ValidateUpdates(updates, info.sequenceCount);
    }
    if (!sequences.is_null()) {
        ValidateSequences(sequences);
    }
    // The settings are applied last but checked here, so one of the wrong type refuses the call
    // before the animation is touched.
    if (Has(arguments, "playOnStartSequence") && !arguments["playOnStartSequence"].is_number()) {
        ThrowUserError("'playOnStartSequence' must be a number (-1 for none).");
    }
    if (Has(arguments, "rewindWhenDisabled") && !arguments["rewindWhenDisabled"].is_boolean()) {
        ThrowUserError("'rewindWhenDisabled' must be a boolean.");
    }

    std::string reply = "Updated the component settings; sequences left unchanged.";
    // The sequence edits record nothing of their own: one bracket makes them one step.
    if (!sequences.is_null()) {
        BeginFrameAnimationUndo(objectID, "Replace Sprite Animation");
        // A throw between begin and commit would skip the commit, which is why names and types are
        // checked before the bracket opens.
        Rebuild(objectID, sequences);
        CommitFrameAnimationUndo();
        reply = "Replaced the animation with " + std::to_string(sequences.size()) + " sequence(s).";
    } else if (!updates.is_null()) {
        BeginFrameAnimationUndo(objectID, "Update Sprite Animation");
        UpdateInPlace(objectID, updates);
        CommitFrameAnimationUndo();
        reply = "Updated " + std::to_string(updates.size()) + " sequence(s) in place; frames left untouched.";
    }
    if (Has(arguments, "playOnStartSequence")) {
        // Set after the rebuild, so the index counts in the new list.
        SetPlayOnStartSequenceIndex(objectID, CheckedNumbers::ClampedInt(arguments["playOnStartSequence"]));
    }
    if (Has(arguments, "rewindWhenDisabled")) {
        SetRewindWhenDisabled(objectID, arguments["rewindWhenDisabled"].get<bool>());
    }
    // Placed after the settings, so they too are done before the checkpoint closes, whichever
    // branch ran.
    CloseUndoCheckpoint();
    return TextResult(reply);
}

} // namespace KS
