#include "scene/DoomedLayerMoves.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <span>
#include <string_view>
#include <unordered_set>

#include "scene/LayerMoveBatch.h"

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

size_t DoomedLayerMoves::FindDoomedTail(const Scene& scene, const LayerMoveQueue& requests)
{
    if (scene.mPendingRemovals.empty() || requests.Empty()) {
        return requests.Size();
    }
    const size_t last = requests.Size() - 1;
    const std::optional<std::string_view> lastTarget = requests.TargetPath(last);
    size_t start = requests.Size();
    while (start > 0) {
        const size_t index = start - 1;
        const std::span<const Handle<GameObject>> objects = requests.StripObjects(index);
        const std::string_view source = requests.SourcePath(index);
        // A folder with a parent would leave that parent behind as an empty folder.
        const bool placesInstance = !objects.empty() && objects.front().Valid() && !source.empty() &&
                                    source.find('/') == std::string_view::npos && !requests[index].below;
        if (!placesInstance || requests[index].targetID != requests[last].targetID ||
            requests.TargetPath(index) != lastTarget || !IsDoomed(scene, objects.front())) {
            break;
        }
        --start;
    }
    return start;
}

bool DoomedLayerMoves::OnlyRearrangeThemselves(const Scene& scene, const LayerMoveQueue& requests, size_t first)
{
    const std::optional<std::string_view> target = requests.TargetPath(first);
    const uint64_t targetID = requests[first].targetID;
    const size_t entries = scene.mObjects.size() + scene.mEmptyFolders.size();
    std::vector<bool> taken(entries, false);
    // Each layer once: with the layers 0 to n - 1 each its own, the own
    // objects are the entries from lowestOwn up exactly when nothing else lies there.
    auto take = [&](int32_t layer) {
        if (layer < 0 || size_t(layer) >= entries || taken[size_t(layer)]) {
            return false;  // the moves would renumber everything
        }
        taken[size_t(layer)] = true;
        return true;
    };
    // The moves' own objects, read once here: in the scene, each inside its
    // folder, none a target. The walk over the scene below passes them by
    // their ids. Objects, names and paths lie apart on the heap, so those of
    // the requests a few places on are fetched meanwhile.
    std::vector<uint64_t> own;
    int32_t lowestOwn = std::numeric_limits<int32_t>::max();
    for (size_t i = first; i < requests.Size(); ++i) {
        LayerMoveBatch::FetchAhead(requests, i, requests.Size(), true);
        const std::string_view source = requests.SourcePath(i);
        for (const Handle<GameObject>& handle : requests.StripObjects(i)) {
            const GameObject& object = *handle;
            if (!object.GetSaved()) {
                continue;  // not in the layer order
            }
            const std::string_view path = PathOf(object.GetLayerPath());
            const int32_t layer = object.GetLayer();
            if (object.GetSceneIdentifier() != scene.GetUniqueID() ||
                !Scene::IsPathInsideFolder(path, source) ||
                Scene::IsInTarget(handle.GetUniqueID(), path, target, targetID) ||
                Scene::GetEffectiveLayer(object) != layer || !take(layer)) {
                return false;
            }
            lowestOwn = std::min(lowestOwn, layer);
            own.push_back(handle.GetUniqueID());
        }
    }
    if (!std::is_sorted(own.begin(), own.end())) {
        std::sort(own.begin(), own.end());
    }
    // Filled only when an entry below them has a folder to look up.
    std::unordered_set<std::string_view> folders;
    auto insideMoved = [&](std::string_view path) {
        if (folders.empty()) {
            for (size_t i = first; i < requests.Size(); ++i) {
                folders.insert(requests.SourcePath(i));
            }
        }
        // The folders have no '/', so a path lies inside one when its first part names it.
        return folders.count(path.substr(0, path.find('/'))) != 0;
    };
    int32_t lowestTarget = std::numeric_limits<int32_t>::max();
    int32_t highestTarget = -1;
    int32_t highestOther = -1;
    auto visitOther = [&](uint64_t objectID, std::string_view path, int32_t layer) {
        if (!take(layer)) {
            return false;
        }
        if (Scene::IsInTarget(objectID, path, target, targetID)) {
            lowestTarget = std::min(lowestTarget, layer);
            highestTarget = std::max(highestTarget, layer);
        } else if (layer >= lowestOwn) {
            return false;  // something else among them
        } else if (!path.empty() && insideMoved(path)) {
            return false;  // a move would take it along
        } else {
            highestOther = std::max(highestOther, layer);
        }
        return true;
    };
    // Both in ascending unique id, so the own objects are passed without being read again.
    size_t next = 0;
    size_t found = 0;
    for (const Handle<GameObject>& object : scene.mObjects) {
        const uint64_t id = object.GetUniqueID();
        while (next < own.size() && own[next] < id) {
            ++next;
        }
        if (next < own.size() && own[next] == id) {
            ++next;
            ++found;
            continue;
        }
        if (!object->GetSaved()) {
            continue;
        }
        if (Scene::GetEffectiveLayer(*object) != object->GetLayer() ||
            !visitOther(id, PathOf(object->GetLayerPath()), object->GetLayer())) {
            return false;
        }
    }
    for (const Scene::EmptyFolderData& folder : scene.mEmptyFolders) {
        if (!visitOther(0, PathOf(folder.path), folder.layer)) {
            return false;
        }
    }
    return found == own.size() && highestTarget >= 0 && highestOther < lowestTarget && highestTarget < lowestOwn;
}

bool DoomedLayerMoves::StillDoomed(const Scene& scene, const LayerMoveQueue& requests, size_t count)
{
    for (size_t index = 0; index < count; ++index) {
        const std::span<const Handle<GameObject>> objects = requests.StripObjects(index);
        const Handle<GameObject>& root = objects.front();
        if (!IsDoomed(scene, root)) {
            return false;
        }
        // The rest leave with the root while it is still above them.
        for (size_t i = 1; i < objects.size(); ++i) {
            const GameObject* up = objects[i].Get();
            while (up != nullptr && up != root.Get()) {
                up = up->GetParent().Get();
            }
            if (up == nullptr && !IsDoomed(scene, objects[i])) {
                return false;
            }
        }
    }
    return true;
}

} // namespace KS
