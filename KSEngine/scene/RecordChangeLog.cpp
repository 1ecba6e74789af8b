#include "scene/RecordChangeLog.h"

#include <array>
#include <atomic>

namespace KS {

namespace {

constexpr int32_t kWholeScene = -1;

// One note; stamp is its sequence plus one once written, 0 while being
// written, so a reader tells a note overwritten or half written from a whole one.
struct Note {
    std::atomic<uint64_t> stamp{0};
    std::atomic<uint64_t> scene{0};
    std::atomic<int32_t> row{0};
};

// No lock: objects change on whichever thread runs their root, and a note
// is taken for every change of a listed object, a flag set on each of
// 100,000 included.
std::array<Note, RecordChangeLog::kCapacity> sNotes;
std::atomic<uint64_t> sSequence{0};

void Take(uint64_t scene, int32_t row)
{
    const uint64_t sequence = sSequence.fetch_add(1, std::memory_order_relaxed);
    Note& note = sNotes[sequence % RecordChangeLog::kCapacity];
    note.stamp.store(0, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    note.scene.store(scene, std::memory_order_relaxed);
    note.row.store(row, std::memory_order_relaxed);
    note.stamp.store(sequence + 1, std::memory_order_release);
}

} // namespace

void RecordChangeLog::NoteRow(uint64_t scene, int32_t row)
{
    if (row >= 0) {
        Take(scene, row);
    }
}

void RecordChangeLog::NoteWholeScene(uint64_t scene)
{
    Take(scene, kWholeScene);
}

uint64_t RecordChangeLog::GetSequence()
{
    return sSequence.load(std::memory_order_acquire);
}

bool RecordChangeLog::RowsSince(uint64_t from, uint64_t scene, std::vector<int32_t>& rows, uint64_t& upTo)
{
    rows.clear();
    upTo = sSequence.load(std::memory_order_acquire);
    if (from > upTo || upTo - from > kCapacity) {
        return false;
    }
    for (uint64_t at = from; at < upTo; ++at) {
        const Note& note = sNotes[at % kCapacity];
        if (note.stamp.load(std::memory_order_acquire) != at + 1) {
            return false;
        }
        const uint64_t noted = note.scene.load(std::memory_order_relaxed);
        const int32_t row = note.row.load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (note.stamp.load(std::memory_order_relaxed) != at + 1) {
            return false;
        }
        if (noted != scene) {
            continue;
        }
        if (row == kWholeScene) {
            return false;
        }
        rows.push_back(row);
    }
    return true;
}

} // namespace KS
