#pragma once

#include <cstdint>
#include <string_view>

namespace KS {

// A hash of bytes keyed by a secret drawn once per process, for tables whose
// keys come from files: a file cannot be written so that its names all land
// in one run of slots, which would make filling the table quadratic.
class SeededHash {
public:
    static uint64_t Of(std::string_view bytes);
};

} // namespace KS
