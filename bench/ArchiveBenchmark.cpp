// Encoding and decoding of a large archive next to a plain memcpy of the same
// number of bytes: decoding copies nothing, so it should cost far less than
// the copy, and encoding about one copy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "core/Archive.h"
#include "core/Handle.h"
#include "core/ObjectTracker.h"

namespace {

enum Shape { kSmallEntries, kLargeEntries, kBoth };

// 20,000 objects of 10 small fields (4 to 32 bytes), and/or 4 blocks of 8 MiB.
KS::Handle<KS::Archive> BuildArchive(Shape shape, std::vector<uint8_t>& payload)
{
    payload.assign(8u << 20, 0x5A);
    KS::Handle<KS::Archive> archive(KS::ObjectTracker::GetInstance()->CreateObject<KS::Archive>(0));
    if (shape != kLargeEntries) {
        for (int object = 0; object < 20000; ++object) {
            const int32_t entry = archive->Add('GOBJ', -1, payload.data(), 8, false);
            for (int field = 0; field < 10; ++field) {
                archive->Add('FLD0' + field, entry, payload.data(), size_t(4 + (object + field) % 29), false);
            }
        }
    }
    if (shape != kSmallEntries) {
        for (int block = 0; block < 4; ++block) {
            archive->Add('BLOB', -1, payload.data(), payload.size(), false);
        }
    }
    return archive;
}

std::vector<uint8_t> EncodeOnce(const KS::Archive& archive)
{
    KS::ByteBuffer bytes;
    archive.EncodeBuffer(bytes);
    std::vector<uint8_t> encoded(bytes.Data(), bytes.Data() + bytes.Size());
    return encoded;
}

void BM_ArchiveEncode(benchmark::State& state)
{
    std::vector<uint8_t> payload;
    KS::Handle<KS::Archive> archive = BuildArchive(Shape(state.range(0)), payload);
    size_t size = 0;
    for (auto _ : state) {
        KS::ByteBuffer bytes;
        archive->EncodeBuffer(bytes);
        size = bytes.Size();
        benchmark::DoNotOptimize(bytes.Data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(size));
}

void BM_ArchiveDecode(benchmark::State& state)
{
    std::vector<uint8_t> payload;
    const std::vector<uint8_t> encoded = EncodeOnce(*BuildArchive(Shape(state.range(0)), payload).Get());
    for (auto _ : state) {
        // The archive adopts its buffer: hand each round a fresh copy, untimed.
        state.PauseTiming();
        KS::ByteBuffer bytes = KS::ByteBuffer::CopyOf(encoded.data(), encoded.size());
        KS::Handle<KS::Archive> archive(KS::ObjectTracker::GetInstance()->CreateObject<KS::Archive>(0));
        state.ResumeTiming();

        bool ok = archive->DecodeBuffer(std::move(bytes));
        benchmark::DoNotOptimize(ok);

        state.PauseTiming();
        archive.Clear();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(encoded.size()));
}

void BM_Memcpy(benchmark::State& state)
{
    std::vector<uint8_t> payload;
    const std::vector<uint8_t> encoded = EncodeOnce(*BuildArchive(Shape(state.range(0)), payload).Get());
    std::unique_ptr<uint8_t[]> target(new uint8_t[encoded.size()]);
    for (auto _ : state) {
        std::memcpy(target.get(), encoded.data(), encoded.size());
        benchmark::DoNotOptimize(target.get());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(encoded.size()));
}

// The fair partner of encoding, which must hand out a new array each time.
void BM_MemcpyIntoNewArray(benchmark::State& state)
{
    std::vector<uint8_t> payload;
    const std::vector<uint8_t> encoded = EncodeOnce(*BuildArchive(Shape(state.range(0)), payload).Get());
    for (auto _ : state) {
        uint8_t* target = new uint8_t[encoded.size()];
        std::memcpy(target, encoded.data(), encoded.size());
        benchmark::DoNotOptimize(target);
        benchmark::ClobberMemory();
        delete[] target;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(encoded.size()));
}

// Argument: 0 many small entries, 1 a few large ones, 2 both in one archive.
BENCHMARK(BM_ArchiveEncode)->DenseRange(kSmallEntries, kBoth)->Unit(benchmark::kMicrosecond);
// Fixed rounds: a decode can take microseconds while its untimed copy takes
// milliseconds, and the default would run it until the timed part adds up.
BENCHMARK(BM_ArchiveDecode)->DenseRange(kSmallEntries, kBoth)->Iterations(30)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Memcpy)->DenseRange(kSmallEntries, kBoth)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyIntoNewArray)->DenseRange(kSmallEntries, kBoth)->Unit(benchmark::kMicrosecond);

} // namespace
