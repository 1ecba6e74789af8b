/*
 * Drives the set_frame_animation and get_frame_animation tools against an object that carries a
 * sprite animation component, and checks both the answer text and the scene itself. A test writes
 * through Set, reads the result as JSON through Get, and compares scene bytes to prove what did or
 * did not change. Successful edits are also checked by the names of the undo steps they leave. The
 * tests cover rebuilding the whole list, editing sequences and settings in place, and refusing bad
 * arguments without any change.
 */
#include <gtest/gtest.h>

#include <string>

#include "api/UndoCommands.h"
#include "mcpserver/SceneEditFixture.h"

namespace KS {

namespace {

// GoogleTest builds a new fixture for each test, so no test sees another's sequences. The
// component is attached in the constructor, so the scene snapshots the tests take already contain
// it.
class FrameAnimationToolsTest : public SceneEditFixture {
protected:
    FrameAnimationToolsTest() : mWalker(CreateObject("Walker"))
    {
        // Without the component both tools answer with an error, so the exact answer is checked
        // here. A failed EXPECT in a constructor is recorded but does not stop the test.
        EXPECT_EQ(Succeeds("add_components",
                           {{"persistentIdentifier", Identifier(mWalker)},
                            {"components", {{"items", {{{"typeID", 'FRAN'}}}}}}}),
                  R"(["Added 1 components."])");
    }

    // Takes the arguments by value, so the identifier is added to a copy. The text comes back
    // whether the call succeeded or not, which lets one helper serve the success messages and the
    // USER_ERROR cases.
    std::string Set(mcp::json arguments)
    {
        arguments["persistentIdentifier"] = Identifier(mWalker);
        return Text(Call("set_frame_animation", arguments));
    }
    // Goes through Succeeds, unlike Set, because reading the walker is expected to work even right
    // after a refused edit.
    std::string Get() { return Succeeds("get_frame_animation", {{"persistentIdentifier", Identifier(mWalker)}}); }

    // Two sequences: frames with and without pivots, events of both kinds.
    static mcp::json TwoSequences()
    {
        // The plain rect leaves out both pivots, which read back as 0.
        const mcp::json rect = {{"topLeftX", 0}, {"topLeftY", 0}, {"bottomRightX", 32}, {"bottomRightY", 48}};
        mcp::json pivoted = rect;
        pivoted["pivotX"] = 16;
        pivoted["pivotY"] = 40.5;
        // Hold times add up to the lengths the getter reports: 0.1 + 0.25 = 0.35 for Walk and 0.5
        // for Run. The spellings "ping pong", "LOOP" and "trigger" read back as "Ping Pong",
        // "Loop" and "Trigger", so matching ignores case.
        return {{{"name", "Walk"},
                 {"mode", "ping pong"},
                 {"frames", {{{"rect", rect}, {"holdTime", 0.1}}, {{"rect", pivoted}, {"holdTime", 0.25}}}}},
                {{"name", "Run"},
                 {"mode", "LOOP"},
                 {"frames", {{{"rect", rect}, {"holdTime", 0.5}}}},
                 {"events", {{{"type", "trigger"}, {"time", 0.1}}, {{"type", "Action Library"}, {"time", 0.4}}}}}};
    }

    uint64_t mWalker;
};

} // namespace

TEST_F(FrameAnimationToolsTest, TheAnimationIsRebuiltWholeAndReadBackTheSame)
{
    const std::string before = SceneBytes();
    EXPECT_EQ(Set({{"sequences", TwoSequences()}}), "Replaced the animation with 2 sequence(s).");
    const std::string read = Get();
    // An event sent without an identifier reads back with all 64 bits set, 18446744073709551615,
    // written as a JSON string.
    const std::string none = std::to_string(~uint64_t(0));
    // Numbers are stored as floats and printed as doubles, so 0.1 reads 0.10000000149011612.
    // Comparing the whole text also pins the key order and the defaults of -1 and false.
    EXPECT_EQ(
        read,
        R"({"playOnStartSequence":-1,"rewindWhenDisabled":false,"sequences":[)"
        R"({"index":0,"name":"Walk","mode":"Ping Pong","length":0.3499999940395355,"frames":[)"
        R"({"holdTime":0.10000000149011612,"rect":{"pivotX":0.0,"pivotY":0.0,"topLeftX":0.0,"topLeftY":0.0,"bottomRightX":32.0,"bottomRightY":48.0}},)"
        R"({"holdTime":0.25,"rect":{"pivotX":16.0,"pivotY":40.5,"topLeftX":0.0,"topLeftY":0.0,"bottomRightX":32.0,"bottomRightY":48.0}}],"events":[]},)"
        R"({"index":1,"name":"Run","mode":"Loop","length":0.5,"frames":[)"
        R"({"holdTime":0.5,"rect":{"pivotX":0.0,"pivotY":0.0,"topLeftX":0.0,"topLeftY":0.0,"bottomRightX":32.0,"bottomRightY":48.0}}],"events":[)"
        R"({"type":"Trigger","time":0.10000000149011612,"identifier":")" +
            none + R"(","libraryName":""},{"type":"Action Library","time":0.4000000059604645,"identifier":")" + none +
            R"(","libraryName":""}]}]})");
    // The edit is in place again after this check: the snapshot taken next must hold both
    // sequences, as it is compared with the scene once the same list has been set again.
    ExpectUndone(before, {"Replace Sprite Animation"});

    // The getter's own sequences passed back rebuild the same animation,
    // which records no step.
    const std::string rebuilt = SceneBytes();
    // Keys that only the getter writes, such as "index" and "length", are accepted here, and the
    // printed doubles convert back to the same floats.
    EXPECT_EQ(Set({{"sequences", mcp::json::parse(read)["sequences"]}}), "Replaced the animation with 2 sequence(s).");
    EXPECT_EQ(Get(), read);
    EXPECT_EQ(EditorTestRoot::Difference(rebuilt, SceneBytes()), "");

    // An empty array is a valid list and clears the animation, whereas a null or absent
    // 'sequences' asks for no rebuild.
    EXPECT_EQ(Set({{"sequences", mcp::json::array()}}), "Replaced the animation with 0 sequence(s).");
    EXPECT_EQ(Get(), R"({"playOnStartSequence":-1,"rewindWhenDisabled":false,"sequences":[]})");
    ExpectUndone(rebuilt, {"Replace Sprite Animation"});
}

TEST_F(FrameAnimationToolsTest, InPlaceEditsAndSettingsAreStepsOfTheirOwn)
{
    ASSERT_EQ(Set({{"sequences", TwoSequences()}}), "Replaced the animation with 2 sequence(s).");
    std::string before = SceneBytes();
    // The index 1.9 is cut to 1, so Run is the sequence renamed. The null 'sequences' counts as
    // not given; an array there would be refused, as the two keys exclude each other.
    EXPECT_EQ(
        Set({{"sequenceUpdates", {{{"index", 1.9}, {"name", "Sprint"}, {"mode", "clamp"}}}}, {"sequences", nullptr}}),
        "Updated 1 sequence(s) in place; frames left untouched.");
    const mcp::json updated = mcp::json::parse(Get())["sequences"][1];
    EXPECT_EQ(updated["name"], "Sprint");
    EXPECT_EQ(updated["mode"], "Clamp");
    EXPECT_EQ(updated["frames"].size(), 1u);
    ExpectUndone(before, {"Update Sprite Animation"});

    // A new baseline is needed because the sequence update stays applied, and the setting must be
    // undone on its own.
    before = SceneBytes();
    EXPECT_EQ(Set({{"rewindWhenDisabled", true}}), "Updated the component settings; sequences left unchanged.");
    EXPECT_EQ(mcp::json::parse(Get())["rewindWhenDisabled"], true);
    ExpectUndone(before, {"Set Rewind When Disabled"});
    // 1e12 does not fit 32 bits, so it is held at the largest int. The number is not matched
    // against the two sequences that exist.
    EXPECT_EQ(Set({{"playOnStartSequence", 1e12}}), "Updated the component settings; sequences left unchanged.");
    EXPECT_EQ(mcp::json::parse(Get())["playOnStartSequence"], 2147483647);
    // Both parts are applied though the answer speaks only of the sequences. The setting is
    // recorded last, so its name is the one on top of the undo history.
    EXPECT_EQ(Set({{"sequenceUpdates", {{{"index", 0}, {"mode", "Once"}}}}, {"playOnStartSequence", 1}}),
              "Updated 1 sequence(s) in place; frames left untouched.");
    EXPECT_EQ(GetLastUndoOperation(), std::string("Set Play On Start"));
}

TEST_F(FrameAnimationToolsTest, AnythingInvalidLeavesTheAnimationWhole)
{
    ASSERT_EQ(Set({{"sequences", TwoSequences()}}), "Replaced the animation with 2 sequence(s).");
    const std::string before = SceneBytes();
    const std::string read = Get();
    // Replaces one value in a valid list by JSON pointer: "/1/frames/0/rect/topLeftX" is the left
    // edge of Run's only frame. Each call starts from a fresh list, so a case carries just the
    // fault it names.
    const auto with = [](const char* pointer, const mcp::json& value) {
        mcp::json sequences = TwoSequences();
        sequences[mcp::json::json_pointer(pointer)] = value;
        return sequences;
    };
    mcp::json noBottom = TwoSequences();
    // Writing index 3 of a two-frame array grows it to four, with null at index 2. The next line
    // fills that gap; otherwise frames[2] would be refused for lacking a rect before frames[3] is
    // reached.
    noBottom[0]["frames"][3] = noBottom[0]["frames"][0];
    noBottom[0]["frames"][2] = noBottom[0]["frames"][0];
    noBottom[0]["frames"][3]["rect"].erase("bottomRightY");
    struct Case {
        mcp::json arguments;
        std::string error;
    };
    // An index is pulled into the 32-bit range before it is looked up, so -1e300 is reported as
    // -2147483648. Rects and times must fit a float: 1e39 is a valid double but above the float
    // limit of about 3.4e38, and is refused like a missing number. In the case with a null
    // 'playOnStartSequence', the valid empty 'sequences' beside it must not be applied either.
    const Case cases[] = {
        {{{"sequences", mcp::json::array()}, {"sequenceUpdates", {{{"index", 0}}}}},
         "USER_ERROR: Pass either 'sequences' or 'sequenceUpdates', not both.\nWhy: 'sequences' rebuilds the whole "
         "list; 'sequenceUpdates' edits sequences that already exist in place.\nFix: Use 'sequenceUpdates' to change a "
         "name or play mode without resending every frame."},
        {{{"sequences", with("/0/mode", "PingPong")}},
         "USER_ERROR: Unknown play mode 'PingPong'.\nWhy: A sequence's play mode is one of a fixed set.\nFix: Use "
         "\"Once\", \"Loop\", \"Ping Pong\", or \"Clamp\"."},
        {{{"sequenceUpdates", {{{"index", 2}}}}},
         "USER_ERROR: sequenceUpdates[0] names sequence 2, which does not exist.\nWhy: This edits sequences in place, "
         "so the index must already be present; the animation has 2.\nFix: Read the current indexes with "
         "get_frame_animation, or use 'sequences' to build the list."},
        {{{"sequenceUpdates", {{{"index", -1e300}}}}},
         "USER_ERROR: sequenceUpdates[0] names sequence -2147483648, which does not exist.\nWhy: This edits sequences "
         "in place, so the index must already be present; the animation has 2.\nFix: Read the current indexes with "
         "get_frame_animation, or use 'sequences' to build the list."},
        {{{"sequences", noBottom}}, "USER_ERROR: sequences[0].frames[3].rect requires a numeric 'bottomRightY'."},
        {{{"sequences", with("/1/frames/0/rect/topLeftX", 1e39)}},
         "USER_ERROR: sequences[1].frames[0].rect requires a numeric 'topLeftX'."},
        {{{"sequences", with("/1/frames/0/rect/pivotY", -1e39)}},
         "USER_ERROR: sequences[1].frames[0].rect requires a numeric 'pivotY'."},
        {{{"sequences", with("/0/frames/1/holdTime", "1")}},
         "USER_ERROR: sequences[0].frames[1] requires a numeric 'holdTime'."},
        {{{"sequences", with("/1/events/1/time", 1e39)}},
         "USER_ERROR: sequences[1].events[1] requires a numeric 'time'."},
        {{{"sequences", with("/1/events/0/type", "Sound")}},
         "USER_ERROR: Unknown frame event type 'Sound'.\nWhy: A sequence event is one of a fixed set.\nFix: Use "
         "\"Trigger\" or \"Action Library\"."},
        {{{"sequences", with("/1/frames/0", "frame")}}, "USER_ERROR: sequences[1].frames[0] requires a 'rect' object."},
        {{{"sequences", with("/1/name", 5)}}, "USER_ERROR: sequences[1] requires a string 'name'."},
        {{{"sequences", with("/1", 5)}}, "USER_ERROR: sequences[1] must be an object."},
        {{{"sequences", "Walk"}}, "USER_ERROR: 'sequences' must be an array."},
        {{{"sequenceUpdates", mcp::json::array()}}, "USER_ERROR: 'sequenceUpdates' must be a non-empty array."},
        {{{"sequenceUpdates", {{{"index", 0}, {"name", 5}}}}},
         "USER_ERROR: sequenceUpdates[0] 'name' must be a string."},
        {{{"sequences", mcp::json::array()}, {"playOnStartSequence", nullptr}},
         "USER_ERROR: 'playOnStartSequence' must be a number (-1 for none)."},
        {{{"rewindWhenDisabled", 1}}, "USER_ERROR: 'rewindWhenDisabled' must be a boolean."},
    };
    // The cases share one animation, so a case that changed it would make the later ones fail too;
    // the dumped arguments show which failed first.
    for (const Case& test : cases) {
        EXPECT_EQ(Set(test.arguments), test.error) << test.arguments.dump();
        EXPECT_EQ(Get(), read) << test.arguments.dump();
        EXPECT_EQ(EditorTestRoot::Difference(before, SceneBytes()), "") << test.arguments.dump();
    }

    // Made after the loop, since a new object would alter the scene bytes compared there.
    const uint64_t hero = CreateObject("Hero");
    const std::string missing =
        "USER_ERROR: 'Hero' has no Sprite Animation component.\nWhy: Sprite animation data lives on that component; "
        "there is nothing to read or write without it.\nFix: Attach one with add_components, or build the object from "
        "an .aseprite image with add_to_scene, which attaches it and imports the sequences.";
    EXPECT_EQ(Fails("get_frame_animation", {{"persistentIdentifier", Identifier(hero)}}), missing);
    EXPECT_EQ(Fails("set_frame_animation", {{"persistentIdentifier", Identifier(hero)}}), missing);
    EXPECT_EQ(Fails("get_frame_animation", {{"persistentIdentifier", "12"}}), "USER_ERROR: Game object not found!");
    EXPECT_EQ(Fails("get_frame_animation", mcp::json::object()),
              "USER_ERROR: Missing 'persistentIdentifier' parameter");
}

} // namespace KS
