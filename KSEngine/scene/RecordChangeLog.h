#pragma once

#include <cstdint>
#include <vector>

namespace KS {

// Which rows of the scenes' record buffers changed, oldest first, so a
// buffer refreshes those rows and not every object. It holds the last
// kCapacity notes; a reader further behind, or one whose scene was noted
// whole, fills every row again.
class RecordChangeLog {
public:
    static constexpr uint64_t kCapacity = 1024;

    // The record at row of scene's buffer may read differently now.
    static void NoteRow(uint64_t scene, int32_t row);
    // Which objects the scene lists may have changed.
    static void NoteWholeScene(uint64_t scene);
    // How many notes were ever taken.
    static uint64_t GetSequence();
    // The rows of scene noted from sequence from on, into rows (cleared
    // first), and the sequence read up to into upTo. False when the log no
    // longer holds every note since from, or the scene was noted whole.
    static bool RowsSince(uint64_t from, uint64_t scene, std::vector<int32_t>& rows, uint64_t& upTo);
};

} // namespace KS
