#ifndef KESTRINE_ACCOUNT_COMMANDS_H
#define KESTRINE_ACCOUNT_COMMANDS_H

/*
 * The editor's link to a KestrineHub account, made by device authorisation:
 * BeginAccountLink asks the service for a code, the user approves it at the
 * service's page, and the editor's frames poll until the service answers.
 * Plain C; the conventions are CommandConventions.h's. Everything acts on
 * the current root's account service: while a game runs there is none, and
 * the commands do nothing and answer false or null.
 */

#include <stdbool.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The account and publishing service's web address (scheme and host, no
 * trailing '/'); "" when the build names none. */
const char* GetKestrineHubAddress(void);
/* The editor's version, as the service is told it ("0.2.24"). */
const char* GetEditorVersion(void);
/* Ignored while a link is under way; clears the last failure. */
void BeginAccountLink(void);
void CancelAccountLink(void);
/* Sends the next poll when one is due; the editor's frame calls it too. */
void PollAccountLink(void);
/* The code the user types at the service, and the page to type it at;
 * empty until the service has answered. */
const char* GetAccountLinkCode(void);
const char* GetAccountLinkURL(void);
const char* GetAccountEmail(void);
bool AwaitingLogin(void);
void Logout(void);
bool LoggedIn(void);
bool LastLoginFailed(void);
bool LinkDeclined(void); /* the user refused at the service */
bool LinkExpired(void);  /* the code expired before approval */
bool Disconnected(void); /* the service could not be reached */

/* The linked flag (true: signed in) and, only while signed in, the token and
 * e-mail address (engine-owned, valid until the account changes; null
 * otherwise), for the platform's credential store and the preferences: the
 * token goes nowhere else. Null outputs are skipped; without an account
 * service the outputs are left as they were. */
void GetAccountInfo(bool* linked, const char** token, const char** email);
/* Replaces the stored account; a null text counts as empty. A token holding
 * a control character leaves the account signed out. */
void SetAccountInfo(bool linked, const char* token, const char* email);

#ifdef __cplusplus
}
#endif

#endif
