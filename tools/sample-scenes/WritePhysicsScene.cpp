// write-physics-scene: writes the sample project's Physics scene and the
// small images it shows, made here by code: four wooden crates, some turned,
// that fall from different heights onto a stone floor and come to rest there,
// one on another. Positions are for the sample's 1024 x 768 stage with its
// origin at the bottom left.
#include <cstdlib>

#include "SampleCrates.h"
#include "SampleScene.h"

namespace {

bool Write(const SampleScene& scene)
{
    const SampleCrates crates(scene);
    if (!crates.Valid()) {
        return false;
    }
    crates.AddFloor();
    const SampleCrates::Drop drops[] = {
        {"Crate 1", {300.0f, 260.0f}, 0.0f},
        {"Crate 2", {520.0f, 420.0f}, 25.0f},
        {"Crate 3", {720.0f, 300.0f}, -10.0f},
        {"Crate 4", {500.0f, 640.0f}, 0.0f},
    };
    for (const SampleCrates::Drop& drop : drops) {
        crates.AddCrate(drop);
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    return SampleScene::RunWriter(argc, argv, "write-physics-scene", "Physics.sne and its images (under Images/)",
                                  "Physics.sne", Write);
}
