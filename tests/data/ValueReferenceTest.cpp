/*
 * Checks ValueReference, a number that is either a constant or bound to a variable by id, along
 * with its stored forms, the Info record and the field cell. VariableRoot supplies the databases
 * that a bound reference searches; the tests put variables into some of them and see which one is
 * read, written or named. The searches by id and by name visit the same places, but the scene
 * comes last by id and before the project's databases by name. A binding is resolved again on each
 * access, so several tests change the databases after binding and expect the next read to follow.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "actions/ActionMonitor.h"
#include "core/Archive.h"
#include "core/FieldInfo.h"
#include "core/FieldInstance.h"
#include "data/ValueReference.h"
#include "data/VariableDatabase.h"
#include "network/NetworkSync.h"
#include "scene/ReferenceMonitor.h"
#include "scene/SceneAsset.h"
#include "scene/SceneTestSupport.h"

namespace {

using KS::AppRoot;
using KS::FieldInfo;
using KS::FieldInstance;
using KS::FieldType;
using KS::GameObject;
using KS::GameObjectReference;
using KS::Handle;
using KS::ValueReference;
using KS::VariableDatabase;

constexpr uint64_t kId = 70000;  // above the built-in proxies

// A root of the given mode with every database a reference searches: a
// current (empty) scene, the action parameters, the network session's
// variables and the project's globals and system variables.
class VariableRoot {
public:
    explicit VariableRoot(int32_t mode) : mRoot(mode)
    {
        mRoot.Root().Set<KS::ActionMonitor>(mRoot.Make<KS::ActionMonitor>());
        mRoot.Root().Set<KS::NetworkSync>(mRoot.Make<KS::NetworkSync>());
        mScene = mRoot.MakeCurrentScene();
        // EXPECT is used here because ASSERT returns from the function it is in, which a
        // constructor does not allow.
        EXPECT_TRUE(mScene.Valid());
    }

    int32_t Pool() const { return mRoot.Pool(); }
    AppRoot& Root() const { return mRoot.Root(); }
    KS::Scene& Scene() const { return *mScene; }
    VariableDatabase& SceneVariables() const { return *mScene->GetSceneVariables(); }
    VariableDatabase& Actions() const { return *Root().Get<KS::ActionMonitor>()->GetVariables(); }
    VariableDatabase& Network() const { return *Root().Get<KS::NetworkSync>()->GetVariables(); }
    VariableDatabase& Globals() const { return *Root().Get<KS::Project>()->mVariables; }
    VariableDatabase& System() const { return *Root().Get<KS::Project>()->mSystemVariables; }

    // An object in the current scene, under parent when one is given.
    Handle<GameObject> AddObject(const Handle<GameObject>& parent = Handle<GameObject>()) const
    {
        Handle<GameObject> object = mRoot.AddObject(*mScene);
        if (parent.Valid()) {
            // The helper returns a handle, so this too has to be an EXPECT.
            EXPECT_TRUE(mScene->ChangeParent(object, parent, 0));
        }
        return object;
    }

    // The owner is named by the object's id and not by a handle to the object, so it has to be
    // found in the current scene when the reference is used.
    Handle<GameObjectReference> OwnerOf(const Handle<GameObject>& object) const
    {
        return GameObjectReference::CreateMonitoredReference(object->GetIdentifier(), Pool());
    }

    template <typename T>
    Handle<T> Make() const
    {
        return mRoot.Make<T>();
    }

private:
    SceneTest::SceneTestRoot mRoot;
    Handle<KS::Scene> mScene;
};

class ValueReferenceTest : public ::testing::Test {
protected:
    // The pool below is read from this root, so the root has to be declared first.
    VariableRoot mRoot{AppRoot::kModePlayer};
    const int32_t mPool = mRoot.Pool();
};

// A constant does not need its pool, so even -7 can store and return 2.5. Once bound, the same
// pool gives 0 and no name, and the write of 9.0 goes nowhere: the global stays at 4.0.
TEST_F(ValueReferenceTest, AConstantAnswersItselfWithoutARoot)
{
    ValueReference value;
    EXPECT_TRUE(value.IsConstant());
    EXPECT_EQ(value.Get(mPool), 0.0);
    value.Set(2.5, -7);  // a pool without a root
    EXPECT_EQ(value.Get(-7), 2.5);
    EXPECT_EQ(value.GetName(mPool), nullptr);
    EXPECT_FALSE(value.FindVariableDatabase(mPool).Valid());

    // Bound, the same pool finds nothing to read or write.
    mRoot.Globals().CreateExplicit(kId, "Score", 4.0);
    value.LinkToVariable(kId, Handle<GameObjectReference>());
    EXPECT_EQ(value.Get(-7), 0.0);
    value.Set(9.0, -7);
    EXPECT_EQ(value.GetName(-7), nullptr);
    EXPECT_EQ(mRoot.Globals().Get(kId), 4.0);
}

TEST_F(ValueReferenceTest, ATransformBoundToItsOwnProxyReadsZeroInsteadOfLooping)
{
    // "This/X Position" and "This/Y Position" read the position, which reads X and Y again.
    Handle<GameObject> object = mRoot.AddObject();
    // Set while X and Y are still plain constants. After the binding below, the nested read has to
    // end in 0, and since both axes are bound, the position comes out as zero instead of 5 and 6.
    object->SetLocalPosition({5.0f, 6.0f});
    object->GetTransformValue(KS::ObjectInfo::kX).LinkToVariable(GameObject::kFirstProxyVariable, mRoot.OwnerOf(object));
    object->GetTransformValue(KS::ObjectInfo::kY)
        .LinkToVariable(GameObject::kFirstProxyVariable + 1, mRoot.OwnerOf(object));
    EXPECT_EQ(object->GetLocalPosition(), KS::Vector2::ZERO);

    // A write ends too; what it stored still reads through the loop.
    object->SetLocalPosition({1.0f, 2.0f});
    EXPECT_EQ(object->GetLocalPosition(), KS::Vector2::ZERO);
}

// Which databases hold the id, and the one a reference bound to it with the
// child as owner reads and writes.
struct ByIdCase {
    const char* name;
    std::vector<std::string> holders;
    // Null only in the search by name, for the case where nothing holds the variable.
    const char* expected;
};

// GoogleTest calls this to print the parameter, so a failure shows the name of the case.
void PrintTo(const ByIdCase& test, std::ostream* out)
{
    *out << test.name;
}

// Adds only the parameter interface. ValueReferenceTest already derives from ::testing::Test, and
// TestWithParam would bring in that base a second time.
class ValueReferenceByIdTest : public ValueReferenceTest, public ::testing::WithParamInterface<ByIdCase> {
protected:
    // A name that is not listed, "scene" included, gives the scene's database. A null name must
    // not get here, because it would be turned into a std::string.
    VariableDatabase* Database(const std::string& name)
    {
        if (name == "child") return mChild->GetVariables().Get();
        if (name == "parent") return mParent->GetVariables().Get();
        if (name == "actions") return &mRoot.Actions();
        if (name == "network") return &mRoot.Network();
        if (name == "globals") return &mRoot.Globals();
        if (name == "system") return &mRoot.System();
        return &mRoot.SceneVariables();
    }

    // The parent is declared before the child, whose initializer uses it.
    Handle<GameObject> mParent = mRoot.AddObject();
    Handle<GameObject> mChild = mRoot.AddObject(mParent);
};

// The holders get 1, 2, 3 and so on in the order listed, and the expected one is listed first, so
// a wrong database shows in the value read. When nothing holds the id, the search still answers
// with the scene's database, but the read gives 0 and there is no name.
TEST_P(ValueReferenceByIdTest, TheFirstHolderInSearchOrderIsReadAndWritten)
{
    const ByIdCase& test = GetParam();
    double value = 1.0;
    for (const std::string& holder : test.holders) {
        // Each variable is named after its holder, so GetName also tells which database answered.
        Database(holder)->CreateExplicit(kId, holder.c_str(), value);
        value += 1.0;
    }
    ValueReference reference;
    reference.LinkToVariable(kId, mRoot.OwnerOf(mChild));
    VariableDatabase* expected = Database(test.expected);
    EXPECT_EQ(reference.FindVariableDatabase(mPool).Get(), expected);
    EXPECT_EQ(reference.Get(mPool), expected->Get(kId));
    const bool held = expected->Exists(kId);
    EXPECT_STREQ(reference.GetName(mPool), held ? test.expected : nullptr);

    // The starting values are positive, so finding -5 in another holder would mean that the write
    // went to the wrong place.
    reference.Set(-5.0, mPool);
    EXPECT_EQ(expected->Get(kId), held ? -5.0 : 0.0);
    EXPECT_EQ(expected->Exists(kId), held);  // a write never creates the variable
    for (const std::string& holder : test.holders) {
        if (Database(holder) != expected) {
            EXPECT_NE(Database(holder)->Get(kId), -5.0) << holder;
        }
    }
}

// The expected column gives the search order by id: object, parent, actions, network, globals,
// system, scene. A place that has won is absent from the rows below it, so the next one gets its
// turn.
INSTANTIATE_TEST_SUITE_P(
    Holders, ValueReferenceByIdTest,
    ::testing::Values(
        ByIdCase{"OwnObject", {"child", "parent", "actions", "globals"}, "child"},
        ByIdCase{"ParentOfTheOwner", {"parent", "actions", "network", "globals", "scene"}, "parent"},
        ByIdCase{"Actions", {"actions", "network", "globals", "system", "scene"}, "actions"},
        ByIdCase{"Network", {"network", "globals", "scene"}, "network"},
        ByIdCase{"ProjectBeforeScene", {"globals", "system", "scene"}, "globals"},
        ByIdCase{"SystemBeforeScene", {"system", "scene"}, "system"},
        ByIdCase{"Scene", {"scene"}, "scene"},
        ByIdCase{"GoneFallsBackOnTheScene", {}, "scene"}),
    [](const ::testing::TestParamInfo<ByIdCase>& info) { return std::string(info.param.name); });

// Only the step through the objects needs the owner and the scene. When the owner cannot be found
// or no scene is selected, that step is skipped and the global 2.0 answers.
TEST_F(ValueReferenceTest, AnOwnerOutsideTheSceneOrNoSceneSkipsOnlyTheObjects)
{
    Handle<GameObject> object = mRoot.AddObject();
    object->GetVariables()->CreateExplicit(kId, "Own", 1.0);
    mRoot.Globals().CreateExplicit(kId, "Global", 2.0);

    ValueReference unknown;
    unknown.LinkToVariable(kId, GameObjectReference::CreateMonitoredReference(12345, mPool));
    EXPECT_EQ(unknown.Get(mPool), 2.0);

    ValueReference owned;
    owned.LinkToVariable(kId, mRoot.OwnerOf(object));
    EXPECT_EQ(owned.Get(mPool), 1.0);
    // The owner is looked up on every read: naming another object moves the binding.
    owned.GetOwnerReference()->SetValue(12345);
    EXPECT_EQ(owned.Get(mPool), 2.0);

    // Leaves no current scene. The owner is then set back to the real object's id, so the missing
    // scene alone is what hides the object's 1.0.
    mRoot.Root().Get<KS::SceneManager>()->SelectScene(Handle<KS::SceneAsset>());
    owned.GetOwnerReference()->SetValue(object->GetIdentifier());
    EXPECT_EQ(owned.Get(mPool), 2.0);
    mRoot.Globals().Remove(kId);
    EXPECT_FALSE(owned.FindVariableDatabase(mPool).Valid());  // no scene to fall back on
    EXPECT_EQ(owned.Get(mPool), 0.0);
}

// Removing a variable does not unbind the references to it. They read 0 and have no name, and a
// write is dropped without creating the variable again in the globals or the scene.
TEST_F(ValueReferenceTest, ARemovedVariableReadsZeroAndTakesNoWrites)
{
    const uint64_t id = mRoot.Globals().Create("Lives", 3.0);
    ValueReference lives;
    lives.LinkToVariable(id, Handle<GameObjectReference>());
    EXPECT_EQ(lives.Get(mPool), 3.0);

    mRoot.Globals().Remove(id);
    EXPECT_EQ(lives.GetVariableIdentifier(), id);  // the binding stays
    EXPECT_EQ(lives.Get(mPool), 0.0);
    EXPECT_EQ(lives.GetName(mPool), nullptr);
    lives.Set(7.0, mPool);
    EXPECT_FALSE(mRoot.SceneVariables().Exists(id));
    EXPECT_FALSE(mRoot.Globals().Exists(id));

    // Created again with the same id, it is followed at once.
    mRoot.SceneVariables().CreateExplicit(id, "Lives", 1.0);
    EXPECT_EQ(lives.Get(mPool), 1.0);
}

// A bound coordinate reads from its variable and writes to it, so setting x to 30 changes the
// global. The y axis stays a constant and keeps its 4 when the variable moves x to -1.
TEST_F(ValueReferenceTest, ABoundTransformReadsAndWritesItsVariable)
{
    Handle<GameObject> object = mRoot.AddObject();
    const uint64_t id = mRoot.Globals().Create("Door X", 12.0);
    object->GetTransformValue(KS::ObjectInfo::kX).LinkToVariable(id, Handle<GameObjectReference>());
    EXPECT_EQ(object->GetLocalPosition().x, 12.0f);

    object->SetLocalPosition({30.0f, 4.0f});
    EXPECT_EQ(mRoot.Globals().Get(id), 30.0);
    mRoot.Globals().UpdateValue(id, -1.0);
    EXPECT_EQ(object->GetLocalPosition(), (KS::Vector2{-1.0f, 4.0f}));
}

// The same table form: which databases hold the name, and the one FindVariable binds.
class ValueReferenceByNameTest : public ValueReferenceByIdTest {};

// The search ignores case, since "STATS/gold" has to find "Stats/Gold". Create chooses the id
// itself here, so the result is compared with the id under which the expected database knows the
// name.
TEST_P(ValueReferenceByNameTest, TheFirstHolderInNameOrderIsBound)
{
    const ByIdCase& test = GetParam();
    for (const std::string& holder : test.holders) {
        Database(holder)->Create("Stats/Gold", 1.0);
    }
    Handle<VariableDatabase> found;
    ValueReference reference = ValueReference::FindVariable("STATS/gold", mChild, mPool, found);
    // This case is handled first because its expected name is null, which Database cannot take.
    // The result is then a constant 0 without an owner.
    if (test.holders.empty()) {
        EXPECT_FALSE(found.Valid());
        EXPECT_TRUE(reference.IsConstant());
        EXPECT_EQ(reference.Get(mPool), 0.0);
        EXPECT_FALSE(reference.GetOwnerReference().Valid());
        return;
    }
    VariableDatabase* expected = Database(test.expected);
    ASSERT_EQ(found.Get(), expected);
    EXPECT_EQ(reference.GetVariableIdentifier(), expected->GetIdentifier("Stats/Gold"));
    const Handle<GameObjectReference>& databaseOwner = expected->GetOwnerReference();
    // When the database belongs to no object, the reference has no owner either.
    if (!databaseOwner.Valid()) {
        EXPECT_FALSE(reference.GetOwnerReference().Valid());
        return;
    }
    // An owner of the result's own, naming the database's object.
    ASSERT_TRUE(reference.GetOwnerReference().Valid());
    EXPECT_FALSE(reference.GetOwnerReference().Equal(databaseOwner));
    EXPECT_EQ(reference.GetOwnerIdentifier(), databaseOwner->GetValue());
    // This changes the owner in place. If the result shared the database's own reference, the
    // database would now name object 999 as well.
    reference.UpdateIdentifierAndValue(reference.GetVariableIdentifier(), 999, 0.0, mPool);
    EXPECT_NE(databaseOwner->GetValue(), 999u);
}

// As in the table by id, each place that has won is absent from the rows below. The order differs
// in one point: the scene comes right after the network, before the globals and the system
// variables.
INSTANTIATE_TEST_SUITE_P(
    Holders, ValueReferenceByNameTest,
    ::testing::Values(ByIdCase{"OwnObject", {"child", "parent", "actions"}, "child"},
                      ByIdCase{"Parent", {"parent", "actions", "scene"}, "parent"},
                      ByIdCase{"Actions", {"actions", "network", "scene", "globals"}, "actions"},
                      ByIdCase{"Network", {"network", "scene", "globals"}, "network"},
                      ByIdCase{"SceneBeforeProject", {"scene", "globals", "system"}, "scene"},
                      ByIdCase{"Globals", {"globals", "system"}, "globals"},
                      ByIdCase{"System", {"system"}, "system"},
                      ByIdCase{"Nowhere", {}, nullptr}),
    [](const ::testing::TestParamInfo<ByIdCase>& info) { return std::string(info.param.name); });

// The reference keeps the id but not the database it was found in. By name the scene's copy is
// found first, yet a read searches by id and meets the globals before the scene, so Get returns
// 1.0 and not 2.0.
TEST_F(ValueReferenceTest, OneIdInProjectAndSceneResolvesToTheProjectByIdButTheSceneByName)
{
    mRoot.Globals().CreateExplicit(kId, "Coins", 1.0);
    mRoot.SceneVariables().CreateExplicit(kId, "Coins", 2.0);
    ValueReference byId;
    byId.LinkToVariable(kId, Handle<GameObjectReference>());
    EXPECT_EQ(byId.Get(mPool), 1.0);

    Handle<VariableDatabase> found;
    ValueReference byName = ValueReference::FindVariable("Coins", Handle<GameObject>(), mPool, found);
    EXPECT_EQ(found.Get(), &mRoot.SceneVariables());
    EXPECT_EQ(byName.GetVariableIdentifier(), kId);
    EXPECT_EQ(byName.Get(mPool), 1.0);  // read back by id, the project's copy answers

    // The handle still holds the scene's database from the call above, so this also shows that a
    // null name clears it.
    EXPECT_FALSE(ValueReference::FindVariable(nullptr, Handle<GameObject>(), mPool, found).GetVariableIdentifier());
    EXPECT_FALSE(found.Valid());
}

// The record is the variable id followed by a payload, which is the constant's bits or the owner's
// id. An id of 0 marks a constant, so 2.5 is stored as eight zero bytes and then the eight bytes
// of the double.
TEST_F(ValueReferenceTest, InfoHoldsTheConstantsBitsOrTheIdAndOwner)
{
    const ValueReference::Info constant = ValueReference(2.5).SerializeToInfo();
    unsigned char bytes[16];
    // The copy and the comparison below cover exactly 16 bytes, so a record of another size must
    // not compile.
    static_assert(sizeof(constant) == sizeof(bytes));
    std::memcpy(bytes, &constant, sizeof(bytes));
    const double twoAndAHalf = 2.5;
    unsigned char expected[16] = {};
    std::memcpy(expected + 8, &twoAndAHalf, 8);
    EXPECT_EQ(std::memcmp(bytes, expected, 16), 0);

    // A constant that is then bound drops its old value from the record.
    const uint64_t id = mRoot.Globals().Create("Speed", 1.0);
    ValueReference bound(4.0);
    bound.LinkToVariable(id, Handle<GameObjectReference>());
    ValueReference::Info info = bound.SerializeToInfo();
    EXPECT_EQ(info.variableIdentifier, id);
    // For a bound reference the payload is read as an owner id, so the bits of the old 4.0 must
    // not be left in it.
    EXPECT_EQ(info.payload, 0u);

    bound.LinkToVariable(id, GameObjectReference::CreateMonitoredReference(555, mPool));
    info = bound.SerializeToInfo();
    EXPECT_EQ(info.payload, 555u);
}

// One reference takes all the forms in turn, so each has to replace what the last one left. A null
// record gives the constant 0, an id with payload 0 a binding without an owner, and an id with
// another payload a binding owned by that object.
TEST_F(ValueReferenceTest, DeserializeReadsEachForm)
{
    ValueReference value(9.0);
    value.DeserializeFromInfo(nullptr, mPool);
    EXPECT_TRUE(value.IsConstant());
    EXPECT_EQ(value.Get(mPool), 0.0);

    const ValueReference::Info constant = ValueReference::Info::Constant(-3.25);
    value.DeserializeFromInfo(&constant, mPool);
    EXPECT_EQ(value.Get(mPool), -3.25);
    EXPECT_FALSE(value.GetOwnerReference().Valid());

    const ValueReference::Info unowned = ValueReference::Info::Bound(kId, 0);
    value.DeserializeFromInfo(&unowned, mPool);
    EXPECT_EQ(value.GetVariableIdentifier(), kId);
    EXPECT_FALSE(value.GetOwnerReference().Valid());

    KS::SceneManager& manager = *mRoot.Root().Get<KS::SceneManager>();
    // A fresh monitor, so that its list holds just what the next read registers.
    manager.PushNewReferenceMonitor();
    const ValueReference::Info owned = ValueReference::Info::Bound(kId, 808);
    value.DeserializeFromInfo(&owned, mPool);
    ASSERT_TRUE(value.GetOwnerReference().Valid());
    EXPECT_EQ(value.GetOwnerReference()->GetValue(), 808u);
    const auto& monitored = manager.GetReferenceMonitor()->GetReferences();
    ASSERT_EQ(monitored.size(), 1u);
    // The entry has to be the same reference object that the value holds, not a second one with an
    // equal id.
    EXPECT_TRUE(monitored[0].Equal(value.GetOwnerReference()));
    manager.PopReferenceMonitor(false);
}

// A paste into the current scene of objects copied from another scene, whose
// variable "Score" has its own id there.
struct PasteCase {
    const char* name;
    int32_t mode;
    bool pasting;
    bool sceneLoading;
    // The owner's id in the stored binding, 0 for none.
    uint64_t owner;
    bool localNamesake;  // the current scene has a "Score" too
    // Whether the id read back is that of the local "Score" instead of the stored one.
    bool translated;
};

void PrintTo(const PasteCase& test, std::ostream* out)
{
    *out << test.name;
}

class ValueReferencePasteTest : public ::testing::TestWithParam<PasteCase> {};

// An id is exchanged only when five things hold: editor mode, a paste in progress, no scene
// loading, no owner, and a local variable of the same name. The first row meets them all, and each
// other row breaks just one.
TEST_P(ValueReferencePasteTest, OnlyAnUnownedSceneBindingPastedInTheEditorFollowsTheName)
{
    const PasteCase& test = GetParam();
    VariableRoot root(test.mode);
    Handle<KS::Editor> editor = root.Make<KS::Editor>();
    root.Root().Set<KS::Editor>(editor);
    Handle<VariableDatabase> copiedFrom = root.Make<VariableDatabase>();
    const uint64_t sourceId = copiedFrom->Create("Score", 0.0);
    const uint64_t localId = test.localNamesake ? root.SceneVariables().Create("Score", 0.0) : 0;
    // Gives the scene a variable in each case, so NoNamesakeHere tests a missing name and not an
    // empty database.
    root.SceneVariables().Create("Other", 0.0);
    if (test.pasting) {
        // Tells the editor which database the pasted ids come from; the source id can be turned
        // into the name "Score" only there.
        editor->BeginPaste(copiedFrom);
    }
    KS::Scene::sSceneLoadInProgress = test.sceneLoading;

    const ValueReference::Info info = ValueReference::Info::Bound(sourceId, test.owner);
    ValueReference value;
    value.DeserializeFromInfo(&info, root.Pool());
    // The flag is static, so it is put back before the next read and before other tests run.
    KS::Scene::sSceneLoadInProgress = false;
    EXPECT_EQ(value.GetVariableIdentifier(), test.translated ? localId : sourceId);

    // An id the copied-from scene does not hold passes through.
    const ValueReference::Info foreign = ValueReference::Info::Bound(kId, 0);
    value.DeserializeFromInfo(&foreign, root.Pool());
    EXPECT_EQ(value.GetVariableIdentifier(), kId);

    // In the NotPasting case this call runs without a BeginPaste. After it, the first record has
    // to read as stored in each case.
    editor->EndPaste();
    value.DeserializeFromInfo(&info, root.Pool());
    EXPECT_EQ(value.GetVariableIdentifier(), sourceId);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ValueReferencePasteTest,
    ::testing::Values(PasteCase{"PastingInTheEditor", AppRoot::kModeEditor, true, false, 0, true, true},
                      PasteCase{"NotPasting", AppRoot::kModeEditor, false, false, 0, true, false},
                      PasteCase{"WhileASceneLoads", AppRoot::kModeEditor, true, true, 0, true, false},
                      PasteCase{"OwnedByAnObject", AppRoot::kModeEditor, true, false, 808, true, false},
                      PasteCase{"NoNamesakeHere", AppRoot::kModeEditor, true, false, 0, false, false},
                      PasteCase{"InAPlayer", AppRoot::kModePlayer, true, false, 0, true, false}),
    [](const ::testing::TestParamInfo<PasteCase>& info) { return std::string(info.param.name); });

// The arguments are the variable id, the owner id, the constant and the pool. On a bound
// reference, a new owner id other than 0 goes into the owner object already held, while an owner
// id of 0 drops that object.
TEST_F(ValueReferenceTest, UpdateIdentifierAndValueSharesOwnersAndKeepsThemForConstants)
{
    ValueReference value;
    value.UpdateIdentifierAndValue(kId, 11, 8.0, mPool);
    EXPECT_EQ(value.GetOwnerIdentifier(), 11u);

    // A copy shares the owner object, so an in-place change shows in both.
    ValueReference copy = value;
    value.UpdateIdentifierAndValue(kId, 12, 0.0, mPool);
    EXPECT_EQ(copy.GetOwnerIdentifier(), 12u);
    EXPECT_TRUE(copy.GetOwnerReference().Equal(value.GetOwnerReference()));

    value.UpdateIdentifierAndValue(0, 0, 5.0, mPool);
    EXPECT_TRUE(value.IsConstant());
    EXPECT_EQ(value.Get(mPool), 5.0);
    EXPECT_TRUE(value.GetOwnerReference().Valid());  // kept for a constant
    EXPECT_EQ(value.GetOwnerIdentifier(), 0u);       // but not reported

    value.UpdateIdentifierAndValue(kId, 0, 0.0, mPool);
    EXPECT_FALSE(value.GetOwnerReference().Valid());
}

// A reference put into a fresh cell of the field's type.
struct CellCase {
    const char* name;
    FieldType type;
    double constant;
    // Storing a constant turns mode 1 into 0, while mode 2 is kept.
    uint32_t numericMode;  // before
    // The number that does not belong to the cell's type is 0 in the table and is not checked.
    int32_t intValue;      // INTEGER cells
    float floatValue;      // FLOAT cells
    uint32_t expectedMode;
};

void PrintTo(const CellCase& test, std::ostream* out)
{
    *out << test.name;
}

class ValueReferenceCellTest : public ValueReferenceTest, public ::testing::WithParamInterface<CellCase> {};

TEST_P(ValueReferenceCellTest, AConstantFillsTheCellInItsFieldsType)
{
    const CellCase& test = GetParam();
    const FieldInfo field{'VALU', "Value", test.type};
    FieldInstance cell{};
    cell.numericMode = test.numericMode;
    cell.variableOwner = 77;  // stale: a constant has no owner
    ValueReference(test.constant).InitFieldInstance(cell, field);
    EXPECT_EQ(cell.variableID, 0u);
    EXPECT_EQ(cell.variableOwner, 0u);
    EXPECT_EQ(cell.numericMode, test.expectedMode);
    if (test.type == FieldType::kInteger) {
        EXPECT_EQ(cell.value.intValue, test.intValue);
    } else {
        EXPECT_EQ(cell.value.floatValue, test.floatValue);
    }

    // Read back, the cell's number is the constant in its type.
    ValueReference read;
    // Begins bound and owned, to show that reading a constant cell drops both.
    // UpdateIdentifierAndValue differs here, since it keeps the owner object when it makes a
    // constant.
    read.UpdateIdentifierAndValue(kId, 5, 0.0, mPool);
    read.UpdateByFieldInstance(cell, field, mPool);
    EXPECT_TRUE(read.IsConstant());
    EXPECT_FALSE(read.GetOwnerReference().Valid());
    EXPECT_EQ(read.Get(mPool), test.type == FieldType::kInteger ? double(test.intValue) : double(test.floatValue));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ValueReferenceCellTest,
    ::testing::Values(CellCase{"IntegerTruncates", FieldType::kInteger, 3.7, 1, 3, 0.0f, 0},
                      CellCase{"NegativeTowardZero", FieldType::kInteger, -3.7, 1, -3, 0.0f, 0},
                      CellCase{"HugeIntegerClamps", FieldType::kInteger, 1e30, 1, INT32_MAX, 0.0f, 0},
                      CellCase{"NaNIntegerIsZero", FieldType::kInteger, std::nan(""), 1, 0, 0.0f, 0},
                      CellCase{"Float", FieldType::kFloat, 3.7, 1, 0, 3.7f, 0},
                      CellCase{"OtherModeKept", FieldType::kFloat, 3.7, 2, 0, 3.7f, 2}),
    [](const ::testing::TestParamInfo<CellCase>& info) { return std::string(info.param.name); });

// A bound cell carries the variable id and the owner id, and its number is set to 0, so the old
// 8.0 must be gone. Read the other way, the 9.0 put into the cell later shows up only when the
// variable id becomes 0.
TEST_F(ValueReferenceTest, ABoundCellCarriesTheBindingAndLeavesTheConstant)
{
    const FieldInfo field{'VALU', "Value", FieldType::kFloat};
    ValueReference bound;
    bound.UpdateIdentifierAndValue(kId, 31, 0.0, mPool);
    FieldInstance cell{};
    cell.value.floatValue = 8.0f;
    bound.InitFieldInstance(cell, field);
    EXPECT_EQ(cell.variableID, kId);
    EXPECT_EQ(cell.variableOwner, 31u);
    EXPECT_EQ(cell.value.floatValue, 0.0f);

    // A new owner id changes the held owner in place, so copies follow.
    ValueReference target(6.0);
    target.UpdateByFieldInstance(cell, field, mPool);
    ASSERT_TRUE(target.GetOwnerReference().Valid());
    ValueReference copy = target;
    cell.variableOwner = 32;
    cell.value.floatValue = 9.0f;
    target.UpdateByFieldInstance(cell, field, mPool);
    EXPECT_EQ(copy.GetOwnerIdentifier(), 32u);
    EXPECT_EQ(target.SerializeToInfo().payload, 32u);

    // An owner id of 0 makes the reference let go of its owner object instead of writing 0 into
    // it.
    cell.variableOwner = 0;
    target.UpdateByFieldInstance(cell, field, mPool);
    EXPECT_FALSE(target.GetOwnerReference().Valid());
    cell.variableID = 0;
    target.UpdateByFieldInstance(cell, field, mPool);
    EXPECT_EQ(target.Get(mPool), 9.0);  // unbound: the cell's number
}

} // namespace
