/*
 * Checks the tools that list, add, read, update and remove components on a game object, and how
 * they behave while the game plays. The fixture makes one object, the box, and its helpers wrap
 * the tool calls so that a test names a type and its fields and gets back the answer's text or a
 * parsed value. Refusals are checked by the answer and, where the scene could have changed, by
 * comparing SceneBytes from before and after. Positions of added components are counted from mOwn,
 * the number the box starts with.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/ComponentFieldCommands.h"
#include "api/ObjectCommands.h"
#include "api/SelectionCommands.h"
#include "api/VariableCommands.h"
#include "core/FieldInstance.h"
#include "core/TypeRegistry.h"
#include "mcpserver/ObjectIdentifiers.h"
#include "mcpserver/SceneEditFixture.h"
#include "scene/GameComponent.h"

namespace KS {

namespace {

// Type and field ids are four-character codes packed into one integer with the first character in
// the high byte: 'TEXT' is 0x54455854, or 1413830740, the number the error texts print.
constexpr int32_t kTextBox = 'TEXT';
constexpr int32_t kCamera = 'CNIM';
constexpr int32_t kParticles = 'PART';

class ComponentToolsTest : public SceneEditFixture {
protected:
    // mBox is declared first and so is initialised first, which ComponentCount needs because it
    // describes mBox.
    ComponentToolsTest() : mBox(CreateObject("Box")), mOwn(ComponentCount()) { }

    std::string Id() const { return Identifier(mBox); }
    // The reply of a call that must succeed, parsed.
    mcp::json Json(const std::string& tool, const mcp::json& arguments)
    {
        // Text that is not JSON makes parse throw, which fails the test.
        return mcp::json::parse(Succeeds(tool, arguments));
    }
    // The box's components of one type, as the tool reads them.
    mcp::json Components(int32_t type)
    {
        return Json("get_game_object_components_list", {{"persistentIdentifier", Id()}, {"typeID", type}});
    }
    // A field entry of a component entry, by label; null when absent.
    static mcp::json Field(const mcp::json& component, const std::string& label)
    {
        // Labels are compared exactly, and the first match wins.
        for (const mcp::json& field : component["fields"]) {
            if (field["name"] == label) {
                return field;
            }
        }
        return nullptr;
    }
    // Reads the first component of the type, so the box must have one.
    mcp::json FieldValue(int32_t type, const std::string& label) { return Field(Components(type)[0], label)["value"]; }
    // Sends a single item and returns the answer's text, error or not. Keys in extra are merged
    // over the item, which is how a test adds an 'index'. In these brace lists, pairs that start
    // with a string become a JSON object, and one more pair of braces makes an array.
    std::string Update(int32_t type, const mcp::json& fields, const mcp::json& extra = mcp::json::object())
    {
        mcp::json item = {{"typeID", type}, {"fields", fields}};
        item.update(extra);
        return Text(Call("update_components", {{"persistentIdentifier", Id()}, {"components", {{"items", {item}}}}}));
    }
    // Takes the whole 'items' array, so a test can mix types or pass a malformed item.
    std::string Add(const mcp::json& items)
    {
        return Text(Call("add_components", {{"persistentIdentifier", Id()}, {"components", {{"items", items}}}}));
    }
    int32_t ComponentCount() const
    {
        ::ObjectInfo info = {};
        return DescribeObject(&info, mBox)->componentCount;
    }

    uint64_t mBox;
    int32_t mOwn;  // the components a new object starts with, before those the tests add
};

} // namespace

TEST_F(ComponentToolsTest, TheCatalogueListsTypesWithTheirFieldsAndNotes)
{
    const mcp::json first = Json("get_component_list", mcp::json::object());
    // The expected total is asked from the registry, not written as a number, so newly registered
    // types do not break it.
    EXPECT_EQ(first["totalMatches"], GetComponentNames().count);
    EXPECT_EQ(first["offset"], 0);
    EXPECT_EQ(first["items"].size(), 25u);
    // A call that gives no paging arguments gets 25 entries, and nextOffset is where the next page
    // begins.
    EXPECT_EQ(first["nextOffset"], 25);
    EXPECT_EQ(first["items"][0]["name"], GetComponentNames().names[0]);

    const mcp::json text = Json("get_component_list", {{"typeID", kTextBox}})["items"][0];
    // The catalogue calls this type Text, while messages about an object and the undo steps say
    // Text Box.
    EXPECT_EQ(text["name"], "Text");
    EXPECT_EQ(text["description"], "");
    // dump compares the text, so the order of the keys is checked along with their values.
    EXPECT_EQ(Field(text, "Justification").dump(),
              R"({"name":"Justification","id":1414157140,"type":"STRINGLIST","valueNames":["Left","Center","Right"]})");
    // 1413693774 is 'TCAN', the field Type Out Text: the delay applies when that field is 1.
    EXPECT_EQ(
        Field(text, "Keystroke Delay").dump(),
        R"({"name":"Keystroke Delay","id":1413698643,"type":"FLOAT","appliesWhen":{"fieldID":1413693774,"hasValue":[1]}})");
    // The name filter ignores case.
    const mcp::json particles = Json("get_component_list", {{"name", "particle EMITTER"}})["items"][0];
    EXPECT_EQ(Field(particles, "Max Particles")["range"].dump(), R"({"min":1.0,"max":20000.0})");

    const mcp::json button = Json("get_component_list", {{"typeID", 'BUTT'}})["items"][0];
    EXPECT_EQ(button["directlyInsertable"], false);
    EXPECT_EQ(button["insertVia"],
              "the editor Add menu -> 'Button Object', which builds a configured button game "
              "object (not a bare component you attach)");
    // Notes that do not apply are left out of the entry: a button has no commonlyMisunderstood,
    // and the sprite below has no directlyInsertable instead of a true one.
    EXPECT_FALSE(button.contains("commonlyMisunderstood"));
    const mcp::json sprite = Json("get_component_list", {{"typeID", 'FRAN'}})["items"][0];
    EXPECT_EQ(sprite["fields"], mcp::json::array());
    EXPECT_EQ(sprite["commonlyMisunderstood"], true);
    // rfind with position 0 can match nowhere but at the start, so a result of 0 means the notes
    // begin with this text.
    EXPECT_EQ(sprite["notes"].get<std::string>().rfind("Exposes no fields:", 0), 0u);
    EXPECT_FALSE(sprite.contains("directlyInsertable"));
}

TEST_F(ComponentToolsTest, AddingCountsOnlyWhatWasMadeAndUndoesStepByStep)
{
    const std::string before = SceneBytes();
    struct Refusal {
        mcp::json items;
        const char* error;
    };
    // The second case puts a valid text box before the bad item: a call is refused as a whole, so
    // that box must not appear. Its 1e12 is too large for 32 bits and is held at the largest
    // value, 2147483647, rather than wrapping to some other id.
    const Refusal refusals[] = {
        {{{{"typeID", 'BUTT'}}},
         "USER_ERROR: Component 'Button' cannot be added directly.\nWhy: It is built as a whole configured game object "
         "by an editor Add-menu builder; attaching it as a bare component silently no-ops.\nFix: Create it via the "
         "editor Add menu -> 'Button Object', which builds a configured button game object (not a bare component you "
         "attach)."},
        {{{{"typeID", kTextBox}}, {{"typeID", 1e12}}}, "USER_ERROR: '2147483647' is not a valid component type ID."},
        {{{{"typeID", kTextBox}, {"fields", "Size"}}}, "USER_ERROR: Invalid 'fields' parameter: expected array."},
        {{{{"typeID", kTextBox}, {"fields", {{{"fieldID", 'TCSZ'}, {"value", 48}}}}}},
         "USER_ERROR: Field 'value' was passed as a JSON number.\nWhy: Field values are passed as strings; a JSON "
         "number "
         "loses precision above 2^53, which would corrupt 64-bit identifiers (object and sub-sequence references).\n"
         "Fix: Pass the value as a string, e.g. \"12345\"."},
    };
    for (const Refusal& refusal : refusals) {
        EXPECT_EQ(Add(refusal.items), refusal.error) << refusal.items.dump();
        // Counted after each refusal, so that the case that leaves a component behind is the one
        // reported.
        EXPECT_EQ(ComponentCount(), mOwn) << refusal.items.dump();
    }
    EXPECT_EQ(Text(Call("add_components", {{"persistentIdentifier", Id()}, {"components", {kTextBox}}})),
              "USER_ERROR: 'components' must be an object containing an 'items' array.\nWhy: Any other shape matches "
              "nothing here, so the write would be discarded while the call still reported success.\nFix: Pass "
              "components: {\"items\": [ ... ]} -- not a bare array, and not an object keyed by index.");
    EXPECT_EQ(EditorTestRoot::Difference(before, SceneBytes()), "");

    EXPECT_EQ(
        Add({{{"typeID", kTextBox}, {"fields", {{{"fieldID", 'TCSZ'}, {"value", "48"}}}}}, {{"typeID", kCamera}}}),
        R"(["Added 2 components."])");
    // The size is sent as the string "48" and reads back as the number 48.
    EXPECT_EQ(FieldValue(kTextBox, "Size"), 48);
    // A field set while adding is an undo step of its own, so two components and one field value
    // make three steps.
    ExpectUndone(before, {"Add Text Box", "Change Size", "Add Camera"});

    // A type the registry lists that no factory makes: the command answers
    // true and adds nothing, so nothing is counted.
    TypeRegistry<GameComponent>::RegisterType('TNUL', "Unmakeable");
    ASSERT_TRUE(IsValidComponentType('TNUL'));
    // The item that makes nothing is no error, and the camera after it is still added and counted.
    EXPECT_EQ(Add({{{"typeID", 'TNUL'}, {"fields", mcp::json::array()}}, {{"typeID", kCamera}}}),
              R"(["Added 1 components."])");
}

TEST_F(ComponentToolsTest, ReadingWritesEveryKindInAFormThatComesBack)
{
    const uint64_t other = CreateObject("Other");
    ASSERT_EQ(Add({{{"typeID", kTextBox}}, {{"typeID", kCamera}}, {{"typeID", kParticles}}}),
              R"(["Added 3 components."])");
    // Holds what is written and what the reader then returns, which differ where a value can be
    // spelled in several ways.
    struct Case {
        int32_t type;
        uint32_t field;
        const char* label;
        mcp::json value;
        mcp::json read;
    };
    // The cases run in order on the same components, and each value is read back before the next
    // is written. A choice can be given by name, whatever its case, or by index, and reads as its
    // index: center becomes 1. Booleans may be JSON or text, and read as JSON. FALSE stands
    // between two true values so that the last of them has something to change. The zoom
    // 0.10000000149011612 is the float nearest to 0.1 written as a double, so it returns
    // unchanged.
    const Case cases[] = {
        {kTextBox, 'TCCL', "Text Color", "(1, 0.5, 0, 1)", "(1, 0.5, 0, 1)"},
        {kTextBox, 'TCCO', "Cursor Object", "(this object)", "(this object)"},
        {kTextBox, 'TCCO', "Cursor Object", "channel:Red", "channel:Red"},
        {kTextBox, 'TCCO', "Cursor Object", "(none)", "(none)"},
        {kTextBox, 'TCCO', "Cursor Object", Identifier(other), GetGameObjectPersistentID(other)},
        {kTextBox, 'TJST', "Justification", "center", 1},
        {kTextBox, 'TJST', "Justification", "2", 2},
        {kTextBox, 'TCAN', "Type Out Text", true, true},
        {kTextBox, 'TCAN', "Type Out Text", "FALSE", false},
        {kTextBox, 'TCAN', "Type Out Text", "TRUE", true},
        {kCamera, 'CZML', "Zoom level", "0.10000000149011612", 0.10000000149011612},
        {kParticles, 'PGCL', "Color", {"(1, 0, 0, 1)", "(0, 0, 1, 0.5)"}, {"(1, 0, 0, 1)", "(0, 0, 1, 0.5)"}},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(Update(test.type, {{{"fieldID", test.field}, {"value", test.value}}}),
                  R"(["Updated 1 components."])");
        EXPECT_EQ(FieldValue(test.type, test.label), test.read) << test.label << " " << test.value.dump();
    }

    // A piped number reads as its variable, and written back so binds again;
    // a number in its place unbinds it.
    const uint64_t zoom = CreateNewVariable("Zoom", 0);
    ASSERT_NE(zoom, 0u);
    const mcp::json piped = {{"variable", "Zoom"}, {"variableIdentifier", std::to_string(zoom)}};
    // The call pairs the name Zoom with identifier 7, yet the field reads back with the variable's
    // own identifier, so the name decides.
    EXPECT_EQ(Update(kCamera, {{{"fieldID", 'CZML'}, {"value", {{"variable", "Zoom"}, {"variableIdentifier", "7"}}}}}),
              R"(["Updated 1 components."])");
    EXPECT_EQ(FieldValue(kCamera, "Zoom level"), piped);
    EXPECT_EQ(Update(kCamera, {{{"fieldID", 'CZML'}, {"value", FieldValue(kCamera, "Zoom level")}}}),
              R"(["Updated 1 components."])");
    EXPECT_EQ(FieldValue(kCamera, "Zoom level"), piped);
    EXPECT_EQ(Update(kCamera, {{{"fieldID", 'CZML'}, {"value", "3.5"}}}), R"(["Updated 1 components."])");
    EXPECT_EQ(FieldValue(kCamera, "Zoom level"), 3.5);
}

TEST_F(ComponentToolsTest, WritingRefusesWhatTheFieldCannotTakeAndKeepsTheRest)
{
    ASSERT_EQ(Add({{{"typeID", kTextBox}}}), R"(["Added 1 components."])");
    const std::string before = SceneBytes();
    struct Case {
        mcp::json fields;
        std::string error;
    };
    const std::string kChoiceWhy = "\nWhy: A choice field takes one of its valueNames, or that name's zero-based index."
                                   "\nFix: Use one of: \"Left\", \"Center\", \"Right\".";
    // Justification has indexes 0 to 2, so "3" is the first one past the end. 'CZML' is a camera
    // field that a text box does not have; 1129991500 in the answer is its four characters packed
    // as an integer. The string "TCSZ" is refused because an id must be given as that integer.
    const Case cases[] = {
        {{{{"fieldID", 'TCAN'}, {"value", "yes"}}},
         "USER_ERROR: Invalid boolean parameter, must be 'true' or 'false': 'yes'."},
        {{{{"fieldID", 'TJST'}, {"value", "3"}}},
         "USER_ERROR: '3' is not one of the choices for 'Justification'." + kChoiceWhy},
        {{{{"fieldID", 'TJST'}, {"value", "Middle"}}},
         "USER_ERROR: 'Middle' is not one of the choices for 'Justification'." + kChoiceWhy},
        {{{{"fieldID", 'TCCL'}, {"value", "red"}}}, "USER_ERROR: Invalid color parameter format: 'red'."},
        {{{{"fieldID", 'TCCO'}, {"value", "12"}}},
         "USER_ERROR: Invalid object reference ID parameter, no such object: '12'."},
        {{{{"fieldID", 'TCCO'}, {"value", "channel:Mauve"}}}, "USER_ERROR: Unknown channel: 'Mauve'."},
        {{{{"fieldID", 'TCCO'}, {"value", "(that object)"}}},
         "USER_ERROR: Unknown special reference: '(that object)'."},
        {{{{"fieldID", 'TCSZ'}, {"value", {"1", "2"}}}}, "USER_ERROR: 'value' array provided for a non-array field."},
        {{{{"fieldID", 'TCSZ'}, {"value", {{"variable", ""}}}}},
         "USER_ERROR: 'value' is not a form this field accepts.\nWhy: A value is a string, an array of strings, a JSON "
         "boolean for a BOOLEAN field, or the {\"variable\": ..., \"variableIdentifier\": ...} object that reads "
         "return for a piped field.\nFix: Pass one of those forms; numbers must be quoted so 64-bit identifiers keep "
         "their precision."},
        {{{{"fieldID", 'CZML'}, {"value", "1"}}},
         "USER_ERROR: 'Text Box' has no field with fieldID 1129991500.\nWhy: Writes match fields by id. An id "
         "belonging to some other component or action matches nothing here, so the write would be silently discarded "
         "while still reporting success.\nFix: Read the current fieldIDs from get_component_list or get_action_list "
         "for this type and use one of those."},
        {{{{"value", "1"}}}, "USER_ERROR: Missing 'fieldID' parameter for field initialization."},
        {{{{"fieldID", "TCSZ"}, {"value", "1"}}}, "USER_ERROR: 'fieldID' must be an integer."},
        {{{{"fieldID", 'TCSZ'}}}, "USER_ERROR: Missing 'value' parameter for field initialization."},
    };
    for (const Case& test : cases) {
        // The bad element last: the ones before it change nothing either.
        mcp::json fields = {{{"fieldID", 'TCSZ'}, {"value", "99"}}};
        fields.insert(fields.end(), test.fields.begin(), test.fields.end());
        EXPECT_EQ(Update(kTextBox, fields), test.error) << test.fields.dump();
        // A size of 99 in the scene would mean that fields were written before the whole list was
        // checked.
        EXPECT_EQ(EditorTestRoot::Difference(before, SceneBytes()), "") << test.fields.dump();
    }
    // A text with no key is not stored; the other changes of the call stay, undoable.
    EXPECT_EQ(Update(kTextBox, {{{"fieldID", 'TCSZ'}, {"value", "60"}}, {{"fieldID", 'TCTX'}, {"value", "Hello"}}}),
              "USER_ERROR: Text was not stored: Text Box 'Text'.\nWhy: Text Box and Set Text text lives in the Text "
              "Database under the field's key. A Text value with no key, or written in the same call that changes the "
              "key, is discarded and the box shows nothing at runtime. Everything else in this call was applied.\nFix: "
              "Create or update the entry with set_text_database_value, then point 'Text Name' (Text Box) or 'Text "
              "key' (Set Text) at that key.");
    // Unlike the cases above, this error does not mean an untouched scene: the size of 60 stays
    // and makes one undo step.
    EXPECT_EQ(FieldValue(kTextBox, "Size"), 60);
    ExpectUndone(before, {"Change Object"});
}

TEST_F(ComponentToolsTest, UpdatesPickTheFirstOfATypeOrTheOneAtAnIndex)
{
    ASSERT_EQ(Add({{{"typeID", kTextBox}}, {{"typeID", kTextBox}}, {{"typeID", kCamera}}}),
              R"(["Added 3 components."])");
    // Reads the sizes of the first two text boxes anew at each call, in the order the tool lists
    // them.
    const auto sizes = [this] {
        const mcp::json boxes = Components(kTextBox);
        return std::vector<int32_t>{Field(boxes[0], "Size")["value"], Field(boxes[1], "Size")["value"]};
    };
    // The starting sizes are read, not assumed, so the second box can be checked for staying as it
    // was.
    const std::vector<int32_t> start = sizes();
    const mcp::json size = {{{"fieldID", 'TCSZ'}, {"value", "20"}}};
    // With no 'index' the first text box is taken.
    EXPECT_EQ(Update(kTextBox, size), R"(["Updated 1 components."])");
    EXPECT_EQ(sizes(), (std::vector<int32_t>{20, start[1]}));
    // The index counts all the object's components, not those of one type: the text boxes sit at
    // mOwn and mOwn + 1 and the camera at mOwn + 2.
    EXPECT_EQ(Update(kTextBox, {{{"fieldID", 'TCSZ'}, {"value", "30"}}}, {{"index", mOwn + 1}}),
              R"(["Updated 1 components."])");
    EXPECT_EQ(sizes(), (std::vector<int32_t>{20, 30}));

    const std::string why = "\nWhy: Nothing on the object matches, so this item would be skipped while the call "
                            "still reported success.\nFix: Call get_game_object_components_list on this object to see "
                            "the components it actually has, with their typeIDs and indexes.";
    // The camera sits at this index, so type and position do not agree, and the update is refused
    // instead of falling back to the first text box.
    EXPECT_EQ(Update(kTextBox, size, {{"index", mOwn + 2}}),
              "USER_ERROR: 'Box' has no component with typeID "
              "1413830740 at index " +
                  std::to_string(mOwn + 2) + "." + why);
    // Even an empty field list needs a component to go to.
    EXPECT_EQ(Update(kParticles, mcp::json::array()),
              "USER_ERROR: 'Box' has no component with typeID " + std::to_string(kParticles) + "." + why);
    EXPECT_EQ(
        Text(Call("update_components",
                  {{"persistentIdentifier", Id()}, {"components", {{"items", {{{"index", 0}, {"fields", size}}}}}}})),
        "USER_ERROR: components.items[0] needs both 'typeID' and 'fields'.\nWhy: Components are matched by typeID "
        "here; 'index' alone only picks between several instances of the same type, so an item without a typeID "
        "matches nothing and would be silently skipped.\nFix: Add the component's 'typeID' from "
        "get_game_object_components_list alongside 'index'.");
    EXPECT_EQ(sizes(), (std::vector<int32_t>{20, 30}));

    // The filters of the reader: by position, by type, and several objects at once.
    const mcp::json at = Json("get_game_object_components_list", {{"persistentIdentifier", Id()}, {"index", mOwn + 2}});
    ASSERT_EQ(at.size(), 1u);
    EXPECT_EQ(at[0]["name"], "Camera");
    EXPECT_EQ(at[0]["index"], mOwn + 2);
    // A position that does not exist filters everything out and is no error, unlike in
    // update_components.
    EXPECT_EQ(Json("get_game_object_components_list", {{"persistentIdentifier", Id()}, {"index", -1}}),
              mcp::json::array());
    const uint64_t bare = CreateObject("Bare");
    const mcp::json both = Json("get_game_object_components_list",
                                {{"persistentIdentifiers", {Id(), Identifier(bare)}}, {"typeID", kCamera}});
    // An object with no match keeps its entry with an empty list, so the answer has one entry for
    // each identifier asked for, in the same order.
    EXPECT_EQ(both.dump(),
              R"([{"persistentIdentifier":")" + Id() + R"(","components":)" + Components(kCamera).dump() +
                  R"(},{"persistentIdentifier":")" + Identifier(bare) + R"(","components":[]}])");
    struct Refusal {
        mcp::json arguments;
        std::string error;
    };
    // One bad identifier fails the whole read: in the cases with "98765" and 5, the entry before
    // it is valid.
    const Refusal refusals[] = {
        {{{"persistentIdentifiers", {Id()}}, {"persistentIdentifier", Id()}},
         "USER_ERROR: Pass either 'persistentIdentifiers' or a single 'persistentIdentifier', not both.\nWhy: "
         "'persistentIdentifiers' already names every object to read.\nFix: Drop the top-level 'persistentIdentifier' "
         "when using 'persistentIdentifiers'."},
        {{{"persistentIdentifiers", mcp::json::array()}},
         "USER_ERROR: 'persistentIdentifiers' must be a non-empty array."},
        {{{"persistentIdentifiers", {Id(), "98765"}}}, "USER_ERROR: Game object not found: 98765"},
        {{{"persistentIdentifiers", {Id(), 5}}},
         "USER_ERROR: 'persistentIdentifiers' elements must be strings.\nWhy: Object identifiers are 64-bit; a JSON "
         "number loses precision above 2^53.\nFix: Pass each ID as a string."},
        {mcp::json::object(), "USER_ERROR: Missing 'persistentIdentifier' parameter"},
        {{{"persistentIdentifier", "abc"}}, "USER_ERROR: Game object not found!"},
    };
    for (const Refusal& refusal : refusals) {
        EXPECT_EQ(Fails("get_game_object_components_list", refusal.arguments), refusal.error);
    }
}

TEST_F(ComponentToolsTest, RemovingCountsTheComponentsThatWent)
{
    ASSERT_EQ(Add({{{"typeID", kTextBox}}, {{"typeID", kCamera}}}), R"(["Added 2 components."])");
    const std::string before = SceneBytes();
    // Passes the list through untouched, because entries may be plain typeIDs or objects.
    const auto remove = [this](const mcp::json& components) {
        return Text(Call("remove_components", {{"persistentIdentifier", Id()}, {"components", components}}));
    };
    EXPECT_EQ(
        remove({1129531467}),
        "USER_ERROR: 'Box' has no component with typeID 1129531467.\nWhy: Entries here are component typeIDs -- "
        "unlike update_components, a bare number is a typeID and NOT the 'index' of a component. Nothing would be "
        "removed.\nFix: Call get_game_object_components_list and use a 'typeID' from it; add {\"typeID\": n, "
        "\"index\": n} only to pick one instance when the object has several of that type.");
    // The box has its text box at mOwn and its camera at mOwn + 1, so the second entry names the
    // wrong type for that index. The valid first entry must not be carried out either.
    EXPECT_EQ(remove({kTextBox, {{"typeID", kTextBox}, {"index", mOwn + 1}}})
                  .rfind("USER_ERROR: 'Box' has no component with typeID 1413830740 at index " +
                             std::to_string(mOwn + 1) + ".\nWhy: ",
                         0),
              0u);
    EXPECT_EQ(remove({"TEXT"}),
              "USER_ERROR: Each entry must be a typeID or an object with 'typeID' and optional 'index'.");
    EXPECT_EQ(remove(mcp::json::array())
                  .rfind("USER_ERROR: 'components' must be a non-empty array of component "
                         "typeIDs.\nWhy: ",
                         0),
              0u);
    EXPECT_EQ(EditorTestRoot::Difference(before, SceneBytes()), "");

    // Both entries pick the same text box, which is removed and counted once.
    EXPECT_EQ(remove({kTextBox, {{"typeID", kTextBox}}}), R"(["Removed 1 components."])");
    EXPECT_EQ(ComponentCount(), mOwn + 1);
    ExpectUndone(before, {"Delete Text Box"});
    // With the text box gone the camera has moved from mOwn + 1 to mOwn, and the index must
    // follow.
    EXPECT_EQ(remove({{{"typeID", kCamera}, {"index", mOwn}}}), R"(["Removed 1 components."])");
}

TEST_F(ComponentToolsTest, ChangingToolsWaitForPlayToStopWhileTheReaderShowsTheGame)
{
    ASSERT_EQ(Add({{{"typeID", kTextBox}}}), R"(["Added 1 components."])");
    // Taken before play starts, as the scene to find again after it stops.
    const std::string before = SceneBytes();
    ASSERT_EQ(Succeeds("play_start", mcp::json::object()), "Play mode started.");
    const mcp::json size = {{{"fieldID", 'TCSZ'}, {"value", "20"}}};
    // The first three would be accepted with the game stopped, so play mode is what refuses them.
    const std::pair<const char*, mcp::json> calls[] = {
        {"add_components", {{"persistentIdentifier", Id()}, {"components", {{"items", {{{"typeID", kCamera}}}}}}}},
        {"update_components",
         {{"persistentIdentifier", Id()}, {"components", {{"items", {{{"typeID", kTextBox}, {"fields", size}}}}}}}},
        {"remove_components", {{"persistentIdentifier", Id()}, {"components", {kTextBox}}}},
        {"set_frame_animation", {{"persistentIdentifier", Id()}, {"sequences", mcp::json::array()}}},
    };
    // The tool's name is the one part of the error that varies, so a single text serves the whole
    // list.
    for (const auto& [tool, arguments] : calls) {
        EXPECT_EQ(Fails(tool, arguments),
                  std::string("STATE_ERROR: ") + tool +
                      " is disabled in play mode.\nWhy: Edits made while the player is running apply to the running "
                      "player's state, not the real scene, and are discarded when play stops.\nFix: Call play_stop "
                      "first, then retry.");
    }
    // The game's own copy of the box, changed in the game alone (it keeps
    // no editor-only component, so the positions are the game's own).
    const uint64_t running = ObjectIdentifiers::Read(Id());
    const int32_t position = Components(kTextBox)[0]["index"];
    // The cells are the component's fields by position, and cell 1 is Size, as the read below
    // shows.
    FieldInstance* cells = GetComponentFields(running, position);
    ASSERT_NE(cells, nullptr);
    cells[1].value.intValue = 77;
    cells[1].modified = 1;
    UpdateComponentFields(running, position, cells);
    // The reader shows the running copy, since 77 was written to the game alone.
    EXPECT_EQ(FieldValue(kTextBox, "Size"), 77);
    ASSERT_EQ(Succeeds("play_stop", mcp::json::object()), "Play mode stopped.");
    // The 77 goes with the game, and the scene's bytes are those from before play.
    EXPECT_EQ(EditorTestRoot::Difference(before, SceneBytes()), "");
}

} // namespace KS
