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
#include "mcpserver/CatalogueFixture.h"
#include "support/EditorTestRoot.h"

namespace KS {

namespace {

constexpr int32_t kSetText = 'ATST';
constexpr int32_t kWait = 'ATWT';
constexpr int32_t kRepeat = 'ATRP';

// An object of the sample's title scene with an Event component, whose
// sequence the tools edit, as an agent finds it through the components list.
class ActionToolsTest : public CatalogueFixture {
protected:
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
        const ActionList* list = GetActionList(sequenceID);
        for (int32_t index = 0; list != nullptr && index < list->count; ++index) {
            types.push_back(int32_t(list->infos[index]->description->typeIdentifier));
        }
        return types;
    }
    // Actions of the types appended with the commands, and their steps closed.
    static void Fill(uint64_t sequenceID, const std::vector<int32_t>& types)
    {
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
    EXPECT_EQ(Text(Call("remove_actions", {{"actionID", SequenceText()}, {"actions", {0, 2}}})),
              R"(["Removed 2 actions."])");
    EXPECT_EQ(Types(mSequence), std::vector<int32_t>{kWait});
    ExpectUndone(before, {"Remove Repeat Action", "Remove Set Text Action"});

    // A position listed twice deletes one action, and the count says so.
    Fill(mSequence, {kSetText, kRepeat});
    before = SceneBytes();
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
    const ActionList* palette = GetAllActions();
    ASSERT_NE(palette, nullptr);
    const int32_t paletteCount = palette->count;
    for (const Case& test : cases) {
        const mcp::json reply = Call("remove_actions", test.arguments);
        EXPECT_TRUE(IsError(reply)) << test.arguments.dump();
        EXPECT_EQ(Text(reply), test.error) << test.arguments.dump();
        EXPECT_EQ(EditorTestRoot::Difference(before, SceneBytes()), "") << test.arguments.dump();
    }
    EXPECT_EQ(GetAllActions()->count, paletteCount);
}

} // namespace

} // namespace KS
