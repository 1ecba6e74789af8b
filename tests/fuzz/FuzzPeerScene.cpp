/*
 * Builds the peer scene and its snippet in memory and stores their encoded bytes in the project's
 * folder. Write makes the objects in the current root's pool, AddCommands fills each one's command
 * library, and Save puts the bytes on disk. The first step that fails ends the run with false, so
 * later files are then left unwritten.
 */
#include "FuzzPeerScene.h"

#include <cstdio>

#include "FuzzProject.h"
#include "actions/ActionLibraryComponent.h"
#include "actions/ActionSequence.h"
#include "actions/DestroyObjectAction.h"
#include "actions/SetParentAction.h"
#include "actions/SpawnSnippetAction.h"
#include "components/NetworkComponent.h"
#include "core/Archive.h"
#include "core/ObjectTracker.h"
#include "scene/GameObject.h"
#include "data/GameObjectReference.h"
#include "scene/Scene.h"
#include "scene/SnippetAsset.h"

namespace {

template <typename T>
KS::Handle<T> Make(int32_t pool)
{
    return KS::Handle<T>(KS::ObjectTracker::GetInstance()->CreateObject<T>(pool));
}

template <typename T>
KS::Handle<T> AddTo(const KS::Handle<KS::ActionSequence>& sequence)
{
    // T must have a kTypeIdentifier naming its own action type; AddCommands checks the cast handle
    // with Valid() before using it.
    return KS::HandleCast<T>(sequence->AddAction(T::kTypeIdentifier));
}

// The library commands of object i; false when an action is not made.
bool AddCommands(KS::GameObject& object, int32_t i)
{
    KS::Handle<KS::ActionLibraryComponent> library = object.AddComponent<KS::ActionLibraryComponent>();
    for (const char* command : FuzzPeerScene::kCommands) {
        if (!library->AddAction(command)) {
            return false;
        }
    }
    // The names looked up here must match entries of kCommands, which the loop above has just
    // added.
    KS::Handle<KS::SpawnSnippetAction> spawn = AddTo<KS::SpawnSnippetAction>(library->GetAction("spawn"));
    KS::Handle<KS::DestroyObjectAction> destroy = AddTo<KS::DestroyObjectAction>(library->GetAction("destroy"));
    KS::Handle<KS::SetParentAction> adopt = AddTo<KS::SetParentAction>(library->GetAction("adopt"));
    if (!spawn.Valid() || !destroy.Valid() || !adopt.Valid()) {
        return false;
    }
    spawn->SetSnippetPath(FuzzPeerScene::kSnippetPath);
    destroy->GetTarget()->SetValue(object.GetIdentifier());
    // Targets are stored as identifiers, so object i can name one that is not made yet. With three
    // objects, 0 adopts 1, 1 adopts 2 and 2 wraps round to 0, so the commands together form a
    // ring.
    adopt->GetTarget()->SetValue(FuzzPeerScene::Identifier((i + 1) % FuzzPeerScene::kObjectCount));
    adopt->GetNewParent()->SetValue(object.GetIdentifier());
    return true;
}

// False means only that encoding gave no bytes; a failed disk write ends the process inside
// WriteFile.
bool Save(const FuzzProject& project, const char* path, const KS::ByteBuffer& bytes)
{
    if (bytes.Size() == 0) {
        std::fprintf(stderr, "FuzzPeerScene: %s was not encoded\n", path);
        return false;
    }
    project.WriteFile(path, bytes.Data(), bytes.Size());
    return true;
}

} // namespace

bool FuzzPeerScene::Write(const FuzzProject& project)
{
    const int32_t pool = project.Pool();
    KS::Handle<KS::Scene> scene = Make<KS::Scene>(pool);
    for (int32_t i = 0; i < kObjectCount; ++i) {
        KS::Handle<KS::GameObject> object = Make<KS::GameObject>(pool);
        object->SetIdentifier(Identifier(i));
        object->SetLocalPosition({float(i) * 50.0f, 20.0f});
        object->AddComponent<KS::NetworkComponent>()->SetOwnerSlot(i);
        if (!AddCommands(*object, i)) {
            std::fprintf(stderr, "FuzzPeerScene: the commands of object %d were not made\n", i);
            return false;
        }
        scene->AddObject(object);
    }
    KS::Handle<KS::GameObject> spawned = Make<KS::GameObject>(pool);
    spawned->AddComponent<KS::NetworkComponent>()->SetOwnerSlot(1);
    KS::Handle<KS::SnippetAsset> snippet = Make<KS::SnippetAsset>(pool);
    snippet->ArchiveObjectHierarchy(spawned);
    // The snippet is stored first, and && skips the scene when that fails.
    return Save(project, kSnippetPath, snippet->GetRawData(false)) &&
           Save(project, kScenePath, scene->Serialize(false)->Encode());
}
