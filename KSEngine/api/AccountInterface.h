#pragma once

/*
 * The signed-in account of the current root's account service, as the
 * editor's preferences keep it between runs (the token itself goes to the
 * platform's credential store, never to a file).
 */

#ifdef __cplusplus
extern "C" {
#endif

/* The state byte (1 signed in) and, only while signed in, the token and
 * e-mail address (engine-owned, valid until the account changes; null
 * otherwise). Without an account service the outputs are left as they were. */
void GetAccountInfo(char* state, const char** token, const char** email);
/* Replaces the stored account; a null text counts as empty. Nothing without
 * an account service. */
void SetAccountInfo(int state, const char* token, const char* email);

#ifdef __cplusplus
}
#endif
