// Audio set files, loaded through the asset database, their sounds requested
// and drawn as a sound component plays the set.
#include "FuzzProject.h"
#include "assets/AudioSetAsset.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzProject& project = FuzzProject::Get();
    KS::Handle<KS::AudioSetAsset> set = project.LoadAsset<KS::AudioSetAsset>("Sounds/Fuzz.aset", data, size);
    if (set.Valid() && set->Loaded()) {
        set->LoadSounds();
        for (int draw = 0; draw < 4; ++draw) {
            set->GetNextSound();
            set->GetNextPitch();
            set->GetNextVolume();
        }
    }
    project.Release(set);
    return 0;
}
