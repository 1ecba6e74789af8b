/*
 * Checks the action catalogue row by row against the type registry and against the actions it
 * creates, then the category names, and finally runs an achievement sync through the scene's
 * monitor. The first two tests loop over Entries(), so an added row is checked at once, but their
 * totals of 59 must be raised with it. The sync test registers a recording platform in the scene's
 * root and compares the calls it received, in order.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "actions/ActionCatalogue.h"
#include "actions/ActionTestSupport.h"
#include "actions/SyncAchievementsAction.h"
#include "core/Platform.h"
#include "core/TypeRegistry.h"
#include "project/AchievementManager.h"

namespace {

using ActionTest::ActionScene;
using KS::ActionCatalogue;
using KS::ActionCatalogueEntry;
using KS::Handle;

TEST(ActionCatalogueTest, EveryTypeIsListedOnceWithItsPaletteName)
{
    ActionScene scene;
    std::set<int32_t> types;
    for (const ActionCatalogueEntry& entry : ActionCatalogue::Entries()) {
        // The second member of insert's result is false when the id is already in the set, so a
        // repeated row fails under its palette name.
        EXPECT_TRUE(types.insert(entry.typeID).second) << entry.paletteName;
        EXPECT_STREQ(KS::TypeRegistry<KS::Action>::GetDisplayName(entry.typeID), entry.paletteName);
        EXPECT_TRUE(KS::TypeMap::IsRegistered(entry.typeID)) << entry.paletteName;
    }
    EXPECT_EQ(types.size(), 59u);
    EXPECT_EQ(ActionCatalogue::Find('ZZZZ'), nullptr);
}

// A built type creates an action of its id carrying its row's names, wait
// type and category; an unbuilt one gives null.
TEST(ActionCatalogueTest, CreatingEachTypeGivesAnActionDescribedAsItsRowOrNull)
{
    ActionScene scene;
    int built = 0;
    for (const ActionCatalogueEntry& entry : ActionCatalogue::Entries()) {
        Handle<KS::Action> action = ActionCatalogue::Create(entry.typeID, scene.Pool());
        // A row counts as built when it has a factory, and Create must agree with that in both
        // directions.
        EXPECT_EQ(action.Valid(), entry.factory != nullptr) << entry.paletteName;
        if (!action.Valid()) {
            EXPECT_FALSE(ActionCatalogue::CreateIfBuilt(entry.typeID, scene.Pool()).Valid());
            continue;
        }
        ++built;
        EXPECT_EQ(action->GetTypeIdentifier(), entry.typeID) << entry.paletteName;
        EXPECT_EQ(action->GetPool(), scene.Pool());
        const KS::ActionInfo* info = action->GetActionInfo();
        ASSERT_NE(info, nullptr) << entry.paletteName;
        EXPECT_EQ(info->waitType, entry.waitType) << entry.paletteName;
        EXPECT_EQ(info->category, entry.category) << entry.paletteName;
        ASSERT_NE(info->description, nullptr) << entry.paletteName;
        EXPECT_EQ(info->description->typeIdentifier, uint32_t(entry.typeID));
        EXPECT_STREQ(info->description->name, entry.inspectorName);
        // Compares addresses: Describe must return the very description that the action's info
        // points to, not an equal copy.
        EXPECT_EQ(action->Describe(), info->description);
    }
    // A row that lost its factory would pass the loop as unbuilt, so this total is what catches
    // it.
    EXPECT_EQ(built, 59);
}

TEST(ActionCatalogueTest, CategoriesHaveTheirPaletteNames)
{
    // The position in the array is the category number, so the order matters. The values 9 and -1
    // lie just outside it and give null, not "NONE".
    const char* const names[] = {"NONE", "ANIMATION", "SOUND", "VISUAL", "INTERACTION",
                                 "CONTROL", "SENSING", "LOGIC", "PLATFORM"};
    for (int32_t category = 0; category < 9; ++category) {
        EXPECT_STREQ(KS::GetCategoryName(category), names[category]);
    }
    EXPECT_EQ(KS::GetCategoryName(9), nullptr);
    EXPECT_EQ(KS::GetCategoryName(-1), nullptr);
}

// Notes what the platform is told.
class RecordingPlatform : public KS::Platform {
public:
    // Stores the name as a std::string, so the record does not depend on how long the caller's
    // pointer stays valid.
    void SaveAchievement(const char* name, float value) override { mReports.emplace_back(name, value); }
    std::vector<std::pair<std::string, float>> mReports;
};

// An achievement at 0.5 is reported and stays locked; at 1 it unlocks and
// is reported once, then never again.
TEST(ActionCatalogueTest, SyncingAchievementsReportsProgressThroughThePlatform)
{
    ActionScene scene;
    Handle<RecordingPlatform> platform = scene.Make<RecordingPlatform>();
    // Registered under the base type KS::Platform, the type by which the platform is looked up,
    // not under RecordingPlatform.
    scene.Root().Set<KS::Platform>(platform);
    Handle<KS::AchievementManager> achievements = scene.Make<KS::AchievementManager>();
    scene.Root().Set<KS::AchievementManager>(achievements);
    const uint64_t id = achievements->CreateNewAchievement("Explorer", KS::AchievementManager::PERCENTAGE);
    achievements->SetAchievementValue(id, 0.5f);

    Handle<KS::ActionSequence> sequence = scene.MakeSequence();
    sequence->AddAction('SACH');
    EXPECT_STREQ(sequence->GetAction(0)->GetSummary()->CString(), "Sync Achievements");
    auto sync = [&] { scene.Monitor().RunAction(sequence, "", Handle<KS::GameObject>(), KS::kDebugTagClick); };
    sync();
    achievements->SetAchievementValue(id, 1.0f);
    sync();
    // The value is still 1.0 on this third run, so nothing is added and three runs leave two
    // reports.
    sync();
    using Reports = std::vector<std::pair<std::string, float>>;
    EXPECT_EQ(platform->mReports, (Reports{{"Explorer", 0.5f}, {"Explorer", 1.0f}}));
    EXPECT_TRUE(sequence->IsIdle());
}

} // namespace
