// Writing and reading the object records of 10,000 game objects, ten children
// under each root, through the file form.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "core/ScratchRoot.h"
#include "core/Archive.h"
#include "core/ObjectTracker.h"
#include "scene/GameObject.h"
#include "scene/ListGameObjectFinder.h"
#include "scene/SceneFile.h"

namespace {

// Times the two directions of the scene file's object records on the same kind of generated
// hierarchy. Writing goes from live objects through an archive to a byte vector; reading decodes
// such bytes, makes the objects and then connects them to their parents. Each set of linked
// objects is passed to BreakAll once it is no longer needed. The pool is declared first in each
// benchmark, so it outlives the handles made from it.
constexpr int32_t kObjectCount = 10000;
constexpr int32_t kChildrenPerRoot = 10;

std::vector<KS::Handle<KS::GameObject>> MakeObjects(int32_t pool)
{
    std::vector<KS::Handle<KS::GameObject>> objects;
    KS::Handle<KS::GameObject> root;
    for (int32_t i = 0; i < kObjectCount; ++i) {
        KS::Handle<KS::GameObject> object(KS::ObjectTracker::GetInstance()->CreateObject<KS::GameObject>(pool));
        object->SetLocalPosition({float(i), float(i % 100)});
        object->SetBounds({{{0, 0}, {10, 0}, {10, 10}, {0, 10}}});
        // Objects come in groups of eleven, a root and then its children, so root is set before
        // the first SetParent. Index 9,999 is again a multiple of 11, which gives 910 roots, the
        // last one childless, and 9,090 children.
        if (i % (kChildrenPerRoot + 1) == 0) {
            root = object;
        } else {
            // The current child count as the index appends the child, so siblings keep the order
            // in which they were made.
            object->SetParent(root, root->GetChildCount());
        }
        objects.push_back(object);
    }
    return objects;
}

void BreakAll(const std::vector<KS::Handle<KS::GameObject>>& objects)
{
    for (const KS::Handle<KS::GameObject>& object : objects) {
        object->BreakFromHierarchy();
    }
}

std::vector<uint8_t> Encode(const KS::Handle<KS::Archive>& archive)
{
    KS::ByteBuffer bytes;
    archive->EncodeBuffer(bytes);
    std::vector<uint8_t> file(bytes.Data(), bytes.Data() + bytes.Size());
    return file;
}

void BM_WriteSceneObjects(benchmark::State& state)
{
    ScratchRoot pool(false);
    const std::vector<KS::Handle<KS::GameObject>> objects = MakeObjects(pool.Pool());
    for (auto _ : state) {
        // A fresh archive for each pass keeps records from piling up; its creation, the encoding
        // and the copy in Encode are all timed.
        KS::Handle<KS::Archive> archive(KS::ObjectTracker::GetInstance()->CreateObject<KS::Archive>(pool.Pool()));
        KS::SceneFile::WriteObjects(archive, objects, false);
        benchmark::DoNotOptimize(Encode(archive).size());
    }
    BreakAll(objects);
}
BENCHMARK(BM_WriteSceneObjects)->Unit(benchmark::kMillisecond);

void BM_ReadSceneObjects(benchmark::State& state)
{
    ScratchRoot pool(false);
    const std::vector<KS::Handle<KS::GameObject>> objects = MakeObjects(pool.Pool());
    KS::Handle<KS::Archive> archive(KS::ObjectTracker::GetInstance()->CreateObject<KS::Archive>(pool.Pool()));
    KS::SceneFile::WriteObjects(archive, objects, false);
    KS::SceneFile::WriteOriginAndVersion(archive, 0);
    const std::vector<uint8_t> file = Encode(archive);
    // The bytes are complete by now, so the source objects' links are no longer needed.
    BreakAll(objects);
    for (auto _ : state) {
        KS::Handle<KS::Archive> decoded = KS::SceneFile::Decode(file.data(), file.size(), pool.Pool());
        const std::vector<KS::Handle<KS::GameObject>> loaded = KS::SceneFile::ReadObjects(decoded, pool.Pool());
        // Parents are connected in a second step, once all objects exist, and are looked up among
        // the loaded ones.
        KS::SceneFile::ConnectParents(loaded, KS::ListGameObjectFinder(loaded));
        // Taking the hierarchy apart is not part of a load, so the clock stops for it.
        state.PauseTiming();
        BreakAll(loaded);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ReadSceneObjects)->Unit(benchmark::kMillisecond);

} // namespace
