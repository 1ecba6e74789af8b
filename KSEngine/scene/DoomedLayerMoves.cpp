#include "scene/DoomedLayerMoves.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string_view>
#include <unordered_set>

namespace KS {

namespace {

std::string_view PathOf(const Handle<StringObject>& path)
{
    return path.Valid() ? std::string_view(path->CString(), path->Length()) : std::string_view();
}

} // namespace

bool DoomedLayerMoves::IsDoomed(const Scene& scene, const Handle<GameObject>& object)
{
    for (const Handle<GameObject>* up = &object; up->Valid(); up = &(*up)->GetParent()) {
        if (scene.mPendingRemovals.count(*up) != 0) {
            return true;
        }
    }
    return false;
}

size_t DoomedLayerMoves::FindDoomedTail(const Scene& scene, const std::vector<Request>& requests)
{
    if (scene.mPendingRemovals.empty() || requests.empty()) {
        return requests.size();
    }
    const Request& last = requests.back();
    size_t start = requests.size();
    while (start > 0) {
        const Request& request = requests[start - 1];
        // A folder with a parent would leave that parent behind as an empty folder.
        const bool placesInstance = !request.stripObjects.empty() && request.stripObjects.front().Valid() &&
                                    !request.sourcePath.empty() &&
                                    request.sourcePath.find('/') == std::string::npos && !request.below;
        if (!placesInstance || request.targetID != last.targetID || request.targetPath != last.targetPath ||
            !IsDoomed(scene, request.stripObjects.front())) {
            break;
        }
        --start;
    }
    return start;
}

bool DoomedLayerMoves::OnlyRearrangeThemselves(const Scene& scene, const std::vector<Request>& requests)
{
    const std::optional<std::string_view> target =
        requests.front().targetPath.has_value() ? std::optional<std::string_view>(*requests.front().targetPath)
                                                : std::nullopt;
    const uint64_t targetID = requests.front().targetID;
    // The moves' own objects: in the scene, each inside its folder, none a target.
    size_t own = 0;
    int32_t lowestOwn = std::numeric_limits<int32_t>::max();
    for (const Request& request : requests) {
        for (const Handle<GameObject>& object : request.stripObjects) {
            if (!object->GetSaved()) {
                continue;  // not in the layer order
            }
            const std::string_view path = PathOf(object->GetLayerPath());
            if (object->GetSceneIdentifier() != scene.GetUniqueID() ||
                !Scene::IsPathInsideFolder(path, request.sourcePath) ||
                Scene::IsInTarget(object.GetUniqueID(), path, target, targetID)) {
                return false;
            }
            lowestOwn = std::min(lowestOwn, object->GetLayer());
            ++own;
        }
    }
    // Filled only when an entry below them has a folder to look up.
    std::unordered_set<std::string_view> folders;
    auto insideMoved = [&](std::string_view path) {
        if (folders.empty()) {
            for (const Request& request : requests) {
                folders.insert(request.sourcePath);
            }
        }
        // The folders have no '/', so a path lies inside one when its first part names it.
        return folders.count(path.substr(0, path.find('/'))) != 0;
    };
    const size_t entries = scene.mObjects.size() + scene.mEmptyFolders.size();
    std::vector<bool> taken(entries, false);
    size_t above = 0;  // entries from lowestOwn up
    int32_t lowestTarget = std::numeric_limits<int32_t>::max();
    int32_t highestTarget = -1;
    int32_t highestOther = -1;
    // Each entry once: with the layers 0 to n - 1 each its own, the own objects
    // are the entries from lowestOwn up exactly when those are as many.
    auto visit = [&](uint64_t objectID, std::string_view path, int32_t layer) {
        if (layer < 0 || size_t(layer) >= entries || taken[size_t(layer)]) {
            return false;  // the moves would renumber everything
        }
        taken[size_t(layer)] = true;
        if (Scene::IsInTarget(objectID, path, target, targetID)) {
            lowestTarget = std::min(lowestTarget, layer);
            highestTarget = std::max(highestTarget, layer);
        } else if (layer >= lowestOwn) {
            ++above;
        } else if (!path.empty() && insideMoved(path)) {
            return false;  // a move would take it along
        } else {
            highestOther = std::max(highestOther, layer);
        }
        return true;
    };
    for (const Handle<GameObject>& object : scene.mObjects) {
        if (!object->GetSaved()) {
            continue;
        }
        if (Scene::GetEffectiveLayer(*object) != object->GetLayer() ||
            !visit(object.GetUniqueID(), PathOf(object->GetLayerPath()), object->GetLayer())) {
            return false;
        }
    }
    for (const Scene::EmptyFolderData& folder : scene.mEmptyFolders) {
        if (!visit(0, PathOf(folder.path), folder.layer)) {
            return false;
        }
    }
    return above == own && highestTarget >= 0 && highestOther < lowestTarget && highestTarget < lowestOwn;
}

bool DoomedLayerMoves::StillDoomed(const Scene& scene, const std::vector<Request>& requests)
{
    for (const Request& request : requests) {
        const Handle<GameObject>& root = request.stripObjects.front();
        if (!IsDoomed(scene, root)) {
            return false;
        }
        // The rest leave with the root while it is still above them.
        for (size_t i = 1; i < request.stripObjects.size(); ++i) {
            const GameObject* up = request.stripObjects[i].Get();
            while (up != nullptr && up != root.Get()) {
                up = up->GetParent().Get();
            }
            if (up == nullptr && !IsDoomed(scene, request.stripObjects[i])) {
                return false;
            }
        }
    }
    return true;
}

} // namespace KS
