/*
 * Keeps one error line between Start and Explain, under a mutex because the logger may call from
 * other threads. Start clears the old line and opens recording, Record keeps the first line that
 * leaves some text, and Explain closes recording and builds the sentence.
 */
#include "client/FailureReason.h"

#include <cctype>

namespace KS {

std::mutex FailureReason::sMutex;
std::string FailureReason::sReason;
bool FailureReason::sRecording = false;

namespace {

// "File.cpp:123: text" -> "text"; other lines as they are.
std::string WithoutLocation(const std::string& line)
{
    const size_t colon = line.find(": ");
    if (colon == std::string::npos) {
        return line;
    }
    // In "File.cpp:123: text" the first ": " is at 12 and the colon before it at 8, so 9 to 11
    // must be digits and the text starts at 14. A space before the number's colon marks ordinary
    // prose, which is kept whole.
    const size_t number = line.rfind(':', colon - 1);
    if (number == std::string::npos || number + 1 == colon || line.find(' ') < number) {
        return line;
    }
    for (size_t i = number + 1; i < colon; ++i) {
        if (std::isdigit(static_cast<unsigned char>(line[i])) == 0) {
            return line;
        }
    }
    return line.substr(colon + 2);
}

} // namespace

void FailureReason::Record(const char* line)
{
    std::lock_guard<std::mutex> lock(sMutex);
    if (sRecording && sReason.empty() && line != nullptr) {
        sReason = WithoutLocation(line);
    }
}

void FailureReason::Start()
{
    std::lock_guard<std::mutex> lock(sMutex);
    sReason.clear();
    sRecording = true;
}

std::string FailureReason::Explain(const std::string& message)
{
    std::string reason;
    {
        std::lock_guard<std::mutex> lock(sMutex);
        reason = sReason;
        sRecording = false;
    }
    while (!reason.empty() && (reason.back() == '.' || reason.back() == ' ' || reason.back() == '\n')) {
        reason.pop_back();
    }
    return reason.empty() ? message + "." : message + ": " + reason + ".";
}

} // namespace KS
