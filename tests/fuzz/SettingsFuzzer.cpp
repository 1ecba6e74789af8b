// Import settings as a project file holds them: the input is a project file
// of the fuzz project's folder, loaded through the host interface, and a file
// of each kind that takes settings is loaded through the new root's asset
// database, which applies the settings naming its path just before the file
// decodes. The next input starts from the fuzz project again.
#include "FuzzAssets.h"
#include "FuzzProject.h"
#include "assets/AsepriteAsset.h"
#include "assets/AudioSetAsset.h"
#include "assets/FlipbookAsset.h"
#include "assets/ImageAsset.h"
#include "api/HostInterface.h"

namespace {

// The files the settings may name, written once by the engine's writers.
void WriteAssetFiles(const FuzzProject& project)
{
    const int32_t pool = project.Pool();
    const KS::ByteBuffer png = FuzzAssets::Image(pool, 5, 3)->CompressPNG();
    project.WriteFile(FuzzAssets::kImagePath, png.Data(), png.Size());
    const KS::ByteBuffer flipbook = FuzzAssets::Flipbook(pool, FuzzAssets::FlipbookFrames());
    project.WriteFile(FuzzAssets::kFlipbookPath, flipbook.Data(), flipbook.Size());
    const KS::ByteBuffer set = FuzzAssets::AudioSet(pool);
    project.WriteFile(FuzzAssets::kAudioSetPath, set.Data(), set.Size());
    const std::vector<uint8_t> aseprite = FuzzAssets::Aseprite();
    project.WriteFile(FuzzAssets::kAsepritePath, aseprite.data(), aseprite.size());
}

template <typename T>
void LoadAndRelease(const FuzzProject& project, const char* path)
{
    project.Release(project.Assets().LoadAsset<T>(path, true));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzProject& project = FuzzProject::Get();
    project.Reload();
    static const bool sWritten = (WriteAssetFiles(project), true);
    (void)sWritten;
    const std::string path = project.WriteFile("Settings.ksp", data, size);
    if (LoadProject(path.c_str())) {
        LoadAndRelease<KS::ImageAsset>(project, FuzzAssets::kImagePath);
        LoadAndRelease<KS::FlipbookAsset>(project, FuzzAssets::kFlipbookPath);
        LoadAndRelease<KS::AudioSetAsset>(project, FuzzAssets::kAudioSetPath);
        LoadAndRelease<KS::AsepriteAsset>(project, FuzzAssets::kAsepritePath);
    }
    project.Settle();
    return 0;
}
