/*
 * Gathers error lines from two logger callbacks and, on request, from the debug log into one
 * shared list and count. The constructor clears both before it installs the callbacks, and the
 * destructor detaches them.
 */
#include "sample/ErrorLineCollector.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "api/HostInterface.h"
#include "core/DebugManager.h"
#include "core/RootServices.h"

namespace {

// The callbacks are plain functions: what they gather lives here.
std::vector<std::string> sLines;
size_t sCount = 0;

// Counts each line but stores only the first 32, so a flood of errors cannot grow the list: after
// 40 lines Count gives 40 and Text holds 32.
void Keep(const char* line)
{
    ++sCount;
    if (sLines.size() < ErrorLineCollector::kKeptLines) {
        sLines.emplace_back(line != nullptr ? line : "");
    }
}

bool ReportsError(const std::string& line)
{
    std::string lower(line);
    // The parameter is unsigned because std::tolower is undefined for negative values, which a
    // plain char can hold for bytes above 127.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return lower.find("error") != std::string::npos || line.find("WARNING ASSERT") != std::string::npos;
}

// Every line still reaches stderr, as it does without callbacks.
void OnMessage(const char* line)
{
    if (line == nullptr) {
        return;
    }
    std::fprintf(stderr, "%s\n", line);
    if (ReportsError(line)) {
        Keep(line);
    }
}

void OnError(const char* line)
{
    std::fprintf(stderr, "%s\n", line != nullptr ? line : "");
    Keep(line);
}

} // namespace

ErrorLineCollector::ErrorLineCollector()
{
    sLines.clear();
    sCount = 0;
    SetLoggerCallbacks(OnMessage, OnError);
}

ErrorLineCollector::~ErrorLineCollector()
{
    SetLoggerCallbacks(nullptr, nullptr);
}

// Keeps no note of what it has read: a second call adds the matching lines still in the log again.
void ErrorLineCollector::CollectDesignerErrors()
{
    KS::Handle<KS::DebugManager> debug = KS::RootServices::Current().Get<KS::DebugManager>();
    if (!debug.Valid()) {
        return;
    }
    const int32_t count = debug->GetTotalLogCount();
    for (int32_t n = 0; n < count; ++n) {
        if (debug->GetLogTagAbsolute(n) == KS::kDebugTagError) {
            Keep(debug->GetLogTextAbsolute(n));
        }
    }
}

size_t ErrorLineCollector::Count() const
{
    return sCount;
}

std::string ErrorLineCollector::Text() const
{
    std::string text;
    for (const std::string& line : sLines) {
        text += line;
        text += '\n';
    }
    return text;
}
