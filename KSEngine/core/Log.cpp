/*
 * Turns printf-style messages into tagged lines and passes them to the host's log or error
 * callback, or to stderr when none is set. The four logging functions differ in channel, size
 * limits and prefix; Emit formats for them and Deliver looks up the target afresh for each line.
 * Both asserts return before any formatting when their condition holds.
 */
#include "core/Log.h"

#include "core/HostCallbacks.h"

#include <cstdarg>
#include <cstdio>

namespace KS {

namespace {

using Channel = HostCallbacks::Log HostCallbacks::*;

void Deliver(Channel channel, const char* line)
{
    // The temporary shared pointer keeps the block alive until the callback is copied out, even if
    // another thread swaps blocks meanwhile.
    HostCallbacks::Log target = (*HostCallbacks::Current()).*channel;
    if (target != nullptr) {
        target(line);
    } else {
        std::fprintf(stderr, "%s\n", line);
    }
}

// Formats the message within messageLimit bytes, then the line within lineLimit:
// "file:line: message", or "prefix: message (file:line)" for assertions.
// Cutting over-long lines is intended, so the truncation warning says nothing
// here (a warning of g++'s alone: clang has no such group).
#pragma GCC diagnostic push
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wformat-truncation"
#endif
void Emit(Channel channel, size_t messageLimit, size_t lineLimit, const char* prefix,
          const char* format, const char* file, int line, va_list arguments)
{
    // The limits passed in must not exceed these buffers. With 4096 and 2048, a 3000-character
    // message passes the first step whole and the second cuts the line to 2047 characters.
    char message[4096];
    std::vsnprintf(message, messageLimit, format, arguments);
    char text[2048];
    if (prefix == nullptr) {
        std::snprintf(text, lineLimit, "%s:%d: %s", FileNameFromPath(file), line, message);
    } else {
        std::snprintf(text, lineLimit, "%s: %s (%s:%d)", prefix, message, FileNameFromPath(file), line);
    }
    Deliver(channel, text);
}
#pragma GCC diagnostic pop

} // namespace

const char* FileNameFromPath(const char* path)
{
    if (path == nullptr) {
        return "";
    }
    const char* end = path;
    while (*end != '\0') {
        ++end;
    }
    // Testing the character before the cursor makes "a/b.cpp" stop at "b.cpp", and a path ending
    // in a separator give an empty string.
    for (const char* cursor = end; cursor != path; --cursor) {
        if (cursor[-1] == '/' || cursor[-1] == '\\') {
            return cursor;
        }
    }
    return path;
}

void LogMessage(const char* format, const char* file, int line, ...)
{
    va_list arguments;
    va_start(arguments, line);
    Emit(&HostCallbacks::log, 4096, 2048, nullptr, format, file, line, arguments);
    va_end(arguments);
}

void LogError(const char* format, const char* file, int line, ...)
{
    va_list arguments;
    va_start(arguments, line);
    Emit(&HostCallbacks::error, 1024, 1024, nullptr, format, file, line, arguments);
    va_end(arguments);
}

void Assert(bool condition, const char* format, const char* file, int line, ...)
{
    if (condition) {
        return;
    }
    va_list arguments;
    va_start(arguments, line);
    Emit(&HostCallbacks::error, 1024, 1024, "ASSERT FAILED", format, file, line, arguments);
    va_end(arguments);
}

void AssertWarning(bool condition, const char* format, const char* file, int line, ...)
{
    if (condition) {
        return;
    }
    va_list arguments;
    va_start(arguments, line);
    // Unlike Assert, a failed condition here goes to the log channel, not the error one.
    Emit(&HostCallbacks::log, 1024, 1024, "WARNING ASSERT", format, file, line, arguments);
    va_end(arguments);
}

} // namespace KS
