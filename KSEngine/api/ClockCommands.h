#ifndef KESTRINE_CLOCK_COMMANDS_H
#define KESTRINE_CLOCK_COMMANDS_H

/*
 * The project's clocks: clock 0 is the default one ("Default", scale 1),
 * always there; the others are numbered from 1 in the order added and move
 * down when one before them goes. Plain C; the conventions are
 * CommandConventions.h's. None of these records undo or a usage event.
 */

#ifdef __cplusplus
extern "C" {
#endif

int GetClockCount(void); /* the default clock included; 0 without a project */
/* An index outside 0 to count - 1 reads clock 0. The name is the clock's
 * live text, valid until it changes. */
const char* GetClockName(int index);
float GetClockTimeScale(int index);
/* Seconds this root's time manager has run the clock; one it does not
 * know reads as clock 0. */
float GetClockTime(int index);
/* The time manager runs a new clock at scale 1 until the next game starts,
 * which takes the recorded scale. A scale that is not finite adds nothing;
 * a null name counts as empty. */
void AddNewClock(const char* name, float timeScale);
/* Clock 0 and indexes outside the list change nothing. */
void DeleteClock(int index);
void SetClockName(int index, const char* name);
/* Recorded for the next game played; a scale that is not finite changes nothing. */
void SetClockTimeScale(int index, float timeScale);

#ifdef __cplusplus
}
#endif

#endif
