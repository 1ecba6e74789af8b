/*
 * Holds a context's vertex array, its list of draw records and its texture ids, and passes them to
 * the host through callbacks. A frame runs StartFrame, then DrawMesh for each record, then
 * SubmitFrame, which sorts the list, flags records whose vertices changed and hands over the
 * array. Vertex ranges come from the free list or the array's end, belong to mesh ids while
 * registered, and go back through DiscardMesh; each change is noted so that SubmitFrame can report
 * it. Meshes registered as shared use one range for equal bytes, with a count of users. Textures
 * are counted the same way in a process-wide map, which Reset gives back to.
 */
#include "render/RenderContext.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <string_view>

#include "core/HostCallbacks.h"
#include "core/SceneSwitchSubscribers.h"
#include "render/BuiltInImages.h"
#include "render/TextureImage.h"

namespace KS {

namespace {

// One uploaded image, found by the image's unique id. A texture of -1 records a failed upload; it
// stays in the map so that the upload is not tried again while a context still holds it.
struct SharedTexture {
    int32_t texture;
    int32_t users;  // contexts holding the texture
};

// Every image is uploaded once per process, whichever contexts draw it. Only
// the main thread touches render contexts, so the map needs no lock.
std::map<uint64_t, SharedTexture>& SharedTextures()
{
    // Held by a pointer that is not deleted, so the map outlives static destruction and a context
    // torn down at process exit can still reach it.
    static std::map<uint64_t, SharedTexture>* sSharedTextures = new std::map<uint64_t, SharedTexture>();
    return *sSharedTextures;
}

// Takes a pointer to member so that one helper serves both context events; a callback the host
// left null is skipped.
void Notify(HostCallbacks::Context HostCallbacks::*event, int32_t pool)
{
    HostCallbacks::Context callback = (*HostCallbacks::Current()).*event;
    if (callback != nullptr) {
        callback(pool);
    }
}

// Order among records of the same layer: clip capture, clip draw, outline, then ordinary meshes,
// which all rank 0 and so keep the order they were drawn in.
int32_t TieRank(int32_t vertexOffset)
{
    switch (vertexOffset) {
    case CLIP_CAPTURE:
        return -3;
    case CLIP_DRAW:
        return -2;
    case OUTLINE:
        return -1;
    default:
        return 0;
    }
}

constexpr int32_t kVertexBytes = int32_t(sizeof(RenderContext::Vertex));

} // namespace

// A strict ordering, as the sort and merge need: equal records compare false both ways. In layer 3
// an OUTLINE record (-1) comes before a mesh at vertex 120 (0), but after anything in layer 2.
bool MeshSort(const Mesh& a, const Mesh& b)
{
    if (a.layer != b.layer) {
        return a.layer < b.layer;
    }
    return TieRank(a.vertexOffset) < TieRank(b.vertexOffset);
}

void RenderContext::Init()
{
    MarkClean();
    mWhiteImage = BuiltInImages::Find(GetPool(), "White", BuiltInImages::MakeWhite());
    mErrorImage = BuiltInImages::Find(GetPool(), "Error", BuiltInImages::MakeWhite());
    mSoftDotImage = BuiltInImages::Find(GetPool(), "SoftDot", BuiltInImages::MakeSoftDot());
    SceneSwitchSubscribers::Instance().SubscribeRootManager<RenderContext, &RenderContext::Reset>(
        SceneSwitchSubscribers::kRenderContext);
    Notify(&HostCallbacks::contextCreated, GetPool());
}

// Reset has to come first: it releases textures through the host's callbacks, which must happen
// before the host is told that the context is gone.
void RenderContext::Shutdown()
{
    Reset();
    mWhiteImage = nullptr;
    mErrorImage = nullptr;
    mSoftDotImage = nullptr;
    Notify(&HostCallbacks::contextDestroyed, GetPool());
}

// Drops all vertices, registrations and texture ids, so offsets and texture ids obtained earlier
// are no longer valid. The built-in images are kept, and their textures are uploaded again on the
// next request.
void RenderContext::Reset()
{
    const std::shared_ptr<const HostCallbacks> callbacks = HostCallbacks::Current();
    if (callbacks->clearGraphicsContext != nullptr) {
        callbacks->clearGraphicsContext(GetPool());
    }
    std::map<uint64_t, SharedTexture>& shared = SharedTextures();
    for (const auto& [key, texture] : mTextureIds) {
        auto found = shared.find(key);
        if (found == shared.end()) {
            continue;
        }
        // With two contexts holding an image, users is 2: the first Reset leaves 1 and the texture
        // stays, the second reaches 0 and releases it.
        if (--found->second.users <= 0) {
            // A failed upload (-1) made no texture to release.
            if (callbacks->textureRelease != nullptr && found->second.texture != -1) {
                callbacks->textureRelease(GetPool(), found->second.texture);
            }
            shared.erase(found);
        }
    }
    mTextureIds.clear();
    mVertices.clear();
    mMeshRanges.clear();
    mSharedRanges.clear();
    mSharedByHash.clear();
    ++mMeshEpoch;
    mFreeList.clear();
    mWholeArrayChanged = true;
}

// Starts an empty list, which counts as sorted and unflagged. Vertices and their pending changes
// carry over, because meshes live across frames.
void RenderContext::StartFrame()
{
    mDrawList.clear();
    mDrawListSorted = true;
    mDrawListFlagged = false;
}

bool RenderContext::TieRanksBefore(int32_t vertexOffset, int32_t otherOffset)
{
    return TieRank(vertexOffset) < TieRank(otherOffset);
}

void RenderContext::DrawMesh(const Mesh& mesh)
{
    // This test comes before commands are told apart from meshes, so a clip or outline record also
    // needs a positive vertexCount to reach the list.
    if (mesh.vertexCount <= 0) {
        return;
    }
    NoteOrder(mesh.vertexOffset, mesh.layer);
    // Copied by push_back, which is right even for a record of the list itself.
    mDrawList.push_back(mesh);
    // Unchanged unless the submit finds a changed range under it; commands keep theirs.
    if (mesh.vertexOffset >= 0) {
        mDrawList.back().verticesChanged = false;
    }
}

void RenderContext::SubmitFrame()
{
    // Records often come in order already; DrawMesh noticed when they did not.
    if (!mDrawListSorted) {
        StableSortDrawList();
        mDrawListSorted = true;
    }
    const std::shared_ptr<const HostCallbacks> callbacks = HostCallbacks::Current();
    if (callbacks->drawMeshes == nullptr) {
        // The changes wait for a frame the host sees, as the whole array: a
        // host that never draws would otherwise gather a range a frame for good.
        if (!mChangedRanges.empty()) {
            mWholeArrayChanged = true;
            mChangedRanges.clear();
        }
        return;
    }
    if (mDrawList.empty()) {
        callbacks->drawMeshes(GetPool(), nullptr, 0, nullptr, 0);
        MarkClean();
        return;
    }
    // Every mesh may have rewritten its range: merged and sorted, the changed
    // ranges answer each record by a binary search instead of a full scan. A
    // frame that changed nothing leaves the records as DrawMesh wrote them,
    // unless a submit of the same list before flagged some.
    if (mWholeArrayChanged || !mChangedRanges.empty() || mDrawListFlagged) {
        FlagChangedMeshes();
    }
    const int32_t size = int32_t(mVertices.size());
    if (callbacks->vertexBufferUpdated != nullptr) {
        // One span covers all changes. The end is cut to the array's size because DiscardMesh may
        // have shortened the array after a range was marked; on a clean context the start is
        // INT32_MAX and the end 0, so nothing is sent.
        const int32_t first = mWholeArrayChanged ? 0 : std::max(0, mDirtyMin);
        const int32_t end = mWholeArrayChanged ? size : std::min(mDirtyMax, size);
        if (first < end) {
            callbacks->vertexBufferUpdated(GetPool(), first, &mVertices[size_t(first)].x, (end - first) * kVertexBytes);
        }
    }
    callbacks->drawMeshes(GetPool(), mDrawList.data(), int32_t(mDrawList.size()),
                          mVertices.empty() ? nullptr : &mVertices.front().x, size * kVertexBytes);
    MarkClean();
}

// Sets verticesChanged on every record that has a vertex range. Changes [0, 6), [6, 12) and [30,
// 36) merge into [0, 12) and [30, 36). A mesh of 6 vertices at 10 is changed, since 12 > 10; one
// at 12 is not, since it starts where the first range ends.
void RenderContext::FlagChangedMeshes()
{
    std::sort(mChangedRanges.begin(), mChangedRanges.end());
    mMergedRanges.clear();
    for (const auto& range : mChangedRanges) {
        // Touching ranges are joined too. The merged ranges are then disjoint with rising ends,
        // which is why testing a single range per mesh is enough.
        if (!mMergedRanges.empty() && range.first <= mMergedRanges.back().second) {
            mMergedRanges.back().second = std::max(mMergedRanges.back().second, range.second);
        } else {
            mMergedRanges.push_back(range);
        }
    }
    for (Mesh& mesh : mDrawList) {
        if (mesh.vertexOffset < 0) {
            continue;
        }
        bool changed = mWholeArrayChanged;
        if (!changed) {
            // The last merged range starting before the mesh's end overlaps it when it ends after its start.
            auto after = std::upper_bound(mMergedRanges.begin(), mMergedRanges.end(),
                                          mesh.vertexOffset + mesh.vertexCount - 1,
                                          [](int32_t last, const auto& range) { return last < range.first; });
            changed = after != mMergedRanges.begin() && std::prev(after)->second > mesh.vertexOffset;
        }
        mesh.verticesChanged = changed;
    }
    // Remembered so that submitting the same list again, with nothing changed since, clears the
    // flags set here.
    mDrawListFlagged = true;
}

// A bottom-up merge sort through a buffer kept between frames: the order of
// std::stable_sort without its allocation every frame.
void RenderContext::StableSortDrawList()
{
    constexpr size_t kRun = 16;
    const size_t size = mDrawList.size();
    // Insertion sort within runs of 16. A record moves only past records it is strictly before, so
    // equal ones keep their order.
    for (size_t first = 0; first < size; first += kRun) {
        const auto begin = mDrawList.begin() + std::ptrdiff_t(first);
        const auto end = mDrawList.begin() + std::ptrdiff_t(std::min(size, first + kRun));
        for (auto at = begin + 1; at < end; ++at) {
            if (!MeshSort(*at, *(at - 1))) {
                continue;
            }
            Mesh moving = *at;
            auto to = at;
            for (; to > begin && MeshSort(moving, *(to - 1)); --to) {
                *to = *(to - 1);
            }
            *to = moving;
        }
    }
    mSortBuffer.resize(size);
    std::vector<Mesh>* from = &mDrawList;
    std::vector<Mesh>* to = &mSortBuffer;
    // Each pass merges neighbouring runs from one buffer into the other; std::merge takes the left
    // run first on ties, which keeps the sort stable. For 40 records, width 16 merges 0-15 with
    // 16-31 and copies 32-39 across alone, then width 32 merges the two parts.
    for (size_t width = kRun; width < size; width *= 2) {
        for (size_t first = 0; first < size; first += 2 * width) {
            const auto base = from->begin();
            const size_t middle = std::min(size, first + width), last = std::min(size, first + 2 * width);
            std::merge(base + std::ptrdiff_t(first), base + std::ptrdiff_t(middle), base + std::ptrdiff_t(middle),
                       base + std::ptrdiff_t(last), to->begin() + std::ptrdiff_t(first), MeshSort);
        }
        std::swap(from, to);
    }
    // After an odd number of passes the sorted records are in the buffer: 20 records take one pass
    // and need the swap, 40 take two and do not.
    if (from != &mDrawList) {
        mDrawList.swap(mSortBuffer);
    }
}

// Takes the first free range of exactly count vertices off the list, or returns -1. The range
// still holds its old vertices, and it returns to the list only through DiscardMesh, so the caller
// has to fill and register it.
int32_t RenderContext::FindFreeVertexOffset(int32_t count)
{
    auto found = std::find_if(mFreeList.begin(), mFreeList.end(),
                              [count](const FreeListEntry& entry) { return entry.count == count; });
    if (found == mFreeList.end()) {
        return -1;
    }
    const int32_t offset = found->offset;
    mFreeList.erase(found);
    return offset;
}

// Appends count default vertices and returns the index of the first. The resize may move the
// array, so pointers into it must be fetched again afterwards.
int32_t RenderContext::AllocateVerts(int32_t count)
{
    const int32_t oldSize = int32_t(mVertices.size());
    mVertices.resize(size_t(std::max(0, oldSize + count)), Vertex{});
    mWholeArrayChanged = true;
    return oldSize;
}

// Records the half-open range twice: in the single span sent to the host and in the list used to
// flag meshes. Marking 6 vertices at 0 and 6 at 30 sends vertices 0 to 35, yet a mesh at 12 to 17
// stays unflagged.
void RenderContext::MarkVertexRangeChanged(int32_t first, int32_t count)
{
    if (count <= 0) {
        return;
    }
    mDirtyMin = std::min(mDirtyMin, first);
    mDirtyMax = std::max(mDirtyMax, first + count);
    mChangedRanges.emplace_back(first, first + count);
}

// Gives the range to id and frees the range it had before, if different. Registering the same
// range again is how vertices rewritten in place get marked as changed. Such a range has no user
// count, so it must belong to one id only: the first discard frees it.
void RenderContext::RegisterMesh(uint64_t id, int32_t offset, int32_t count)
{
    auto found = mMeshRanges.find(id);
    if (found != mMeshRanges.end() && found->second.offset != -1 &&
        (found->second.offset != offset || found->second.count != count)) {
        DiscardMesh(id);
    }
    mMeshRanges[id] = {offset, count};
    ++mMeshEpoch;
    MarkVertexRangeChanged(offset, count);
}

RenderContext::MeshRange RenderContext::GetMeshRange(uint64_t id) const
{
    auto found = mMeshRanges.find(id);
    return found != mMeshRanges.end() ? found->second : MeshRange{};
}

int32_t RenderContext::GetVertexOffsetForMesh(uint64_t id) const
{
    return GetMeshRange(id).offset;
}

int32_t RenderContext::GetVertexCountForMesh(uint64_t id) const
{
    return GetMeshRange(id).count;
}

// Forgets the id and gives its range back. In an array of 18 vertices, a mesh of 6 at 12 shortens
// the array to 12, while one at 6 goes on the free list, because vertices after it must keep their
// offsets.
void RenderContext::DiscardMesh(uint64_t id)
{
    auto found = mMeshRanges.find(id);
    if (found == mMeshRanges.end()) {
        return;
    }
    const int32_t first = found->second.offset;
    const int32_t count = found->second.count;
    const int32_t size = int32_t(mVertices.size());
    // A range other meshes still share stays; a registration without a
    // range inside the array has nothing to give back.
    const bool lastUser = ReleaseShared(first);
    if (lastUser && first >= 0 && count > 0 && first + count <= size) {
        if (first + count == size) {
            mVertices.resize(size_t(first));
        } else {
            mFreeList.push_back({first, count});
        }
    }
    mMeshRanges.erase(found);
    ++mMeshEpoch;
}

// Puts id on a range holding exactly these bytes, reusing one where it exists, and returns its
// offset. Two ids with the same quad get one range with 2 users. The source must lie outside the
// context's own array, since AllocateVerts may move that array before the copy. No vertices means
// the id is discarded and -1 returned.
int32_t RenderContext::RegisterSharedMesh(uint64_t id, const Vertex* vertices, int32_t count)
{
    if (vertices == nullptr || count <= 0) {
        DiscardMesh(id);
        return -1;
    }
    const uint64_t hash =
        std::hash<std::string_view>()({reinterpret_cast<const char*>(vertices), size_t(count) * sizeof(Vertex)});
    const MeshRange current = GetMeshRange(id);
    int32_t offset = FindSharedRange(hash, vertices, count);
    // The mesh is already on this range. Returning here avoids a discard and re-registration, and
    // leaves the epoch and change marks alone.
    if (offset != -1 && current.offset == offset && current.count == count) {
        return offset;
    }
    // Let the old range go first: a last user's range may be the one reused.
    DiscardMesh(id);
    if (offset == -1) {
        offset = FindFreeVertexOffset(count);
        if (offset == -1) {
            offset = AllocateVerts(count);
        }
        std::memcpy(mVertices.data() + offset, vertices, size_t(count) * sizeof(Vertex));
        // Starts at 0 users because the increment below counts this mesh, for new and reused
        // ranges alike.
        mSharedRanges[offset] = {hash, 0};
        mSharedByHash.emplace(hash, offset);
        MarkVertexRangeChanged(offset, count);
    }
    ++mSharedRanges[offset].users;
    mMeshRanges[id] = {offset, count};
    ++mMeshEpoch;
    return offset;
}

// Different vertices can share a hash, so the bytes decide. The comparison is bitwise: 0.0 and
// -0.0 count as different. The sum is done in 64 bits so that it cannot overflow.
int32_t RenderContext::FindSharedRange(uint64_t hash, const Vertex* vertices, int32_t count) const
{
    const size_t bytes = size_t(count) * sizeof(Vertex);
    const auto [first, last] = mSharedByHash.equal_range(hash);
    for (auto at = first; at != last; ++at) {
        const int32_t offset = at->second;
        if (int64_t(offset) + count <= int64_t(mVertices.size()) &&
            std::memcmp(mVertices.data() + offset, vertices, bytes) == 0) {
            return offset;
        }
    }
    return -1;
}

// Drops one user and tells whether the caller may free the range. An offset that is not shared
// gives true, as its mesh is the only user.
bool RenderContext::ReleaseShared(int32_t offset)
{
    auto shared = mSharedRanges.find(offset);
    if (shared == mSharedRanges.end()) {
        return true;
    }
    if (--shared->second.users > 0) {
        return false;
    }
    const auto [first, last] = mSharedByHash.equal_range(shared->second.hash);
    for (auto at = first; at != last; ++at) {
        // Several ranges can sit under one hash, so the entry is picked by offset. The loop must
        // stop after the erase, which invalidates the iterator.
        if (at->second == offset) {
            mSharedByHash.erase(at);
            break;
        }
    }
    mSharedRanges.erase(shared);
    return true;
}

// Looks in this context's ids, then in the shared map, and uploads only if neither has the image.
// An image that cannot be shown yields the error image's texture, or -1 if that fails too. An
// unloaded image is not recorded, so a later call tries it again.
int32_t RenderContext::GetTextureHandle(const Handle<Object>& image)
{
    const std::shared_ptr<const HostCallbacks> callbacks = HostCallbacks::Current();
    TextureImage* texture = AsTextureImage(image);
    if (callbacks->textureUpload == nullptr || texture == nullptr) {
        return FallbackTexture(image);
    }
    const uint64_t key = image.GetUniqueID();
    auto own = mTextureIds.find(key);
    if (own != mTextureIds.end()) {
        if (own->second != -1 && texture->TextureNeedsUpload()) {
            const int32_t levels = texture->PrepareTextureLevels();
            const bool placeholder = texture->IsTexturePlaceholder();
            // The existing texture is updated in place, so its id stays valid for every context
            // using it. A placeholder sends level 0 alone.
            SendLevels(*texture, own->second, 0, placeholder ? 1 : levels, !placeholder && levels > 1);
            texture->MarkTextureUploaded();
        }
        return own->second != -1 ? own->second : FallbackTexture(image);
    }
    std::map<uint64_t, SharedTexture>& shared = SharedTextures();
    auto other = shared.find(key);
    if (other != shared.end()) {
        // Counted once per context: from now on the id is found in mTextureIds, and Reset takes
        // this one user off again.
        ++other->second.users;
        mTextureIds[key] = other->second.texture;
        return other->second.texture != -1 ? other->second.texture : FallbackTexture(image);
    }
    if (!texture->TextureLoaded()) {
        return FallbackTexture(image);
    }
    const int32_t id = Upload(*texture, key);
    return id != -1 ? id : FallbackTexture(image);
}

TextureImage* RenderContext::AsTextureImage(const Handle<Object>& image)
{
    return image.Valid() ? dynamic_cast<TextureImage*>(image.Get()) : nullptr;
}

// Creates the texture from level 0, then sends the rest as updates: with 4 levels, levels 1, 2 and
// 3 follow. GetTextureHandle has already checked that textureUpload is set. The result is recorded
// with one user even when it is -1.
int32_t RenderContext::Upload(TextureImage& image, uint64_t key)
{
    const int32_t levels = image.PrepareTextureLevels();
    const bool placeholder = image.IsTexturePlaceholder();
    const bool hasMips = !placeholder && levels > 1;
    const TextureImage::Level base = image.GetTextureLevel(0);
    const int32_t texture = HostCallbacks::Current()->textureUpload(GetPool(), base.pixels, base.width, base.height,
                                                                    base.channels, hasMips);
    if (!placeholder) {
        SendLevels(image, texture, 1, levels, true);
    }
    image.MarkTextureUploaded();
    SharedTextures()[key] = {texture, 1};
    mTextureIds[key] = texture;
    return texture;
}

// Sends levels from firstLevel up to, but not including, levels; the caller must have run
// PrepareTextureLevels first.
void RenderContext::SendLevels(TextureImage& image, int32_t texture, int32_t firstLevel, int32_t levels, bool hasMips)
{
    const HostCallbacks::TextureUpdate update = HostCallbacks::Current()->textureUpdate;
    if (update == nullptr) {
        return;
    }
    for (int32_t level = firstLevel; level < levels; ++level) {
        const TextureImage::Level pixels = image.GetTextureLevel(level);
        update(GetPool(), texture, level, pixels.pixels, pixels.width, pixels.height, pixels.channels, hasMips);
    }
}

// Calls back into GetTextureHandle, which may return here with the error image itself; that second
// call gives -1, so the recursion ends.
int32_t RenderContext::FallbackTexture(const Handle<Object>& image)
{
    // The error image's own fallback ends the chain.
    if (image.Equal(mErrorImage) || !mErrorImage.Valid()) {
        return -1;
    }
    return GetTextureHandle(mErrorImage);
}

void RenderContext::MarkClean()
{
    mWholeArrayChanged = false;
    // An empty span: the largest minimum and a maximum of 0 let the first marked range set both
    // ends through min and max.
    mDirtyMin = INT32_MAX;
    mDirtyMax = 0;
    mChangedRanges.clear();
}

} // namespace KS
