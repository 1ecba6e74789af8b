/*
 * Exercises the host interface's achievement functions and checks their effect on the project's
 * variables. An achievement and the variable behind it share one id, so the tests change things
 * through the interface and look the same id up in the database.
 */
#include <gtest/gtest.h>

#include <string>

#include "api/HostInterface.h"
#include "data/VariableDatabase.h"
#include "project/Project.h"
#include "support/EditorTestRoot.h"

namespace {

class AchievementCommandsTest : public ::testing::Test {
protected:
    KS::VariableDatabase& Variables() const { return *mRoot.Root().Get<KS::Project>()->mVariables; }

    // Built anew for each test, which is why the counts and indices below can start from an empty
    // project.
    EditorTestRoot mRoot;
};

TEST_F(AchievementCommandsTest, AnAchievementIsAProjectVariableOfItsName)
{
    const uint64_t id = AddAchievement("Find the Key");
    ASSERT_NE(id, 0u);
    EXPECT_EQ(GetAchievementCount(), 1);
    EXPECT_EQ(GetAchievementID(0), id);
    EXPECT_STREQ(GetAchievementName(id), "Find the Key");
    EXPECT_EQ(GetAchievementType(id), 0);
    EXPECT_STREQ(GetAchievementVariableName(id), "Ach_Find the Key");
    EXPECT_STREQ(Variables().GetName(id), "Ach_Find the Key") << "the id is the variable's";
    EXPECT_EQ(Variables().Get(id), 0.0);
    SetAchievementType(id, 2);
    EXPECT_EQ(GetAchievementType(id), 2);
    SetAchievementType(id, 99);
    EXPECT_EQ(GetAchievementType(id), 99) << "stored as given";

    // A name that differs only in case is the same achievement.
    EXPECT_EQ(AddAchievement("FIND THE KEY"), id);
    EXPECT_EQ(GetAchievementCount(), 1);

    SetAchievementName(id, "Open the Door");
    EXPECT_STREQ(GetAchievementName(id), "Open the Door");
    // Creation prefixes the variable's name with "Ach_", a rename with "Ach: "; the achievement's
    // own name reads back without either.
    EXPECT_STREQ(GetAchievementVariableName(id), "Ach: Open the Door");
    SetAchievementName(id, nullptr);
    EXPECT_STREQ(GetAchievementName(id), "Open the Door") << "a null name changes nothing";
}

TEST_F(AchievementCommandsTest, DeletingOneTakesItsVariableAndKeepsTheOthersInOrder)
{
    const uint64_t first = AddAchievement("One");
    const uint64_t second = AddAchievement("Two");
    const uint64_t third = AddAchievement("Three");
    // Removing the middle one of three shows both that the earlier index stays and that the later
    // one moves from 2 to 1.
    DeleteAchievement(second);
    EXPECT_EQ(GetAchievementCount(), 2);
    EXPECT_EQ(GetAchievementID(0), first);
    EXPECT_EQ(GetAchievementID(1), third);
    // Index 2 is now past the end; it gives 0, as a negative index does, and 0 is no achievement's
    // id.
    EXPECT_EQ(GetAchievementID(2), 0u);
    EXPECT_EQ(GetAchievementID(-1), 0u);
    EXPECT_EQ(Variables().GetName(second), nullptr) << "its variable went too";
}

TEST_F(AchievementCommandsTest, AnIdNamingNoAchievementReadsAsNoneAndChangesNothing)
{
    const uint64_t kept = AddAchievement("Kept");
    // A project variable that backs no achievement is no achievement either.
    const uint64_t plain = Variables().Create("score", 3.0);
    // Zero, an id not handed out here, and the id of a real variable. The last shows that existing
    // in the database is not enough to count as an achievement.
    for (uint64_t id : {uint64_t(0), uint64_t(987654321), plain}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(GetAchievementName(id), nullptr);
        // Type 0 is also what a new achievement has, so only the null name tells the two apart.
        EXPECT_EQ(GetAchievementType(id), 0);
        EXPECT_EQ(GetAchievementVariableName(id), nullptr);
        SetAchievementName(id, "Ghost");
        SetAchievementType(id, 1);
        DeleteAchievement(id);
    }
    EXPECT_EQ(GetAchievementCount(), 1);
    EXPECT_STREQ(GetAchievementName(kept), "Kept");
    // The loop also passed this id to the rename and delete calls, so the variable must still
    // exist under its old name.
    EXPECT_STREQ(Variables().GetName(plain), "score");
}

} // namespace
