#include "scene/LayerMoveBatch.h"

#include <algorithm>

#include "scene/GameObject.h"

namespace KS {

namespace {

// Room left between neighbouring ranks when the list is numbered afresh.
constexpr int64_t kRankGap = int64_t(1) << 20;
// The closest spacing a local respacing may leave, so that it is not needed again at once.
constexpr int64_t kMinSpacing = int64_t(1) << 12;

std::string TextOf(const Handle<StringObject>& text)
{
    return text.Valid() ? std::string(text->CString()) : std::string();
}

} // namespace

void LayerMoveBatch::StripFolder(const std::vector<Handle<GameObject>>& objects, const char* folder)
{
    if (folder == nullptr) {
        return;
    }
    const std::string inside = std::string(folder) + "/";
    for (const Handle<GameObject>& object : objects) {
        const Handle<StringObject>& path = object->GetLayerPath();
        if (path.Valid()) {
            path->Replace(path->Length() > inside.size() ? inside.c_str() : folder, "");
        }
    }
}

void LayerMoveBatch::Apply(const std::vector<Request>& requests)
{
    // Room for every folder the moves may keep, so the nodes' folder pointers stay put.
    mScene.mEmptyFolders.reserve(mScene.mEmptyFolders.size() + requests.size());
    bool listed = false;
    for (size_t i = 0; i < requests.size(); ++i) {
        const Request& request = requests[i];
        if (listed && MoveInList(request, i + 1)) {
            continue;
        }
        if (listed) {
            WriteLayers();
        }
        mScene.MoveLayerNow(request.sourcePath, 0, request.targetPath, request.targetID, request.below);
        StripFolder(request.stripObjects, request.sourcePath->CString());
        // The list pays off only for the moves still to come.
        listed = i + 1 < requests.size() && !mEditorOnlyNames && BuildList();
        if (listed) {
            FindRun(request);
        }
    }
    if (listed) {
        WriteLayers();
    }
}

bool LayerMoveBatch::BuildList()
{
    std::vector<Scene::LayerFolderData> entries;
    for (const Handle<GameObject>& object : mScene.mObjects) {
        if (!object->GetSaved()) {
            continue;
        }
        if (Scene::GetEffectiveLayer(*object) != object->GetLayer()) {
            mEditorOnlyNames = true;
            return false;
        }
        entries.push_back(Scene::LayerFolderData{object, nullptr, Scene::LayerFolderData::kRoleOther});
    }
    for (Scene::EmptyFolderData& folder : mScene.mEmptyFolders) {
        entries.push_back(Scene::LayerFolderData{Handle<GameObject>(), &folder, Scene::LayerFolderData::kRoleOther});
    }
    // With the layers 0 to n - 1, each its own, the layer is the place in the order.
    const int64_t count = int64_t(entries.size());
    std::vector<int32_t> byLayer(entries.size(), -1);
    for (size_t i = 0; i < entries.size(); ++i) {
        const int32_t layer = entries[i].GetLayer();
        if (layer < 0 || layer >= count || byLayer[size_t(layer)] >= 0) {
            return false;
        }
        byLayer[size_t(layer)] = int32_t(i);
    }
    mNodes.assign(entries.size(), Node());
    mByPath.clear();
    mByObject.clear();
    mRecordedFolders.clear();
    for (int32_t layer = 0; layer < int32_t(count); ++layer) {
        Node& node = mNodes[size_t(layer)];
        node.entry = entries[size_t(byLayer[size_t(layer)])];
        node.below = layer - 1;
        node.above = layer + 1 < count ? layer + 1 : -1;
        node.rank = int64_t(layer) * kRankGap;
        node.indexed = mByPath.emplace(std::string(node.entry.GetPath()), layer);
        if (node.entry.object.Valid()) {
            mByObject[node.entry.object.GetUniqueID()] = layer;
        } else {
            mRecordedFolders.insert(std::string(node.entry.GetPath()));
        }
    }
    mBottom = count > 0 ? 0 : -1;
    mTop = int32_t(count) - 1;
    return true;
}

void LayerMoveBatch::WriteLayers() const
{
    int32_t layer = 0;
    for (int32_t node = mBottom; node >= 0; node = mNodes[size_t(node)].above) {
        mNodes[size_t(node)].entry.SetLayer(layer++);
    }
}

bool LayerMoveBatch::Matches(int32_t node) const
{
    return Scene::IsLfdInTarget(mNodes[size_t(node)].entry, mRun.targetPath, mRun.targetID);
}

void LayerMoveBatch::FindRun(const Request& request)
{
    mRun = Run();
    mRun.targetPath = request.targetPath;
    mRun.targetID = request.targetID;
    mRun.targetFolder = request.targetID == 0 ? Scene::GetParentFolder(TextOf(request.targetPath)) : std::string();
    std::vector<int32_t> between;  // not matching, above the latest match
    for (int32_t node = mBottom; node >= 0; node = mNodes[size_t(node)].above) {
        if (!Matches(node)) {
            if (mRun.count > 0) {
                between.push_back(node);
            }
            continue;
        }
        mRun.holes.insert(mRun.holes.end(), between.begin(), between.end());
        between.clear();
        const Node& matched = mNodes[size_t(node)];
        if (request.targetID != 0 && matched.entry.object.Valid()) {
            mRun.targetFolder = std::string(matched.entry.GetPath());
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
    if (request.targetID != mRun.targetID || request.targetPath.Valid() != mRun.targetPath.Valid()) {
        return false;
    }
    return !request.targetPath.Valid() || request.targetPath->Equals(mRun.targetPath);
}

void LayerMoveBatch::GatherInside(const Handle<StringObject>& folder, std::vector<int32_t>& out)
{
    const std::string path = TextOf(folder);
    auto exact = mByPath.equal_range(path);
    for (auto it = exact.first; it != exact.second; ++it) {
        out.push_back(it->second);
    }
    // Paths under "folder/" sort between "folder/" and "folder0" ('0' follows '/').
    auto end = mByPath.lower_bound(path + "0");
    for (auto it = mByPath.lower_bound(path + "/"); it != end; ++it) {
        out.push_back(it->second);
    }
    std::sort(out.begin(), out.end(),
              [this](int32_t a, int32_t b) { return mNodes[size_t(a)].rank < mNodes[size_t(b)].rank; });
}

bool LayerMoveBatch::MoveInList(const Request& request, size_t mark)
{
    if (!mRun.valid || !SameTargets(request)) {
        return false;
    }
    std::vector<int32_t> moved;
    GatherInside(request.sourcePath, moved);
    for (int32_t node : moved) {
        // Moved folders and entries that are also targets take MoveLayer's own rules.
        if (!mNodes[size_t(node)].entry.object.Valid() || Matches(node)) {
            return false;
        }
    }
    const std::string sourceFolder = Scene::GetParentFolder(request.sourcePath->CString());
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
            Unlink(node);
        }
        // The targets lie together, so the others keep their places and the
        // moved block goes right above (or under) the targets.
        if (request.below) {
            LinkBlock(moved, mNodes[size_t(mRun.first)].below, mRun.first, true);
        } else {
            LinkBlock(moved, mRun.last, mNodes[size_t(mRun.last)].above, false);
        }
        for (int32_t node : moved) {
            const Scene::LayerFolderData& entry = mNodes[size_t(node)].entry;
            entry.SetPath(Scene::ReplacePathPrefix(entry.GetPath(), sourceFolder, mRun.targetFolder));
            Reindex(node);
        }
    }
    const bool othersUntouched = StripAndReindex(request, mark);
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
    std::vector<int32_t> between;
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

bool LayerMoveBatch::StripAndReindex(const Request& request, size_t mark)
{
    StripFolder(request.stripObjects, request.sourcePath->CString());
    bool othersUntouched = true;
    for (const Handle<GameObject>& object : request.stripObjects) {
        auto found = mByObject.find(object.GetUniqueID());
        if (found == mByObject.end()) {
            continue;  // not saved in the scene: not part of the order
        }
        Node& node = mNodes[size_t(found->second)];
        if (node.indexed->first == node.entry.GetPath()) {
            continue;  // unchanged
        }
        Reindex(found->second);
        othersUntouched = othersUntouched && node.mark == mark;
    }
    return othersUntouched;
}

void LayerMoveBatch::Reindex(int32_t node)
{
    Node& entry = mNodes[size_t(node)];
    if (entry.indexed->first == entry.entry.GetPath()) {
        return;
    }
    mByPath.erase(entry.indexed);
    entry.indexed = mByPath.emplace(std::string(entry.entry.GetPath()), node);
}

void LayerMoveBatch::Unlink(int32_t node)
{
    Node& entry = mNodes[size_t(node)];
    (entry.below >= 0 ? mNodes[size_t(entry.below)].above : mBottom) = entry.above;
    (entry.above >= 0 ? mNodes[size_t(entry.above)].below : mTop) = entry.below;
    entry.below = -1;
    entry.above = -1;
}

void LayerMoveBatch::LinkBlock(const std::vector<int32_t>& block, int32_t below, int32_t above, bool packHigh)
{
    const int64_t low = below >= 0 ? mNodes[size_t(below)].rank : (above >= 0 ? mNodes[size_t(above)].rank : 0) -
                                                                      kRankGap * int64_t(block.size() + 1);
    const int64_t high = above >= 0 ? mNodes[size_t(above)].rank : low + kRankGap * int64_t(block.size() + 1);
    int32_t previous = below;
    for (int32_t node : block) {
        Node& entry = mNodes[size_t(node)];
        entry.below = previous;
        (previous >= 0 ? mNodes[size_t(previous)].above : mBottom) = node;
        previous = node;
    }
    mNodes[size_t(previous)].above = above;
    (above >= 0 ? mNodes[size_t(above)].below : mTop) = previous;
    // Packed against the side the run is on, which the next block joins too,
    // so the room shrinks by the block's size, not by a share of what is left.
    const int64_t size = int64_t(block.size());
    if (high - low > size) {
        int64_t rank = packHigh ? high - size - 1 : low;
        for (int32_t node : block) {
            mNodes[size_t(node)].rank = ++rank;
        }
        return;
    }
    Respace(block.front(), block.back());
}

void LayerMoveBatch::Respace(int32_t lowest, int32_t highest)
{
    // The stretch around the block doubles until its neighbours leave room
    // enough to spread it evenly, or it reaches an end of the list, past
    // which there is room without bound: a whole renumbering stays rare.
    size_t count = 1;
    for (int32_t node = lowest; node != highest; node = mNodes[size_t(node)].above) {
        ++count;
    }
    for (size_t want = count * 2;; want *= 2) {
        while (count < want && (mNodes[size_t(lowest)].below >= 0 || mNodes[size_t(highest)].above >= 0)) {
            if (mNodes[size_t(lowest)].below >= 0) {
                lowest = mNodes[size_t(lowest)].below;
                ++count;
            }
            if (mNodes[size_t(highest)].above >= 0) {
                highest = mNodes[size_t(highest)].above;
                ++count;
            }
        }
        const int32_t below = mNodes[size_t(lowest)].below;
        const int32_t above = mNodes[size_t(highest)].above;
        int64_t low = below >= 0 ? mNodes[size_t(below)].rank : 0;
        int64_t step = kRankGap;
        if (below >= 0 && above >= 0) {
            step = (mNodes[size_t(above)].rank - low) / int64_t(count + 1);
            if (step < kMinSpacing) {
                continue;
            }
        } else if (below < 0 && above >= 0) {
            low = mNodes[size_t(above)].rank - kRankGap * int64_t(count + 1);
        }
        for (int32_t node = lowest;; node = mNodes[size_t(node)].above) {
            mNodes[size_t(node)].rank = (low += step);
            if (node == highest) {
                return;
            }
        }
    }
}

} // namespace KS
