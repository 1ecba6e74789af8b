#include "platform/ClientCommon_Linux.h"

#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "core/EngineUtilities.h"
#include "platform/DesktopURLOpener.h"
#include "platform/Utf8Text.h"

namespace KS {

namespace {

constexpr size_t kMessageBytes = 1024;

// stderr that nobody reads (closed, /dev/null, a socket) sends lines to syslog instead.
bool StderrIsReadable()
{
    struct stat status {};
    if (fstat(STDERR_FILENO, &status) != 0) {
        return false;
    }
    return isatty(STDERR_FILENO) != 0 || S_ISFIFO(status.st_mode) || S_ISREG(status.st_mode);
}

void WriteLine(const char* text)
{
    char line[kMessageBytes + 1];
    const size_t length = Utf8Text::CutLength(text, std::strlen(text), kMessageBytes - 1);
    std::memcpy(line, text, length);
    if (!StderrIsReadable()) {
        static std::once_flag opened;
        std::call_once(opened, [] { openlog("kestrine", LOG_PID, LOG_USER); });
        line[length] = '\0';
        syslog(LOG_NOTICE, "%s", line);
        return;
    }
    // One write a line, so lines of several threads never interleave.
    line[length] = '\n';
    const char* next = line;
    size_t left = length + 1;
    while (left > 0) {
        const ssize_t written = write(STDERR_FILENO, next, left);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        next += written;
        left -= size_t(written);
    }
}

void WriteFormatted(const char* format, va_list arguments)
{
    // A few bytes past the line's limit show where the character it cuts begins.
    char message[kMessageBytes + 4];
    if (std::vsnprintf(message, sizeof(message), format, arguments) < 0) {
        return;
    }
    WriteLine(message);
}

// Control characters (a newline, an escape) have no place in an address.
bool HasControlCharacter(const char* text)
{
    for (const unsigned char* byte = reinterpret_cast<const unsigned char*>(text); *byte != 0; ++byte) {
        if (*byte < 0x20 || *byte == 0x7F) {
            return true;
        }
    }
    return false;
}

// A web address names a host: "https://" alone or "http:///etc" opens nothing useful.
bool HasHost(const char* text)
{
    const char* separator = std::strstr(text, "://");
    return separator != nullptr && separator[3] != '\0' && separator[3] != '/';
}

} // namespace

#define KS_CLIENT_LOG_LEVEL(name)                   \
    void ClientCommon_Linux::name(const char* format, ...) \
    {                                               \
        va_list arguments;                          \
        va_start(arguments, format);                \
        WriteFormatted(format, arguments);          \
        va_end(arguments);                          \
    }
KS_CLIENT_LOG_LEVEL(Log_Error)
KS_CLIENT_LOG_LEVEL(Log_Warning)
KS_CLIENT_LOG_LEVEL(Log_Info)
KS_CLIENT_LOG_LEVEL(Log_Debug)
#undef KS_CLIENT_LOG_LEVEL

void ClientCommon_Linux::KS_Callback_Logger(const char* text)
{
    WriteLine(text != nullptr ? text : "");
}

void ClientCommon_Linux::KS_Callback_LoggerError(const char* text)
{
    WriteLine(text != nullptr ? text : "");
}

void ClientCommon_Linux::OpenUrlCallback(const char* text)
{
    if (text == nullptr || !IsWebURL(text) || !HasHost(text) || HasControlCharacter(text) ||
        !Utf8Text::IsValid(text, std::strlen(text))) {
        return;
    }
    DesktopURLOpener::Open(text);
}

} // namespace KS
