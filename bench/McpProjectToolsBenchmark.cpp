// The project tools an agent reads most, over real HTTP on 127.0.0.1 with
// their bodies run on the main thread through the dispatch, beside the same
// work done plainly on one thread:
// - get_log's default page (the newest 200 lines) of a log of 10,000 to
//   1,000,000 lines, beside a pread loop over the index and log files that
//   writes the same lines as JSON. Goal 1.5x, flat in the log's length.
// - get_log with a text filter that one line of 1,000,000 matches, beside
//   both files read once and scanned in memory. Goal 3x.
// - get_project_settings of a project with 200 virtual buttons and 50 export
//   targets, beside the same JSON built from arrays in memory. Goals 2x and
//   under 16.7 ms (one 60 Hz frame).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "McpBenchSession.h"
#include "ToolCallTiming.h"
#include "api/DebugLogCommands.h"
#include "api/ExportCommands.h"
#include "api/VirtualInputCommands.h"
#include "core/DebugLogFiles.h"
#include "core/TempFolder.h"
#include "mcp/json.h"
#include "mcpserver/MCPServer.h"
#include "mcpserver/ToolCatalogue.h"
#include "shell/EditorUI.h"
#include "support/EditorTestRoot.h"

namespace {

// Both floors stop once they have taken this many lines, so it has to match the page size get_log
// uses when the request names none.
constexpr int kPage = 200;
// Bit t set means lines of tag t are shown. Bits 0 to 10 are all set except bit 2, so of the tags
// WriteLog uses only "Idle" is left out, one line in eleven.
constexpr uint64_t kDefaultMask = 0x307FB;
constexpr const char* kNeedle = "needle";
constexpr const char* kLogPage =
    R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"name":"get_log","arguments":{}}})";
// The filter is in upper case while the log holds the word in lower case, so a hit depends on
// matching without regard to case, as the floor also does.
constexpr const char* kLogSearch =
    R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"name":"get_log","arguments":{"text":"NEEDLE"}}})";
constexpr const char* kSettings =
    R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"name":"get_project_settings","arguments":{}}})";
// The position is the tag number. The eleven entries go with the n % 11 in LineText and WriteLog
// and with the bound in Entry, so all of them change together.
constexpr const char* kTagNames[] = {"", "Start", "Idle", "Trigger", "Click", "Drag", "Hover", "Enabled", "Focus",
                                     "Animation", "Dialog"};

// Line n: a played game's line of a tag cycling through 0 to 10, one of them holding the needle.
std::string LineText(int n, int lines)
{
    const int tag = n % 11;
    std::string text = "[" + std::to_string(n) + " (" + std::to_string(n / 60) + ")] ";
    text += tag == 0 ? "" : std::string(kTagNames[tag]) + ": ";
    text += n == lines / 3 ? "the needle is here" : "Object " + std::to_string(n % 97) + " ran its sequence";
    return text;
}

// The log pair as a played game leaves it, written in one pass.
void WriteLog(const std::string& base, int lines)
{
    std::ofstream index(base + ".idx", std::ios::binary);
    std::ofstream log(base + ".log", std::ios::binary);
    // Running byte position in the log file. It stays true only because both streams are binary,
    // so no newline is translated on the way out.
    uint64_t offset = 0;
    for (int n = 0; n < lines; ++n) {
        // The newline belongs to the text before it is measured, so the recorded length counts it
        // and readers take one off.
        const std::string text = LineText(n, lines) + "\n";
        uint8_t record[KS::DebugLogFiles::kRecordSize];
        // Lowest byte first, whatever the machine's own order: offset 300 becomes 0x2C, 0x01 and
        // six zeros. Decode reverses this, and the floors step through the index by 12 bytes a
        // record.
        for (int i = 0; i < 8; ++i) {
            record[i] = uint8_t(offset >> (8 * i));
        }
        const uint16_t length = uint16_t(text.size());
        const uint16_t tag = uint16_t(n % 11);
        record[8] = uint8_t(length), record[9] = uint8_t(length >> 8);
        record[10] = uint8_t(tag), record[11] = uint8_t(tag >> 8);
        index.write(reinterpret_cast<const char*>(record), sizeof(record));
        log << text;
        offset += text.size();
    }
}

// The editor's MCP server with the whole catalogue, the log of so many lines
// named for the editor root, and an agent's session.
class ProjectToolsBench {
public:
    explicit ProjectToolsBench(int lines) : mBase(mFolder.Path() + "/Last Run Log")
    {
        if (lines > 0) {
            WriteLog(mBase, lines);
            // WriteLog's streams closed when it returned, so both files are complete before the
            // editor is pointed at them.
            SetDebugFileName(mBase.c_str());
        }
        mServer.Start(0);
        // The port is known only once the server has started, which is why the session is made
        // here and held by pointer instead of being built as a plain member.
        mAgent = std::make_unique<McpAgentSession>(mServer.GetPort());
    }
    ~ProjectToolsBench()
    {
        // The session goes first, while its server still runs. Left to member destruction it would
        // close only after Stop, since members are destroyed after this body.
        mAgent.reset();
        mServer.Stop();
    }
    KS::MCPServer& Server() { return mServer; }
    McpAgentSession& Agent() { return *mAgent; }
    const std::string& Base() const { return mBase; }

private:
    // Members are built in this order and destroyed in reverse: mBase is made from mFolder's path
    // and mServer from mEditor, so each must follow what it uses.
    QuietMcpLog mQuiet;
    EditorTestRoot mRoot;
    TempFolder mFolder;
    std::string mBase;
    KS::EditorUI mEditor;
    KS::MCPServer mServer{mEditor, KS::ToolCatalogue::Register};
    std::unique_ptr<McpAgentSession> mAgent;
};

// One index entry in memory. It is filled by Decode and not read straight from the file, because
// alignment can make the struct larger than the 12 bytes stored.
struct Record {
    uint64_t offset;
    uint16_t length;
    uint16_t tag;
};

// Needs 12 readable bytes. The offset is gathered with |=, so the record has to start zeroed.
Record Decode(const uint8_t* bytes)
{
    Record record = {};
    for (int i = 0; i < 8; ++i) {
        record.offset |= uint64_t(bytes[i]) << (8 * i);
    }
    record.length = uint16_t(bytes[8] | (bytes[9] << 8));
    record.tag = uint16_t(bytes[10] | (bytes[11] << 8));
    return record;
}

mcp::json Entry(int index, uint16_t tag, std::string text)
{
    // A tag beyond the table gets an empty name, which also keeps the lookup inside the array.
    return {{"index", index}, {"tag", tag < 11 ? kTagNames[tag] : ""}, {"message", std::move(text)}};
}

// Serialises twice: the result becomes a JSON string inside the text item, so its quotes are
// escaped again by the outer dump. The total is the count of all lines in the log, not of the
// entries returned.
std::string Answer(mcp::json entries, int total)
{
    mcp::json result = {{"entries", std::move(entries)}, {"totalLog", total}};
    return mcp::json::array({{{"type", "text"}, {"text", result.dump()}}}).dump();
}

void BM_LogPageThroughDispatch(benchmark::State& state)
{
    ProjectToolsBench bench(int(state.range(0)));
    TimeThroughMainThread(state, bench.Server(), [&] { return bench.Agent().Post(kLogPage); });
}
// The two lengths are a hundredfold apart, so a cost that grows with the log shows up between
// them.
BENCHMARK(BM_LogPageThroughDispatch)->Unit(benchmark::kMicrosecond)->Arg(10000)->Arg(1000000)->Iterations(300);

// The floor: the newest lines the default mask shows, read record by record and line by line with pread.
void BM_LogPageFloor(benchmark::State& state)
{
    // The floor never posts to this server; it needs the bench for the log files it writes.
    ProjectToolsBench bench(int(state.range(0)));
    const int index = ::open((bench.Base() + ".idx").c_str(), O_RDONLY | O_CLOEXEC);
    const int log = ::open((bench.Base() + ".log").c_str(), O_RDONLY | O_CLOEXEC);
    // Integer division drops an incomplete last record. Moving the file position does no harm, as
    // each pread gives its own offset.
    const int total = int(::lseek(index, 0, SEEK_END) / 12);
    std::vector<double> times;
    size_t bytes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::vector<std::pair<int, Record>> taken;
        // Walks back from the newest line. In both logs 220 index records yield the 200 shown
        // lines, twenty of them having the hidden tag, so the work does not depend on the length.
        for (int n = total - 1; n >= 0 && int(taken.size()) < kPage; --n) {
            uint8_t raw[12];
            if (::pread(index, raw, sizeof(raw), off_t(n) * 12) != 12) {
                break;
            }
            const Record record = Decode(raw);
            // The & 63 keeps the shift below the mask's 64 bits, past which it would be undefined.
            if ((kDefaultMask >> (record.tag & 63)) & 1) {
                taken.emplace_back(n, record);
            }
        }
        mcp::json entries = mcp::json::array();
        // Lines were taken newest first; going through them in reverse puts the oldest of the page
        // first.
        for (auto line = taken.rbegin(); line != taken.rend(); ++line) {
            char text[1024];
            const ssize_t read = ::pread(log, text, line->second.length - 1, off_t(line->second.offset));
            // A failed read returns -1, which is clamped to 0 and gives an empty message.
            entries.push_back(Entry(line->first, line->second.tag, std::string(text, size_t(std::max<ssize_t>(read, 0)))));
        }
        const std::string reply = Answer(std::move(entries), total);
        times.push_back(MicrosecondsSince(start));
        bytes = reply.size();
        benchmark::DoNotOptimize(reply.data());
    }
    ::close(index);
    ::close(log);
    ReportTimes(state, times, bytes);
}
BENCHMARK(BM_LogPageFloor)->Unit(benchmark::kMicrosecond)->Arg(10000)->Arg(1000000)->Iterations(300);

void BM_LogSearchThroughDispatch(benchmark::State& state)
{
    ProjectToolsBench bench(1000000);
    TimeThroughMainThread(state, bench.Server(), [&] { return bench.Agent().Post(kLogSearch); });
}
// With a single match the page never fills, so a search has to go through the whole log; hence
// milliseconds and few iterations.
BENCHMARK(BM_LogSearchThroughDispatch)->Unit(benchmark::kMillisecond)->Iterations(10);

// The floor: both files read once, every shown line's text searched in memory.
void BM_LogSearchFloor(benchmark::State& state)
{
    ProjectToolsBench bench(1000000);
    std::vector<double> times;
    size_t bytes = 0;
    for (auto _ : state) {
        // The clock starts before the files are opened, so reading them counts towards the floor.
        const auto start = std::chrono::steady_clock::now();
        std::ifstream indexFile(bench.Base() + ".idx", std::ios::binary);
        // The extra parentheses around the first iterator stop the line from being parsed as a
        // function declaration.
        const std::string index((std::istreambuf_iterator<char>(indexFile)), std::istreambuf_iterator<char>());
        std::ifstream logFile(bench.Base() + ".log", std::ios::binary);
        const std::string log((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
        const int total = int(index.size() / 12);
        const std::string needle = kNeedle;
        std::vector<std::pair<int, Record>> taken;
        for (int n = total - 1; n >= 0 && int(taken.size()) < kPage; --n) {
            const Record record = Decode(reinterpret_cast<const uint8_t*>(index.data()) + size_t(n) * 12);
            if (((kDefaultMask >> (record.tag & 63)) & 1) == 0) {
                continue;
            }
            const char* text = log.data() + record.offset;
            const char* end = text + record.length - 1;
            // Only the log's character is lowered, so kNeedle must itself be lower case. The cast
            // is needed because tolower is undefined for negative char values.
            if (std::search(text, end, needle.begin(), needle.end(), [](char a, char b) {
                    return std::tolower(static_cast<unsigned char>(a)) == b;
                }) != end) {
                taken.emplace_back(n, record);
            }
        }
        mcp::json entries = mcp::json::array();
        for (auto line = taken.rbegin(); line != taken.rend(); ++line) {
            // Text is copied only for lines that matched; the scan itself works on pointers into
            // the loaded log.
            entries.push_back(
                Entry(line->first, line->second.tag, log.substr(line->second.offset, line->second.length - 1)));
        }
        const std::string reply = Answer(std::move(entries), total);
        times.push_back(MicrosecondsSince(start));
        bytes = reply.size();
        benchmark::DoNotOptimize(reply.data());
    }
    ReportTimes(state, times, bytes);
}
BENCHMARK(BM_LogSearchFloor)->Unit(benchmark::kMillisecond)->Iterations(10);

constexpr int kButtons = 200;
constexpr int kTargets = 50;

// The commands take no project argument and act on the current one, so a bench with its editor
// root must exist before this is called.
void FillProject()
{
    for (int n = 0; n < kButtons; ++n) {
        const uint64_t button = AddVirtualButton();
        SetVirtualButtonInfo(button, ("Button " + std::to_string(n)).c_str(), n % 4, n % 2 == 0);
        // The multiplication wraps on purpose and scatters bits over a 60-bit key mask, so buttons
        // hold differing sets of keys; button 0 has none. BM_SettingsFloor repeats the expression
        // and must keep the same one.
        SetVirtualButtonButtons(button, uint64_t(n) & 0x3FFF, (uint64_t(n) * 0x9E3779B97F4A7C15ull) & ((uint64_t(1) << 60) - 1),
                                uint64_t(n) & 7);
    }
    for (int n = 0; n < kTargets; ++n) {
        const uint64_t target = AddExportTarget();
        SetExportTargetType(target, n % 5);
        SetExportTargetName(target, ("Target " + std::to_string(n)).c_str());
    }
}

void BM_SettingsThroughDispatch(benchmark::State& state)
{
    // Zero lines means no log is written or named, as the settings do not need one.
    ProjectToolsBench bench(0);
    FillProject();
    TimeThroughMainThread(state, bench.Server(), [&] { return bench.Agent().Post(kSettings); });
}
BENCHMARK(BM_SettingsThroughDispatch)->Unit(benchmark::kMicrosecond)->Iterations(300);

// The floor: the same settings object built from plain arrays already in memory.
void BM_SettingsFloor(benchmark::State& state)
{
    // Holds values already in the form the reply shows, such as key names instead of a mask, so
    // the timed loop only builds and serialises JSON.
    struct Button {
        std::string name;
        int controller;
        std::vector<std::string> keys;
        bool all;
    };
    std::vector<Button> buttons;
    for (int n = 0; n < kButtons; ++n) {
        // The controller is counted from 1 here and from 0 in FillProject: button 5 is set with 1
        // and listed as 2.
        Button button{"Button " + std::to_string(n), n % 4 + 1, {}, n % 2 == 0};
        const uint64_t keys = (uint64_t(n) * 0x9E3779B97F4A7C15ull) & ((uint64_t(1) << 60) - 1);
        for (int key = 0; key < 60; ++key) {
            // Button 1's mask ends in hex 5, so its list starts with "Key 0" and "Key 2".
            if ((keys >> key) & 1) {
                button.keys.push_back("Key " + std::to_string(key));
            }
        }
        buttons.push_back(std::move(button));
    }
    std::vector<std::string> targets;
    for (int n = 0; n < kTargets; ++n) {
        targets.push_back("Target " + std::to_string(n));
    }
    std::vector<double> times;
    size_t bytes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        mcp::json settings = {{"title", "Bench"}, {"company", ""}, {"copyright", ""}, {"firstScene", ""},
                              {"stageWidth", 1024}, {"stageHeight", 768}, {"originLocation", "Center"},
                              {"resizeBehavior", "Preserve Aspect"}, {"gridUnits", 50}, {"rulerUnits", 100},
                              {"antiAliasing", false}};
        settings["clocks"] = mcp::json::array({{{"index", 0}, {"name", "Default"}, {"timeScale", 1.0}}});
        mcp::json list = mcp::json::array();
        for (size_t n = 0; n < buttons.size(); ++n) {
            // Identifiers are written as strings, button 5 getting "1000000000005"; targets count
            // from a different base, so the two ranges do not overlap.
            list.push_back({{"identifier", std::to_string(n + 1000000000000ull)}, {"name", buttons[n].name},
                            {"controller", buttons[n].controller}, {"buttons", mcp::json::array()},
                            {"keys", buttons[n].keys}, {"mouseButtons", mcp::json::array()},
                            {"requireAllButtons", buttons[n].all}});
        }
        settings["virtualButtons"] = std::move(list);
        settings["virtualAxes"] = mcp::json::array();
        settings["achievements"] = mcp::json::array();
        mcp::json exports = mcp::json::array();
        for (size_t n = 0; n < targets.size(); ++n) {
            exports.push_back({{"identifier", std::to_string(n + 2000000000000ull)}, {"name", targets[n]},
                               {"type", "Windows"}, {"firstScene", ""}, {"clampImages", false},
                               {"maxImageDimension", 0}, {"steamAppID", 0}});
        }
        settings["exportTargets"] = std::move(exports);
        settings["signingIdentities"] = mcp::json::array();
        // Wrapped and dumped twice in the same way as Answer does, so the cost of escaping the
        // inner text is part of the floor.
        const std::string reply = mcp::json::array({{{"type", "text"}, {"text", settings.dump()}}}).dump();
        times.push_back(MicrosecondsSince(start));
        bytes = reply.size();
        benchmark::DoNotOptimize(reply.data());
    }
    ReportTimes(state, times, bytes);
}
BENCHMARK(BM_SettingsFloor)->Unit(benchmark::kMicrosecond)->Iterations(300);

} // namespace
