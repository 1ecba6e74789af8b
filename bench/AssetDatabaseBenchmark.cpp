#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "assets/Asset.h"
#include "assets/AssetDatabase.h"
#include "core/ObjectTracker.h"

namespace {

class EmptyAsset : public KS::Asset {
public:
    void DecodeRawData(KS::ByteBuffer& bytes) override { (void)bytes; }
    void Discard() override {}
    bool Loaded() const override { return false; }
};

// A database holding `count` assets under paths shaped like a project's.
KS::Handle<KS::AssetDatabase> MakeDatabase(int64_t count, std::vector<std::string>& paths)
{
    int32_t pool = KS::ObjectTracker::GetInstance()->CreatePool();
    KS::Handle<KS::AssetDatabase> database(KS::ObjectTracker::GetInstance()->CreateObject<KS::AssetDatabase>(pool));
    database->mRootFolder = "/Users/designer/Projects/Game/";
    for (int64_t index = 0; index < count; ++index) {
        paths.push_back("Art/Characters/sprite_" + std::to_string(index) + ".png");
        database->GetOrCreateAsset<EmptyAsset>(paths.back().c_str());
    }
    return database;
}

// Components look their assets up every time they are set up; the editor's pickers by absolute path.
void BM_GetAsset(benchmark::State& state)
{
    std::vector<std::string> paths;
    KS::Handle<KS::AssetDatabase> database = MakeDatabase(state.range(0), paths);
    std::string absolute = database->mRootFolder + paths[paths.size() / 2];
    size_t next = 0;
    for (auto _ : state) {
        const std::string& path = (next++ & 1) != 0 ? absolute : paths[next % paths.size()];
        benchmark::DoNotOptimize(database->GetAsset(path.c_str()).Get());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetAsset)->Arg(100)->Arg(10000);

// Every read and write checks its path against the project folder.
void BM_IsPathPermitted(benchmark::State& state)
{
    std::vector<std::string> paths;
    KS::Handle<KS::AssetDatabase> database = MakeDatabase(1, paths);
    const char* candidates[] = {"Art/Characters/./hero.png", "Scenes/../Art/a.png", "../../etc/passwd"};
    size_t next = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(database->IsPathPermitted(candidates[next++ % 3]));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_IsPathPermitted);

} // namespace
