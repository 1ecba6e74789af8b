#pragma once

#include <cstdint>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/Handle.h"
#include "core/Object.h"
#include "render/Mesh.h"

namespace KS {

class TextureImage;

// One root's whole view of drawing. It keeps a vertex array in which meshes
// live for as long as their owners want them, the ranges those meshes hold,
// the frame's draw records and the texture ids of the images it handed to the
// host. It never calls a graphics API: everything goes through the host
// callbacks (core/HostCallbacks), each named by the context's pool. Main
// thread only.
//
// A mesh owner looks its range up by id, takes a new one when it needs
// another size (FindFreeVertexOffset, else AllocateVerts), writes the
// vertices, registers them, draws them every frame and discards them when it
// goes. Ids are chosen by the owner: processors use their component's unique id.
class RenderContext : public Object {
public:
    // Eight floats: position relative to the mesh origin (y up), texture
    // coordinate (v = 0 the top row) and colour, multiplied with the texel
    // and the record's tint.
    struct Vertex {
        float x, y;
        float u, v;
        float r, g, b, a;
    };
    struct FreeListEntry {
        int32_t offset;
        int32_t count;
    };

    // Binds the built-in images and tells the host a context exists for this pool.
    void Init() override;
    // Reset, then tells the host the context is gone.
    void Shutdown() override;
    // Tells the host to drop what it holds for this pool, lets go of this
    // context's textures and forgets every mesh: owners rebuild theirs on
    // their next frame. The draw list and the changed ranges stay.
    void Reset();

    // Empties the draw list.
    void StartFrame();
    // Appends a record; one with no vertices is ignored.
    void DrawMesh(const Mesh& mesh);
    // DrawMesh of a record written in place: appends one with the vertices
    // and layer given and every other field at its default, for the caller
    // to fill in before it appends another. Null for no vertices (nothing is
    // appended). Inline: a frame appends one per image.
    Mesh* AppendRecord(int32_t vertexOffset, int32_t vertexCount, int32_t layer)
    {
        if (vertexCount <= 0) {
            return nullptr;
        }
        NoteOrder(vertexOffset, layer);
        // From a temporary: emplace_back() clears the record with a slow string store.
        mDrawList.push_back(Mesh{});
        Mesh& mesh = mDrawList.back();
        mesh.vertexOffset = vertexOffset;
        mesh.vertexCount = vertexCount;
        mesh.layer = layer;
        return &mesh;
    }
    // Sorts the draw list and hands it, with the changed span of the vertex
    // array, to the host; without a draw callback it only sorts.
    void SubmitFrame();

    // Takes the first freed range of exactly count vertices off the free
    // list; -1 when there is none.
    int32_t FindFreeVertexOffset(int32_t count);
    // Grows the array by count zeroed vertices (a negative count shrinks it)
    // and returns the old size, the offset of the new range.
    int32_t AllocateVerts(int32_t count);
    // Vertices [first, first + count) were rewritten.
    void MarkVertexRangeChanged(int32_t first, int32_t count);
    // Records the mesh's range (freeing an older, different one) and marks it changed.
    void RegisterMesh(uint64_t id, int32_t offset, int32_t count);
    // A mesh's registered range; {-1, 0} for an unknown id.
    struct MeshRange {
        int32_t offset = -1;
        int32_t count = 0;
    };
    MeshRange GetMeshRange(uint64_t id) const;
    // What a mesh owner keeps of its range so a frame finds it without a
    // lookup; it stays good until the context makes, moves or forgets any range.
    struct CachedMeshRange {
        uint64_t context = kNullObjectID;  // the unique id of the context it came from
        uint64_t epoch = 0;                // 0: nothing cached
        MeshRange range;
    };
    // The registered range, from the cache while it is good, else looked up
    // and kept there. Inline for the good cache: every drawn mesh asks it.
    MeshRange GetMeshRange(uint64_t id, CachedMeshRange& cache) const
    {
        if (cache.epoch != mMeshEpoch || cache.context != GetUniqueID()) {
            cache = {GetUniqueID(), mMeshEpoch, GetMeshRange(id)};
        }
        return cache.range;
    }
    // Grows whenever a registered range is made, moved or forgotten: ranges
    // copied under an older epoch may be stale.
    uint64_t GetMeshEpoch() const { return mMeshEpoch; }
    // -1 for an unknown id.
    int32_t GetVertexOffsetForMesh(uint64_t id) const;
    // 0 for an unknown id.
    int32_t GetVertexCountForMesh(uint64_t id) const;
    // Gives the mesh's range back: the array's tail shrinks it, any other
    // range goes on the free list. An unknown id changes nothing. A shared
    // range goes back with the last mesh registered to it.
    void DiscardMesh(uint64_t id);
    // Registers the mesh of id as these vertices, in the range of a mesh
    // registered this way with the very same vertices when there is one: a
    // scene of one sprite then draws every image from the same few vertices.
    // Answers the range's offset; -1 for no vertices (the id keeps nothing).
    int32_t RegisterSharedMesh(uint64_t id, const Vertex* vertices, int32_t count);
    // Whether meshes may share the range at offset: its vertices are never
    // rewritten in place, a builder takes a fresh range instead.
    bool IsSharedRange(int32_t offset) const { return mSharedRanges.count(offset) != 0; }

    // The host's texture id for an image object implementing TextureImage,
    // uploading or re-sending its pixels when they changed. An image that is
    // missing or not loaded yet draws with the error image; -1 when even that
    // has no texture.
    int32_t GetTextureHandle(const Handle<Object>& image);

    // The vertex array; ranges handed out index into it.
    Vertex* GetVertices() { return mVertices.data(); }
    const std::vector<Vertex>& GetVertexArray() const { return mVertices; }
    const std::vector<Mesh>& GetDrawList() const { return mDrawList; }
    const std::vector<FreeListEntry>& GetFreeList() const { return mFreeList; }

    const Handle<Object>& GetWhiteImage() const { return mWhiteImage; }
    const Handle<Object>& GetErrorImage() const { return mErrorImage; }
    const Handle<Object>& GetSoftDotImage() const { return mSoftDotImage; }

private:
    // Checks a record about to be appended against the one before, which is
    // still in cache: the submit then need not walk the whole list again to
    // learn it is in order.
    void NoteOrder(int32_t vertexOffset, int32_t layer)
    {
        if (mDrawListSorted && !mDrawList.empty() && RanksBefore(vertexOffset, layer, mDrawList.back())) {
            mDrawListSorted = false;
        }
    }
    // MeshSort of a record with this vertex offset and layer against other.
    static bool RanksBefore(int32_t vertexOffset, int32_t layer, const Mesh& other)
    {
        if (layer != other.layer) {
            return layer < other.layer;
        }
        // A drawn record's tie rank is the highest: only a command can rank before the one ahead.
        return vertexOffset < 0 && TieRanksBefore(vertexOffset, other.vertexOffset);
    }
    static bool TieRanksBefore(int32_t vertexOffset, int32_t otherOffset);
    void MarkClean();
    void StableSortDrawList();
    // Sets each drawn record's verticesChanged from the changed ranges.
    void FlagChangedMeshes();
    // The pointer of a valid image handle that implements TextureImage; null otherwise.
    static TextureImage* AsTextureImage(const Handle<Object>& image);
    int32_t Upload(TextureImage& image, uint64_t key);
    void SendLevels(TextureImage& image, int32_t texture, int32_t firstLevel, int32_t levels, bool hasMips);
    int32_t FallbackTexture(const Handle<Object>& image);

    // The shared range of the same vertices, if any; -1 when none.
    int32_t FindSharedRange(uint64_t hash, const Vertex* vertices, int32_t count) const;
    // Lets one mesh of a shared range go; true when the range has no mesh left.
    bool ReleaseShared(int32_t offset);

    std::vector<Vertex> mVertices;
    // Grows whenever a registered range is made, moved or forgotten; caches of older epochs are stale.
    uint64_t mMeshEpoch = 1;
    std::unordered_map<uint64_t, MeshRange> mMeshRanges;
    struct SharedRange {
        uint64_t hash = 0;  // of the vertices' bytes
        int32_t users = 0;  // meshes registered to the range
    };
    std::unordered_map<int32_t, SharedRange> mSharedRanges;    // by offset
    std::unordered_multimap<uint64_t, int32_t> mSharedByHash;  // hash -> offset
    std::vector<Mesh> mDrawList;                // this frame's records
    bool mDrawListSorted = true;                // every record so far ranks at or after the one before
    bool mDrawListFlagged = false;              // a submit since StartFrame set verticesChanged
    std::vector<Mesh> mSortBuffer;              // kept so sorting allocates nothing per frame
    std::map<uint64_t, int32_t> mTextureIds;    // image unique id -> texture id this context obtained
    std::vector<FreeListEntry> mFreeList;       // in the order the ranges were freed
    Handle<Object> mWhiteImage;
    Handle<Object> mErrorImage;
    Handle<Object> mSoftDotImage;

    bool mWholeArrayChanged = false;
    int32_t mDirtyMin = INT32_MAX;  // half-open span of changed vertices
    int32_t mDirtyMax = 0;
    std::vector<std::pair<int32_t, int32_t>> mChangedRanges;  // (first, end)
    std::vector<std::pair<int32_t, int32_t>> mMergedRanges;   // kept so a submit allocates nothing
};

} // namespace KS
