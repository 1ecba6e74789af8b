// The play tools' costs as an agent meets them.
// - take_screenshot at 1280 x 720: a POST over a keep-alive connection to the
//   editor's MCP server, its step run on the main thread through the dispatch,
//   the capture handed back as the client's read-back hands it (the meadow's
//   stage picture, copied out of the read-back buffer), PNG-encoded, base64'd
//   and answered on the request thread. Beside it the floor: the same copy,
//   CompressScreenshotPNG and base64 on one thread. Goal: within 1.3x of the
//   floor (plus the two frames a real read-back waits, not drawn here).
// - submit_input: a key press posted over HTTP until the running game's input
//   manager hands it to a receiver, beside KeyDownEvent called directly. Goal:
//   under one 60 Hz frame (16.7 ms).
// - PngImageWriter on libpng beside the stb_image_write body it replaced,
//   writing the same capture; goal within 1.5x; the file sizes are reported.
#include <benchmark/benchmark.h>
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "EditorMcpBench.h"
#include "KSBuildPaths.h"
#include "McpBenchSession.h"
#include "ToolCallTiming.h"
#include "api/SnapshotCommands.h"
#include "core/AtomicFile.h"
#include "core/EngineUtilities.h"
#include "core/ObjectTracker.h"
#include "core/RootServices.h"
#include "core/TempFolder.h"
#include "input/InputCodes.h"
#include "input/InputManager.h"
#include "mcpserver/ToolCatalogue.h"
#include "platform/PngImageWriter.h"

namespace {

constexpr const char* kScreenshot =
    R"({"jsonrpc":"2.0","id":7,"method":"tools/call","params":{"name":"take_screenshot","arguments":{}}})";
constexpr const char* kPress = R"({"jsonrpc":"2.0","id":8,"method":"tools/call","params":{"name":"submit_input",)"
                               R"("arguments":{"type":"key","action":"press","key":"Space"}}})";

// A stage picture of the sample's meadow at 1280 x 720, as a read-back holds it.
struct Capture {
    Capture()
    {
        int channels = 0;
        stbi_uc* read = stbi_load(KS_TEST_SOURCE_DIR "/e2e/golden/shakedown_meadow.png", &width, &height, &channels, 4);
        if (read != nullptr) {
            rgba.assign(read, read + size_t(width) * size_t(height) * 4);
            stbi_image_free(read);
        }
    }
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};
const Capture& Meadow()
{
    static const Capture capture;
    return capture;
}

KS::ScreenshotReadyCallback sPending = nullptr;
KS::EditorUI* sEditor = nullptr;

// The editor's catalogue on an editor root in play, its captures left for the benchmark's loop to answer.
class PlayBench : public EditorMcpBench {
public:
    PlayBench() : EditorMcpBench(KS::ToolCatalogue::Register)
    {
        sEditor = &Editor();
        Editor().Hooks().captureSnapshot = [](int) {
            sPending = sEditor->TakeScreenshotReceiver();
            return true;
        };
        Root().SelectEmptyScene();
        Editor().SetPlaying(true);
        Start();
    }
    ~PlayBench()
    {
        Editor().SetPlaying(false);
        sEditor = nullptr;
    }
};

void BM_ScreenshotOverHttp(benchmark::State& state)
{
    PlayBench bench;
    const Capture& meadow = Meadow();
    std::vector<uint8_t> readBack(meadow.rgba.size());
    TimeThroughMainThread(state, bench.Server(), [&] { return bench.Agent().Post(kScreenshot); }, [&](bool answered) {
        // The read-back arrives on the main thread, as the render system delivers it.
        if (sPending != nullptr) {
            std::memcpy(readBack.data(), meadow.rgba.data(), readBack.size());
            const KS::ScreenshotReadyCallback receiver = std::exchange(sPending, nullptr);
            receiver(readBack.data(), meadow.width, meadow.height, 4);
        }
        return answered;
    });
}
BENCHMARK(BM_ScreenshotOverHttp)->Unit(benchmark::kMillisecond)->Iterations(40);

// The floor: the read-back's copy, the PNG and its base64 on one thread.
void BM_ScreenshotOnOneThread(benchmark::State& state)
{
    EditorTestRoot root;
    const Capture& meadow = Meadow();
    std::vector<uint8_t> readBack(meadow.rgba.size());
    std::vector<double> times;
    size_t bytes = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::memcpy(readBack.data(), meadow.rgba.data(), readBack.size());
        uint8_t* png = nullptr;
        int32_t size = 0;
        if (!CompressScreenshotPNG(readBack.data(), meadow.width, meadow.height, 4, &png, &size)) {
            state.SkipWithError("no PNG");
            break;
        }
        const std::string base64 = KS::Base64Encode(png, size_t(size));
        delete[] png;
        times.push_back(MicrosecondsSince(start));
        bytes = base64.size();
        benchmark::DoNotOptimize(base64.data());
    }
    ReportTimes(state, times, bytes);
}
BENCHMARK(BM_ScreenshotOnOneThread)->Unit(benchmark::kMillisecond)->Iterations(40);

// Notes when the game's input manager hands a key on.
class KeyWatch : public KS::InputManager::InputEventReceiver {
public:
    void MouseDownEvent(float, float, int) override {}
    void MouseUpEvent(float, float, bool, int) override {}
    void MouseDragEvent(float, float, float, float, int) override {}
    void MouseMoveEvent(float, float, float, float) override {}
    void MouseScrollEvent(float) override {}
    void KeyDownEvent(uint64_t) override { ++presses; }
    int presses = 0;
};

KS::Handle<KeyWatch> Watch(const KS::Handle<KS::InputManager>& input)
{
    KS::Handle<KeyWatch> watch(KS::ObjectTracker::GetInstance()->CreateObject<KeyWatch>(input->GetPool()));
    input->Subscribe(watch);
    return watch;
}

// From the POST to the receiver: the dispatch, the queue and the update's input phase.
void BM_PressOverHttpToTheGame(benchmark::State& state)
{
    PlayBench bench;
    const KS::Handle<KS::InputManager> input = KS::RootServices::Current().Get<KS::InputManager>();
    const KS::Handle<KeyWatch> watch = Watch(input);
    int seen = 0;
    TimeThroughMainThread(state, bench.Server(), [&] { return bench.Agent().Post(kPress); }, [&](bool) {
        // The pass's input phase hands the queued press to the game.
        bench.Server().Update();
        if (watch->presses == seen) {
            return false;
        }
        seen = watch->presses;
        return true;
    });
    input->Unsubscribe(watch);
}
BENCHMARK(BM_PressOverHttpToTheGame)->Unit(benchmark::kMicrosecond)->Iterations(500);

void BM_KeyDownDirectly(benchmark::State& state)
{
    EditorTestRoot root;
    const KS::Handle<KS::InputManager> input = KS::RootServices::Current().Get<KS::InputManager>();
    const KS::Handle<KeyWatch> watch = Watch(input);
    for (auto _ : state) {
        input->KeyDownEvent(uint64_t(1) << KS::kKeySpace);
    }
    benchmark::DoNotOptimize(watch->presses);
    input->Unsubscribe(watch);
}
BENCHMARK(BM_KeyDownDirectly);

// Where the stb encoder's bytes go, as the replaced body kept them; the first failed write is kept in written.
struct PngSink {
    KS::AtomicFile file;
    bool written = true;
};

void AppendToSink(void* context, void* data, int size)
{
    auto* sink = static_cast<PngSink*>(context);
    if (sink->written && size > 0) {
        sink->written = sink->file.Write(static_cast<const uint8_t*>(data), uint64_t(size));
    }
}

void BM_PngWriterLibpng(benchmark::State& state)
{
    const Capture& meadow = Meadow();
    TempFolder folder;
    const std::string path = folder.Path() + "/capture.png";
    std::string error;
    for (auto _ : state) {
        if (!KS::PngImageWriter::Write(path, meadow.rgba.data(), meadow.width, meadow.height, error)) {
            state.SkipWithError(error.c_str());
            break;
        }
    }
    state.counters["file_bytes"] = double(std::filesystem::file_size(path));
}
BENCHMARK(BM_PngWriterLibpng)->Unit(benchmark::kMillisecond)->Iterations(20);

// The body it replaced: stb_image_write's encoder into a file beside the target, renamed over it.
void BM_PngWriterStb(benchmark::State& state)
{
    const Capture& meadow = Meadow();
    TempFolder folder;
    const std::string path = folder.Path() + "/capture.png";
    for (auto _ : state) {
        PngSink sink;
        if (!sink.file.Open(path.c_str()) ||
            stbi_write_png_to_func(AppendToSink, &sink, meadow.width, meadow.height, 4, meadow.rgba.data(),
                                   meadow.width * 4) == 0 ||
            !sink.written || !sink.file.Commit()) {
            state.SkipWithError("stbi_write_png failed");
            break;
        }
    }
    state.counters["file_bytes"] = double(std::filesystem::file_size(path));
}
BENCHMARK(BM_PngWriterStb)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace
