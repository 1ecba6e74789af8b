#include "platform/ALSAMessages.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>

#include <dlfcn.h>

#include "core/Log.h"

namespace KS {

namespace {

// The library's handler type and setter, as its header declares them.
using ErrorHandler = void (*)(const char* file, int line, const char* function, int error, const char* format, ...);
using SetErrorHandler = int (*)(ErrorHandler handler);

// Without a sound card every open evaluates the library's configuration
// and complains a dozen times; the audio output logs what failed, so only
// the first complaint is kept, as a hint.
std::atomic<bool> sLogged{false};

void LogMessage(const char* file, int line, const char* function, int error, const char* format, ...)
{
    (void)file;
    (void)line;
    (void)error;
    if (sLogged.exchange(true)) {
        return;
    }
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    if (std::vsnprintf(text, sizeof(text), format, arguments) < 0) {
        text[0] = '\0';
    }
    va_end(arguments);
    KS_LOG("ALSA (%s): %s; its further messages are not shown", function != nullptr ? function : "", text);
}

} // namespace

void ALSAMessages::SendToLog()
{
    // Held open for good: the handler must outlive every use of the library.
    static void* sLibrary = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (sLibrary == nullptr) {
        return;
    }
    auto set = reinterpret_cast<SetErrorHandler>(dlsym(sLibrary, "snd_lib_error_set_handler"));
    if (set != nullptr) {
        set(&LogMessage);
    }
}

} // namespace KS
