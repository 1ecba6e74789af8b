#ifndef KESTRINE_ACHIEVEMENT_COMMANDS_H
#define KESTRINE_ACHIEVEMENT_COMMANDS_H

/*
 * The project's achievements, each backed by a global variable whose id is
 * the achievement's. Types: 0 "All or Nothing", 1 "Percentage", 2
 * "Incremental". Plain C; the conventions are CommandConventions.h's. An id
 * naming no achievement reads as 0 or null, and setters given one change nothing.
 */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

int GetAchievementCount(void);
uint64_t GetAchievementID(int index); /* 0 outside the list */
const char* GetAchievementName(uint64_t achievementID);
/* A null name changes nothing; the variable is renamed "Ach: <name>". */
void SetAchievementName(uint64_t achievementID, const char* name);
int GetAchievementType(uint64_t achievementID);
void SetAchievementType(uint64_t achievementID, int type); /* stored as given */
/* The id of the achievement of that name, ignoring case, when there is one;
 * otherwise a new one of type 0 with the variable "Ach_<name>" at 0. A null
 * name counts as empty; 0 without the project's variables. */
uint64_t AddAchievement(const char* name);
/* Its variable goes with it; the others keep their order. */
void DeleteAchievement(uint64_t achievementID);
/* The present name of the backing variable; null when there is none. */
const char* GetAchievementVariableName(uint64_t achievementID);

#ifdef __cplusplus
}
#endif

#endif
