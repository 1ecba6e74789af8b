// Flipbook files, loaded through the asset database, with every frame
// decoded into a frame image as a playing flipbook component decodes it.
#include <vector>

#include "FuzzProject.h"
#include "assets/FlipbookAsset.h"
#include "assets/RLECodec.h"

namespace {

// Frames larger than this are left undecoded: the component refuses them too.
constexpr uint64_t kMaxFramePixels = 4096ull * 4096ull;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzProject& project = FuzzProject::Get();
    KS::Handle<KS::FlipbookAsset> flipbook = project.LoadAsset<KS::FlipbookAsset>("Fuzz.flip", data, size);
    if (flipbook.Valid() && flipbook->Loaded() && flipbook->GetWidth() > 0 && flipbook->GetHeight() > 0 &&
        uint64_t(flipbook->GetWidth()) * uint64_t(flipbook->GetHeight()) <= kMaxFramePixels) {
        std::vector<uint8_t> image(size_t(flipbook->GetWidth()) * size_t(flipbook->GetHeight()) * 4);
        for (size_t frame = 0; frame < flipbook->GetFrameCount(); ++frame) {
            const KS::ByteBuffer& stream = flipbook->GetFrame(frame);
            KS::DecodeRLE(stream.Data(), stream.Size(), image.data(), image.size());
        }
    }
    project.Release(flipbook);
    return 0;
}
