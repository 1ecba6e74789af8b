#pragma once

#include <cstddef>

#include "online/JsonStackAllocator.h"

namespace KS {

// Reads a service's reply body, which comes from outside, as one JSON
// object: without recursion, so no nesting exhausts the stack, and refusing
// nesting deeper than any reply of ours has before parsing it.
class JsonObjectReader {
public:
    static constexpr int kMaxNesting = 32;

    // True when the bytes are JSON whose top level is an object.
    static bool Read(const char* data, size_t size, JsonDocument& document);
    // Whether no array or object of the text lies more than kMaxNesting deep
    // (brackets inside strings do not count).
    static bool NestingWithinBound(const char* data, size_t size);
};

} // namespace KS
