// Save-game slot files as the save actions use them: the slot's meta data
// loaded and shown, the slot restored into the project's variables, then
// saved over. Each input meets a manager that has read no slot yet, as a new
// run of the game does.
#include "FuzzProject.h"
#include "core/GenericStorage.h"
#include "core/ObjectTracker.h"
#include "core/RootServices.h"
#include "data/VariableDatabase.h"
#include "project/Project.h"
#include "project/SaveGameManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzProject& project = FuzzProject::Get();
    const int32_t pool = project.Pool();
    KS::ObjectTracker* tracker = KS::ObjectTracker::GetInstance();
    KS::Handle<KS::SaveGameManager> saves(tracker->CreateObject<KS::SaveGameManager>(pool));
    saves->SetStorage(KS::Handle<KS::StorageInterface>(tracker->CreateObject<KS::GenericStorage>(pool)));
    saves->SetSaveGamePath((project.Folder() + "Saves").c_str());
    project.WriteFile("Saves/Fuzz Slot 0.save", data, size);

    saves->Load(0, pool);
    (void)saves->GetMetaData(0);
    saves->Restore(0, pool);
    saves->Save(0, KS::SaveGameManager::kSaveVariables, pool);
    (void)saves->GetMetaData(0);
    // The variables a restore made go, so a long run does not pile them up.
    const KS::Handle<KS::Project> game = KS::RootServices::Of<KS::Project>(pool);
    if (game.Valid() && game->mVariables.Valid()) {
        game->mVariables->RemoveAll();
    }
    return 0;
}
