/*
 * Drives the MCP tools that list, read, add, remove and update the actions of an Event component's
 * sequence, against a live editor scene. The fixture makes one such sequence per test; a test
 * fills it through the engine's own commands, sends a tool call, then reads the sequence back from
 * the engine instead of relying on the reply alone. Edits that succeed are also checked against
 * the undo steps they record, and refused edits against the scene's bytes, which must stay the
 * same. Setup closes its undo steps before a tool runs, so the steps compared belong to the tool.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/ActionCommands.h"
#include "api/ActionSequenceCommands.h"
#include "api/ComponentCommands.h"
#include "api/ComponentFieldCommands.h"
#include "api/ConstructionCommands.h"
#include "api/ObjectCommands.h"
#include "api/ObjectListCommands.h"
#include "api/SelectionCommands.h"
#include "api/UndoCommands.h"
#include "core/StructDescription.h"
#include "mcpserver/ActionTools.h"
#include "mcpserver/SceneEditFixture.h"
#include "support/EditorTestRoot.h"

namespace KS {

namespace {

// Multi-character literals with the first letter in the top byte: 'ATST' is 0x41545354, the
// 1096045396 that the catalogue test expects as the typeID of Set Text. The tools take and report
// these identifiers as plain numbers.
constexpr int32_t kSetText = 'ATST';
constexpr int32_t kWait = 'ATWT';
constexpr int32_t kRepeat = 'ATRP';

// An object of the sample's title scene with an Event component, whose
// sequence the tools edit, as an agent finds it through the components list.
class ActionToolsTest : public SceneEditFixture {
protected:
    // AddEventComponent takes no object and works on the selection, so the object has to be
    // selected first. Closing the checkpoint keeps this setup out of the undo steps a test looks
    // at later. The engine is asked with the object's own id, while the tools get the persistent
    // identifier as decimal text; the two are not interchangeable.
    ActionToolsTest()
    {
        mObject = CreateEmptyGameObject();
        SetSelected(mObject);
        AddEventComponent();
        ClearSelected();
        CloseUndoCheckpoint();
        mSequence = EventSequence(mObject);
        mObjectText = std::to_string(GetGameObjectPersistentID(mObject));
    }

    // Looks for the component of type 'EVNT' and takes the sequence's id from its second field.
    // Components without a description are passed over, and an object with no Event component
    // gives 0, which is no usable sequence.
    static uint64_t EventSequence(uint64_t objectID)
    {
        ::ObjectInfo info = {};
        DescribeObject(&info, objectID);
        for (int index = 0; index < info.componentCount; ++index) {
            const StructDescription* description = GetComponentDescription(objectID, index);
            if (description != nullptr && description->typeIdentifier == 'EVNT') {
                return GetComponentFields(objectID, index)[1].value.id;
            }
        }
        return 0;
    }
    // The types of the sequence's actions, in order.
    static std::vector<int32_t> Types(uint64_t sequenceID)
    {
        std::vector<int32_t> types;
        // A null list ends the loop before its first pass, so a sequence that has no list and one
        // that is empty both give an empty vector.
        const ActionList* list = GetActionList(sequenceID);
        for (int32_t index = 0; list != nullptr && index < list->count; ++index) {
            types.push_back(int32_t(list->infos[index]->description->typeIdentifier));
        }
        return types;
    }
    // Actions of the types appended with the commands, and their steps closed.
    static void Fill(uint64_t sequenceID, const std::vector<int32_t>& types)
    {
        // Index -1 appends, so the actions end up in the order of the types. A failed ASSERT_NE
        // returns from this helper only, not from the calling test, and it compiles here only
        // because the function returns void.
        for (const int32_t type : types) {
            ASSERT_NE(AddActionAtIndex(type, sequenceID, -1), nullptr);
        }
        CloseUndoCheckpoint();
    }
    std::string SequenceText() const { return std::to_string(mSequence); }

    uint64_t mObject = 0;
    uint64_t mSequence = 0;
    std::string mObjectText;
};

TEST_F(ActionToolsTest, RemoveDeletesEachListedPositionOnce)
{
    ASSERT_NE(mSequence, 0u);
    Fill(mSequence, {kSetText, kWait, kRepeat});
    std::string before = SceneBytes();
    // Both positions refer to the sequence as it stood before the call: 0 is Set Text and 2 is
    // Repeat, which leaves Wait. Deleting 0 first would move Repeat to 1, and position 2 would no
    // longer exist.
    EXPECT_EQ(Text(Call("remove_actions", {{"actionID", SequenceText()}, {"actions", {0, 2}}})),
              R"(["Removed 2 actions."])");
    EXPECT_EQ(Types(mSequence), std::vector<int32_t>{kWait});
    // Repeat is named before Set Text, so the higher position goes first and the lower one stays
    // valid. The edit is still in place after this check: the next part builds on a sequence that
    // holds just Wait.
    ExpectUndone(before, {"Remove Repeat Action", "Remove Set Text Action"});

    // A position listed twice deletes one action, and the count says so.
    Fill(mSequence, {kSetText, kRepeat});
    before = SceneBytes();
    // The sequence is now Wait, Set Text, Repeat. The 1.5 is cut to 1, so both entries name Set
    // Text; carrying out both would delete Repeat as well, because it moves up to position 1.
    EXPECT_EQ(Text(Call("remove_actions", {{"actionID", SequenceText()}, {"actions", {1, 1.5}}})),
              R"(["Removed 1 actions."])");
    EXPECT_EQ(Types(mSequence), (std::vector<int32_t>{kWait, kRepeat}));
    ExpectUndone(before, {"Remove Set Text Action"});
}

TEST_F(ActionToolsTest, RemoveChecksEveryPositionBeforeTheFirstDeletion)
{
    Fill(mSequence, {kSetText, kWait, kRepeat});
    const std::string sequence = SequenceText();
    const std::string notSequence =
        "\nWhy: Action-sequence ids are their own kind of identifier: they are not game object persistent "
        "identifiers, and they are transient -- they change across a save/load and whenever an object is "
        "rebuilt.\nFix: Read the current id from get_game_object_components_list (an Event component's sequence) "
        "or from get_action_sequence, and re-query rather than caching it.";
    struct Case {
        mcp::json arguments;
        std::string error;
    };
    // Some cases put a valid entry beside the bad one. With {0, 3} on three actions, a tool that
    // checked each position just before deleting it would already have removed Set Text. The
    // -1e300 is held at the lowest int32 before the range check, which is why the message names
    // -2147483648. A bad items[0] also has to keep the valid edit after it from running.
    const Case cases[] = {
        {mcp::json::object(), "USER_ERROR: Missing 'actionID' parameter"},
        {{{"actionID", mObjectText}, {"actions", {0}}},
         "USER_ERROR: 'actionID' " + mObjectText + " is not an action sequence." + notSequence},
        {{{"actionID", std::to_string(GetAllActionsSequenceID())}, {"actions", {0}}},
         "USER_ERROR: 'actionID' " + std::to_string(GetAllActionsSequenceID()) + " is not an action sequence." +
             notSequence},
        {{{"actionID", sequence}},
         "USER_ERROR: 'actions' must be a non-empty array of action indexes to delete.\nWhy: Without it there is "
         "nothing to remove, and the call would report success having done nothing.\nFix: Pass the zero-based "
         "positions of the actions to delete, e.g. actions: [0, 1]. Read the current positions with "
         "get_action_sequence."},
        {{{"actionID", sequence}, {"actions", {0, {{"index", 1}}}}},
         "USER_ERROR: 'actions' entries must be action indexes, not objects.\nWhy: This tool deletes by position "
         "in the sequence.\nFix: Pass zero-based indexes, e.g. actions: [0, 1]."},
        {{{"actionID", sequence}, {"actions", {0, 3}}},
         "USER_ERROR: Action index 3 is out of range.\nWhy: The sequence has 3 action(s), so that position does "
         "not exist and deleting it would do nothing.\nFix: Read the current positions with get_action_sequence."},
        {{{"actionID", sequence}, {"actions", {-1e300}}},
         "USER_ERROR: Action index -2147483648 is out of range.\nWhy: The sequence has 3 action(s), so that "
         "position does not exist and deleting it would do nothing.\nFix: Read the current positions with "
         "get_action_sequence."},
        {{{"actionID", sequence}, {"items", {{{"actionID", sequence}, {"actions", {0}}}}}},
         "USER_ERROR: Pass either 'items' or a single 'actionID', not both.\nWhy: 'items' already names the "
         "sequence each edit applies to.\nFix: Drop the top-level 'actionID' when using 'items'."},
        {{{"items", mcp::json::array()}}, "USER_ERROR: 'items' must be a non-empty array."},
        {{{"items", {7, {{"actionID", sequence}, {"actions", {0}}}}}}, "USER_ERROR: items[0] must be an object."},
    };
    const std::string before = SceneBytes();
    // The list of all available actions has a sequence id of its own, which one of the cases
    // passes to the tool. Its count is kept so that a deletion reaching the palette would show at
    // the end.
    const ActionList* palette = GetAllActions();
    ASSERT_NE(palette, nullptr);
    const int32_t paletteCount = palette->count;
    for (const Case& test : cases) {
        const mcp::json reply = Call("remove_actions", test.arguments);
        EXPECT_TRUE(IsError(reply)) << test.arguments.dump();
        EXPECT_EQ(Text(reply), test.error) << test.arguments.dump();
        // The bytes are compared after every case, so a change is reported with the arguments that
        // caused it. The one snapshot serves them all because no case may alter the scene.
        EXPECT_EQ(EditorTestRoot::Difference(before, SceneBytes()), "") << test.arguments.dump();
    }
    EXPECT_EQ(GetAllActions()->count, paletteCount);
}

// The first two replies are compared as whole text, which fixes the order of keys and fields as
// well as their values. The wait types differ: Set Text is configurable and has a "Wait for
// completion" field, while Wait always waits and has none.
TEST_F(ActionToolsTest, TheCatalogueGivesEachTypeItsFieldsAndWaitBehaviour)
{
    // The key's suggestions are the text database's keys.
    EXPECT_EQ(Text(Call("get_action_list", {{"typeID", kSetText}})),
              R"({"totalMatches":1,"offset":0,"items":[{"name":"Set Text","typeID":1096045396,"description":"Displays )"
              R"(text in a text box.","fields":[{"name":"Target text box","id":1398035522,"type":"OBJECT_REFERENCE",)"
              R"("requires64BitString":true},{"name":"Text key","id":1398033241,"type":"AUTOCOMPLETE_STRING",)"
              R"("valueNames":["Passage","InteractionLock","StoryTitle","StoryTitleHint","StoryStart",)"
              R"("StoryMeadowHint","StoryRoadTale","StoryFireTale","StorySave","StoryLoad","StoryOn","StoryEnd",)"
              R"("StoryQuit"]},{"name":"Text","id":1398035544,"type":"MULTILINE_STRING"},{"name":"Wait for )"
              R"(completion","id":1463896404,"type":"BOOLEAN"}],"waitType":"configurable"}]})");
    EXPECT_EQ(Text(Call("get_action_list", {{"typeID", kWait}})),
              R"({"totalMatches":1,"offset":0,"items":[{"name":"Wait","typeID":1096046420,"description":"Waits for )"
              R"(the given number of seconds before continuing.","fields":[{"name":"Seconds to wait","id":1465144131,)"
              R"("type":"FLOAT"}],"waitType":"always"}]})");
    // 'ATTR' carries its row of notes.
    const mcp::json trigger = mcp::json::parse(Text(Call("get_action_list", {{"name", "wait for trig"}})));
    // The filter has to leave a single entry, or items[0] below might describe some other type.
    ASSERT_EQ(trigger["items"].size(), 1u);
    EXPECT_EQ(trigger["items"][0]["typeID"], 'ATTR');
    EXPECT_EQ(trigger["items"][0]["commonlyMisunderstood"], true);
    EXPECT_TRUE(trigger["items"][0].contains("notes"));
    // Pages of 25 by default, in the registry's order.
    const mcp::json page = mcp::json::parse(Text(Call("get_action_list")));
    EXPECT_EQ(page["items"].size(), 25u);
    // With 25 items from offset 0, the next page starts at 25. The total counts all registered
    // actions, not those on this page, so a caller can tell how far to go on.
    EXPECT_EQ(page["nextOffset"], 25);
    EXPECT_EQ(page["totalMatches"], GetActionNames().count);
    EXPECT_EQ(page["items"][0]["name"], GetActionNames().names[0]);
}

TEST_F(ActionToolsTest, ASequenceListsItsActionsAndOnRequestItsBranchesEachOnce)
{
    const mcp::json read = {{"actionID", SequenceText()}, {"gameObjectID", mObjectText}};
    // An empty sequence is answered with an empty array, neither an error nor an entry without
    // actions.
    EXPECT_EQ(Text(Call("get_action_sequence", read)), "[]");
    Fill(mSequence, {kSetText, kRepeat});
    // The first index picks the action, here the Repeat at 1, and the second its field, which
    // holds the id of the branch. A branch is a sequence of its own, so the same commands fill it.
    const uint64_t branch = GetActionList(mSequence)->fields[1][1].value.id;
    ASSERT_NE(branch, 0u);
    Fill(branch, {kWait});

    const mcp::json alone = mcp::json::parse(Text(Call("get_action_sequence", read)));
    ASSERT_EQ(alone.size(), 1u);
    // Without getSubActions the listing stops at the sequence asked for. With it, the branch
    // follows as an entry of its own, after the sequence that refers to it.
    mcp::json withBranches = read;
    withBranches["getSubActions"] = true;
    const mcp::json both = mcp::json::parse(Text(Call("get_action_sequence", withBranches)));
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0][0], SequenceText());
    EXPECT_EQ(both[1][0], std::to_string(branch));
    // The actions travel as JSON text of their own.
    const mcp::json outer = mcp::json::parse(both[0][1].get<std::string>());
    ASSERT_EQ(outer.size(), 2u);
    EXPECT_EQ(outer[0].begin().key(), "Set Text");
    // Inside the actions' text the branch's id is a number, while the entries of the listing carry
    // their ids as strings. It is also the first field listed here, although the engine's table
    // holds it at index 1.
    EXPECT_EQ(outer[1]["Repeat"][0]["fields"][0]["value"], branch);
    // Asking for the branches adds entries but must leave the one of the sequence itself as it
    // was.
    EXPECT_EQ(both[0], alone[0]);
    const mcp::json inner = mcp::json::parse(both[1][1].get<std::string>());
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(inner[0]["Wait"][0]["description"], "Waits for the given number of seconds before continuing.");
    EXPECT_EQ(inner[0]["Wait"][0]["fields"][0]["name"], "Seconds to wait");

    // The palette may be read; an object's identifier names no sequence.
    EXPECT_FALSE(IsError(Call("get_action_sequence", {{"actionID", std::to_string(GetAllActionsSequenceID())},
                                                      {"gameObjectID", mObjectText}})));
    struct Case {
        mcp::json arguments;
        std::string error;
    };
    // The second case has a malformed 'actionID' too, yet the missing 'gameObjectID' is what gets
    // reported: both parameters have to be present before the sequence id is judged.
    const Case cases[] = {
        {{{"gameObjectID", mObjectText}}, "USER_ERROR: Missing 'actionID' parameter"},
        {{{"actionID", "abc"}}, "USER_ERROR: Missing 'gameObjectID' parameter"},
        {{{"actionID", SequenceText()}, {"gameObjectID", "0"}},
         "USER_ERROR: Invalid 'gameObjectID' parameter: no such object"},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(Text(Call("get_action_sequence", test.arguments)), test.error) << test.arguments.dump();
    }
    const std::string refused =
        Text(Call("get_action_sequence", {{"actionID", mObjectText}, {"gameObjectID", mObjectText}}));
    // Only the first line is compared; the explanation that follows it is spelled out in the
    // removal test.
    EXPECT_EQ(refused.substr(0, refused.find('\n')),
              "USER_ERROR: 'actionID' " + mObjectText + " is not an action sequence.");
}

TEST_F(ActionToolsTest, AChainOfBranchesAHundredThousandDeepIsListedWhole)
{
    // Each pass appends a Repeat to the last sequence and moves on to the branch that came with
    // it. Every sequence but the last therefore holds one action, found at fields[0], and 100000
    // links make 100001 sequences. A listing that called itself once per link could run out of
    // stack at this depth.
    constexpr int kDepth = 100000;
    std::vector<uint64_t> chain = {mSequence};
    for (int depth = 0; depth < kDepth; ++depth) {
        const ActionList* list = AddActionAtIndex(kRepeat, chain.back(), -1);
        ASSERT_NE(list, nullptr);
        chain.push_back(list->fields[0][1].value.id);
    }
    Fill(chain.back(), {kWait});
    // The body itself, on this thread as the dispatch runs it: 30 MB over HTTP would test the transport.
    const mcp::json reply = get_action_sequence_handler(
        {{"actionID", SequenceText()}, {"gameObjectID", mObjectText}, {"getSubActions", true}}, "");
    // The handler returns the content items themselves, without the JSON-RPC reply around them, so
    // the text is read directly from the first one.
    const mcp::json listing = mcp::json::parse(reply[0]["text"].get<std::string>());
    // A sequence left out or listed twice would change the size. The first and last entries show
    // that the listing runs from the outermost sequence inwards.
    ASSERT_EQ(listing.size(), chain.size());
    EXPECT_EQ(listing[0][0], SequenceText());
    EXPECT_EQ(listing[kDepth][0], std::to_string(chain.back()));
    // The scene's teardown frees the whole chain: a last release does not recurse a level per link.
}

TEST_F(ActionToolsTest, AddPutsActionsWhereAskedAndWritesTheirFieldsWhereTheyLanded)
{
    Fill(mSequence, {kWait});
    const mcp::json passage = {{{"fieldID", 'STKY'}, {"value", "Passage"}}};
    std::string before = SceneBytes();
    // The new actions take positions 0 and 1 in the order given and push the existing Wait to 2.
    EXPECT_EQ(Text(Call("add_actions",
                        {{"actionID", SequenceText()},
                         {"gameObjectID", mObjectText},
                         {"atIndex", 0},
                         {"actions", {{"items", {{{"typeID", kSetText}, {"fields", passage}}, {{"typeID", kRepeat}}}}}}})),
              R"(["Added 2 actions."])");
    EXPECT_EQ(Types(mSequence), (std::vector<int32_t>{kSetText, kRepeat, kWait}));
    // The text key is the third field in the engine's table, though the catalogue lists it second.
    // Places in the catalogue's field list can't be used as indexes here.
    EXPECT_STREQ(GetActionList(mSequence)->fields[0][2].value.text, "Passage");
    // Each field write comes right after the addition of its own action and before the next item
    // is added. The Repeat has no fields and so records a single step.
    ExpectUndone(before, {"Add Set Text Action", "Change Text key", "Add Repeat Action"});

    // Past the end the action is appended, and its fields still reach it.
    before = SceneBytes();
    // The sequence has three actions, so position 99 becomes 3. Fields written to the position
    // asked for, not to the one where the action landed, would find no action there.
    EXPECT_EQ(Text(Call("add_actions", {{"actionID", SequenceText()},
                                        {"gameObjectID", mObjectText},
                                        {"atIndex", 99},
                                        {"actions", {{"items", {{{"typeID", kSetText}, {"fields", passage}}}}}}})),
              R"(["Added 1 actions."])");
    const ActionList* list = GetActionList(mSequence);
    ASSERT_EQ(list->count, 4);
    EXPECT_STREQ(list->fields[3][2].value.text, "Passage");
    ExpectUndone(before, {"Add Set Text Action", "Change Text key"});

    // Without a position they are appended; items without a typeID count as positions all the same.
    EXPECT_EQ(Text(Call("add_actions", {{"actionID", SequenceText()},
                                        {"gameObjectID", mObjectText},
                                        {"actions", {{"items", {{{"typeID", kWait}}, 5, {{"typeID", kRepeat}}}}}}})),
              R"(["Added 2 actions."])");
    // The 5 is no object, so it adds nothing and is left out of the reply's count: four actions
    // and two new ones make six.
    EXPECT_EQ(Types(mSequence), (std::vector<int32_t>{kSetText, kRepeat, kWait, kSetText, kWait, kRepeat}));
}

TEST_F(ActionToolsTest, ABatchStopsAtItsFailingItemLeavingEarlierItemsApplied)
{
    const mcp::json wait = {{"items", {{{"typeID", kWait}}}}};
    // The outer two items are valid and the middle one names a sequence that does not exist. The
    // message counts items from zero, so it speaks of items[1].
    const mcp::json reply = Call(
        "add_actions",
        {{"items",
          {{{"actionID", SequenceText()}, {"gameObjectID", mObjectText}, {"actions", wait}},
           {{"actionID", "999999999"}, {"gameObjectID", mObjectText}, {"actions", wait}},
           {{"actionID", SequenceText()}, {"gameObjectID", mObjectText}, {"actions", wait}}}}});
    EXPECT_EQ(Text(reply),
              "USER_ERROR: items[1]: USER_ERROR: 'actionID' 999999999 is not an action sequence.\nWhy: Action-sequence "
              "ids are their own kind of identifier: they are not game object persistent identifiers, and they are "
              "transient -- they change across a save/load and whenever an object is rebuilt.\nFix: Read the "
              "current id from get_game_object_components_list (an Event component's sequence) or from "
              "get_action_sequence, and re-query rather than caching it. (1 of 3 items attempted; earlier items "
              "were applied)");
    // One Wait, not two and not none: the first item stays applied after the failure, and the
    // third is not run.
    EXPECT_EQ(Types(mSequence), std::vector<int32_t>{kWait});
    // A batch's messages, one per edit.
    EXPECT_EQ(Text(Call("remove_actions", {{"items", {{{"actionID", SequenceText()}, {"actions", {0}}}}}})),
              R"(["Removed 1 actions."])");
}

TEST_F(ActionToolsTest, UpdateWritesTheActionsAtTheListedPositions)
{
    Fill(mSequence, {kSetText, kWait, kRepeat});
    const mcp::json update = {{"actionID", SequenceText()}, {"gameObjectID", mObjectText}};
    mcp::json far = update;
    far["actions"] = {{"items", {{{"index", 5}, {"fields", {{{"fieldID", 'STKY'}, {"value", "Passage"}}}}}}}};
    // The update below that misses every action must leave the scene alone, so this snapshot is
    // still the right starting point for the undo check at the end.
    const std::string before = SceneBytes();
    // Position 5 does not exist among three actions. Where remove_actions answers with an error,
    // this tool reports success with a count of 0, so the count is what tells a caller that
    // nothing was written.
    EXPECT_EQ(Text(Call("update_action_sequence", far)), R"(["Updated 0 actions."])");
    EXPECT_EQ(EditorTestRoot::Difference(before, SceneBytes()), "");

    mcp::json near = update;
    near["actions"] = {{"items",
                        {{{"index", 0}, {"fields", {{{"fieldID", 'STKY'}, {"value", "Passage"}}}}},
                         {{"index", 1}},
                         {{"index", 1}, {"fields", {{{"fieldID", 'WTSC'}, {"value", "2.5"}}}}}}}};
    // The middle entry has no fields: it is counted as updated but writes nothing, so three
    // updates leave two undo steps. The seconds are given as text and stored as a float; 2.5 is
    // exact in binary, so comparing for equality holds.
    EXPECT_EQ(Text(Call("update_action_sequence", near)), R"(["Updated 3 actions."])");
    const ActionList* list = GetActionList(mSequence);
    EXPECT_STREQ(list->fields[0][2].value.text, "Passage");
    EXPECT_EQ(list->fields[1][0].value.floatValue, 2.5f);
    ExpectUndone(before, {"Change Text key", "Change Seconds to wait"});
}

TEST_F(ActionToolsTest, AnEditRefusedLeavesTheSequenceAsItWas)
{
    Fill(mSequence, {kSetText});
    const std::string sequence = SequenceText();
    const mcp::json items = {{"items", {{{"typeID", kWait}}}}};
    struct Case {
        const char* tool;
        mcp::json arguments;
        std::string error;
    };
    // In several cases a valid entry comes before the bad one, such as a Wait before the typeID
    // 1e12, or a good text key before 'WTSC', which Set Text lacks. All entries must be checked
    // before the first is applied, or the earlier one would remain. The 1e12 is held at the
    // highest int32, the 2147483647 in the message.
    const Case cases[] = {
        {"add_actions", {{"actionID", sequence}, {"actions", items}}, "USER_ERROR: Missing 'gameObjectID' parameter"},
        {"add_actions", {{"actionID", sequence}, {"gameObjectID", "0"}, {"actions", items}},
         "USER_ERROR: Invalid 'gameObjectID' parameter: no such object"},
        {"add_actions", {{"actionID", sequence}, {"gameObjectID", mObjectText}, {"actions", {{{"typeID", kWait}}}}},
         "USER_ERROR: 'actions' must be an object containing an 'items' array.\nWhy: Any other shape matches "
         "nothing here, so the write would be discarded while the call still reported success.\nFix: Pass "
         "actions: {\"items\": [ ... ]} -- not a bare array, and not an object keyed by index."},
        {"add_actions",
         {{"actionID", sequence},
          {"gameObjectID", mObjectText},
          {"actions", {{"items", {{{"typeID", kWait}}, {{"typeID", 1e12}}}}}}},
         "USER_ERROR: '2147483647' is not a valid action ID."},
        {"add_actions",
         {{"actionID", sequence},
          {"gameObjectID", mObjectText},
          {"actions", {{"items", {{{"typeID", kWait}}, {{"typeID", kWait}, {"fields", "x"}}}}}}},
         "USER_ERROR: Invalid 'fields' parameter: expected array."},
        {"add_actions",
         {{"actionID", std::to_string(GetAllActionsSequenceID())}, {"gameObjectID", mObjectText}, {"actions", items}},
         "USER_ERROR: 'actionID' " + std::to_string(GetAllActionsSequenceID()) + " is not an action sequence."},
        {"update_action_sequence",
         {{"actionID", sequence},
          {"gameObjectID", mObjectText},
          {"actions", {{"items", {{{"index", 0}, {"fields", {{{"fieldID", 'STKY'}, {"value", "x"}}}}},
                                  {{"index", 0}, {"fields", {{{"fieldID", 'WTSC'}, {"value", "1"}}}}}}}}}},
         "USER_ERROR: 'Set Text' has no field with fieldID 1465144131."},
        {"update_action_sequence",
         {{"items", {{{"actionID", sequence}}}}, {"actionID", sequence}},
         "USER_ERROR: Pass either 'items' or a single 'actionID', not both."},
    };
    const std::string before = SceneBytes();
    const int32_t paletteCount = GetAllActions()->count;
    for (const Case& test : cases) {
        const std::string text = Text(Call(test.tool, test.arguments));
        // Only as much of the reply as the case spells out is compared, so a case may give just
        // the first line of a longer message.
        EXPECT_EQ(text.substr(0, test.error.size()), test.error) << test.arguments.dump();
        EXPECT_EQ(EditorTestRoot::Difference(before, SceneBytes()), "") << test.arguments.dump();
    }
    // One case aims add_actions at the palette, where an accepted edit would show as one more
    // action.
    EXPECT_EQ(GetAllActions()->count, paletteCount);
}

TEST_F(ActionToolsTest, InPlayModeTheEditsAreRefusedAndTheReadsAnswer)
{
    Fill(mSequence, {kWait});
    const std::string before = SceneBytes();
    const std::string sequence = SequenceText();
    ASSERT_EQ(Text(Call("play_start")), "Play mode started.");
    // These arguments would not do in edit mode either: 'gameObjectID' is missing for two of the
    // tools, and add_actions does not take a bare array. The STATE_ERROR shows that play mode is
    // checked before the arguments are.
    for (const char* tool : {"add_actions", "remove_actions", "update_action_sequence"}) {
        EXPECT_EQ(Text(Call(tool, {{"actionID", sequence}, {"actions", {0}}})),
                  std::string("STATE_ERROR: ") + tool +
                      " is disabled in play mode.\nWhy: Edits made while the player is running apply to the running "
                      "player's state, not the real scene, and are discarded when play stops.\nFix: Call play_stop "
                      "first, then retry.");
    }
    EXPECT_FALSE(IsError(Call("get_action_list", {{"typeID", kWait}})));
    ASSERT_EQ(Text(Call("play_stop")), "Play mode stopped.");
    // Stopping must bring back the scene as it was before play started, byte for byte.
    EXPECT_EQ(EditorTestRoot::Difference(before, SceneBytes()), "");
}

} // namespace

} // namespace KS
