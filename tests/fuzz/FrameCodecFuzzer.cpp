// The flipbook frame codec: a word stream decoded into a frame whose size the
// first two bytes give (1 to 256 pixels a side), then the frame encoded again
// against that decode, which must decode to the same pixels.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "assets/RLECodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) {
        return 0;
    }
    const size_t width = size_t(data[0]) + 1;
    const size_t height = size_t(data[1]) + 1;
    std::vector<uint8_t> frame(width * height * 4);
    KS::DecodeRLE(data + 2, size - 2, frame.data(), frame.size());

    // Lossless at tolerance 0, so what it writes must give the frame back.
    KS::ByteBuffer encoded = KS::EncodeRLE(frame.data(), width, height, 0.0f, nullptr);
    std::vector<uint8_t> again(frame.size());
    KS::DecodeRLE(encoded.Data(), encoded.Size(), again.data(), again.size());
    if (again != frame) {
        std::fprintf(stderr, "a %zux%zu frame encoded at tolerance 0 decodes otherwise\n", width, height);
        std::abort();
    }
    return 0;
}
