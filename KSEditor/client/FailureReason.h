#pragma once

#include <mutex>
#include <string>

namespace KS {

// Why the last thing asked of the engine failed, as its log said it: the
// first error line since Start, without the source location in front, for
// the alert that tells the user. Error lines come from any thread.
class FailureReason {
public:
    // From the engine's error logger.
    static void Record(const char* line);
    // Before the engine is asked: earlier lines are forgotten.
    static void Start();
    // The message with the reason after it, ended with a full stop; the
    // message alone, ended, when the log said nothing.
    static std::string Explain(const std::string& message);

private:
    static std::mutex sMutex;
    static std::string sReason;  // empty: no error line since Start
    static bool sRecording;      // only lines after a Start count
};

} // namespace KS
