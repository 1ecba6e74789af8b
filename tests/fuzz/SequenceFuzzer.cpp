// Scenes whose objects hold action sequences, played as a game plays them:
// the input is the scene file of play-mode instance 0, run for a few frames
// at the fixed delta, then the game ends.
#include "FuzzProject.h"
#include "api/HostInterface.h"

namespace {

// Enough for a start sequence's first actions, their waits and a scene change to begin.
constexpr int kFrames = 6;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzProject& project = FuzzProject::Get();
    project.Reload();
    const std::string path = project.WriteFile("Fuzz.sne", data, size);
    StartPlayerInstance(0, path.c_str());
    for (int frame = 0; frame < kFrames; ++frame) {
        RunFrame();
    }
    DisposePlayerInstance(0);
    project.Settle();
    return 0;
}
