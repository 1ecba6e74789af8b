#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "KSBuildPaths.h"
#include "api/CommandContext.h"
#include "api/HostInterface.h"
#include "components/FollowPathComponent.h"
#include "components/PhysicsShapeComponent.h"
#include "components/TextComponent.h"
#include "data/VariableDatabase.h"
#include "data/VariableSource.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "support/EditorTestRoot.h"
#include "support/StageInput.h"
#include "support/UndoRoundTrip.h"

namespace {

using KS::GameObject;
using KS::Handle;

// What seeded runs of random edits found, each cut down to its few edits on
// a sample scene: undone all the way and redone all the way, with a frame
// after each step as a game maker's presses get, the scene has the exact
// bytes it had before the edits and after them.
class RandomEditFindingsTest : public ::testing::Test {
protected:
    // A root of its own for each case: a scene opened again is the one in memory.
    void Open(const char* scene)
    {
        mRoot.reset();  // its pool leaves the stack of current pools first
        mRoot = std::make_unique<EditorTestRoot>();
        const std::string project = KS_SAMPLE_PROJECT;
        ASSERT_TRUE(mRoot->LoadProject(project + "/Sample.ksp"));
        ASSERT_TRUE(mRoot->LoadScene(project + "/" + scene));
        mRoot->RunFrames(1);
    }
    // frames: after the edits and after each undo and redo, or none at all.
    template <typename Edits>
    void ExpectRoundTrip(Edits edits, int frames = 1)
    {
        const std::string before = mRoot->SerializedScene();
        edits();
        mRoot->RunFrames(frames);
        const std::string after = mRoot->SerializedScene();
        while (GetLastUndoOperation() != nullptr) {
            Undo();
            mRoot->RunFrames(frames);
        }
        EXPECT_EQ(EditorTestRoot::Difference(before, mRoot->SerializedScene()), "") << "undone";
        while (GetLastRedoOperation() != nullptr) {
            Redo();
            mRoot->RunFrames(frames);
        }
        EXPECT_EQ(EditorTestRoot::Difference(after, mRoot->SerializedScene()), "") << "redone";
    }

    // Every key of every text database, with its text.
    static std::string TextDatabases()
    {
        std::string state;
        const char** list = GetTextDatabaseList();
        for (int i = 0; list != nullptr && i < GetTextDatabaseCount(); ++i) {
            const char** keys = GetTextDatabaseKeyList(list[i]);
            for (int k = 0; keys != nullptr && k < GetTextDatabaseKeyCount(list[i]); ++k) {
                state += std::string(list[i]) + "/" + keys[k] + "=" + GetTextDatabaseValue(list[i], keys[k]) + "\n";
            }
        }
        return state;
    }
    // A new text box on the start scene, selected: its object's id and its
    // text component's index, and the index of the text component's field
    // of id (-1 for none).
    struct TextBox {
        uint64_t id = 0;
        int index = 0;
        int field = -1;
    };
    TextBox NewTextBox(uint32_t field)
    {
        Open("Start.sne");
        AddFontToScene(nullptr, 0, 0);
        TextBox made;
        made.id = GetSelectedCount() == 1 ? GetSelectedID(0) : 0;
        Handle<GameObject> box = KS::Command::Resolve<GameObject>(made.id);
        while (box.Valid() && made.index < box->GetComponentCount() &&
               box->GetComponentList()[size_t(made.index)]->GetTypeIdentifier() != KS::TextComponent::kTypeIdentifier) {
            ++made.index;
        }
        made.field = box.Valid() ? KS::GetFieldIndex(GetComponentDescription(made.id, made.index), field) : -1;
        mRoot->RunFrames(1);
        return made;
    }

    std::unique_ptr<EditorTestRoot> mRoot;
};

// A selected path refits its bounds in the frame after one of its points
// moved, which no step records. Undone with the path still selected, the
// point's move put back made the path refit its bounds around the points as
// they were, not give back the bounds it had (the sample's are no fit);
// undone and redone with no frame between, the same.
TEST_F(RandomEditFindingsTest, APathRefitAfterItsPointMovedIsUndoneToItsOwnBounds)
{
    for (const int frames : {1, 0}) {
        SCOPED_TRACE(frames);
        Open("Start.sne");
        const std::vector<uint64_t> paths = mRoot->IdsOfObjectsNamed({"Flight Path"});
        ASSERT_EQ(paths.size(), 1u);
        Handle<GameObject> path = KS::Command::Resolve<GameObject>(paths.front());
        ASSERT_TRUE(path.Valid() && path->GetChildCount() > 0);
        const uint64_t point = path->GetChildren().front()->GetUniqueID();
        SetSelected(path->GetUniqueID());
        mRoot->RunFrames(1);
        ExpectRoundTrip(
            [&] {
                ObjectInfo info{};
                DescribeObject(&info, point);
                info.x += 120.0f;
                UpdateObjectInfo(point, info);
                mRoot->RunFrames(1);
            },
            frames);
    }
}

// A selected shape sized to its object's bounds takes its sizes from them
// as it is drawn, in a frame, which no step records: scaled while not
// selected, then selected, its sizes followed the scale, and the scale's
// undo left them so until a frame drew the shape again.
TEST_F(RandomEditFindingsTest, AShapesSizesDrawnFromTheBoundsGoWithTheStepTheyFollowed)
{
    Open("Start.sne");
    Handle<GameObject> box = mRoot->AddObject("Crate", 0, 0);
    box->SetBounds(KS::Region{{{-10, -10}, {-10, 10}, {10, 10}, {10, -10}}});
    Handle<KS::PhysicsShapeComponent> shape = box->AddComponent<KS::PhysicsShapeComponent>();
    ASSERT_TRUE(shape.Valid() && shape->GetSizeToBounds());
    SetSelected(box->GetUniqueID());
    mRoot->RunFrames(1);
    CloseUndoCheckpoint();
    const double size = shape->GetSetting(KS::PhysicsShapeComponent::kSizeX).Get(mRoot->Pool());
    ExpectRoundTrip(
        [&] {
            ClearSelected();
            ObjectInfo info{};
            DescribeObject(&info, box->GetUniqueID());
            info.scaleX = 3.0f;
            UpdateObjectInfo(box->GetUniqueID(), info);
            SetSelected(box->GetUniqueID());
            mRoot->RunFrames(1);
            EXPECT_EQ(shape->GetSetting(KS::PhysicsShapeComponent::kSizeX).Get(mRoot->Pool()), 3.0 * size);
        },
        0);
}

TEST_F(RandomEditFindingsTest, RedoGivesBackTheLayersAndIdentitiesTheEditsFirstMade)
{
    const struct {
        const char* name;
        void (*edits)(const std::vector<uint64_t>& ids);
    } cases[] = {
        {"a duplicate", [](const std::vector<uint64_t>& ids) { DuplicateObject(ids[1]); }},
        {"a cut and a duplicate", [](const std::vector<uint64_t>& ids) { CutObject(ids[0]), DuplicateObject(ids[1]); }},
        {"a paste", [](const std::vector<uint64_t>& ids) { CopyObject(ids[1]), PasteObject(); }},
    };
    for (const auto& test : cases) {
        for (int frames : {1, 0}) {
            SCOPED_TRACE(std::string(test.name) + (frames == 0 ? " without frames" : " with frames"));
            Open("Start.sne");
            const std::vector<uint64_t> ids = mRoot->IdsOfObjectsNamed({"Gem", "Walker"});
            ExpectRoundTrip([&] { test.edits(ids); }, frames);
        }
    }
}

TEST_F(RandomEditFindingsTest, ADragFromAMaskToolPressTheObjectRefusedIsUndone)
{
    Open("Start.sne");
    // No bounds to press in: the press goes back to the selection tool.
    Handle<GameObject> plain = mRoot->AddObject("Plain", 40, -60);
    mRoot->RunFrames(1);
    const uint64_t walker = plain->GetUniqueID();
    ExpectRoundTrip([&] {
        SetSelected(walker);
        SetMaskTool();
        StageInput input;
        const KS::Vector2 origin = KS::Command::Resolve<GameObject>(walker)->LocalToWorldSpace(KS::Vector2::ZERO);
        input.Press(origin);
        input.DragTo(origin + KS::Vector2{30, 25});
        mRoot->RunFrames(1);
        input.Release(origin + KS::Vector2{30, 25});
    });
}

// The editor's handles are objects of the scene no file keeps; one picked by
// id was selected and bound to a scene variable, and the frame placing the
// handles then wrote the handle's place into the variable, a change to the
// saved scene no step holds.
TEST_F(RandomEditFindingsTest, TheEditorsHandlesAreNeitherSelectedNorEditedByCommands)
{
    Open("Start.sne");
    Handle<KS::Scene> scene = mRoot->Scene();
    Handle<GameObject> handle;
    std::vector<Handle<GameObject>> objects(scene->GetObjects().begin(), scene->GetObjects().end());
    for (const Handle<GameObject>& object : objects) {
        if (handle.Valid() || !object.Valid() || !object->GetSaved()) {
            continue;
        }
        SetSelected(object->GetUniqueID());
        mRoot->RunFrames(1);
        for (const Handle<GameObject>& placed : scene->GetObjects()) {
            if (placed.Valid() && !placed->GetSaved() && placed->GetEnabled()) {
                handle = placed;
            }
        }
    }
    ASSERT_TRUE(handle.Valid()) << "no selected object of the scene shows a handle";
    const uint64_t shown = GetSelectedID(0);
    const uint64_t variable = scene->GetSceneVariables()->Create("Scratch", 12.5);
    mRoot->RunFrames(1);
    ExpectRoundTrip([&] {
        SetSelected(handle->GetUniqueID());
        EXPECT_EQ(GetSelectedCount(), 1);
        EXPECT_EQ(GetSelectedID(0), shown);
        AddSelected(handle->GetUniqueID());
        EXPECT_EQ(GetSelectedCount(), 1);
        ObjectInfo info = {};
        DescribeObject(&info, handle->GetUniqueID());
        info.yVariable = variable;
        UpdateObjectInfo(handle->GetUniqueID(), info);
        EXPECT_EQ(GetLastUndoOperation(), nullptr);
        SetSelected(shown);
    });
    EXPECT_EQ(scene->GetSceneVariables()->Get(variable), 12.5);
}

// An object's placement variables ("This/Local X Position" and the rest) read and set the
// object and keep a stored value apart, which is what the file holds. A
// deleted one came back as a plain variable holding what the getter read,
// and a set one kept the value the setter stored: the file was another.
TEST_F(RandomEditFindingsTest, AnObjectsPlacementVariableSetOrDeletedIsUndoneToWhatItStored)
{
    Open("Start.sne");
    Handle<GameObject> object;
    for (const Handle<GameObject>& candidate : mRoot->Scene()->GetObjects()) {
        if (!object.Valid() && candidate.Valid() && candidate->GetSaved() &&
            candidate->GetLocalPosition().x != 0.0f) {
            object = candidate;
        }
    }
    ASSERT_TRUE(object.Valid());
    const int source = int(KS::VariableSource::kGameObject);
    Handle<KS::VariableDatabase> variables = object->GetVariables();
    ASSERT_TRUE(variables.Valid());
    const uint64_t x = variables->GetIdentifier("This/Local X Position");
    const uint64_t scale = variables->GetIdentifier("This/Y Scale");
    ASSERT_NE(x, 0u);
    ASSERT_NE(scale, 0u);
    const double placed = variables->Get(x);
    ExpectRoundTrip([&] {
        SetSelected(object->GetUniqueID());
        SetVariableValue(scale, source, 2.5);
        RemoveVariable(x, source);
    });
    Undo();
    Undo();
    mRoot->RunFrames(1);
    // Back as it was: the variable reads the object again, and sets it.
    EXPECT_EQ(variables->Get(x), placed);
    SetSelected(object->GetUniqueID());
    SetVariableValue(x, source, placed + 10.0);
    EXPECT_FLOAT_EQ(object->GetLocalPosition().x, float(placed + 10.0));
}

// A world placement variable ("This/X Position") sets the object through
// its world values, whose way back to local ones rounds: undone, the
// position was a float step off the one the file held.
TEST_F(RandomEditFindingsTest, AWorldPlacementVariableSetIsUndoneToTheExactLocalPlacement)
{
    const int source = int(KS::VariableSource::kGameObject);
    for (const char* name : {"This/X Position", "This/Y Position", "This/X Scale", "This/Rotation"}) {
        SCOPED_TRACE(name);
        Open("Start.sne");
        const std::vector<uint64_t> ids = mRoot->IdsOfObjectsNamed({"Flight Path"});
        ASSERT_EQ(ids.size(), 1u);
        Handle<GameObject> path = KS::Command::Resolve<GameObject>(ids.front());
        const uint64_t variable = path->GetVariables()->GetIdentifier(name);
        ASSERT_NE(variable, 0u);
        ExpectRoundTrip([&] {
            SetSelected(path->GetUniqueID());
            SetVariableValue(variable, source, 3.7);
            CreateNewVariable(name, source);
        });
    }
}

// The case: a proxy variable set and undone left the object a
// database of ten "This/..." records where it held none.
TEST_F(RandomEditFindingsTest, AProxyVariableSetAndUndoneLeavesNoDatabaseBehind)
{
    Open("Navigation.sne");
    const std::vector<uint64_t> ids = mRoot->IdsOfObjectsNamed({"South Path Area"});
    ASSERT_EQ(ids.size(), 1u);
    Handle<GameObject> area = KS::Command::Resolve<GameObject>(ids.front());
    const uint64_t scale = area->GetVariables()->GetIdentifier("This/Y Scale");
    ASSERT_NE(scale, 0u);
    ExpectRoundTrip([&] {
        SetSelected(area->GetUniqueID());
        SetVariableValue(scale, int(KS::VariableSource::kGameObject), 2.5);
    });
}

// A reference to an object no longer in the scene shows as none in its cell:
// writing the component's cells back for another field, as the inspector
// does, cleared it, and so did that edit's undo; an edit of the reference
// itself, to another object or to none, was undone to none, as the step's
// cells show it.
TEST_F(RandomEditFindingsTest, AFieldEditKeepsAReferenceToAnObjectOutOfTheScene)
{
    enum class Edit { kOtherField, kToAnother, kToNone };
    for (const Edit edit : {Edit::kOtherField, Edit::kToAnother, Edit::kToNone}) {
        SCOPED_TRACE(int(edit));
        Open("Start.sne");
        Handle<GameObject> track = mRoot->AddObject("Track", 40, 0);
        Handle<GameObject> other = mRoot->AddObject("Other Track", -40, 0);
        Handle<GameObject> rider = mRoot->AddObject("Rider", 0, 0);
        rider->AddComponent<KS::FollowPathComponent>();
        const uint64_t id = rider->GetUniqueID();
        KS::FieldInstance* cells = GetComponentFields(id, 0);
        ASSERT_NE(cells, nullptr);
        cells[0].value.objectID = int64_t(track->GetUniqueID());
        cells[0].modified = 1;
        UpdateComponentFields(id, 0, cells);
        ASSERT_TRUE(DeleteGameObject(track->GetUniqueID()));
        mRoot->RunFrames(1);
        const std::string before = mRoot->SerializedScene();
        KS::FieldInstance* shown = GetComponentFields(id, 0);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown[0].value.objectID, -1);
        const int cell = edit == Edit::kOtherField ? 1 : 0;
        if (edit == Edit::kOtherField) {
            shown[1].value.intValue = 2;
        } else {
            shown[0].value.objectID = edit == Edit::kToAnother ? int64_t(other->GetUniqueID()) : 0;
        }
        shown[cell].modified = 1;
        UpdateComponentFields(id, 0, shown);
        mRoot->RunFrames(1);
        ExpectUndoRedoRoundTrip(*mRoot, before);
        Undo();
        ASSERT_STREQ(GetLastUndoOperation(), "Delete Object");
        Undo();
        mRoot->RunFrames(1);
        EXPECT_EQ(GetComponentFields(id, 0)[0].value.objectID, int64_t(track->GetUniqueID()))
            << "the path back, followed";
    }
}

// A new text box shows a key only a fallback database holds; an edit of
// any other of its fields wrote the text shown back under that key into the
// project's own database, a change no step holds.
TEST_F(RandomEditFindingsTest, AFieldEditOfANewTextBoxWritesNoTextDatabase)
{
    const auto [id, index, flag] = NewTextBox('TCAN');
    ASSERT_GE(flag, 0);
    const std::string before = TextDatabases();
    KS::FieldInstance* cells = GetComponentFields(id, index);
    cells[flag].value.boolValue = cells[flag].value.boolValue != 0 ? 0 : 1;
    cells[flag].modified = 1;
    UpdateComponentFields(id, index, cells);
    EXPECT_EQ(TextDatabases(), before);
}

// A text typed into a new text box lands in the project's database under
// the key only a fallback held; the field step holds no database, and its
// undo wrote the fallback's text back under that key, which stayed.
TEST_F(RandomEditFindingsTest, TextTypedIntoANewTextBoxIsUndoneOutOfTheTextDatabase)
{
    const auto [id, index, text] = NewTextBox('TCTX');
    ASSERT_GE(text, 0);
    CloseUndoCheckpoint();
    const std::string before = TextDatabases();
    const std::string scene = mRoot->SerializedScene();
    // Typed in two writes, as keystrokes merge into one step.
    for (const char* typed : {"Typ", "Typed"}) {
        KS::FieldInstance* cells = GetComponentFields(id, index);
        cells[text].value.text = typed;
        cells[text].modified = 1;
        UpdateComponentFields(id, index, cells);
    }
    mRoot->RunFrames(1);
    const std::string typed = TextDatabases();
    ASSERT_NE(typed, before);
    Undo();
    mRoot->RunFrames(1);
    EXPECT_EQ(TextDatabases(), before) << "undone";
    EXPECT_EQ(EditorTestRoot::Difference(scene, mRoot->SerializedScene()), "");
    Redo();
    mRoot->RunFrames(1);
    EXPECT_EQ(TextDatabases(), typed) << "redone";
    EXPECT_STREQ(GetComponentFields(id, index)[text].value.text, "Typed");
}

// A new box's key only a fallback holds, so its cells name it as no key of
// the project's database: a key picked from the list and undone left the
// picked key in place, and the undo wrote the box's old text under it.
TEST_F(RandomEditFindingsTest, AKeyPickedForANewTextBoxIsUndoneToTheFallbacksKey)
{
    const auto [id, index, key] = NewTextBox('TKEY');
    ASSERT_GE(key, 0);
    ASSERT_EQ(GetComponentFields(id, index)[key].value.intValue, -1);
    const std::string databases = TextDatabases();
    const std::string before = mRoot->SerializedScene();
    KS::FieldInstance* cells = GetComponentFields(id, index);
    cells[key].value.intValue = 1;
    cells[key].modified = 1;
    UpdateComponentFields(id, index, cells);
    mRoot->RunFrames(1);
    const std::string after = mRoot->SerializedScene();
    EXPECT_EQ(GetComponentFields(id, index)[key].value.intValue, 1);
    Undo();
    mRoot->RunFrames(1);
    EXPECT_EQ(TextDatabases(), databases) << "undone";
    EXPECT_EQ(GetComponentFields(id, index)[key].value.intValue, -1);
    EXPECT_EQ(EditorTestRoot::Difference(before, mRoot->SerializedScene()), "") << "undone";
    Redo();
    mRoot->RunFrames(1);
    EXPECT_EQ(TextDatabases(), databases) << "redone";
    EXPECT_EQ(EditorTestRoot::Difference(after, mRoot->SerializedScene()), "") << "redone";
}

// An image placed with its bounds fitted to its alpha: the placed image's
// own bounds were still to follow its size, and a frame after the fit put
// them back to its rectangle, a change no step held, so the fit's redo
// left a polygon where the run had left the rectangle. An image changed
// afterwards made its bounds a rectangle again, edited as the image's, and
// the change's undo gave the polygon back but left it edited as a rectangle.
TEST_F(RandomEditFindingsTest, AnImagesBoundsFittedToItsAlphaGoBackAndForthWithTheirEditMode)
{
    enum class Then { kFrame, kImageChange };
    for (const Then then : {Then::kFrame, Then::kImageChange}) {
        SCOPED_TRACE(int(then));
        Open("Start.sne");
        const std::string before = mRoot->SerializedScene();
        AddImageToScene("Images/Box.png", 0, 0);
        ASSERT_EQ(GetSelectedCount(), 1);
        const uint64_t id = GetSelectedID(0);
        FitBounds(id);
        ASSERT_STREQ(GetLastUndoOperation(), "Fit To Bounds");
        if (then == Then::kImageChange) {
            mRoot->RunFrames(1);
            KS::FieldInstance* cells = GetComponentFields(id, 0);
            ASSERT_NE(cells, nullptr);
            cells[0].value.text = "Images/Crate.png";
            cells[0].modified = 1;
            UpdateComponentFields(id, 0, cells);
        }
        mRoot->RunFrames(1);
        const std::string after = mRoot->SerializedScene();
        std::vector<std::string> steps;
        while (GetLastUndoOperation() != nullptr) {
            steps.push_back(mRoot->SerializedScene());
            Undo();
            mRoot->RunFrames(1);
        }
        EXPECT_EQ(EditorTestRoot::Difference(before, mRoot->SerializedScene()), "") << "undone";
        while (GetLastRedoOperation() != nullptr) {
            Redo();
            mRoot->RunFrames(1);
            EXPECT_EQ(EditorTestRoot::Difference(steps.back(), mRoot->SerializedScene()), "")
                << "redone " << GetLastUndoOperation();
            steps.pop_back();
        }
        EXPECT_EQ(EditorTestRoot::Difference(after, mRoot->SerializedScene()), "") << "redone";
    }
}

// A new text box disabled before any frame had fitted its bounds to its
// box: a disabled box is not drawn, so its bounds stayed empty, until the
// undo walk enabled it again and a frame fitted them, a change no step
// held, which the disable's redo kept.
TEST_F(RandomEditFindingsTest, ATextBoxDisabledBeforeAnyFrameHasItsBoundsBothWays)
{
    Open("Start.sne");
    ExpectRoundTrip([&] {
        AddFontToScene(nullptr, 0, 0);
        ASSERT_EQ(GetSelectedCount(), 1);
        SetObjectEnabled(GetSelectedID(0), 0);
    });
    // With no frame at all, the disable alone gives back the exact bytes.
    Open("Start.sne");
    AddFontToScene(nullptr, 0, 0);
    ASSERT_EQ(GetSelectedCount(), 1);
    const std::string before = mRoot->SerializedScene();
    SetObjectEnabled(GetSelectedID(0), 0);
    ExpectUndoRedoRoundTrip(*mRoot, before);
}

} // namespace
