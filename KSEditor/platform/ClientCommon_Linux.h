#pragma once

namespace KS {

// The client's log and the engine callbacks that reach the desktop: the
// editor client installs the three callbacks into the engine at start-up.
// Every function may be called from any thread.
class ClientCommon_Linux {
public:
    // One line each, at most 1023 bytes cut on a character boundary: to
    // stderr when it is a terminal, pipe or file, else to syslog ("kestrine").
    // The levels write alike.
    static void Log_Error(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void Log_Warning(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void Log_Info(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void Log_Debug(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // The engine's log and error callbacks.
    static void KS_Callback_Logger(const char* text);
    static void KS_Callback_LoggerError(const char* text);
    // The engine's open-URL callback: only valid http and https addresses
    // reach the desktop's opener; anything else is dropped without a word.
    static void OpenUrlCallback(const char* text);
};

} // namespace KS
