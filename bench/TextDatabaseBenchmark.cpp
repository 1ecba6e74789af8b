#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "core/HostCallbacks.h"
#include "core/Log.h"
#include "core/ObjectTracker.h"
#include "data/TextAsset.h"
#include "data/TextDatabase.h"

namespace {

// The databases here live in pools without a root, so their change events have nowhere to go.
void Quiet(const char* line)
{
    (void)line;
}

// A text database file of `count` entries in folders of 50, with a comment on every tenth.
std::string MakeFile(int64_t count)
{
    std::string file;
    for (int64_t index = 0; index < count; ++index) {
        if (index % 50 == 0) {
            file += "\n### Chapter " + std::to_string(index / 50) + "\n\n";
        }
        file += "Line_" + std::to_string(index) + "=Some text shown in a dialog box, number " + std::to_string(index);
        file += index % 10 == 0 ? " ## who says it\n" : "\n";
    }
    return file;
}

KS::Handle<KS::TextAsset> MakeAsset(int32_t pool, const std::string& file)
{
    KS::Handle<KS::TextAsset> asset(KS::ObjectTracker::GetInstance()->CreateObject<KS::TextAsset>(pool));
    // The text is copied out of the bytes, which stay the caller's.
    KS::ByteBuffer bytes = KS::ByteBuffer::Borrow(reinterpret_cast<const uint8_t*>(file.data()), file.size());
    asset->DecodeRawData(bytes);
    return asset;
}

KS::Handle<KS::TextDatabase> MakeDatabase(int32_t pool, const char* name)
{
    KS::Handle<KS::TextDatabase> database(KS::ObjectTracker::GetInstance()->CreateObject<KS::TextDatabase>(pool));
    database->SetName(name);
    return database;
}

// Text boxes look their keys up whenever their text is set; most keys of a
// young translation fall through to "Default".
void BM_GetTextThroughFallback(benchmark::State& state)
{
    KS::HostCallbacks::SetLog(&Quiet, &Quiet);
    int32_t pool = KS::ObjectTracker::GetInstance()->CreatePool();
    KS::Handle<KS::TextDatabase> base = MakeDatabase(pool, "Default");
    base->Load(MakeAsset(pool, MakeFile(state.range(0))));
    KS::Handle<KS::TextDatabase> translation = MakeDatabase(pool, "French");
    translation->SetSaveAsAsset(false);
    translation->SetFallback(base);
    std::vector<std::string> keys;
    for (int64_t index = 0; index < state.range(0); index += 7) {
        keys.push_back("Line_" + std::to_string(index));
    }
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(translation->GetText(keys[next++ % keys.size()].c_str()));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetTextThroughFallback)->Arg(100)->Arg(10000);

// Opening a project reads every text database file whole.
void BM_LoadFile(benchmark::State& state)
{
    KS::HostCallbacks::SetLog(&Quiet, &Quiet);
    int32_t pool = KS::ObjectTracker::GetInstance()->CreatePool();
    KS::Handle<KS::TextAsset> asset = MakeAsset(pool, MakeFile(state.range(0)));
    KS::Handle<KS::TextDatabase> database = MakeDatabase(pool, "Default");
    for (auto _ : state) {
        database->Load(asset);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LoadFile)->Arg(100)->Arg(10000);

// Every keystroke in the editor's text pane rebuilds the views and the file text.
void BM_SetTextRewritesTheFile(benchmark::State& state)
{
    KS::HostCallbacks::SetLog(&Quiet, &Quiet);
    int32_t pool = KS::ObjectTracker::GetInstance()->CreatePool();
    KS::Handle<KS::TextDatabase> database = MakeDatabase(pool, "Default");
    database->Load(MakeAsset(pool, MakeFile(state.range(0))));
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        benchmark::DoNotOptimize(database->SetText("Line_3", flip ? "typed text" : "typed tex"));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SetTextRewritesTheFile)->Arg(100)->Arg(10000);

} // namespace
