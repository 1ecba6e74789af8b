// The data tools as agents call them, over real HTTP on 127.0.0.1 through the
// main-thread dispatch, each beside a floor of the same work done plainly on
// one thread in the same run:
// - get_variable_list over 10,000 project variables, a page of 200 with a
//   "name" filter, beside GetVariableNames with the page built and dumped.
//   Goals: 1.5x, 99th percentile under 16.7 ms (one 60 Hz frame).
// - get_list_contents of a 1,000 x 20 list beside the getters in a plain loop
//   and the dump. Goal 1.5x.
// - A set_list_entry batch of 10,000 cell writes beside 10,000
//   SetListEntryValue calls. Goal 2x.
// - get_text_database_entries of 10,000 keys beside the getters and the dump.
//   Goal 1.5x.
// - get_project_files over 10,000 files with a glob and a MIME filter beside
//   the same collection, filtering and dump. Goal 1.5x.
// - "resources/read" of a 16 MiB file beside one read and Base64. Goal 1.2x.
#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "McpBenchSession.h"
#include "ToolCallTiming.h"
#include "api/ListCommands.h"
#include "api/TextDatabaseCommands.h"
#include "api/VariableCommands.h"
#include "assets/AssetDatabase.h"
#include "core/EngineUtilities.h"
#include "core/PosixFile.h"
#include "mcp/json.h"
#include "mcpserver/MCPServer.h"
#include "mcpserver/ProjectFileTools.h"
#include "mcpserver/ToolCatalogue.h"
#include "platform/FileDescription.h"
#include "shell/EditorUI.h"
#include "support/EditorTestRoot.h"

namespace {

constexpr int kVariables = 10000;
constexpr int kListRows = 1000;
constexpr int kListColumns = 20;
// Each of the batch's 100 cells is written 100 times: a list's undo step holds
// the whole list, so 10,000 distinct cells would make steps of 10,000 cells each.
constexpr int kBatchRows = 10;
constexpr int kBatchColumns = 10;
constexpr int kBatchPasses = 100;
constexpr int kTextKeys = 10000;
constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 100;
// 16 x 1,048,576 = 16,777,216 bytes. The cast comes before the shift so that the arithmetic is
// done in size_t.
constexpr size_t kBigFile = size_t(16) << 20;
// The source given to the calls that create, write and read the variables and lists. The tools'
// requests name the same source as "project".
constexpr int kProject = 1;

// Builds the request as finished text. The benchmarks call it before timing starts, so each
// iteration posts the same bytes and the agent's side adds no JSON work.
std::string ToolCall(const std::string& tool, const mcp::json& arguments)
{
    return mcp::json({{"jsonrpc", "2.0"},
                      {"id", 9},
                      {"method", "tools/call"},
                      {"params", {{"name", tool}, {"arguments", arguments}}}})
        .dump();
}

// The times of the iterations of body, which gives the size of what it made.
template <typename Body>
void TimePlainly(benchmark::State& state, const Body& body)
{
    // One time is kept per iteration because ReportTimes sorts them and picks by position: of 300
    // times the median is at index 150 and the 99th percentile at 297, while of 20 the percentile
    // is at 19, the slowest.
    std::vector<double> times;
    size_t bytes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        bytes = body();
        // The clock is read before push_back can grow the vector. The locals of body are already
        // destroyed by then, so freeing its JSON and strings counts as part of the work.
        times.push_back(MicrosecondsSince(start));
    }
    ReportTimes(state, times, bytes);
}

// An editor root on a project folder of its own: 10,000 project variables,
// a 1,000 x 20 project list and one of 10 x 10 for the batch, a "Default"
// text database of 10,000 keys, a listing of 10,000 files beside one real
// file of 16 MiB; the editor's MCP server with the whole catalogue, and an
// agent's session over one keep-alive connection.
class DataBench {
public:
    DataBench()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "ks-bench-XXXXXX").string();
        // mkdtemp replaces the six X's in the string's own buffer, so pattern names the new folder
        // afterwards. The slash is added because the paths below are made by joining strings.
        if (mkdtemp(pattern.data()) != nullptr) {
            mFolder = pattern + "/";
        }
        // Comes before the text database is loaded, which needs its file on disk. The root folder
        // is also set first, since the load gets only a bare file name.
        WriteFiles();
        mRoot.Root().Get<KS::AssetDatabase>()->mRootFolder = mFolder;
        mRoot.SelectEmptyScene();
        LoadTextDatabaseFromFilename("Text Database.txt");
        // Made through the commands: the engine's own headers clash with the shell's widgets.
        for (int i = 0; i < kVariables; ++i) {
            // Variable i is named "Variable i" and holds i; the filter of the variable benchmarks
            // relies on these names.
            SetVariableValue(CreateNewVariable(("Variable " + std::to_string(i)).c_str(), kProject), kProject, i);
        }
        mList = MakeList("Contents", kListRows, kListColumns);
        mBatchList = MakeList("Batch", kBatchRows, kBatchColumns);
        FillListing(mEditor.GetProjectListing());
        // Started once the data is in place, and before the session, whose constructor already
        // sends its handshake. Port 0 conventionally asks the system for a free port, so the real
        // one is read back with GetPort.
        mServer.Start(0);
        mAgent = std::make_unique<McpAgentSession>(mServer.GetPort());
    }
    ~DataBench()
    {
        // The agent's connection closes first, then the server stops, and only then does the
        // folder go, so no request can be reading files that are being removed.
        mAgent.reset();
        mServer.Stop();
        // This overload of remove_all reports a failure through the code instead of throwing, and
        // an exception leaving a destructor would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(mFolder, ignored);
    }

    KS::MCPServer& Server() { return mServer; }
    KS::EditorUI& Editor() { return mEditor; }
    McpAgentSession& Agent() { return *mAgent; }
    uint64_t List() const { return mList; }
    uint64_t BatchList() const { return mBatchList; }
    std::string BigFile() const { return mFolder + "big.bin"; }

private:
    // Both streams flush and close when the function returns, so the files are complete before the
    // constructor goes on to use them.
    void WriteFiles()
    {
        std::ofstream text(mFolder + "Text Database.txt", std::ios::binary);
        for (int i = 0; i < kTextKeys; ++i) {
            if (i % 1000 == 0) {
                text << "### Chapter " << i / 1000 << "\n";
            }
            text << "Line " << i << "=The text that line " << i << " shows, with a few words more ## note\n";
        }
        std::ofstream big(BigFile(), std::ios::binary);
        // One mebibyte written 16 times, so the setup never holds the whole file in memory.
        const std::string chunk(1 << 20, 'k');
        for (size_t written = 0; written < kBigFile; written += chunk.size()) {
            big << chunk;
        }
    }
    static uint64_t MakeList(const char* name, int rows, int columns)
    {
        const uint64_t id = CreateNewList(name, kProject, 0);
        for (int row = 0; row < rows; ++row) {
            ListInsertRow(-1, id, kProject, 0, row);
        }
        // Starts at 1 because an inserted row is counted on to bring its first cell: 20 columns
        // take 19 insertions. The rows are made first, as each insertion widens the rows that
        // exist.
        for (int column = 1; column < columns; ++column) {
            ListInsertColumnToAllRows(id, kProject, 0);
        }
        return id;
    }
    // 10,000 files in 100 folders, as the client lists them, then the real one.
    void FillListing(KS::FolderDescription& listing) const
    {
        listing.fullPath = mFolder;
        for (int folder = 0; folder < kFolders; ++folder) {
            auto child = std::make_unique<KS::FolderDescription>();
            child->name = "Folder " + std::to_string(folder);
            child->relativePath = child->name + "/";
            child->fullPath = mFolder + child->relativePath;
            for (int file = 0; file < kFilesPerFolder; ++file) {
                auto item = std::make_unique<KS::FileDescription>();
                // Even numbers are images and odd ones sounds, so each folder of 100 has 50 files
                // that a "*.png" glob can match.
                item->extension = file % 2 == 0 ? "png" : "wav";
                item->name = "File " + std::to_string(file) + "." + item->extension;
                item->relativePath = child->relativePath + item->name;
                item->fullPath = mFolder + item->relativePath;
                // A plain pointer to the folder that owns the file. It stays valid when child is
                // moved into the listing, because moving a unique_ptr leaves the object at its
                // address.
                item->parent = child.get();
                child->children.push_back(std::move(item));
            }
            listing.children.push_back(std::move(child));
        }
        auto big = std::make_unique<KS::FileDescription>();
        big->name = "big.bin";
        big->extension = "bin";
        big->relativePath = big->name;
        big->fullPath = BigFile();
        // Points at the listing itself, which must therefore stay where it is; the editor owns it
        // and outlives its children.
        big->parent = &listing;
        listing.children.push_back(std::move(big));
    }

    // Members are built in this order and destroyed in reverse. The log is silenced before the
    // server exists and until after it is gone, and the server, which is given the editor, is
    // destroyed before it.
    QuietMcpLog mQuiet;
    std::string mFolder;
    EditorTestRoot mRoot;
    KS::EditorUI mEditor;
    KS::MCPServer mServer{mEditor, KS::ToolCatalogue::Register};
    std::unique_ptr<McpAgentSession> mAgent;
    uint64_t mList = 0;
    uint64_t mBatchList = 0;
};

// Shared by the HTTP benchmarks. A request counts by the size of its reply's body, and Post gives
// 0 for a failed connection or any status but 200.
void Through(benchmark::State& state, DataBench& bench, const std::string& request)
{
    TimeThroughMainThread(state, bench.Server(), [&] { return bench.Agent().Post(request); });
}

// --- Variables ---

const mcp::json kVariablePage = {{"name", "variable 1"}, {"limit", 200}};

void BM_VariableListOverHttp(benchmark::State& state)
{
    DataBench bench;
    Through(state, bench, ToolCall("get_variable_list", kVariablePage));
}
BENCHMARK(BM_VariableListOverHttp)->Unit(benchmark::kMicrosecond)->Iterations(300);

// Only name is lowered, so the caller must pass lowered in lower case already; "Variable 1" as the
// filter would match nothing.
bool ContainsIgnoringCase(const char* name, const std::string& lowered)
{
    std::string text = name;
    for (char& c : text) {
        // tolower is undefined for negative values other than EOF, which a signed char of
        // non-ASCII text would give, hence the cast.
        c = char(std::tolower(static_cast<unsigned char>(c)));
    }
    return text.find(lowered) != std::string::npos;
}

void BM_VariableListFloor(benchmark::State& state)
{
    DataBench bench;
    // Of the variables the bench makes, this matches 1, 10 to 19, 100 to 199 and 1000 to 1999: 1 +
    // 10 + 100 + 1,000 = 1,111.
    const std::string filter = "variable 1";
    TimePlainly(state, [&] {
        const VariableNames names = GetVariableNames(0, false, false);
        mcp::json items = mcp::json::array();
        size_t total = 0;
        for (int32_t i = 0; i < names.count; ++i) {
            const VariableRecord& record = names.records[i];
            // The null test has to come first, as the two after it read the name. Names that begin
            // with '-' are passed over and not counted.
            if (record.name == nullptr || record.name[0] == '-' || !ContainsIgnoringCase(record.name, filter)) {
                continue;
            }
            // Every match is counted but only the first 200 are kept, so the page holds 200 items
            // while totalMatches says 1,111. Values are fetched just for the items kept.
            if (total++ < 200) {
                items.push_back({{"name", record.name},
                                 {"identifier", std::to_string(record.id)},
                                 {"source", "project"},
                                 {"value", GetVariableValue(record.id, record.sourceTag)}});
            }
        }
        // Released after the last use of a record; the page is built from the items alone.
        ReleaseVariableNames(names);
        const mcp::json page = {{"totalMatches", total}, {"offset", 0}, {"items", std::move(items)}};
        const std::string text = page.dump();
        benchmark::DoNotOptimize(text.data());
        return text.size();
    });
}
BENCHMARK(BM_VariableListFloor)->Unit(benchmark::kMicrosecond)->Iterations(300);

// --- Lists ---

void BM_ListContentsOverHttp(benchmark::State& state)
{
    DataBench bench;
    Through(state, bench,
            ToolCall("get_list_contents", {{"listIdentifier", std::to_string(bench.List())}, {"source", "project"}}));
}
BENCHMARK(BM_ListContentsOverHttp)->Unit(benchmark::kMicrosecond)->Iterations(100);

void BM_ListContentsFloor(benchmark::State& state)
{
    DataBench bench;
    const uint64_t list = bench.List();
    TimePlainly(state, [&] {
        mcp::json names = mcp::json::array();
        const int columns = GetListMaxColumnCount(list, kProject, 0);
        for (int column = 0; column < columns; ++column) {
            const char* name = GetListColumnName(column, list, kProject, 0);
            // A column without a name becomes an empty string, because a null pointer cannot be
            // made into a JSON string.
            names.push_back(name != nullptr ? name : "");
        }
        mcp::json rows = mcp::json::array();
        for (int row = 0; row < GetListRowCount(list, kProject, 0); ++row) {
            mcp::json cells = mcp::json::array();
            // The count is asked for row by row, since rows may differ in length, while the column
            // names go up to the longest. Here each of the 1,000 rows has 20 cells, so 20,000 are
            // read.
            for (int column = 0; column < GetListColumnCount(row, list, kProject, 0); ++column) {
                // The type is read and thrown away, as the text written is fixed; DoNotOptimize
                // keeps the call's result in use so that its cost stays in the floor.
                benchmark::DoNotOptimize(GetListEntryType(row, column, list, kProject, 0));
                cells.push_back({{"type", "value"}, {"value", GetListEntryValue(row, column, list, kProject, 0)}});
            }
            rows.push_back(std::move(cells));
        }
        const mcp::json contents = {{"name", GetListName(list, kProject, 0)},
                                    {"identifier", std::to_string(list)},
                                    {"columnNames", std::move(names)},
                                    {"rows", std::move(rows)}};
        const std::string text = contents.dump();
        benchmark::DoNotOptimize(text.data());
        return text.size();
    });
}
BENCHMARK(BM_ListContentsFloor)->Unit(benchmark::kMicrosecond)->Iterations(100);

void BM_ListEntryBatchOverHttp(benchmark::State& state)
{
    DataBench bench;
    mcp::json entries = mcp::json::array();
    for (int pass = 0; pass < kBatchPasses; ++pass) {
        for (int row = 0; row < kBatchRows; ++row) {
            for (int column = 0; column < kBatchColumns; ++column) {
                // The value depends on pass, so each write changes its cell: row 2, column 3 goes
                // from 5.5 to 6.5 and ends at 104.5. The next iteration starts again at 5.5, which
                // is a change too.
                entries.push_back({{"row", row}, {"column", column}, {"value", pass + row + column + 0.5}});
            }
        }
    }
    Through(state, bench,
            ToolCall("set_list_entry", {{"listIdentifier", std::to_string(bench.BatchList())},
                                        {"source", "project"},
                                        {"entries", std::move(entries)}}));
}
BENCHMARK(BM_ListEntryBatchOverHttp)->Unit(benchmark::kMicrosecond)->Iterations(20);

void BM_ListEntryBatchFloor(benchmark::State& state)
{
    DataBench bench;
    const uint64_t list = bench.BatchList();
    TimePlainly(state, [&] {
        for (int pass = 0; pass < kBatchPasses; ++pass) {
            for (int row = 0; row < kBatchRows; ++row) {
                for (int column = 0; column < kBatchColumns; ++column) {
                    SetListEntryValue(row, column, list, kProject, 0, pass + row + column + 0.5);
                }
            }
        }
        // There is no reply here, so the number of writes, 100 x 10 x 10 = 10,000, is what appears
        // as reply_bytes. It can't be compared with the HTTP benchmark's bytes.
        return size_t(kBatchPasses * kBatchRows * kBatchColumns);
    });
}
BENCHMARK(BM_ListEntryBatchFloor)->Unit(benchmark::kMicrosecond)->Iterations(20);

// --- Text databases ---

void BM_TextEntriesOverHttp(benchmark::State& state)
{
    DataBench bench;
    // An explicit empty object, since a default-constructed JSON value would be sent as null. No
    // database is named in the request; the floor reads "Default".
    Through(state, bench, ToolCall("get_text_database_entries", mcp::json::object()));
}
BENCHMARK(BM_TextEntriesOverHttp)->Unit(benchmark::kMicrosecond)->Iterations(100);

void BM_TextEntriesFloor(benchmark::State& state)
{
    DataBench bench;
    TimePlainly(state, [&] {
        const int count = GetTextDatabaseEntryCount("Default");
        const char** keys = GetTextDatabaseEntryList("Default");
        const char** folders = GetTextDatabaseFolderList("Default");
        mcp::json entries = mcp::json::array();
        for (int index = 0; index < count; ++index) {
            // The same index addresses both lists: a folder takes its name from folders, any other
            // entry its key from keys. An entry with a null key keeps just its index and isFolder.
            const bool folder = IsTextEntryAFolder("Default", index);
            mcp::json entry = {{"index", index}, {"isFolder", folder}};
            if (folder) {
                entry["entry"] = folders[index];
            } else if (keys[index] != nullptr) {
                entry["entry"] = keys[index];
                entry["value"] = GetTextDatabaseValue("Default", keys[index]);
                entry["comment"] = GetTextDatabaseComment("Default", keys[index]);
            }
            entries.push_back(std::move(entry));
        }
        const std::string text = entries.dump();
        benchmark::DoNotOptimize(text.data());
        return text.size();
    });
}
BENCHMARK(BM_TextEntriesFloor)->Unit(benchmark::kMicrosecond)->Iterations(100);

// --- Project files and resources ---

void BM_ProjectFilesOverHttp(benchmark::State& state)
{
    DataBench bench;
    // The glob fits folders 1 and 10 to 19, eleven in all, with 50 images each: 550 matches, more
    // than the floor's page of 500.
    Through(state, bench, ToolCall("get_project_files", {{"glob", "Folder 1*/*.png"}, {"mimeType", "image/"}}));
}
BENCHMARK(BM_ProjectFilesOverHttp)->Unit(benchmark::kMicrosecond)->Iterations(300);

void BM_ProjectFilesFloor(benchmark::State& state)
{
    DataBench bench;
    TimePlainly(state, [&] {
        mcp::json files = mcp::json::array();
        CollectProjectFiles(bench.Editor().GetProjectListing(), files);
        mcp::json page = mcp::json::array();
        size_t total = 0;
        for (const mcp::json& file : files) {
            const std::string& uri = file["uri"].get_ref<const std::string&>();
            if (KS::GlobMatch("Folder 1*/*.png", uri.substr(7)) &&
                file["mimeType"].get_ref<const std::string&>().rfind("image/", 0) == 0 && total++ < 500) {
                page.push_back(file);
            }
        }
        const std::string text =
            mcp::json({{"totalMatches", total}, {"offset", 0}, {"files", page}, {"nextOffset", 500}}).dump();
        benchmark::DoNotOptimize(text.data());
        return text.size();
    });
}
BENCHMARK(BM_ProjectFilesFloor)->Unit(benchmark::kMicrosecond)->Iterations(300);

void BM_ResourceReadOverHttp(benchmark::State& state)
{
    DataBench bench;
    Through(state, bench,
            mcp::json({{"jsonrpc", "2.0"}, {"id", 5}, {"method", "resources/read"}, {"params", {{"uri", "file://big.bin"}}}})
                .dump());
}
// The unit changes only the library's own time columns; median_us and p99_us stay in microseconds.
BENCHMARK(BM_ResourceReadOverHttp)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_ResourceReadFloor(benchmark::State& state)
{
    DataBench bench;
    TimePlainly(state, [&] {
        uint64_t size = 0;
        // Opening also yields the size, which sets the length of the buffer, and a single read
        // from offset 0 then fills it.
        const int file = KS::PosixFile::OpenRegularForReading(bench.BigFile().c_str(), &size);
        std::string bytes(size_t(size), '\0');
        KS::PosixFile::ReadAt(file, reinterpret_cast<uint8_t*>(bytes.data()), bytes.size(), 0);
        KS::PosixFile::Close(file);
        // Base64 turns each three bytes into four characters and pads the end, so 16,777,216 bytes
        // become 22,369,624. The raw bytes and the text are in memory together.
        const std::string blob = KS::Base64Encode(bytes.data(), bytes.size());
        benchmark::DoNotOptimize(blob.data());
        return blob.size();
    });
}
BENCHMARK(BM_ResourceReadFloor)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
