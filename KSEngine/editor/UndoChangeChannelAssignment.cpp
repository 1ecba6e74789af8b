/*
 * Puts one of two recorded objects on a channel of whichever scene is current when undo or redo
 * runs, not of one remembered from the edit.
 */
#include "editor/UndoChangeChannelAssignment.h"

#include "core/RootServices.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

void UndoChangeChannelAssignment::Undo()
{
    Assign(mBefore);
}

void UndoChangeChannelAssignment::Redo()
{
    Assign(mAfter);
}

void UndoChangeChannelAssignment::SetBefore(int32_t channel, const Handle<GameObject>& object)
{
    mChannel = channel;
    mBefore = object;
}

void UndoChangeChannelAssignment::SetAfter(int32_t channel, const Handle<GameObject>& object)
{
    mChannel = channel;
    mAfter = object;
}

void UndoChangeChannelAssignment::Assign(const Handle<GameObject>& object) const
{
    Handle<Scene> scene = SceneManager::GetCurrentSceneOfRoot(RootServices(GetPool()));
    // Checked before the cast, which would turn -1 into a huge channel number.
    if (scene.Valid() && mChannel >= 0) {
        scene->SetColorChannel(uint64_t(mChannel), object);
    }
}

} // namespace KS
