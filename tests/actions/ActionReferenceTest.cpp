/*
 * Checks what an action gets when it resolves an object or folder reference, and which warnings
 * reach the debug log. A helper makes a one-action sequence, resolves the reference from the
 * action's hook or directly, and returns the found name with the warnings logged meanwhile. Two
 * tables go through reference values and root modes, and the last test covers the folder path. The
 * log grows as long as its scene lives, so the helper counts only lines added since it began.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "actions/ActionTestSupport.h"

// Object references resolved by a running action, and the designer's
// warnings when they name nothing.
namespace {

using ActionTest::ActionScene;
using ActionTest::CountingAction;
using KS::GameObjectReference;
using KS::Handle;

// These are compared whole with what follows "Error: " in the log, so every character counts,
// quotes included. "Counting" is the name the test action reports.
const char kM1[] = "** Action 'Counting' attempted to access (this object) but has no owner object!";
const char kM2[] = "** Action 'Counting' attempted to access the Current Object, but it has not been set.";
const char kM3[] = "** Action Counting attempted to access the parent object, but its owner has no parent.";
const char kM4[] = "** Action 'Counting' attempted to access the a color channel, but it has not been set.";
const char kM5[] = "** Action 'Counting' requires an object reference that has not been set.";

struct Resolved {
    std::string name;  // "" for null
    std::vector<std::string> warnings;
};

// Resolves a reference of the value from inside a run for owner (or outside any run).
Resolved Resolve(ActionScene& scene, uint64_t value, const Handle<KS::GameObject>& owner, bool inRun)
{
    Handle<KS::GameObjectReference> reference = GameObjectReference::CreateMonitoredReference(value, scene.Pool());
    Handle<KS::ActionSequence> sequence = scene.MakeSequence();
    Handle<CountingAction> action = scene.AddCounting(sequence, "R", 0, false, nullptr);
    Handle<KS::GameObject> found;
    // All cases share one scene and one log. Without this mark, the second case to expect kM1
    // would also be given the first one's line.
    const size_t before = scene.LogLines().size();
    if (inRun) {
        // The action ends in its first Run, so found is set by the time RunAction returns. The
        // hook refers to locals of this function and is cleared before they go.
        action->mOnRun = [&] { found = action->ResolveGameObjectReference(reference); };
        scene.Monitor().RunAction(sequence, "", owner, KS::kDebugTagNone);
        action->mOnRun = nullptr;
    } else {
        found = action->ResolveGameObjectReference(reference);
    }
    Resolved result{found.Valid() ? found->GetName()->CString() : "", {}};
    const std::vector<std::string> lines = scene.LogLines();
    for (size_t i = before; i < lines.size(); ++i) {
        // Lines without the marker are ignored. The 7 is the length of "Error: ", so "Error: abc"
        // is kept as "abc".
        if (lines[i].find("Error: ") != std::string::npos) {
            result.warnings.push_back(lines[i].substr(lines[i].find("Error: ") + 7));
        }
    }
    return result;
}

TEST(ActionReferenceTest, ReferencesResolveInTheRunningInvocationAndWarnWhenTheyNameNothing)
{
    ActionScene scene;
    // Needed before any case: a player without a debug log gives no warnings, as the next test
    // shows.
    scene.GiveDebugLog("references");
    Handle<KS::GameObject> top = scene.AddObject("Top");
    Handle<KS::GameObject> child = scene.AddObject("Child");
    child->SetParent(top, 0);
    Handle<KS::GameObject> red = scene.AddObject("Red Object");
    // Channel 5 is filled and 6 is left empty, which gives the table one value that resolves and
    // one that warns.
    scene.GetScene().SetColorChannel(5, red);
    Handle<KS::GameObject> gone = scene.AddObject("Gone");
    // Read before the removal, so that a reference can name an object the scene no longer has.
    const uint64_t goneID = gone->GetIdentifier();
    scene.GetScene().RemoveObject(gone);

    struct Case {
        const char* name;
        uint64_t value;
        Handle<KS::GameObject> owner;
        bool inRun;
        Resolved expected;
    };
    // Values 1 to 4 are relative to the run, 5 and 6 are color channels, and the others are object
    // identifiers. An unset reference and the layer folder give no object but no warning either.
    // No case sets a current object, so value 2 finds none.
    const Case cases[] = {
        {"this object", 1, child, true, {"Child", {}}},
        {"this object outside a run", 1, child, false, {"", {kM1}}},
        {"this object without an owner", 1, Handle<KS::GameObject>(), true, {"", {kM1}}},
        {"current object before one is set", 2, child, true, {"", {kM2}}},
        {"parent object", 3, child, true, {"Top", {}}},
        {"parent of a top-level owner", 3, top, true, {"", {kM3}}},
        {"parent without an owner", 3, Handle<KS::GameObject>(), true, {"", {kM3}}},
        {"layer folder", 4, child, true, {"", {}}},
        {"unset", 0, child, true, {"", {}}},
        {"assigned channel, even outside a run", 5, Handle<KS::GameObject>(), false, {"Red Object", {}}},
        {"unassigned channel", 6, child, true, {"", {kM4}}},
        {"object by identifier", top->GetIdentifier(), child, true, {"Top", {}}},
        {"removed object", goneID, child, true, {"", {kM5}}},
    };
    for (const Case& c : cases) {
        const Resolved resolved = Resolve(scene, c.value, c.owner, c.inRun);
        EXPECT_EQ(resolved.name, c.expected.name) << c.name;
        EXPECT_EQ(resolved.warnings, c.expected.warnings) << c.name;
    }
    // The reference names the editor shows.
    EXPECT_STREQ(KS::Action::GetGameObjectReferenceName(GameObjectReference::CreateMonitoredReference(goneID, scene.Pool())), "????");
    EXPECT_STREQ(KS::Action::GetGameObjectReferenceName(
                     GameObjectReference::CreateMonitoredReference(top->GetIdentifier(), scene.Pool())), "Top");
    // The fixed text is shown even though no run, and so no owner, exists here.
    EXPECT_STREQ(KS::Action::GetGameObjectReferenceName(GameObjectReference::CreateMonitoredReference(1, scene.Pool())),
                 "(this object)");
}

// Warnings belong to a running game: an editor root, or a player without a
// debug log, says nothing.
TEST(ActionReferenceTest, OnlyAPlayerRootWithADebugLogWarns)
{
    struct Case {
        int32_t mode;
        bool debugLog;
        size_t warnings;
    };
    const Case cases[] = {
        {KS::AppRoot::kModePlayer, true, 1},
        {KS::AppRoot::kModeEditor, true, 0},
        {KS::AppRoot::kModePlayer, false, 0},
    };
    for (const Case& c : cases) {
        ActionScene scene(c.mode);
        if (c.debugLog) {
            scene.GiveDebugLog("modes");
        }
        Handle<KS::ActionSequence> sequence = scene.MakeSequence();
        Handle<CountingAction> action = scene.AddCounting(sequence, "R", 0, false, nullptr);
        const Handle<KS::GameObject> found =
            action->ResolveGameObjectReference(GameObjectReference::CreateMonitoredReference(2, scene.Pool()));
        EXPECT_FALSE(found.Valid());
        // Every line counts here, not only errors, so the log must hold the one warning and
        // nothing else. Without a debug log the lines are not asked for.
        const size_t lines = c.debugLog ? scene.LogLines().size() : 0;
        EXPECT_EQ(lines, c.warnings) << c.mode << " " << c.debugLog;
    }
}

TEST(ActionReferenceTest, TheLayerFolderIsTheOwnersLayerPath)
{
    ActionScene scene;
    Handle<KS::GameObject> owner = scene.AddObject("Owner");
    owner->SetLayerPath("Rooms/Hall");
    Handle<KS::ActionSequence> sequence = scene.MakeSequence();
    Handle<CountingAction> action = scene.AddCounting(sequence, "R", 0, false, nullptr);
    // Neither expected result is "unset", so a hook that never ran would fail both checks.
    std::string folder = "unset";
    std::string other = "unset";
    action->mOnRun = [&] {
        const char* path = action->ResolveIndirectFolderPath(GameObjectReference::CreateMonitoredReference(4, scene.Pool()));
        folder = path != nullptr ? path : "null";
        // Value 1 names an object, not a folder, so the path is null even though the owner has a
        // layer path.
        const char* none = action->ResolveIndirectFolderPath(GameObjectReference::CreateMonitoredReference(1, scene.Pool()));
        other = none != nullptr ? none : "null";
    };
    scene.Monitor().RunAction(sequence, "", owner, KS::kDebugTagNone);
    action->mOnRun = nullptr;
    EXPECT_EQ(folder, "Rooms/Hall");
    EXPECT_EQ(other, "null");
}

} // namespace
