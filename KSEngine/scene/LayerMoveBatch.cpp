#include "scene/LayerMoveBatch.h"

#include <algorithm>
#include <optional>

#include "scene/GameObject.h"

namespace KS {

namespace {

// Up to this many moved nodes are searched one by one for a stripped object.
constexpr size_t kShortSearch = 64;
// How many objects ahead of the one read the list building fetches.
constexpr size_t kFetchAhead = 16;
// How many requests ahead of the one carried out their objects are fetched.
constexpr size_t kRequestsAhead = 4;

std::optional<std::string_view> ViewOf(const std::optional<std::string>& text)
{
    return text.has_value() ? std::optional<std::string_view>(*text) : std::nullopt;
}

} // namespace

void LayerMoveBatch::StripFolder(std::span<const Handle<GameObject>> objects, const char* folder)
{
    if (folder == nullptr) {
        return;
    }
    const std::string inside = std::string(folder) + "/";
    for (const Handle<GameObject>& object : objects) {
        StripFolderFrom(*object, folder, inside);
    }
}

bool LayerMoveBatch::StripFolderFrom(const GameObject& object, const char* folder, const std::string& inside)
{
    const Handle<StringObject>& path = object.GetLayerPath();
    if (!path.Valid()) {
        return false;
    }
    // Only taking something out shortens the path.
    const size_t length = path->Length();
    path->Replace(length > inside.size() ? inside.c_str() : folder, "");
    // The folder as the last part of a longer path: the block's root, moved
    // into the folder that holds the reference ("Folder/<instance>").
    const size_t folderLength = inside.size() - 1;
    const size_t left = path->Length();
    if (left > folderLength && path->CString()[left - folderLength - 1] == '/' && path->EndsWith(folder)) {
        path->Remove(left - folderLength - 1, left);
    }
    return path->Length() != length;
}

void LayerMoveBatch::Apply(LayerMoveQueue& requests, size_t begin, size_t end)
{
    // Room for every folder the moves may keep, so the nodes' folder pointers stay put.
    mScene.mEmptyFolders.reserve(mScene.mEmptyFolders.size() + (end - begin));
    for (size_t i = begin; i < end; ++i) {
        const std::string_view folder = requests.SourcePath(i);
        mInside.try_emplace(folder);
        if (folder.size() >= mFolderLengths.size()) {
            mFolderLengths.resize(folder.size() + 1, false);
        }
        mFolderLengths[folder.size()] = true;
    }
    // The list pays off only for more than one move; with the layers
    // already 0 to n - 1 the first move takes it too.
    bool listed = end - begin > 1 && BuildList();
    for (size_t i = begin; i < end; ++i) {
        const Request request = requests.Get(i);
        FetchAhead(requests, i, end, false);
        if (listed) {
            if (!mRun.valid || !SameTargets(request)) {
                FindRun(request);
            }
            if (MoveInList(request, i + 1)) {
                // While the stripped objects are at hand; the scene holds those in the list.
                requests.LetGo(i);
                continue;
            }
            WriteLayers();
        }
        const int32_t pool = mScene.GetPool();
        const Handle<StringObject> target = request.targetText != nullptr
                                                ? StringObject::CreateFromCString(request.targetText, pool)
                                                : Handle<StringObject>();
        mScene.MoveLayerNow(StringObject::CreateFromCString(request.sourceText, pool), 0, target, request.targetID,
                            request.below);
        StripFolder(request.stripObjects, request.sourceText);
        requests.LetGo(i);
        listed = i + 1 < end && BuildList();
    }
    if (listed) {
        WriteLayers();
    }
}

void LayerMoveBatch::FetchAhead(const LayerMoveQueue& requests, size_t current, size_t end, bool names)
{
    if (current + kRequestsAhead < end) {
        for (const Handle<GameObject>& object : requests.StripObjects(current + kRequestsAhead)) {
            __builtin_prefetch(object.Get());
        }
    }
    if (current + kRequestsAhead / 2 < end) {
        for (const Handle<GameObject>& object : requests.StripObjects(current + kRequestsAhead / 2)) {
            if (names) {
                __builtin_prefetch(object->GetName().Get());
            }
            __builtin_prefetch(object->GetLayerPath().Get());
        }
    }
}

bool LayerMoveBatch::BuildList()
{
    mRun = Run();
    if (mEditorOnlyNames) {
        return false;
    }
    // Each object is read once: its layer, name and path. Objects, names and
    // paths lie apart on the heap, so those a few places on are fetched meanwhile.
    std::vector<const Handle<GameObject>*> objects;
    objects.reserve(mScene.mObjects.size());
    for (const Handle<GameObject>& object : mScene.mObjects) {
        objects.push_back(&object);
    }
    std::vector<std::pair<int32_t, Node>> read;
    read.reserve(mScene.mObjects.size() + mScene.mEmptyFolders.size());
    for (size_t i = 0; i < objects.size(); ++i) {
        if (i + kFetchAhead < objects.size()) {
            __builtin_prefetch(objects[i + kFetchAhead]->Get());
        }
        if (i + kFetchAhead / 2 < objects.size()) {
            const GameObject& soon = **objects[i + kFetchAhead / 2];
            __builtin_prefetch(soon.GetName().Get());
            __builtin_prefetch(soon.GetLayerPath().Get());
        }
        const Handle<GameObject>& object = *objects[i];
        if (!object->GetSaved()) {
            continue;
        }
        const int32_t layer = object->GetLayer();
        if (Scene::GetEffectiveLayer(*object) != layer) {
            mEditorOnlyNames = true;
            return false;
        }
        Node node;
        node.object = object.Get();
        node.path = PathOf(node);
        node.objectID = object.GetUniqueID();
        read.emplace_back(layer, std::move(node));
    }
    for (Scene::EmptyFolderData& folder : mScene.mEmptyFolders) {
        Node node;
        node.folder = &folder;
        node.path = PathOf(node);
        read.emplace_back(folder.layer, std::move(node));
    }
    // With the layers 0 to n - 1, each its own, the layer is the place in the order.
    const int64_t count = int64_t(read.size());
    mNodes.assign(read.size(), Node());
    for (auto& [layer, node] : read) {
        if (layer < 0 || layer >= count || mNodes[size_t(layer)].folder != nullptr ||
            mNodes[size_t(layer)].object != nullptr) {
            return false;
        }
        mNodes[size_t(layer)] = std::move(node);
    }
    mOrder.Reset(int32_t(count));
    for (auto& [folder, nodes] : mInside) {
        nodes.clear();
    }
    mByObject.clear();
    mRecordedFolders.clear();
    for (int32_t node = 0; node < int32_t(count); ++node) {
        Index(node);
        if (mNodes[size_t(node)].objectID == 0) {
            mRecordedFolders.insert(std::string(mNodes[size_t(node)].path));
        }
    }
    return true;
}

void LayerMoveBatch::WriteLayers() const
{
    // A node's index is the layer it had when the list was built.
    int32_t layer = 0;
    for (int32_t node = mOrder.GetFirst(); node != OrderList::kNone; node = mOrder.GetNext(node), ++layer) {
        if (node != layer) {
            EntryOf(mNodes[size_t(node)]).SetLayer(layer);
        }
    }
}

Scene::LayerFolderData LayerMoveBatch::EntryOf(const Node& node)
{
    return Scene::LayerFolderData{Handle<GameObject>(node.object), node.folder, Scene::LayerFolderData::kRoleOther};
}

std::string_view LayerMoveBatch::PathOf(const Node& node)
{
    // Straight from the object or folder, without a counted handle to either:
    // the batch reads every path of the scene, some of them more than once.
    const Handle<StringObject>* text = nullptr;
    if (node.object != nullptr) {
        text = &node.object->GetLayerPath();
    } else if (node.folder != nullptr) {
        text = &node.folder->path;
    }
    if (text == nullptr || !text->Valid()) {
        return {};
    }
    return {(*text)->CString(), (*text)->Length()};
}

bool LayerMoveBatch::Matches(int32_t node) const
{
    const Node& entry = mNodes[size_t(node)];
    return Scene::IsInTarget(entry.objectID, entry.path, ViewOf(mRun.targetPath), mRun.targetID);
}

void LayerMoveBatch::FindRun(const Request& request)
{
    mRun = Run();
    mRun.targetPath = request.targetPath;
    mRun.targetID = request.targetID;
    mRun.targetFolder = request.targetID == 0 ? Scene::GetParentFolder(request.targetPath.value_or("")) : std::string();
    std::vector<int32_t> between;  // not matching, above the latest match
    for (int32_t node = mOrder.GetFirst(); node != OrderList::kNone; node = mOrder.GetNext(node)) {
        if (!Matches(node)) {
            if (mRun.count > 0) {
                between.push_back(node);
            }
            continue;
        }
        mRun.holes.insert(mRun.holes.end(), between.begin(), between.end());
        between.clear();
        const Node& matched = mNodes[size_t(node)];
        if (request.targetID != 0 && matched.objectID != 0) {
            mRun.targetFolder = std::string(matched.path);
        }
        if (mRun.count == 0) {
            mRun.first = node;
        }
        mRun.last = node;
        ++mRun.count;
    }
    mRun.valid = true;
}

bool LayerMoveBatch::SameTargets(const Request& request) const
{
    return request.targetID == mRun.targetID && request.targetPath == mRun.targetPath;
}

void LayerMoveBatch::GatherInside(std::string_view path, std::vector<int32_t>& out)
{
    // Every request's folder has its list; its nodes that have moved out since are dropped.
    std::vector<int32_t>& listed = mInside[path];
    out.clear();
    for (int32_t node : listed) {
        if (Scene::IsPathInsideFolder(mNodes[size_t(node)].path, path)) {
            out.push_back(node);
        }
    }
    std::sort(out.begin(), out.end(), [this](int32_t a, int32_t b) { return mOrder.Before(a, b); });
    out.erase(std::unique(out.begin(), out.end()), out.end());
    listed.assign(out.begin(), out.end());
}

bool LayerMoveBatch::MoveInList(const Request& request, size_t mark)
{
    std::vector<int32_t>& moved = mMoved;
    GatherInside(request.sourcePath, moved);
    for (int32_t node : moved) {
        // Moved folders and entries that are also targets take MoveLayer's own rules.
        if (mNodes[size_t(node)].objectID == 0 || Matches(node)) {
            return false;
        }
    }
    const std::string sourceFolder = Scene::GetParentFolder(request.sourcePath);
    const bool keepsFolder = !moved.empty() && mRun.count > 0 && !sourceFolder.empty() &&
                             sourceFolder != mRun.targetFolder && mRecordedFolders.count(sourceFolder) == 0;
    if (keepsFolder) {
        return false;
    }
    for (int32_t node : moved) {
        mNodes[size_t(node)].mark = mark;
    }
    for (int32_t hole : mRun.holes) {
        if (mNodes[size_t(hole)].mark != mark) {
            return false;  // an entry that stays between the targets: MoveLayer gathers them
        }
    }
    const bool moves = !moved.empty() && mRun.count > 0;
    if (moves) {
        for (int32_t node : moved) {
            mOrder.Unlink(node);
        }
        // The targets lie together, so the others keep their places and the
        // moved block goes right above (or under) the targets.
        if (request.below) {
            mOrder.LinkBlock(moved, mOrder.GetPrevious(mRun.first), mRun.first, true);
        } else {
            mOrder.LinkBlock(moved, mRun.last, mOrder.GetNext(mRun.last), false);
        }
        // From the top level to the top level every path stays as it is.
        const bool rewrites = !sourceFolder.empty() || !mRun.targetFolder.empty();
        for (int32_t node : moved) {
            const Node& entry = mNodes[size_t(node)];
            const std::string path =
                rewrites ? Scene::ReplacePathPrefix(entry.path, sourceFolder, mRun.targetFolder) : std::string();
            if (rewrites && path != entry.path) {
                EntryOf(entry).SetPath(path);
                Reread(node);
            }
        }
    }
    const bool othersUntouched = StripAndReindex(request, moved, mark);
    if (!othersUntouched) {
        mRun.valid = false;
    } else if (moves) {
        ExtendRun(moved, request.below);
    } else if (std::any_of(moved.begin(), moved.end(), [this](int32_t node) { return Matches(node); })) {
        mRun.valid = false;  // new targets away from the run
    }
    return true;
}

void LayerMoveBatch::ExtendRun(const std::vector<int32_t>& block, bool below)
{
    // The old holes were all in the block, which now sits against the run:
    // in front, the run grows up to its last matching entry; behind, down to its first.
    mRun.holes.clear();
    std::vector<int32_t>& between = mBetween;
    between.clear();
    auto visit = [&](int32_t node, int32_t& end) {
        if (!Matches(node)) {
            between.push_back(node);
            return;
        }
        mRun.holes.insert(mRun.holes.end(), between.begin(), between.end());
        between.clear();
        end = node;
        ++mRun.count;
    };
    if (below) {
        for (auto it = block.rbegin(); it != block.rend(); ++it) {
            visit(*it, mRun.first);
        }
    } else {
        for (int32_t node : block) {
            visit(node, mRun.last);
        }
    }
}

bool LayerMoveBatch::StripAndReindex(const Request& request, const std::vector<int32_t>& moved, size_t mark)
{
    const char* folder = request.sourceText;
    // One buffer for the whole batch: a spawn's folder name is too long to stay off the heap.
    mInsideFolder.assign(request.sourcePath).push_back('/');
    bool othersUntouched = true;
    for (const Handle<GameObject>& object : request.stripObjects) {
        if (!StripFolderFrom(*object, folder, mInsideFolder)) {
            continue;  // unchanged
        }
        const int32_t node = FindNode(object, moved);
        if (node < 0) {
            continue;  // not saved in the scene: not part of the order
        }
        Reread(node);
        othersUntouched = othersUntouched && mNodes[size_t(node)].mark == mark;
    }
    return othersUntouched;
}

int32_t LayerMoveBatch::FindNode(const Handle<GameObject>& object, const std::vector<int32_t>& moved)
{
    // A spawn's subtree is what its folder held, so the few moved nodes come first.
    if (moved.size() <= kShortSearch) {
        for (int32_t node : moved) {
            if (mNodes[size_t(node)].objectID == object.GetUniqueID()) {
                return node;
            }
        }
    }
    if (mByObject.empty()) {
        for (size_t node = 0; node < mNodes.size(); ++node) {
            if (mNodes[node].objectID != 0) {
                mByObject.emplace(mNodes[node].objectID, int32_t(node));
            }
        }
    }
    auto found = mByObject.find(object.GetUniqueID());
    return found != mByObject.end() ? found->second : -1;
}

void LayerMoveBatch::Reread(int32_t node)
{
    mNodes[size_t(node)].path = PathOf(mNodes[size_t(node)]);
    Index(node);
}

void LayerMoveBatch::Index(int32_t node)
{
    // Under the path itself and each folder above it that a request moves;
    // only prefixes as long as such a folder are looked up.
    const std::string_view path = mNodes[size_t(node)].path;
    auto add = [&](size_t length) {
        if (length < mFolderLengths.size() && mFolderLengths[length]) {
            auto found = mInside.find(path.substr(0, length));
            if (found != mInside.end()) {
                found->second.push_back(node);
            }
        }
    };
    for (size_t slash = path.find('/'); slash != std::string_view::npos; slash = path.find('/', slash + 1)) {
        add(slash);
    }
    add(path.size());
}

} // namespace KS
