/*
 * Exercises the bridge between JSON field values and the engine's field cells, in both directions.
 * The fixture builds one object whose Clickable sequence holds five actions; Write sends JSON into
 * an action's cells, Validate runs the checks without storing, and Read serializes the cells again
 * so a test sees what an agent would. Write and Validate turn the bridge's exceptions into text,
 * with an empty string for success, so accepted and refused values can be compared alike. The last
 * test turns to component fields and to a description built on the spot.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/ActionCommands.h"
#include "api/ActionSequenceCommands.h"
#include "api/ComponentCommands.h"
#include "api/ComponentFieldCommands.h"
#include "api/ObjectCommands.h"
#include "api/SelectionCommands.h"
#include "api/VariableCommands.h"
#include "core/FieldInstance.h"
#include "mcp/mcp_exception.h"
#include "mcpserver/CatalogueDescriptions.h"
#include "mcpserver/FieldBridge.h"
#include "mcpserver/SceneEditFixture.h"

namespace KS {

namespace {

// The actions of one Clickable's sequence, in this order; no component has
// their field kinds, so the bridge is called on the action cells directly.
enum ActionIndex : int32_t { kSetLayer, kSetAnimationFrame, kCaseStatement, kSetCurrentObject, kSetVariable, kActionCount };
// Must keep the enum's order: an ActionIndex picks the type here and also the action's place in
// the sequence.
constexpr int32_t kActionTypes[kActionCount] = {'ATSL', 'STAF', 'ATSW', 'STCO', 'ATSV'};

class FieldBridgeTest : public SceneEditFixture {
protected:
    // Uses EXPECT throughout because a fatal ASSERT can't return from a constructor. If the
    // component has no cells, mSequence stays 0.
    FieldBridgeTest() : mActor(CreateObject("Actor"))
    {
        EXPECT_TRUE(AddComponentByType(mActor, 'CLIK'));
        ::ObjectInfo info = {};
        // A newly added component is the last one, hence the count less one.
        const FieldInstance* cells = GetComponentFields(mActor, DescribeObject(&info, mActor)->componentCount - 1);
        mSequence = cells != nullptr ? cells[1].value.id : 0;
        for (const int32_t type : kActionTypes) {
            EXPECT_NE(AddAction(type, mSequence), nullptr);
        }
    }

    // The action's fields as get_action_sequence reads them, by label.
    mcp::json Read(int32_t action, const std::string& label)
    {
        // The list is fetched anew for each read, so the result reflects the latest write and no
        // pointer is kept across one.
        const ActionList* list = GetActionList(mSequence);
        mcp::json entries = mcp::json::array();
        SerializeDescription(list->infos[action]->description, list->fields[action], mActor, entries);
        for (const mcp::json& field : entries[0]["fields"]) {
            if (field["name"] == label) {
                return field;
            }
        }
        // A label that isn't found gives JSON null, which then fails the caller's comparison.
        return nullptr;
    }
    // The error text of a write that must fail, "" when it did not.
    std::string Write(int32_t action, const mcp::json& fields)
    {
        // A write that succeeds must also leave nothing in unstored; after an exception that list
        // isn't looked at.
        std::vector<std::string> unstored;
        try {
            EXPECT_TRUE(WriteFieldsToActionSequence(mSequence, action, mActor, fields, unstored));
        } catch (const mcp::mcp_exception& error) {
            return error.what();
        }
        EXPECT_TRUE(unstored.empty());
        return "";
    }
    std::string Validate(int32_t action, const mcp::json& fields)
    {
        try {
            // Hands over the action's present cells, since whether a branch id is allowed depends
            // on what the cell already holds.
            ValidateFieldsForActionSequence(kActionTypes[action], fields, GetActionList(mSequence)->fields[action]);
        } catch (const mcp::mcp_exception& error) {
            return error.what();
        }
        return "";
    }

    uint64_t mActor;
    uint64_t mSequence = 0;
};

} // namespace

TEST_F(FieldBridgeTest, AFolderTargetReadsAsItsPathAndAnIdWrittenOverItIsAnIdAgain)
{
    // The layer action's folder form, as the property editor stores it.
    ActionList* list = GetActionList(mSequence);
    FieldInstance& target = list->fields[kSetLayer][0];
    // With this flag set the cell's value is a folder path held as text and not an object's id.
    target.nameFlag = 1;
    target.value.text = "Props/Back";
    target.modified = 1;
    WriteActionList(list, mSequence);
    EXPECT_EQ(Read(kSetLayer, "Target object or group")["value"], "Props/Back");

    const uint64_t other = CreateObject("Other");
    // The write has to end the folder form as well as store the new target; otherwise the cell
    // would still read as a path.
    EXPECT_EQ(Write(kSetLayer, {{{"fieldID", 'TARG'}, {"value", "(this object)"}}}), "");
    EXPECT_EQ(Read(kSetLayer, "Target object or group")["value"], "(this object)");
    EXPECT_EQ(Write(kSetLayer, {{{"fieldID", 'TARG'}, {"value", Identifier(other)}}}), "");
    EXPECT_EQ(Read(kSetLayer, "Target object or group")["value"], GetGameObjectPersistentID(other));
    EXPECT_EQ(Read(kSetLayer, "Target object or group")["requires64BitString"], true);
    // Play is started and stopped with the rewritten cell in the sequence, so the cell also has to
    // hold up outside the bridge.
    ASSERT_EQ(Succeeds("play_start", mcp::json::object()), "Play mode started.");
    Update(3);
    ASSERT_EQ(Succeeds("play_stop", mcp::json::object()), "Play mode stopped.");
}

// The Clip field has no fixed choices: they come from the object in the action's target field. The
// test reads it without a target, gives it one with two sequences, then writes choices in several
// forms.
TEST_F(FieldBridgeTest, ADynamicChoiceReadsAndWritesTheTargetsOwnChoices)
{
    const uint64_t walker = CreateObject("Walker");
    Succeeds("add_components",
             {{"persistentIdentifier", Identifier(walker)}, {"components", {{"items", {{{"typeID", 'FRAN'}}}}}}});
    Succeeds("set_frame_animation",
             {{"persistentIdentifier", Identifier(walker)}, {"sequences", {{{"name", "Idle"}}, {{"name", "Walk"}}}}});
    // Without a target that has sequences there are no valueNames, and the value is the bare
    // number -1.
    EXPECT_EQ(Read(kSetAnimationFrame, "Clip").dump(),
              R"({"name":"Clip","id":1095652172,"type":"DYNAMIC_STRINGLIST","value":-1,"dynamicValues":true})");
    EXPECT_EQ(Write(kSetAnimationFrame, {{{"fieldID", 'SETO'}, {"value", Identifier(walker)}}}), "");
    // Only the target was written, yet Clip now lists Walker's sequences and reads as the first of
    // them.
    EXPECT_EQ(
        Read(kSetAnimationFrame, "Clip").dump(),
        R"({"name":"Clip","id":1095652172,"type":"DYNAMIC_STRINGLIST","value":"Idle","valueNames":["Idle","Walk"],"dynamicValues":true})");
    struct Case {
        const char* text;
        mcp::json read;
        const char* error;
    };
    // The order matters, as the refused "Jump" must leave the 7 of the case before. Names match in
    // any case, and a number is taken as a zero-based index: "0" reads back as "Idle". An index
    // past the two choices is stored too, and reads as the number because it has no name.
    const Case cases[] = {
        {"walk", "Walk", ""},
        {"0", "Idle", ""},
        {"7", 7, ""},
        {"Jump", 7,
         "USER_ERROR: 'Jump' is not one of this field's choices.\nWhy: This field's choices are computed for the "
         "object "
         "it points at, so they vary per instance.\nFix: Use one of: \"Idle\", \"Walk\" (or its zero-based index)."},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(Write(kSetAnimationFrame, {{{"fieldID", 'ANSL'}, {"value", test.text}}}), test.error) << test.text;
        EXPECT_EQ(Read(kSetAnimationFrame, "Clip")["value"], test.read) << test.text;
    }

    // A piped number reads as its variable, whatever identifier it was written with.
    const uint64_t score = CreateNewVariable("Score", 1);
    ASSERT_NE(score, 0u);
    EXPECT_EQ(Write(kSetAnimationFrame,
                    {{{"fieldID", 'SEAF'}, {"value", {{"variable", "Score"}, {"variableIdentifier", "42"}}}}}),
              "");
    EXPECT_EQ(Read(kSetAnimationFrame, "Frame")["value"].dump(),
              R"({"variable":"Score","variableIdentifier":")" + std::to_string(score) + R"("})");
}

// A cell that must name a variable, as Set Variable's target must, takes the
// variable named, and reads back as that variable.
TEST_F(FieldBridgeTest, AVariableOnlyCellTakesTheVariableNamed)
{
    const uint64_t score = CreateNewVariable("Score", 1);
    ASSERT_NE(score, 0u);
    // Both fields go in one write: the target is given by name, and the expression is stored as
    // plain text.
    EXPECT_EQ(Write(kSetVariable, {{{"fieldID", 'SVTV'}, {"value", "Score"}}, {{"fieldID", 'SVEP'}, {"value", "Score + 1"}}}),
              "");
    EXPECT_EQ(Read(kSetVariable, "Target Variable")["value"].dump(),
              R"({"variable":"Score","variableIdentifier":")" + std::to_string(score) + R"("})");
    // The expression starts with a variable's name but must come back as the text written, not as
    // a variable object.
    EXPECT_EQ(Read(kSetVariable, "Expression")["value"], "Score + 1");
}

// The prefix keeps channel names apart from object tokens such as "(this object)". A bare name is
// refused with advice on the format, while a prefixed name that matches no channel is reported as
// unknown.
TEST_F(FieldBridgeTest, ChannelsTravelAsPrefixedTokens)
{
    EXPECT_EQ(Write(kSetCurrentObject, {{{"fieldID", 'CHAN'}, {"value", "channel:Red"}}}), "");
    EXPECT_EQ(Read(kSetCurrentObject, "Channel")["value"], "channel:Red");
    EXPECT_EQ(Validate(kSetCurrentObject, {{{"fieldID", 'CHAN'}, {"value", "Red"}}}),
              "USER_ERROR: Invalid channel value 'Red'.\nWhy: Channel fields take a prefixed token, not a bare channel "
              "name.\nFix: Write it as \"channel:Red\". The channel must already exist.");
    // An object token doesn't become valid by being prefixed: what follows the prefix is looked up
    // as a channel name.
    EXPECT_EQ(Validate(kSetCurrentObject, {{{"fieldID", 'CHAN'}, {"value", "channel:(this object)"}}}),
              "Unknown channel: '(this object)'.");
    uint64_t handle = 7;
    // A token that can't be resolved must return false and leave the handle as it was, so the 7
    // has to survive.
    EXPECT_FALSE(ObjectReferenceHandleFromToken("Red", handle));
    EXPECT_EQ(handle, 7u);
    EXPECT_TRUE(ObjectReferenceHandleFromToken("(none)", handle));
    EXPECT_EQ(ObjectReferenceTokenFromHandle(handle), "(none)");
}

// A branch is a sub-sequence owned by the cell's array. Writing "0" asks for a new one, and
// writing a held id keeps that branch. An id from elsewhere, or one named twice, would leave two
// owners for one sub-sequence, so both are refused.
TEST_F(FieldBridgeTest, BranchIdsMustBeNewOrHeldByTheCellSoNoBranchIsLostOrShared)
{
    // Two zeros ask for two branches, which then read back as real ids and no longer as 0.
    EXPECT_EQ(Write(kCaseStatement, {{{"fieldID", 'CSAN'}, {"value", {"0", "0"}}}}), "");
    const mcp::json branches = Read(kCaseStatement, "Actions");
    EXPECT_EQ(branches["maxArraySize"], 256);
    ASSERT_EQ(branches["value"].size(), 2u);
    const uint64_t first = branches["value"][0], second = branches["value"][1];
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    // Gives the second branch some content, so the count of 1 checked later shows that the branch
    // itself survived and wasn't made anew.
    ASSERT_NE(AddAction('ATSL', second), nullptr);

    // A branch kept while another goes: the cell names the one that stays.
    EXPECT_EQ(Write(kCaseStatement, {{{"fieldID", 'CSAN'}, {"value", {std::to_string(second)}}}}), "");
    // The braces build a JSON array of one id, not a bare number.
    EXPECT_EQ(Read(kCaseStatement, "Actions")["value"], (mcp::json{second}));
    const std::string invalid = "\nWhy: Array action-sequence elements are sub-sequence ids.\nFix: Pass an existing "
                                "sub-sequence id as a string, or \"0\" for one the engine should create.";
    // Stale is the branch just dropped from the cell, foreign is the Clickable's own sequence,
    // which exists but isn't a branch of this cell, and twice is a held id used two times.
    const std::string stale = std::to_string(first), foreign = std::to_string(mSequence),
                      twice = std::to_string(second);
    // The case with a held id before the foreign one shows that a list is refused as a whole and
    // not stored up to its first bad element.
    const std::pair<std::vector<std::string>, std::string> refusals[] = {
        {{stale}, "USER_ERROR: Invalid action-sequence id '" + stale + "'." + invalid},
        {{"987654321"}, "USER_ERROR: Invalid action-sequence id '987654321'." + invalid},
        {{std::to_string(second), foreign}, "USER_ERROR: Invalid action-sequence id '" + foreign + "'." + invalid},
        {{twice, twice}, "USER_ERROR: Invalid action-sequence id '" + twice + "'." + invalid},
        {{"first"}, "USER_ERROR: Invalid action-sequence id 'first'." + invalid},
    };
    for (const auto& [value, error] : refusals) {
        const mcp::json fields = {{{"fieldID", 'CSAN'}, {"value", value}}};
        // Validation and writing must refuse with the same words, and after the failed write the
        // cell still names its one branch with its one action.
        EXPECT_EQ(Validate(kCaseStatement, fields), error);
        EXPECT_EQ(Write(kCaseStatement, fields), error);
        EXPECT_EQ(Read(kCaseStatement, "Actions")["value"], (mcp::json{second}));
        ASSERT_NE(GetActionList(second), nullptr);
        EXPECT_EQ(GetActionList(second)->count, 1);
    }
    // Only the start of the message is compared, by finding the text at position 0; the
    // explanation after "Why: " is left open.
    EXPECT_EQ(Validate(kCaseStatement, {{{"fieldID", 'CSOW'}, {"value", "12"}}})
                  .rfind("USER_ERROR: A scalar action-sequence field cannot be written through this call.\nWhy: ", 0),
              0u);
    // An empty string is let through for the scalar field, where an id such as "12" is refused.
    EXPECT_EQ(Validate(kCaseStatement, {{{"fieldID", 'CSOW'}, {"value", ""}}}), "");
    // Without the target's cells (an action not made yet) only new branches pass.
    EXPECT_EQ(Validate(kCaseStatement, {{{"fieldID", 'CSAN'}, {"value", {"0"}}}}), "");
    // The same id that passes with the cell at hand must be refused without it, since nothing
    // shows that the action holds it. The exception is the expected outcome, so the handler stays
    // empty.
    try {
        ValidateFieldsForActionSequence('ATSW', {{{"fieldID", 'CSAN'}, {"value", {std::to_string(second)}}}});
        ADD_FAILURE() << "a held id passed without cells";
    } catch (const mcp::mcp_exception&) {
    }
}

TEST_F(FieldBridgeTest, ALongTextIsWrittenWholeAndAnEmptyListEmptiesAnArray)
{
    ASSERT_TRUE(AddComponentByType(mActor, 'NTSC'));
    // 10 MiB, that is 10485760 bytes, in a single value, to show that no length limit cuts it.
    const std::string note(10 * 1024 * 1024, 'n');
    std::vector<std::string> unstored;
    const StructDescription* notes = GetComponentDescriptionByType('NTSC');
    ASSERT_NE(notes, nullptr);
    EXPECT_TRUE(
        WriteFieldsToComponent(mActor, 'NTSC', {{{"fieldID", notes->fields[0].id}, {"value", note}}}, -1, unstored));
    EXPECT_TRUE(unstored.empty());
    ::ObjectInfo info = {};
    const FieldInstance* cells = GetComponentFields(mActor, DescribeObject(&info, mActor)->componentCount - 1);
    ASSERT_NE(cells, nullptr);
    ASSERT_NE(cells[0].value.text, nullptr);
    // Comparing the sizes keeps a failure from printing megabytes of text.
    EXPECT_EQ(std::string(cells[0].value.text).size(), note.size());

    // A field of at most two elements.
    const FieldInfo listed[] = {{.id = 'LIST', .label = "List", .type = FieldType::kString, .maxElementCount = 2}};
    const StructDescription description{'TLST', "Listed", nullptr, 1, listed};
    // These cells belong to the test until DestroyFields frees them below. The checks in between
    // are EXPECTs, so a failed one doesn't skip that call.
    FieldInstance* own = InitializeFields(&description);
    // Returns the refusal's text, or an empty string when the value passes; nothing is written to
    // the cells.
    const auto validate = [&description](const mcp::json& value) {
        try {
            ValidateFields(&description, {{{"fieldID", 'LIST'}, {"value", value}}});
        } catch (const mcp::mcp_exception& error) {
            return std::string(error.what());
        }
        return std::string();
    };
    EXPECT_EQ(validate({"a", "b", "c"}), "Too many array elements (max 2).");
    EXPECT_EQ(validate({"a", 1}), "Array elements must be strings.");
    EXPECT_EQ(validate({"a", "b"}), "");
    const mcp::json two = {{{"fieldID", 'LIST'}, {"value", {"a", "b"}}}};
    WriteFields(&description, own, two, mActor);
    EXPECT_EQ(own[0].elementCount, 2);
    EXPECT_STREQ(own[0].value.elements[1].value.text, "b");
    // An empty array is a value in its own right: it must bring the count from 2 to 0 and not be
    // taken as nothing to write.
    WriteFields(&description, own, {{{"fieldID", 'LIST'}, {"value", mcp::json::array()}}}, mActor);
    EXPECT_EQ(own[0].elementCount, 0);
    DestroyFields(own, &description);

    const char* const names[] = {"A", nullptr, "B", "\xFF"};
    // The count covers the first three names, and the null among them is skipped without leaving
    // an empty pair of quotes or a spare comma.
    EXPECT_EQ(JoinQuoted(names, 3), "\"A\", \"B\"");
    EXPECT_EQ(JoinQuoted(names, 0), "");
    // The name is a lone byte that isn't valid UTF-8, so it comes out as U+FFFD, ready for use in
    // a JSON reply.
    EXPECT_EQ(JoinQuoted(names + 3, 1), "\"\xEF\xBF\xBD\"");
}

} // namespace KS
