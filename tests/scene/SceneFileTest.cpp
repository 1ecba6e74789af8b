/*
 * Builds scene archives in memory, some through the writer and some entry by entry, and checks
 * what the reader makes of them. The fixture carries the shared path: Reload encodes and decodes
 * an archive, and Read turns its records into objects, links parents to children and keeps the
 * result in mLoaded, where Loaded looks objects up by identifier. Later tests add the steps that
 * need linked objects, such as version fix-ups and origin shifts. The last group feeds in damaged
 * bytes, which must either be refused by decoding or still give usable objects.
 */
#include "scene/SceneFile.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "MarkerComponent.h"
#include "SceneRoot.h"
#include "core/Archive.h"
#include "core/ArchiveTestSupport.h"
#include "core/ByteOrder.h"
#include "core/TypeMap.h"
#include "data/VariableDatabase.h"
#include "scene/ListGameObjectFinder.h"
#include "scene/GameObjectFileRecord.h"

namespace {

using KS::Archive;
using KS::GameObject;
using KS::GameObjectFileRecord;
using KS::Handle;
using KS::SceneFile;
using KS::Vector2;

// A marker that saves its speed as a child entry, so a round trip shows the
// component's own state coming back.
class SavedMarker : public MarkerComponent {
public:
    // Type of the child entry that holds mSpeed. It sits under the component's own entry, so two
    // markers on one object would not mix up their speeds.
    static constexpr int32_t kSpeedTag = 'SPED';

    // The base class writes the component's entry first, because the speed needs that entry's
    // index as its parent. The same index goes back to the caller.
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) override
    {
        const int32_t entry = MarkerComponent::Serialize(archive, parent, exportFlag);
        archive->Add(kSpeedTag, entry, &mSpeed, sizeof(mSpeed), true);
        return entry;
    }
    // The payload is asked for with a length of 4, the size of mSpeed. When no payload comes back,
    // mSpeed keeps the value it had, so an entry without a speed still loads.
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override
    {
        const uint8_t* bytes = KS::GetArchivePayload(*archive, archive->FindChildIDByType(kSpeedTag, entry), 4);
        if (bytes != nullptr) {
            std::memcpy(&mSpeed, bytes, sizeof(mSpeed));
        }
    }
};

// Matches the plain function signature the type map takes: the map calls it with a pool when a
// component entry of the registered type is read.
KS::Object* CreateSavedMarker(int32_t pool)
{
    return KS::ObjectTracker::GetInstance()->CreateObject<SavedMarker>(pool);
}

// Writes one value as 16 bytes, little-endian: the variable identifier in bytes 0 to 7 and the
// payload in bytes 8 to 15. The payload-only records of the legacy test repeat this layout five
// times in a row.
void AddInfoRecord(Archive& archive, int32_t type, int32_t parent, double constant)
{
    const KS::ValueReference::Info info = KS::ValueReference::Info::Constant(constant);
    uint8_t bytes[16];
    KS::StoreLittleEndian64(bytes, info.variableIdentifier);
    KS::StoreLittleEndian64(bytes + 8, info.payload);
    archive.Add(type, parent, bytes, sizeof(bytes), true);
}

// A record carrying only position, scale, identifier and parent, as a minimal file would.
int32_t AddPlacedRecord(Archive& archive, uint64_t identifier, uint64_t parent, Vector2 position, Vector2 scale)
{
    const uint8_t marker = 0;
    // The record's own payload is one placeholder byte; the fields are children of the 'INFO'
    // entry below it. A record without 'INFO' has to carry its fields in its own payload, as the
    // legacy test does.
    const int32_t record = archive.Add('GOBJ', -1, &marker, 1, true);
    const int32_t info = archive.Add('INFO', record, &marker, 1, true);
    AddInfoRecord(archive, 'POSX', info, position.x);
    AddInfoRecord(archive, 'POSY', info, position.y);
    AddInfoRecord(archive, 'SCLX', info, scale.x);
    AddInfoRecord(archive, 'SCLY', info, scale.y);
    // Identifiers are stored in 64 bits, and a parent of 0 makes the object a root.
    AddUInt64Entry(archive, 'IDNT', info, identifier);
    AddUInt64Entry(archive, 'PNID', info, parent);
    return record;
}

class SceneFileTest : public ::testing::Test {
protected:
    // Has to run before the first read, since a component entry is turned into an object through
    // this map. Registering under MarkerComponent's type makes loaded markers SavedMarker objects,
    // which is what lets the speed be read back.
    static void SetUpTestSuite() { KS::TypeMap::RegisterType(MarkerComponent::kType, CreateSavedMarker); }

    // A parent's child list holds handles to its children, so the links are undone explicitly
    // before the handles in mLoaded are dropped.
    ~SceneFileTest() override
    {
        for (const Handle<GameObject>& object : mLoaded) {
            object->BreakFromHierarchy();
        }
    }

    Handle<Archive> NewArchive() const { return mRoot.Make<Archive>(); }

    // Encodes, decodes and reads back with parents linked.
    const std::vector<Handle<GameObject>>& Reload(const Handle<Archive>& archive)
    {
        KS::ByteBuffer bytes;
        EXPECT_TRUE(archive->EncodeBuffer(bytes));
        Handle<Archive> decoded = SceneFile::Decode(bytes.Data(), bytes.Size(), mRoot.Pool());
        EXPECT_TRUE(decoded.Valid());
        return Read(decoded);
    }

    // Returns a reference to mLoaded, not a copy: a later Read replaces the objects that an
    // earlier result shows. The old objects are taken apart first, for the same reason as in the
    // destructor.
    const std::vector<Handle<GameObject>>& Read(const Handle<Archive>& archive)
    {
        for (const Handle<GameObject>& object : mLoaded) {
            object->BreakFromHierarchy();
        }
        // Reading and linking are separate steps because a child may be listed before its parent.
        // Only once the whole list exists can each parent identifier be looked up in it.
        mLoaded = SceneFile::ReadObjects(archive, mRoot.Pool());
        SceneFile::ConnectParents(mLoaded, KS::ListGameObjectFinder(mLoaded));
        return mLoaded;
    }

    // Searches the objects of the latest Read only, so it must not be called before one.
    Handle<GameObject> Loaded(uint64_t identifier) const
    {
        return KS::ListGameObjectFinder(mLoaded).FindByIdentifier(identifier);
    }

    // Declared before mLoaded, so it is destroyed after it: the loaded objects are released while
    // the root they were made from still exists.
    SceneRoot mRoot;
    std::vector<Handle<GameObject>> mLoaded;
};

TEST_F(SceneFileTest, SaveThenLoadGivesEqualObjects)
{
    Handle<GameObject> parent = mRoot.MakeObject();
    Handle<GameObject> first = mRoot.MakeObject();
    Handle<GameObject> second = mRoot.MakeObject();
    Handle<GameObject> guide = mRoot.MakeObject();
    // The guide is passed to WriteObjects with the others, so leaving it out is the writer's work
    // and not the caller's.
    guide->SetSaved(false);
    first->SetParent(parent, 0);
    second->SetParent(parent, 0);  // before first: the order must survive

    parent->SetLocalPosition({12.5f, -4.0f});
    parent->SetLocalRotation(30.0f);
    parent->SetLocalScale({2.0f, 0.5f});
    parent->SetLayer(7);
    parent->GetName()->Set("Door");
    parent->SetLayerPath("Room/Props");
    parent->SetEnabledFlag(false);
    parent->SetInheritRotation(false);
    parent->SetLocked(true);
    // Bit 40 lies above the low 32 bits, so flags cut to 32 bits anywhere on the way would fail
    // the comparison below.
    parent->SetFlags(GameObject::kFlagIgnoreCameraPan | (1ull << 40));
    parent->SetBounds({{{0, 0}, {10, 0}, {10, 20}}});
    parent->SetOffsetFromPivot({3.0f, 4.0f});
    const uint64_t health = parent->GetVariables()->Create("Health", 75.0);
    // The rotation now refers to the variable and not to a constant, so its record has to carry
    // the variable's identifier. The check after loading therefore compares identifiers and not
    // angles.
    parent->GetTransformValue(KS::ObjectInfo::kRotation).LinkToVariable(health, KS::Handle<KS::GameObjectReference>());
    Handle<SavedMarker> marker = parent->AddComponent<SavedMarker>();
    marker->mSpeed = 2.5f;

    Handle<Archive> archive = NewArchive();
    SceneFile::WriteObjects(archive, {parent, first, second, guide}, false);
    SceneFile::WriteOriginAndVersion(archive, 1);
    // A component type this engine does not build is skipped on load.
    archive->Add('ZZZZ', archive->GetID('GOBJ', 0), nullptr, 0, true);

    const std::vector<Handle<GameObject>>& loaded = Reload(archive);
    ASSERT_EQ(loaded.size(), 3u) << "the editor-only object is never written";
    Handle<GameObject> back = Loaded(parent->GetIdentifier());
    ASSERT_TRUE(back.Valid());
    EXPECT_EQ(back->GetLocalPosition(), parent->GetLocalPosition());
    EXPECT_EQ(back->GetLocalScale(), parent->GetLocalScale());
    EXPECT_EQ(back->GetTransformValue(KS::ObjectInfo::kRotation).GetVariableIdentifier(), health);
    EXPECT_EQ(back->GetLayer(), 7);
    EXPECT_STREQ(back->GetName()->CString(), "Door");
    EXPECT_STREQ(back->GetLayerPath()->CString(), "Room/Props");
    EXPECT_FALSE(back->GetEnabledFlag());
    EXPECT_FALSE(back->GetInheritRotation());
    EXPECT_TRUE(back->GetLocked());
    EXPECT_EQ(back->GetFlags(), parent->GetFlags());
    EXPECT_EQ(back->GetBounds(), parent->GetBounds());
    EXPECT_EQ(back->GetPivotOffset(), parent->GetPivotOffset());
    EXPECT_EQ(back->GetVariables()->Get(health), 75.0);
    // The variables must name the loaded object as their owner, by the saved identifier, not by
    // the one the object was created with.
    EXPECT_EQ(back->GetVariables()->GetOwnerReference()->GetValue(), parent->GetIdentifier());
    EXPECT_TRUE(back->GetVariables()->Exists(GameObject::kFirstProxyVariable));
    ASSERT_EQ(back->GetComponentCount(), 1);
    EXPECT_EQ(KS::HandleCast<SavedMarker>(back->GetComponentList()[0])->mSpeed, 2.5f);

    // Both children were inserted at index 0, so second pushed first to index 1. The file lists
    // first before second, so record order alone would give the wrong result here.
    ASSERT_EQ(back->GetChildCount(), 2);
    EXPECT_EQ(back->GetChildren()[0]->GetIdentifier(), second->GetIdentifier());
    EXPECT_EQ(back->GetChildren()[1]->GetIdentifier(), first->GetIdentifier());
    EXPECT_TRUE(Loaded(first->GetIdentifier())->GetParent().Equal(back));
    // Linked under the disabled parent, the enabled children are not drawn.
    EXPECT_TRUE(Loaded(first->GetIdentifier())->GetEnabledFlag());
    // GetEnabledFlag is the object's own setting, while GetEnabled also takes the parent into
    // account. Only the first is true here, as the parent was saved disabled.
    EXPECT_FALSE(Loaded(first->GetIdentifier())->GetEnabled());
    // Reads the identifier straight from a record without building an object. Record 1 is the
    // second one written, which is first.
    EXPECT_EQ(GameObject::DeserializePersistentID(archive, archive->GetID('GOBJ', 1)), first->GetIdentifier());
    EXPECT_EQ(SceneFile::ReadVersion(*archive), SceneFile::kVersion);
    EXPECT_EQ(SceneFile::ReadOriginLocation(*archive), 1);
}

// One field of an object set away from what a new object has, or nothing.
struct FieldCase {
    // Printed as the trace, so a failure names the field at fault.
    const char* name;
    // A plain function pointer, so the lambdas in the table must not capture. The parent is handed
    // in for the case that links to it; the others leave it unnamed.
    void (*change)(GameObject& object, const Handle<GameObject>& parent);
};

// Several values sit where a test for "still at its default" easily goes wrong: -0.0f compares
// equal to 0.0f but must be kept, a scale of 0 is not the default of 1, and bit 63 is the highest
// of the 64 flag bits.
const FieldCase kFieldCases[] = {
    {"every field at its default", [](GameObject&, const Handle<GameObject>&) {}},
    {"position", [](GameObject& o, const Handle<GameObject>&) { o.SetLocalPosition({3.0f, -2.0f}); }},
    {"negative zero position", [](GameObject& o, const Handle<GameObject>&) { o.SetLocalPosition({-0.0f, -0.0f}); }},
    {"rotation", [](GameObject& o, const Handle<GameObject>&) { o.SetLocalRotation(45.0f); }},
    {"zero scale", [](GameObject& o, const Handle<GameObject>&) { o.SetLocalScale({0.0f, 0.0f}); }},
    {"layer 0", [](GameObject& o, const Handle<GameObject>&) { o.SetLayer(0); }},
    {"bounds", [](GameObject& o, const Handle<GameObject>&) { o.SetBounds({{{0, 0}, {4, 0}, {4, 4}}}); }},
    {"parent", [](GameObject& o, const Handle<GameObject>& p) { o.SetParent(p, 0); }},
    {"disabled", [](GameObject& o, const Handle<GameObject>&) { o.SetEnabledFlag(false); }},
    {"no inherited rotation", [](GameObject& o, const Handle<GameObject>&) { o.SetInheritRotation(false); }},
    {"pivot offset", [](GameObject& o, const Handle<GameObject>&) { o.SetOffsetFromPivot({0.0f, -1.5f}); }},
    {"locked", [](GameObject& o, const Handle<GameObject>&) { o.SetLocked(true); }},
    {"flags", [](GameObject& o, const Handle<GameObject>&) { o.SetFlags(1ull << 63); }},
    {"component", [](GameObject& o, const Handle<GameObject>&) { o.AddComponent<SavedMarker>(); }},
    {"a variable", [](GameObject& o, const Handle<GameObject>&) { o.GetVariables()->Create("Health", 1.0); }},
    {"a built-in variable renamed",
     [](GameObject& o, const Handle<GameObject>&) { o.GetVariables()->UpdateName(GameObject::kFirstProxyVariable, "Across"); }},
    {"lists made, none kept", [](GameObject& o, const Handle<GameObject>&) { o.GetLists(); }},
};

// Fields at a new object's values write no entry, so a file says only what
// differs; what a load then gives back writes the same bytes again.
TEST_F(SceneFileTest, EveryFieldAtItsDefaultOrNotRoundTripsByteForByte)
{
    for (const FieldCase& c : kFieldCases) {
        SCOPED_TRACE(c.name);
        Handle<GameObject> parent = mRoot.MakeObject();
        Handle<GameObject> object = mRoot.MakeObject();
        c.change(*object, parent);
        Handle<Archive> archive = NewArchive();
        // The parent is written in each case, even where nothing links to it, so the object under
        // test is always loaded[1].
        SceneFile::WriteObjects(archive, {parent, object}, false);
        SceneFile::WriteOriginAndVersion(archive, 0);
        KS::ByteBuffer written;
        ASSERT_TRUE(archive->EncodeBuffer(written));

        const std::vector<Handle<GameObject>>& loaded = Reload(archive);
        ASSERT_EQ(loaded.size(), 2u);
        Handle<Archive> again = NewArchive();
        // The loaded objects are in file order, so writing them again puts the records in the same
        // places and the two files can be compared byte by byte.
        SceneFile::WriteObjects(again, loaded, false);
        SceneFile::WriteOriginAndVersion(again, 0);
        KS::ByteBuffer rewritten;
        ASSERT_TRUE(again->EncodeBuffer(rewritten));
        EXPECT_EQ(std::vector<uint8_t>(written.Data(), written.Data() + written.Size()),
                  std::vector<uint8_t>(rewritten.Data(), rewritten.Data() + rewritten.Size()));
        // Equal bytes alone would not show a field that is never written, since it would be
        // missing from both files. These checks compare the loaded object with the one it came
        // from.
        EXPECT_EQ(loaded[1]->GetLocalPosition(), object->GetLocalPosition());
        // Needed beside the position check above, because -0.0f == 0.0f holds and a lost sign
        // would pass there.
        EXPECT_EQ(std::signbit(loaded[1]->GetLocalPosition().x), std::signbit(object->GetLocalPosition().x));
        EXPECT_EQ(loaded[1]->GetLocalScale(), object->GetLocalScale());
        EXPECT_EQ(loaded[1]->GetLayer(), object->GetLayer());
        EXPECT_EQ(loaded[1]->GetParentIdentifier(), object->GetParentIdentifier());
        EXPECT_EQ(loaded[1]->GetComponentCount(), object->GetComponentCount());
        EXPECT_TRUE(loaded[1]->GetVariables()->Exists(GameObject::kFirstProxyVariable));
        // This object is not in mLoaded, so the fixture does not take it apart; in the "parent"
        // case it is still linked.
        object->BreakFromHierarchy();
    }
}

TEST_F(SceneFileTest, ANewObjectWritesOnlyTheFieldsWhoseDefaultsDiffer)
{
    Handle<Archive> archive = NewArchive();
    SceneFile::WriteObjects(archive, {mRoot.MakeObject()}, false);
    const int32_t info = archive->FindChildIDByType('INFO', archive->GetID('GOBJ', 0));
    std::vector<int32_t> tags;
    for (const int32_t field : archive->GetChildren(info)) {
        tags.push_back(archive->GetType(field));
    }
    // The comparison fixes the order of the entries as well as which ones are there. 'IDNT' cannot
    // be left out: a load without it keeps a fresh identifier, and links by the old one would find
    // nothing.
    EXPECT_EQ(tags, (std::vector<int32_t>{'SCLX', 'SCLY', 'LAYR', 'IDNT'}));
    // FindChildIDByType gives a negative index when the parent has no such child.
    EXPECT_LT(archive->FindChildIDByType('LIST', archive->GetID('GOBJ', 0)), 0) << "no lists, no entry";
    EXPECT_LT(archive->FindChildIDByType('VRDB', archive->GetID('GOBJ', 0)), 0) << "built-in variables only, no entry";
}

TEST_F(SceneFileTest, MissingAndShortFieldsKeepTheirDefaults)
{
    Handle<Archive> archive = NewArchive();
    // One byte is less than the 16 of a scale record or the 4 of a layer, so the reader must check
    // an entry's length before taking its value.
    const uint8_t marker = 0;
    const int32_t record = archive->Add('GOBJ', -1, &marker, 1, true);
    const int32_t info = archive->Add('INFO', record, &marker, 1, true);
    archive->Add('SCLY', info, &marker, 1, true);  // short: default
    archive->Add('LAYR', info, &marker, 1, true);
    archive->Add('POFF', info, &marker, 1, true);

    const std::vector<Handle<GameObject>>& loaded = Read(archive);
    ASSERT_EQ(loaded.size(), 1u);
    const GameObject& object = *loaded[0];
    EXPECT_EQ(object.GetLocalScale(), (Vector2{1.0f, 1.0f})) << "a missing scale must not collapse the object";
    EXPECT_EQ(object.GetLocalPosition(), Vector2::ZERO);
    EXPECT_TRUE(object.GetEnabledFlag());
    EXPECT_TRUE(object.GetInheritRotation());
    EXPECT_FALSE(object.GetLocked());
    EXPECT_EQ(object.GetPivotOffset(), Vector2::ZERO);
    // -1 stands for "no saved place among the siblings".
    EXPECT_EQ(object.GetSavedChildIndex(), -1);
    EXPECT_EQ(object.GetParentIdentifier(), 0u);
    EXPECT_NE(object.GetIdentifier(), 0u) << "an object without 'IDNT' keeps a fresh identifier";
    EXPECT_STREQ(object.GetName()->CString(), "Untitled Game Object");
    // The record itself has no identifier, which reads as 0, while the object built from it has a
    // fresh one. The two results must not be expected to agree here.
    EXPECT_EQ(GameObject::DeserializePersistentID(archive, record), 0u);
}

TEST_F(SceneFileTest, FieldsAreFoundInAnyOrderAndTheFirstOfATagCounts)
{
    Handle<Archive> archive = NewArchive();
    const uint8_t marker = 0;
    const int32_t record = archive->Add('GOBJ', -1, &marker, 1, true);
    const int32_t info = archive->Add('INFO', record, &marker, 1, true);
    // The child index comes first and the identifier late, with an unknown entry between known
    // ones, so a reader that expects a fixed order would stop short or mix up fields.
    AddInt32Entry(*archive, 'CDIX', info, 2);
    archive->Add('ZZZZ', info, &marker, 1, true);  // unknown: skipped
    AddInfoRecord(*archive, 'SCLY', info, 3.0);
    AddInt32Entry(*archive, 'LAYR', info, 4);
    AddUInt64Entry(*archive, 'IDNT', info, 9001);
    AddInfoRecord(*archive, 'POSX', info, 5.0);
    AddInfoRecord(*archive, 'POSX', info, 6.0);  // a second entry of a tag is not read
    AddInt32Entry(*archive, 'LAYR', info, 8);
    archive->Add('LOCK', info, &marker, 1, true);
    archive->Add('ENBL', info, &marker, 1, true);  // 0: disabled
    // If the last entry of a tag counted, this 1 would enable the object. The check for a disabled
    // object shows that the first one is used.
    archive->Add('ENBL', info, "\1", 1, true);
    archive->Add('IDNT', info, &marker, 1, true);  // short, and second: the first stands

    const std::vector<Handle<GameObject>>& loaded = Read(archive);
    ASSERT_EQ(loaded.size(), 1u);
    const GameObject& object = *loaded[0];
    EXPECT_EQ(object.GetSavedChildIndex(), 2);
    // Only 'SCLY' is in the file, so y is 3 and x keeps the default of 1. In the same way the
    // position takes 5 from the first 'POSX', not 6, and y stays 0.
    EXPECT_EQ(object.GetLocalScale(), (Vector2{1.0f, 3.0f}));
    EXPECT_EQ(object.GetLocalPosition(), (Vector2{5.0f, 0.0f}));
    EXPECT_EQ(object.GetLayer(), 4);
    EXPECT_EQ(object.GetIdentifier(), 9001u);
    EXPECT_FALSE(object.GetLocked());
    EXPECT_FALSE(object.GetEnabledFlag());
    EXPECT_EQ(GameObject::DeserializePersistentID(archive, record), 9001u);
    // The variables' owner names the identifier read, not the one Init made.
    EXPECT_EQ(object.GetVariables()->GetOwnerReference()->GetValue(), 9001u);
}

// A payload length with the inherit flag and pivot offset expected from it. The other fields are
// expected to be the same at each length.
struct LegacyCase {
    size_t size;
    bool inheritRotation;
    Vector2 pivotOffset;
};

TEST_F(SceneFileTest, LegacyRecordsReadTheirPayload)
{
    // Only the 128-byte record takes both fields from the payload. The 124-byte one still holds
    // both pivot floats, in bytes 116 to 123, and yet the default offset is expected, so the
    // length decides what is read, not the presence of the bytes.
    const LegacyCase cases[] = {
        {120, true, Vector2::ZERO},
        {124, true, Vector2::ZERO},
        {128, false, {1.5f, -2.0f}},
    };
    for (const LegacyCase& legacy : cases) {
        SCOPED_TRACE(legacy.size);
        std::vector<uint8_t> payload(GameObjectFileRecord::kLegacyLongSize, 0);
        // In order: position x and y, rotation, scale x and y. Each takes 16 bytes, so the
        // rotation at index 2 starts at byte 32 and the five end at byte 80.
        const double values[5] = {10.0, 20.0, 45.0, 3.0, 4.0};
        for (int i = 0; i < 5; ++i) {
            const KS::ValueReference::Info info = KS::ValueReference::Info::Constant(values[i]);
            KS::StoreLittleEndian64(payload.data() + i * 16, info.variableIdentifier);
            KS::StoreLittleEndian64(payload.data() + i * 16 + 8, info.payload);
        }
        // The fixed fields follow: the layer at 80, the identifier at 88, the bounds point count
        // at 96 and the parent at 104. Bytes 84 to 87 and 100 to 103 stay zero, which keeps the
        // 64-bit values on multiples of 8.
        KS::StoreLittleEndian32(payload.data() + 80, 5);
        KS::StoreLittleEndian64(payload.data() + 88, 0xABCDu);
        KS::StoreLittleEndian32(payload.data() + 96, 2);
        KS::StoreLittleEndian64(payload.data() + 104, 0x1234u);
        // The enabled and inherit flags, both 0. The enabled flag is expected to be false at each
        // length, the inherit flag only at 128 bytes.
        payload[112] = 0;
        payload[113] = 0;
        KS::StoreLittleEndian32(payload.data() + 116, std::bit_cast<uint32_t>(1.5f));
        KS::StoreLittleEndian32(payload.data() + 120, std::bit_cast<uint32_t>(-2.0f));
        // The fields are first written at fixed offsets into a long enough buffer and then cut, so
        // the shorter cases lose their tail and nothing is written past the end.
        payload.resize(legacy.size);
        Handle<Archive> archive = NewArchive();
        const int32_t record = archive->Add('GOBJ', -1, payload.data(), payload.size(), true);
        // Four floats make two points, matching the count of 2 stored at byte 96.
        const float bounds[4] = {1, 2, 3, 4};
        archive->Add('GCBN', record, bounds, sizeof(bounds), true);
        archive->Add('GCNM', record, "Old", 4, true);

        const std::vector<Handle<GameObject>>& loaded = Read(archive);
        ASSERT_EQ(loaded.size(), 1u);
        const GameObject& object = *loaded[0];
        EXPECT_EQ(object.GetLocalPosition(), (Vector2{10, 20}));
        EXPECT_EQ(object.GetLocalRotation(), 45.0f);
        EXPECT_EQ(object.GetLocalScale(), (Vector2{3, 4}));
        EXPECT_EQ(object.GetLayer(), 5);
        EXPECT_EQ(object.GetIdentifier(), 0xABCDu);
        // The record names 0x1234, which no object in the list has, so linking clears the
        // identifier instead of keeping a dangling one.
        EXPECT_EQ(object.GetParentIdentifier(), 0u) << "an unknown parent makes the object a root";
        EXPECT_FALSE(object.GetEnabledFlag());
        EXPECT_EQ(object.GetInheritRotation(), legacy.inheritRotation);
        EXPECT_EQ(object.GetPivotOffset(), legacy.pivotOffset);
        EXPECT_FALSE(object.GetLocked());
        EXPECT_EQ(object.GetBounds().points.size(), 2u);
        EXPECT_STREQ(object.GetName()->CString(), "Old");
        EXPECT_EQ(GameObject::DeserializePersistentID(archive, record), 0xABCDu);
    }
}

// With writeVersion false the file gets no 'SVER' entry, and version only appears in the trace.
struct VersionCase {
    bool writeVersion;
    int32_t version;
    Vector2 parentScale;
    Vector2 childPosition;
    Vector2 expected;
};

TEST_F(SceneFileTest, FilesBeforeVersionOneHaveChildPositionsDividedByTheParentScale)
{
    // In the first case 100 / 2 = 50 and 50 / 0.5 = 100. In the second the parent's x scale is 0
    // and the child's x must stay 0: a plain 0 / 0 would give NaN, which equals nothing. The last
    // case is already at version 1 and keeps its position.
    const VersionCase cases[] = {
        {false, 0, {2.0f, 0.5f}, {100, 50}, {50, 100}},
        {false, 0, {0.0f, 2.0f}, {0, 50}, {0, 25}},
        {true, 0, {4.0f, 4.0f}, {8, 8}, {2, 2}},
        {true, 1, {2.0f, 0.5f}, {100, 50}, {100, 50}},
    };
    for (const VersionCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.writeVersion << " " << c.version);
        Handle<Archive> archive = NewArchive();
        AddPlacedRecord(*archive, 1, 0, {7, 7}, c.parentScale);
        AddPlacedRecord(*archive, 2, 1, c.childPosition, {1, 1});
        if (c.writeVersion) {
            AddInt32Entry(*archive, 'SVER', -1, c.version);
        }
        const std::vector<Handle<GameObject>>& loaded = Read(archive);
        // Must come after Read, because the fix-up needs each object's parent to be linked to know
        // the scale to divide by.
        SceneFile::ApplyVersionFixUps(SceneFile::ReadVersion(*archive), loaded);
        EXPECT_EQ(Loaded(2)->GetLocalPosition(), c.expected);
        EXPECT_EQ(Loaded(1)->GetLocalPosition(), (Vector2{7, 7})) << "roots are never changed";
    }
}

TEST_F(SceneFileTest, VersionZeroFixUpsUseTheWholeParentChainsScale)
{
    Handle<Archive> archive = NewArchive();
    AddPlacedRecord(*archive, 3, 2, {12, 4}, {1, 1});  // listed before its parents
    AddPlacedRecord(*archive, 1, 0, {7, 7}, {2, 2});
    AddPlacedRecord(*archive, 2, 1, {6, 6}, {3, 1});
    const std::vector<Handle<GameObject>>& loaded = Read(archive);
    SceneFile::ApplyVersionFixUps(0, loaded);
    // Object 2 is divided by its root's scale alone: 6 / 2 = 3 on both axes. Object 3 is divided
    // by (2 * 3, 2 * 1) = (6, 2), giving 12 / 6 = 2 and 4 / 2 = 2; its direct parent's scale alone
    // would give (4, 4).
    EXPECT_EQ(Loaded(2)->GetLocalPosition(), (Vector2{3, 3}));
    EXPECT_EQ(Loaded(3)->GetLocalPosition(), (Vector2{2, 2})) << "divided by (2, 2) times (3, 1)";
}

// The children as the identifiers they were saved under.
std::vector<uint64_t> ChildIdentifiers(const GameObject& parent)
{
    std::vector<uint64_t> identifiers;
    for (const Handle<GameObject>& child : parent.GetChildren()) {
        // An empty slot is listed as 0, which no child in these tests uses, so a gap in the list
        // shows up in the comparison.
        identifiers.push_back(child.Valid() ? child->GetIdentifier() : 0);
    }
    return identifiers;
}

TEST_F(SceneFileTest, ChildrenTakeTheirSavedOrderWithoutEmptySlots)
{
    // Indices as a damaged file may hold them: far past the list, repeated, missing.
    Handle<Archive> archive = NewArchive();
    AddPlacedRecord(*archive, 1, 0, {}, {1, 1});
    // Pairs of identifier and saved index. Sorted by index, 4 and 6 share 7 and keep their file
    // order, then come 5 at 1 << 19 and 2 at 1 << 20, and 3 without an index goes last.
    const std::pair<uint64_t, int32_t> children[] = {{2, 1 << 20}, {3, -1}, {4, 7}, {5, 1 << 19}, {6, 7}};
    for (const auto& [identifier, index] : children) {
        const int32_t record = AddPlacedRecord(*archive, identifier, 1, {}, {1, 1});
        AddInt32Entry(*archive, 'CDIX', archive->FindChildIDByType('INFO', record), index);
    }
    Read(archive);
    const Handle<GameObject> parent = Loaded(1);
    EXPECT_EQ(ChildIdentifiers(*parent), (std::vector<uint64_t>{4, 6, 5, 2, 3}));
    // Using a saved index directly as a position would need over a million slots for 1 << 20, so
    // the capacity shows that the indices only sort.
    EXPECT_LT(parent->GetChildren().capacity(), 16u) << "no slot was made for the far indices";
}

TEST_F(SceneFileTest, LinkingTheWholeSetEqualsConnectingOneObjectAfterAnother)
{
    // Each case: the parent of objects 1 to 5 in list order (0 a root, 9 unknown);
    // cycles must be broken where the one-by-one connection breaks them.
    const std::vector<uint64_t> cases[] = {
        {2, 3, 1, 1, 0},  // 1 -> 2 -> 3 -> 1, and 4 hangs on the cycle
        {0, 1, 2, 3, 4},  // a plain chain
        {1, 0, 5, 3, 4},  // an object that is its own parent, and a cycle 3 -> 5 -> 4 -> 3
        {5, 9, 0, 4, 1},  // a cycle 1 -> 5 -> 1 and an unknown parent
    };
    for (const std::vector<uint64_t>& parents : cases) {
        Handle<Archive> archive = NewArchive();
        for (size_t i = 0; i < parents.size(); ++i) {
            // Identifiers start at 1, because 0 means no parent.
            AddPlacedRecord(*archive, i + 1, parents[i], {}, {1, 1});
        }
        Read(archive);
        // A second, separate set of objects from the same archive. Its finder searches only its
        // own list, so the two sets never link to each other although their identifiers match.
        std::vector<Handle<GameObject>> oneByOne = SceneFile::ReadObjects(archive, mRoot.Pool());
        KS::ListGameObjectFinder finder(oneByOne);
        // List order matters: in the first case 1 goes under 2 and 2 under 3, and only then does 3
        // ask for 1, which closes the cycle. The linking done in Read must come to the same
        // result.
        for (const Handle<GameObject>& object : oneByOne) {
            object->ConnectParent(finder);
        }
        for (size_t i = 0; i < parents.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "case starting " << parents[0] << ", object " << i + 1);
            EXPECT_EQ(mLoaded[i]->GetParentIdentifier(), oneByOne[i]->GetParentIdentifier());
            // The parent IDs belong to different objects in the two sets, so only whether there is
            // a parent can be compared.
            EXPECT_EQ(mLoaded[i]->GetParentID() != 0, oneByOne[i]->GetParentID() != 0);
            EXPECT_EQ(ChildIdentifiers(*mLoaded[i]), ChildIdentifiers(*oneByOne[i]));
        }
        for (const Handle<GameObject>& object : oneByOne) {
            object->BreakFromHierarchy();
        }
    }
}

TEST_F(SceneFileTest, OriginChangesMoveRootsByHalfTheStage)
{
    // The first argument is the origin being moved to, and the shift is half the stage on each
    // axis: 1920 / 2 = 960 and 1080 / 2 = 540, with opposite signs for the two directions.
    EXPECT_EQ(SceneFile::ComputeOriginShift(0, 1920, 1080), (Vector2{960, 540}));
    EXPECT_EQ(SceneFile::ComputeOriginShift(1, 1920, 1080), (Vector2{-960, -540}));

    Handle<Archive> archive = NewArchive();
    AddPlacedRecord(*archive, 1, 0, {100, 100}, {2, 2});
    AddPlacedRecord(*archive, 2, 1, {10, 0}, {1, 1});
    const std::vector<Handle<GameObject>>& loaded = Read(archive);
    EXPECT_EQ(SceneFile::ReadOriginLocation(*archive), 0) << "a file without 'SCND' is bottom left";

    // Moving to origin 1 gives the root 100 - 960 = -860 and 100 - 540 = -440.
    SceneFile::ShiftRootObjects(loaded, SceneFile::ComputeOriginShift(1, 1920, 1080));
    EXPECT_EQ(Loaded(1)->GetLocalPosition(), (Vector2{-860, -440}));
    EXPECT_EQ(Loaded(2)->GetLocalPosition(), (Vector2{10, 0})) << "children keep their place in the parent";
    // The child follows through its parent: -860 + 10 * 2 = -840, with the parent's scale of 2
    // applied to its offset. Shifting the child as well would move it twice.
    EXPECT_EQ(Loaded(2)->GetPosition(), (Vector2{-840, -440}));
    // The opposite shift brings the root back exactly, as these whole numbers have exact float
    // values.
    SceneFile::ShiftRootObjects(loaded, SceneFile::ComputeOriginShift(0, 1920, 1080));
    EXPECT_EQ(Loaded(1)->GetLocalPosition(), (Vector2{100, 100}));
}

// A small saved scene: a parent, a child with bounds and variables, and a component.
std::vector<uint8_t> SavedSceneBytes(SceneRoot& root)
{
    Handle<GameObject> parent = root.MakeObject();
    Handle<GameObject> child = root.MakeObject();
    child->SetParent(parent, 0);
    child->SetBounds({{{0, 0}, {1, 0}, {1, 1}}});
    child->GetName()->Set("Child");
    child->GetVariables()->Create("Coins", 3.0);
    parent->AddComponent<SavedMarker>()->mSpeed = 1.0f;
    Handle<Archive> archive = root.Make<Archive>();
    SceneFile::WriteObjects(archive, {parent, child}, false);
    SceneFile::WriteOriginAndVersion(archive, 0);
    KS::ByteBuffer bytes;
    EXPECT_TRUE(archive->EncodeBuffer(bytes));
    // Copied into a vector so that callers can change, cut and duplicate the bytes freely.
    std::vector<uint8_t> file(bytes.Data(), bytes.Data() + bytes.Size());
    return file;
}

TEST_F(SceneFileTest, DamagedAndTruncatedFilesAreRefused)
{
    const std::vector<uint8_t> file = SavedSceneBytes(mRoot);
    struct Damage {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Each damaged copy differs from the good file in one place, so each refusal points to one
    // check in the decoder.
    std::vector<uint8_t> badMagic = file;
    badMagic[0] ^= 0xFF;
    std::vector<uint8_t> hugeCount = file;
    // The entry count is at byte 8 of the 16-byte header. This is the largest positive 32-bit
    // value, and the table size it implies does not fit in 32 bits, so the check against the file
    // size needs wider arithmetic.
    KS::StoreLittleEndian32(hugeCount.data() + 8, 0x7FFFFFFF);
    std::vector<uint8_t> blockOutside = file;
    // Records start after the 16-byte header; this changes the 64-bit block field at byte 24 of
    // the first one to a value far past the file.
    KS::StoreLittleEndian64(blockOutside.data() + 16 + 24, 1ull << 40);
    std::vector<uint8_t> parentForward = file;
    // The first record gets entry 5 as its parent. Parents have to come before their children in
    // the table, which also rules out loops between entries.
    KS::StoreLittleEndian32(parentForward.data() + 16 + 8, 5);
    const Damage cases[] = {
        {"empty", {}},
        {"header only", std::vector<uint8_t>(file.begin(), file.begin() + 16)},
        {"cut in the records", std::vector<uint8_t>(file.begin(), file.begin() + 40)},
        {"cut in the data", std::vector<uint8_t>(file.begin(), file.end() - 9)},
        {"wrong magic", badMagic},
        {"entry count past the file", hugeCount},
        {"block outside the data", blockOutside},
        {"parent not an earlier entry", parentForward},
    };
    for (const Damage& damage : cases) {
        SCOPED_TRACE(damage.what);
        EXPECT_FALSE(SceneFile::Decode(damage.bytes.data(), damage.bytes.size(), mRoot.Pool()).Valid());
    }
    // The untouched file must still decode; otherwise the refusals above would prove nothing about
    // the damage.
    EXPECT_TRUE(SceneFile::Decode(file.data(), file.size(), mRoot.Pool()).Valid());
}

TEST_F(SceneFileTest, DamagedRecordsStillGiveObjects)
{
    Handle<Archive> archive = NewArchive();
    // Has no 'INFO' child and is far shorter than the payload-only records, so no field can be
    // taken from it.
    const uint8_t shortPayload[10] = {};
    archive->Add('GOBJ', -1, shortPayload, sizeof(shortPayload), true);
    // A bounds count far past the points that follow, and a parent loop.
    const int32_t looped = AddPlacedRecord(*archive, 9, 9, {1, 1}, {1, 1});
    // The count claims 1 << 30 points, while the three floats that follow hold one whole point and
    // half of another. The reader must take the smaller number and drop the half point.
    AddInt32Entry(*archive, 'BCNT', archive->FindChildIDByType('INFO', looped), 1 << 30);
    const float points[3] = {1, 2, 3};
    archive->Add('GCBN', looped, points, sizeof(points), true);
    // A registered type that is no component is not taken as one.
    KS::TypeMap::RegisterType('NCMP', [](int32_t pool) -> KS::Object* {
        return KS::ObjectTracker::GetInstance()->CreateObject<Archive>(pool);
    });
    // The map can create an object for this type, but it is an Archive, so the reader has to check
    // what it was given before adding it as a component.
    archive->Add('NCMP', looped, nullptr, 0, true);

    Handle<GameObject> unreadable = mRoot.MakeObject();
    // A refused record and an index past the last entry both return false and leave the object as
    // it was, here with its scale still (1, 1).
    EXPECT_FALSE(unreadable->Deserialize(archive, archive->GetID('GOBJ', 0)));
    EXPECT_FALSE(unreadable->Deserialize(archive, 999));
    EXPECT_EQ(unreadable->GetLocalScale(), (Vector2{1, 1}));

    const std::vector<Handle<GameObject>>& loaded = Read(archive);
    // The unreadable record still gives an object with default values, so the list keeps one
    // object for each record.
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ(Loaded(9)->GetBounds().points.size(), 1u) << "never more points than the payload holds";
    // Object 9 names itself as its parent, and linking must leave it a root.
    EXPECT_FALSE(Loaded(9)->GetParent().Valid());
    EXPECT_EQ(Loaded(9)->GetComponentCount(), 0);
}

TEST_F(SceneFileTest, MutatedFilesNeverReadOutOfBounds)
{
    const std::vector<uint8_t> file = SavedSceneBytes(mRoot);
    // Most damage to the record table is refused by decoding; the payloads
    // are what the record reader itself must survive, so odd rounds hit only those.
    const size_t dataStart = Archive::kHeaderSize + Archive::kRecordSize * KS::LoadLittleEndian32(file.data() + 8);
    // The odd rounds take a remainder by the size of the data part, which must not be zero.
    ASSERT_LT(dataStart, file.size());
    // A fixed seed gives the same mutations on each run, so a failing round can be repeated.
    std::mt19937 random(20261215);
    int decoded = 0;
    for (int round = 0; round < 400; ++round) {
        std::vector<uint8_t> bytes = file;
        const size_t from = round % 2 == 1 ? dataStart : 0;
        // One to four bytes are overwritten. A random value may equal the old byte, so a round can
        // leave the file unchanged.
        const int flips = 1 + int(random() % 4);
        for (int i = 0; i < flips; ++i) {
            bytes[from + random() % (bytes.size() - from)] = uint8_t(random());
        }
        // Applies to odd rounds too, so a cut can fall inside the record table even when only data
        // bytes were changed.
        if (round % 5 == 0) {
            bytes.resize(random() % bytes.size());
        }
        Handle<Archive> archive = SceneFile::Decode(bytes.data(), bytes.size(), mRoot.Pool());
        // A refused file is a correct outcome. For the others nothing is checked on the objects:
        // reading, linking and fixing them up only has to finish without a bad access.
        if (archive.Valid()) {
            ++decoded;
            const std::vector<Handle<GameObject>>& loaded = Read(archive);
            SceneFile::ApplyVersionFixUps(SceneFile::ReadVersion(*archive), loaded);
        }
    }
    // Of the 200 odd rounds 40 are also cut, which leaves 160 with the record table and length
    // intact. Falling to 100 or below would mean that decoding turns away files whose damage is
    // only in the payloads.
    EXPECT_GT(decoded, 100) << "too few mutated files reached the record reader";
}

} // namespace
