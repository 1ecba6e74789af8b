/*
 * Checks what KS::RegisterTypes leaves in the type map, which creates objects by four-character
 * id, in the two registries of display names for actions and components, and in the asset kind
 * registry, which finds a creator by file type. The expected contents stand in hand-written
 * tables; the tests compare the registries with them and then create objects through the ids. The
 * fixture registers before each test, so a test does not depend on which others ran first. A new
 * action or component needs an entry in the id table, the table of built classes and its menu
 * list, and the counts move with it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>

#include "app/RegisterTypes.h"
#include "assets/AssetImportSettings.h"
#include "assets/AssetDatabase.h"
#include "assets/AssetKindRegistry.h"
#include "assets/SoundAsset.h"
#include "core/Handle.h"
#include "core/ObjectTracker.h"
#include "data/TextAsset.h"
#include "scene/SceneAsset.h"
#include "scene/SnippetAsset.h"
#include "core/TypeMap.h"
#include "core/TypeRegistry.h"
#include "scene/GameComponent.h"

#include "core/TypeListEntries.h"

namespace {

// Every id the type map knows, in registration order: import settings, actions, components.
const int32_t kRegisteredTypes[] = {
    'IAIS', 'ASIS', 'AAIS', 'FAIS', 'ATCO', 'ATML', 'ATRP', 'ATMV', 'ATSM', 'ATWT', 'DIAL', 'ATWA',
    'ATCK', 'STEN', 'NTSA', 'ATPG', 'ATWV', 'ATCC', 'ATCV', 'ANAC', 'ACAX', 'ATWX', 'SVUI', 'CSSA',
    'ATSS', 'ATPH', 'FDSC', 'NAVA', 'ATRC', 'DBBK', 'ATNT', 'CLOK', 'ATTR', 'ATSL', 'SACH', 'STCO',
    'ATCM', 'ATOT', 'ATSA', 'ATOU', 'SAVE', 'ATRI', 'ATBC', 'ATSV', 'ATCT', 'ATSP', 'NETA', 'ATAW',
    'QUIT', 'SDTG', 'ATHM', 'ATRL', 'ATPS', 'VOLM', 'ATWC', 'ATCS', 'ATDB', 'FPAC', 'ATSW', 'SLSP',
    'ATST', 'KILO', 'STAF', 'FLIP', 'NVSP', 'PART', 'DRAG', 'NETC', 'NTSC', 'TEXT', 'PSCN', 'FRAN',
    'TIME', 'PSHP', 'OUTL', 'PTHC', 'BUTT', 'RDIM', 'ACTL', 'SNDC', 'CLIK', 'CNIM', 'TAGS', 'FOPA',
    'DGFL', 'REFT', 'RBND', 'EVNT', 'CSHK', 'PHYS', 'FOCS', 'CLPV', 'HTRG', 'NVCH', 'ANIM', 'SNIP',
};

// Kept apart from the other ids because neither name registry holds them. The tests add them by
// hand to the union of ids and expect both registries to refuse them.
const int32_t kImportSettingsTypes[] = {'IAIS', 'ASIS', 'AAIS', 'FAIS'};

// The ids whose classes are built: their factories make real objects.
const std::set<int32_t> kBuiltTypes = {'DRAG', 'TEXT', 'PTHC', 'BUTT', 'RDIM', 'CLIK', 'SNIP', 'CNIM', 'CSHK', 'REFT', 'OUTL',
                                       'FLIP', 'PART', 'CLPV', 'FRAN', 'RBND', 'HTRG', 'TAGS', 'NTSC', 'FOCS',
                                       'ACTL', 'EVNT', 'NETC',
                                       // physics
                                       'PHYS', 'PSHP', 'PSCN',
                                       // dialog
                                       'DGFL',
                                       // sound
                                       'SNDC',
                                       // time scales, tweens and paths
                                       'TIME', 'FOPA', 'ANIM',
                                       // navigation
                                       'NVSP', 'NVCH'};
// Actions whose classes are part of the build; the action tests create every one of them.
const std::set<int32_t> kBuiltActions = {'ATWT', 'NTSA', 'SACH', 'DBBK',
                                         // interaction actions
                                         'ATCK', 'ACAX', 'ATWC', 'ATBC', 'ATHM',
                                         // logic, variable, list and object actions
                                         'ATCC', 'ATCV', 'ATML', 'ATMV', 'ATRL', 'ATRP', 'ATSV', 'ATSW', 'ATWV',
                                         'CLOK', 'STCO',
                                         // sound and platform actions
                                         'ATPS', 'ATSM', 'VOLM', 'SAVE', 'SVUI', 'ATAW', 'ATOU', 'QUIT', 'ATSA',
                                         // text actions
                                         'ATST', 'ATDB', 'ATWX', 'ATPG',
                                         // triggers
                                         'SDTG', 'ATTR',
                                         // visual actions
                                         'ATNT', 'ATRI', 'CSSA', 'FDSC', 'STAF', 'ANAC', 'ATWA', 'SLSP',
                                         // object and scene actions
                                         'ATOT', 'ATSP', 'ATSL', 'STEN', 'KILO', 'ATSS', 'ATCS', 'ATCM',
                                         // physics and sensing actions
                                         'ATPH', 'ATCO', 'ATCT', 'ATRC',
                                         // sessions
                                         'NETA',
                                         // dialog
                                         'DIAL',
                                         // navigation and paths
                                         'NAVA', 'FPAC'};

// The action palette, in byte order of the names.
const TypeListEntries kActionList = {
    {"Adjust Window", 'ATAW'},
    {"Animate", 'ANAC'},
    {"Assign Object", 'STCO'},
    {"Block Clicks", 'ATBC'},
    {"Case Statement", 'ATSW'},
    {"Change Scene", 'ATCS'},
    {"Check For Key", 'ATCK'},
    {"Check For Tag", 'ATCT'},
    {"Check If Objects Overlap", 'ATCO'},
    {"Check Variable", 'ATCV'},
    {"Control Animation", 'STAF'},
    {"Control Dialog", 'DIAL'},
    {"Controller Axis", 'ACAX'},
    {"Count Children", 'ATCC'},
    {"Create Navigation Path", 'NAVA'},
    {"Debug Break", 'DBBK'},
    {"Destroy Object", 'KILO'},
    {"Enable / Disable", 'STEN'},
    {"Fade Screen", 'FDSC'},
    {"Follow Path", 'FPAC'},
    {"Manipulate List", 'ATML'},
    {"Manipulate Values", 'ATMV'},
    {"Move Camera", 'ATCM'},
    {"Network", 'NETA'},
    {"Notes", 'NTSA'},
    {"Open URL", 'ATOU'},
    {"Paginate Text", 'ATPG'},
    {"Physics", 'ATPH'},
    {"Play Sound", 'ATPS'},
    {"Position, Rotation, Scale", 'ATOT'},
    {"Quit", 'QUIT'},
    {"Raycast", 'ATRC'},
    {"Repeat", 'ATRP'},
    {"Repeat For Each", 'ATRL'},
    {"Replace Image", 'ATRI'},
    {"Save Game", 'SAVE'},
    {"Select Snapshot", 'SLSP'},
    {"Send Trigger", 'SDTG'},
    {"Set Clock", 'CLOK'},
    {"Set Layer", 'ATSL'},
    {"Set Mouse Visibility", 'ATHM'},
    {"Set Parent", 'ATSP'},
    {"Set Text", 'ATST'},
    {"Set Text Database", 'ATDB'},
    {"Set Variable", 'ATSV'},
    {"Set Volume", 'VOLM'},
    {"Setup Save UI", 'SVUI'},
    {"Shake Screen", 'CSSA'},
    {"Show Ad", 'ATSA'},
    {"Spawn Snippet", 'ATSS'},
    {"Stop Sound / Music", 'ATSM'},
    {"Sync Achievements", 'SACH'},
    {"Tint and Opacity", 'ATNT'},
    {"Wait", 'ATWT'},
    {"Wait for Animation", 'ATWA'},
    {"Wait for Click", 'ATWC'},
    {"Wait for Text", 'ATWX'},
    {"Wait for Trigger", 'ATTR'},
    {"Wait for Variable", 'ATWV'},
};

// The component menu, in byte order of the names; 'NVCH' is deliberately absent.
const TypeListEntries kComponentList = {
    {"Action Library", 'ACTL'},
    {"Animation", 'ANIM'},
    {"Button", 'BUTT'},
    {"Camera", 'CNIM'},
    {"Clickable", 'CLIK'},
    {"Clipped View", 'CLPV'},
    {"Dialog Flow", 'DGFL'},
    {"Draggable", 'DRAG'},
    {"Effect Layer", 'REFT'},
    {"Event", 'EVNT'},
    {"Flipbook", 'FLIP'},
    {"Focusable", 'FOCS'},
    {"Follow Path", 'FOPA'},
    {"Hit Region", 'HTRG'},
    {"Image", 'RDIM'},
    {"Navigation Space", 'NVSP'},
    {"Network", 'NETC'},
    {"Notes", 'NTSC'},
    {"Outline and Drop Shadow", 'OUTL'},
    {"Particle Emitter", 'PART'},
    {"Path", 'PTHC'},
    {"Physics", 'PHYS'},
    {"Physics Constraint", 'PSCN'},
    {"Physics Shape", 'PSHP'},
    {"Render Bounds", 'RBND'},
    {"Screen Shake", 'CSHK'},
    {"Snippet", 'SNIP'},
    {"Sound", 'SNDC'},
    {"Sprite Animation", 'FRAN'},
    {"Tag", 'TAGS'},
    {"Text", 'TEXT'},
    {"Time Scale", 'TIME'},
};

class RegisterTypesTest : public testing::Test {
protected:
    // The registries are reached through static calls, so from the second test in one process on,
    // this repeats an earlier registration. The suite relies on that repeat being harmless, which
    // RegisteringAgainChangesNothing checks directly.
    void SetUp() override { KS::RegisterTypes(); }
};

// The whole list is compared, order included, so an action that is missing, renamed or out of
// place fails here. In byte order a space comes before the letters, and a name comes before a
// longer one that starts with it: "Set Volume" precedes "Setup Save UI", and "Repeat" precedes
// "Repeat For Each".
TEST_F(RegisterTypesTest, ActionListHoldsEveryActionInByteOrder)
{
    // EXPECT lets the test go on after a failure, so a wrong count is reported together with the
    // difference between the lists.
    EXPECT_EQ(KS::TypeRegistry<KS::Action>::GetList().count, 59);
    EXPECT_EQ(TypeListEntriesOf<KS::Action>(), kActionList);
}

TEST_F(RegisterTypesTest, ComponentListHoldsEveryMenuComponentInByteOrder)
{
    // kBuiltTypes holds 33 component ids; 'NVCH' has no menu name, which leaves 32.
    EXPECT_EQ(KS::TypeRegistry<KS::GameComponent>::GetList().count, 32);
    EXPECT_EQ(TypeListEntriesOf<KS::GameComponent>(), kComponentList);
}

// Gathers the ids from their separate sources and compares the union with kRegisteredTypes in both
// directions: a named id absent from the table fails, and so does a table id that no source
// supplies. The type map is then asked for each id, and the registries are asked for the ids they
// must not hold.
TEST_F(RegisterTypesTest, TypeMapKnowsEveryIdIncludingThoseWithoutAName)
{
    // The named actions and components, the import settings and the one
    // unnamed component are the 96 ids, each once.
    std::set<int32_t> named(std::begin(kImportSettingsTypes), std::end(kImportSettingsTypes));
    named.insert('NVCH');
    // A TypeList gives its ids as a pointer and a count, so types + count is the end of the range
    // to insert.
    for (const KS::TypeList& list : {KS::TypeRegistry<KS::Action>::GetList(),
                                     KS::TypeRegistry<KS::GameComponent>::GetList()}) {
        named.insert(list.types, list.types + list.count);
    }
    EXPECT_EQ(named, std::set<int32_t>(std::begin(kRegisteredTypes), std::end(kRegisteredTypes)));
    // A set drops repeats, so 4 import settings + 1 unnamed component + 59 actions + 32 components
    // reach 96 only if no id occurs in two groups. The comparison above cannot show such a clash,
    // because the repeat would vanish from both sets.
    EXPECT_EQ(named.size(), 96u);
    for (int32_t type : kRegisteredTypes) {
        // In hex an id reads as the codes of its four characters, with the first in the highest
        // byte as compilers usually pack them: 'TEXT' is printed as 54455854.
        EXPECT_TRUE(KS::TypeMap::IsRegistered(type)) << std::hex << type;
    }
    // The loop above found 'NVCH' in the type map, so it can be looked up by id although the
    // component menu has no entry for it.
    EXPECT_FALSE(KS::TypeRegistry<KS::GameComponent>::IsRegistered('NVCH'));
    for (int32_t type : kImportSettingsTypes) {
        EXPECT_FALSE(KS::TypeRegistry<KS::Action>::IsRegistered(type));
        EXPECT_FALSE(KS::TypeRegistry<KS::GameComponent>::IsRegistered(type));
    }
}

// A display name does not identify a type, since both registries may use the same one. The id
// settles it: 'FPAC' is the action called Follow Path and 'FOPA' the component.
TEST_F(RegisterTypesTest, DisplayNamesAreFoundByIdInTheirOwnRegistry)
{
    // "Follow Path" and "Network" name both an action and a component.
    EXPECT_STREQ(KS::TypeRegistry<KS::Action>::GetDisplayName('FPAC'), "Follow Path");
    EXPECT_STREQ(KS::TypeRegistry<KS::GameComponent>::GetDisplayName('FOPA'), "Follow Path");
    EXPECT_STREQ(KS::TypeRegistry<KS::Action>::GetDisplayName('NETA'), "Network");
    EXPECT_STREQ(KS::TypeRegistry<KS::GameComponent>::GetDisplayName('NETC'), "Network");
    // An id that belongs to the other registry, like the unnamed 'NVCH', gives null and not an
    // empty string, so a caller has to check before using the result as text.
    EXPECT_EQ(KS::TypeRegistry<KS::Action>::GetDisplayName('NETC'), nullptr);
    EXPECT_EQ(KS::TypeRegistry<KS::GameComponent>::GetDisplayName('FPAC'), nullptr);
    EXPECT_EQ(KS::TypeRegistry<KS::GameComponent>::GetDisplayName('NVCH'), nullptr);
}

TEST_F(RegisterTypesTest, TypesWithoutABuiltClassCreateNull)
{
    const std::set<int32_t> importSettings(std::begin(kImportSettingsTypes), std::end(kImportSettingsTypes));
    for (int32_t type : kRegisteredTypes) {
        if (kBuiltTypes.contains(type) || kBuiltActions.contains(type) || importSettings.contains(type)) {
            continue;
        }
        EXPECT_EQ(KS::TypeMap::CreateByType(type, 0), nullptr) << std::hex << type;
    }
}

TEST_F(RegisterTypesTest, BuiltComponentsAreMadeInTheRequestedPool)
{
    // The objects go into a pool created for this test, and the GetPool check below shows that the
    // factory passed the requested pool on.
    const int32_t pool = KS::ObjectTracker::GetInstance()->CreatePool();
    for (int32_t type : kBuiltTypes) {
        // static_cast does not check the object's real class, so kBuiltTypes may hold component
        // ids only. An action id added there would be used as a component with undefined results;
        // actions belong in kBuiltActions.
        KS::Handle<KS::GameComponent> component(static_cast<KS::GameComponent*>(KS::TypeMap::CreateByType(type, pool)));
        // This has to be an ASSERT because the next lines go through the handle. The first id
        // without an object ends the test, and its hex value tells which one it was.
        ASSERT_TRUE(component.Valid()) << std::hex << type;
        EXPECT_EQ(component->GetTypeIdentifier(), type);
        EXPECT_EQ(component->GetPool(), pool);
    }
}

TEST_F(RegisterTypesTest, ImportSettingsAreMadeAsTheirKindInTheRequestedPool)
{
    const int32_t pool = KS::ObjectTracker::GetInstance()->CreatePool();
    for (int32_t type : kImportSettingsTypes) {
        KS::Handle<KS::Object> created(KS::TypeMap::CreateByType(type, pool));
        // dynamic_cast tests at run time that the object derives from AssetImportSettings and
        // gives null if it does not. The raw pointer is used only while the handle above it is in
        // scope.
        auto* settings = dynamic_cast<KS::AssetImportSettings*>(created.Get());
        ASSERT_NE(settings, nullptr) << std::hex << type;
        EXPECT_EQ(settings->GetTypeIdentifier(), type);
        EXPECT_EQ(settings->GetPool(), pool);
    }
}

TEST_F(RegisterTypesTest, RegisteringAgainChangesNothing)
{
    // Both lists are copied before the second registration, so they keep the addresses and counts
    // from before it.
    KS::TypeList actions = KS::TypeRegistry<KS::Action>::GetList();
    KS::TypeList components = KS::TypeRegistry<KS::GameComponent>::GetList();
    KS::RegisterTypes();
    KS::TypeList actionsAgain = KS::TypeRegistry<KS::Action>::GetList();
    KS::TypeList componentsAgain = KS::TypeRegistry<KS::GameComponent>::GetList();
    // These compare addresses, not text: a list rebuilt in other memory would fail even with equal
    // entries. Code that keeps a TypeList across a repeated registration depends on its pointers
    // staying the same.
    EXPECT_EQ(actionsAgain.names, actions.names);
    EXPECT_EQ(actionsAgain.types, actions.types);
    EXPECT_EQ(componentsAgain.names, components.names);
    EXPECT_EQ(componentsAgain.types, components.types);
    // Equal addresses do not prove equal contents, so the entries are compared as well. A second
    // registration that appended duplicates in place would show up here.
    EXPECT_EQ(TypeListEntriesOf<KS::Action>(), kActionList);
    EXPECT_EQ(TypeListEntriesOf<KS::GameComponent>(), kComponentList);
    for (int32_t type : kRegisteredTypes) {
        EXPECT_TRUE(KS::TypeMap::IsRegistered(type));
    }
}

// Wraps dynamic_cast in a plain function, so that a class test can be stored as a function pointer
// in a table. It is true for classes derived from T as well, and false for null.
template <typename T>
bool IsA(const KS::Asset* asset)
{
    return dynamic_cast<const T*>(asset) != nullptr;
}

// The kinds live on several floors; registration gathers them all.
TEST_F(RegisterTypesTest, EngineFileTypesCreateTheirAssetClasses)
{
    const int32_t pool = KS::ObjectTracker::GetInstance()->CreatePool();
    KS::Handle<KS::AssetDatabase> database(KS::ObjectTracker::GetInstance()->CreateObject<KS::AssetDatabase>(pool));
    // Each row ties a file type to a sample path and to the class its creator has to produce. A
    // new kind of asset is covered by one more row. The test writes no files at these paths, so it
    // checks the class that is made and not any loaded content.
    const struct {
        KS::FileType::FileType type;
        const char* path;
        bool (*isKind)(const KS::Asset*);
    } kKinds[] = {
        {KS::FileType::TEXT, "a.txt", &IsA<KS::TextAsset>},
        {KS::FileType::SCENE, "a.sne", &IsA<KS::SceneAsset>},
        {KS::FileType::SOUND, "a.ogg", &IsA<KS::SoundAsset>},
        {KS::FileType::SNIPPET, "a.snip", &IsA<KS::SnippetAsset>},
    };
    for (const auto& kind : kKinds) {
        KS::AssetKindRegistry::Creator creator = KS::AssetKindRegistry::Find(kind.type);
        // The creator is a function pointer that is called next, so a file type without one must
        // end the test here.
        ASSERT_NE(creator, nullptr) << kind.path;
        KS::Handle<KS::Asset> asset = creator(*database, kind.path);
        ASSERT_TRUE(asset.Valid()) << kind.path;
        EXPECT_TRUE(kind.isKind(asset.Get())) << kind.path;
    }
    // Not every file type has an asset class: Find answers null for these two, and a caller must
    // test the result before calling it.
    EXPECT_EQ(KS::AssetKindRegistry::Find(KS::FileType::PROJECT), nullptr);
    EXPECT_EQ(KS::AssetKindRegistry::Find(KS::FileType::OTHER), nullptr);
    database.Clear();
}

} // namespace
