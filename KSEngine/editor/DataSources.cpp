/*
 * Two switches map a source to its database, fetching the owner (scene, project, object or
 * session) afresh on each call and returning a null handle when that owner is missing. Nothing is
 * cached, so a result reflects the scene or project current at the time of the call. The object
 * argument matters for the game object source alone.
 */
#include "editor/DataSources.h"

#include "core/RootServices.h"
#include "data/ListDatabase.h"
#include "data/VariableDatabase.h"
#include "project/Project.h"
#include "project/SharedSessionData.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

Handle<VariableDatabase> VariablesOfSource(int32_t pool, VariableSource source, const Handle<GameObject>& object)
{
    switch (source) {
    case VariableSource::kScene: {
        Handle<Scene> scene = SceneManager::GetCurrentSceneOfPool(pool);
        return scene.Valid() ? scene->GetSceneVariables() : Handle<VariableDatabase>();
    }
    // Both sources live on the project, so they share its lookup and its null check, and only the
    // member returned differs.
    case VariableSource::kProject:
    case VariableSource::kSystem: {
        Handle<Project> project = RootServices(pool).Get<Project>();
        if (!project.Valid()) {
            return Handle<VariableDatabase>();
        }
        return source == VariableSource::kProject ? project->mVariables : project->mSystemVariables;
    }
    case VariableSource::kGameObject:
        // The object is used as given, without looking into the pool.
        return object.Valid() ? object->GetVariables() : Handle<VariableDatabase>();
    case VariableSource::kNetwork: {
        Handle<SharedSessionData> session = SharedSessionData::OfPool(pool);
        return session.Valid() ? session->GetVariables() : Handle<VariableDatabase>();
    }
    default:
        return Handle<VariableDatabase>();
    }
}

Handle<ListDatabase> ListsOfSource(int32_t pool, VariableSource source, const Handle<GameObject>& object)
{
    switch (source) {
    case VariableSource::kScene: {
        Handle<Scene> scene = SceneManager::GetCurrentSceneOfPool(pool);
        return scene.Valid() ? scene->GetListDatabase() : Handle<ListDatabase>();
    }
    case VariableSource::kProject: {
        Handle<Project> project = RootServices(pool).Get<Project>();
        return project.Valid() ? project->mLists : Handle<ListDatabase>();
    }
    case VariableSource::kGameObject:
        return object.Valid() ? object->GetLists() : Handle<ListDatabase>();
    case VariableSource::kNetwork: {
        Handle<SharedSessionData> session = SharedSessionData::OfPool(pool);
        return session.Valid() ? session->GetLists() : Handle<ListDatabase>();
    }
    // The system source lands here, unlike in VariablesOfSource, along with values that have no
    // case above.
    default:
        return Handle<ListDatabase>();
    }
}

} // namespace KS
