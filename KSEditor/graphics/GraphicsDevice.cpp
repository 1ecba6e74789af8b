/*
 * Records draws, blits and texture reads during a frame and has the OpenGL backend run them in
 * Frame, while resources are created and updated at the call. A handle is an index shared by an
 * allocator, a record table here and the backend's own table. The Set calls fill one pending draw;
 * Submit files it under a view and starts an empty one. Frame orders the views, executes them,
 * serves the reads, swaps, carries out queued destroys and then empties the per-frame storage.
 * Until Init has succeeded, Frame and Shutdown return without touching the backend.
 */
#include "graphics/GraphicsDevice.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "graphics/GLContext.h"

namespace gfx {

namespace {

// Grows the table just far enough to hold the index: index 5 in a table of 3 makes it 6 long, with
// default entries between. Growing may move the elements, so a reference from an earlier call must
// not be kept across another one.
template <typename T>
T& Slot(std::vector<T>& table, uint16_t index)
{
    if (index >= table.size()) {
        table.resize(size_t(index) + 1);
    }
    return table[index];
}

// Counts the levels down to 1 x 1 by halving the longer side, rounding down. 256 x 64 gives 9
// levels, 5 x 3 gives 3 (5, 2, 1), and a size of 0 still gives 1.
uint8_t MipCount(uint16_t width, uint16_t height)
{
    uint8_t count = 1;
    for (uint32_t size = std::max(width, height); size > 1; size >>= 1) {
        ++count;
    }
    return count;
}

// The steady clock never steps back, so the difference of two calls is a valid duration; the value
// itself is not a time of day.
int64_t Now()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

bool GraphicsDevice::Init(GLContext* context, LogFunction logError)
{
    // Stored before the first check so that the failures below can already be logged.
    mLogError = logError;
    if (context == nullptr || !context->MakeCurrent()) {
        Log("graphics: no current OpenGL context");
        return false;
    }
    if (!mBackend.Init()) {
        Log("graphics: the context is not OpenGL 3.3 core");
        return false;
    }
    // Set only once both checks have passed: Frame and Shutdown take a null context to mean that
    // the device is not running.
    mContext = context;
    mCaps = Caps();
    // View ids are 16 bits and 65535 is kept as the invalid value, so the highest usable id is
    // 65534.
    mCaps.maxViews = kInvalidHandle;
    mStats = Stats();
    mFrameNumber = 0;
    mPending = DrawCall();
    return true;
}

void GraphicsDevice::Shutdown()
{
    if (mContext == nullptr) {
        return;
    }
    // The destroys below issue OpenGL calls, which need this context current on the calling
    // thread. Queued destroys run while the backend is still up, and only then is the backend
    // itself shut down.
    mContext->MakeCurrent();
    RunDestroys();
    mBackend.Shutdown();
    *this = GraphicsDevice();
}

void GraphicsDevice::Log(const std::string& line) const
{
    if (mLogError != nullptr) {
        mLogError(line.c_str());
    }
}

// ---------------------------------------------------------------------------
// Buffers

VertexBufferHandle GraphicsDevice::CreateVertexBuffer(const void* data, uint32_t bytes, const VertexLayout& layout)
{
    VertexBufferHandle handle{mVertexBuffers.Allocate()};
    if (handle.Valid() && layout.stride != 0) {
        // The record counts whole vertices, which SetVertexBuffer later clamps against: 100 bytes
        // at a stride of 12 count as 8 vertices.
        Slot(mVertexBufferRecords, handle.idx) = {layout, bytes / layout.stride};
        mBackend.CreateBuffer(GLBackend::BufferTable::Vertex, handle.idx, data, bytes, layout, false);
    }
    return handle;
}

DynamicVertexBufferHandle GraphicsDevice::CreateDynamicVertexBuffer(uint32_t vertices, const VertexLayout& layout,
                                                                    uint16_t flags)
{
    DynamicVertexBufferHandle handle{mDynamicVertexBuffers.Allocate()};
    if (handle.Valid()) {
        Slot(mDynamicVertexBufferRecords, handle.idx) = {layout, vertices};
        // The buffer starts without data; Update fills it. The resize flag is handed to the
        // backend, which holds the buffer's real size.
        mBackend.CreateBuffer(GLBackend::BufferTable::DynamicVertex, handle.idx, nullptr, vertices * layout.stride,
                              layout, (flags & kBufferAllowResize) != 0);
    }
    return handle;
}

void GraphicsDevice::Update(DynamicVertexBufferHandle handle, uint32_t startVertex, const void* data, uint32_t bytes)
{
    if (!mDynamicVertexBuffers.IsAllocated(handle.idx) || data == nullptr) {
        return;
    }
    VertexBufferRecord& record = mDynamicVertexBufferRecords[handle.idx];
    // Computed in 64 bits because the product can pass 32: vertex 300,000,000 at a stride of 16
    // starts at byte 4,800,000,000. Only after the check below is it narrowed for the backend.
    uint64_t offset = uint64_t(startVertex) * record.layout.stride;
    if (offset + bytes > UINT32_MAX) {
        Log("graphics: a vertex buffer update past 4 GiB was dropped");
        return;
    }
    // The update goes to the backend now, whereas draws run in Frame. Draws recorded earlier in
    // the same frame hold only the buffer's index, not a copy of its old contents.
    mBackend.UpdateBuffer(GLBackend::BufferTable::DynamicVertex, handle.idx, uint32_t(offset), data, bytes);
    // Read back from the backend after the write, so that the clamping in SetVertexBuffer and
    // SetInstanceDataBuffer follows the buffer's current size and not the one it was created with.
    record.vertices = mBackend.BufferSize(GLBackend::BufferTable::DynamicVertex, handle.idx) / record.layout.stride;
}

IndexBufferHandle GraphicsDevice::CreateIndexBuffer(const uint16_t* indices, uint32_t count)
{
    IndexBufferHandle handle{mIndexBuffers.Allocate()};
    if (handle.Valid()) {
        // Indices are 16-bit, hence two bytes each. No record is kept here: SetIndexBuffer asks
        // the backend for the size and halves it.
        mBackend.CreateBuffer(GLBackend::BufferTable::Index, handle.idx, indices, count * 2, VertexLayout(), false);
    }
    return handle;
}

DynamicIndexBufferHandle GraphicsDevice::CreateDynamicIndexBuffer(uint32_t indices, uint16_t flags)
{
    DynamicIndexBufferHandle handle{mDynamicIndexBuffers.Allocate()};
    if (handle.Valid()) {
        mBackend.CreateBuffer(GLBackend::BufferTable::DynamicIndex, handle.idx, nullptr, indices * 2, VertexLayout(),
                              (flags & kBufferAllowResize) != 0);
    }
    return handle;
}

void GraphicsDevice::Update(DynamicIndexBufferHandle handle, uint32_t startIndex, const uint16_t* indices, uint32_t count)
{
    if (mDynamicIndexBuffers.IsAllocated(handle.idx) && indices != nullptr && uint64_t(startIndex + count) * 2 < UINT32_MAX) {
        // Index positions become byte offsets by doubling: 30 indices from index 10 write 60 bytes
        // from byte 20.
        mBackend.UpdateBuffer(GLBackend::BufferTable::DynamicIndex, handle.idx, startIndex * 2, indices, count * 2);
    }
}

// Like the other deferred overloads, this only queues a request. The index stays allocated until
// RunDestroys at the end of Frame, so draws already recorded this frame still find the buffer and
// the index cannot be handed out again in between.
void GraphicsDevice::Destroy(VertexBufferHandle handle)
{
    if (mVertexBuffers.IsAllocated(handle.idx)) {
        Defer(DestroyRequest::Vertex, handle.idx);
    }
}

void GraphicsDevice::Destroy(DynamicVertexBufferHandle handle)
{
    if (mDynamicVertexBuffers.IsAllocated(handle.idx)) {
        Defer(DestroyRequest::DynamicVertex, handle.idx);
    }
}

void GraphicsDevice::Destroy(IndexBufferHandle handle)
{
    if (mIndexBuffers.IsAllocated(handle.idx)) {
        Defer(DestroyRequest::Index, handle.idx);
    }
}

void GraphicsDevice::Destroy(DynamicIndexBufferHandle handle)
{
    if (mDynamicIndexBuffers.IsAllocated(handle.idx)) {
        Defer(DestroyRequest::DynamicIndex, handle.idx);
    }
}

// Reserves nothing; it only tells how many vertices would fit now. With 1000 bytes available and a
// stride of 24, 41 fit, less 2 makes 39, so a request for 100 returns 39 and one for 10 returns
// 10.
uint32_t GraphicsDevice::GetAvailTransientVertexBuffer(uint32_t vertices, const VertexLayout& layout) const
{
    if (layout.stride == 0) {
        return 0;
    }
    uint64_t fits = mTransientVertices.Available() / layout.stride;
    fits = fits > 2 ? fits - 2 : 0;  // room for the alignment of the allocation
    return uint32_t(std::min<uint64_t>(vertices, fits));
}

uint32_t GraphicsDevice::GetAvailTransientIndexBuffer(uint32_t indices) const
{
    // With 1000 bytes available, 500 indices fit and 499 are offered.
    uint64_t fits = mTransientIndices.Available() / 2;
    fits = fits > 1 ? fits - 1 : 0;  // room for the alignment of the allocation
    return uint32_t(std::min<uint64_t>(indices, fits));
}

bool GraphicsDevice::AllocTransientVertexBuffer(TransientVertexBuffer* buffer, uint32_t vertices,
                                                const VertexLayout& layout)
{
    // The checks run left to right: the 64-bit size test has to pass before the 32-bit product is
    // given to the arena. When any of them fails, the caller's buffer is left as it was.
    TransientArena::Allocation allocation;
    if (buffer == nullptr || layout.stride == 0 || vertices == 0 || uint64_t(vertices) * layout.stride > UINT32_MAX ||
        !mTransientVertices.Allocate(vertices * layout.stride, layout.stride, allocation)) {
        return false;
    }
    buffer->data = allocation.data;
    buffer->size = vertices * layout.stride;
    // The allocation is aligned to the stride so that this division is exact and a draw can
    // address the data by vertex number: offset 48 at a stride of 24 is vertex 2 of the chunk.
    buffer->startVertex = allocation.offset / layout.stride;
    buffer->stride = layout.stride;
    buffer->chunk = allocation.chunk;
    buffer->layout = layout;
    return true;
}

void GraphicsDevice::ShrinkTransientVertexBuffer(TransientVertexBuffer* buffer, uint32_t vertices)
{
    // Only a real reduction goes on; asking for the current count or more changes nothing.
    if (buffer == nullptr || buffer->data == nullptr || buffer->stride == 0 || vertices >= buffer->size / buffer->stride) {
        return;
    }
    const uint32_t kept = vertices * buffer->stride;
    // The arena's view of the allocation is rebuilt from the buffer's own fields, the byte offset
    // being startVertex times stride. Shrinking 100 vertices of 20 bytes to 30 passes an old size
    // of 2000 and a new one of 600.
    const TransientArena::Allocation allocation{buffer->data, buffer->chunk, buffer->startVertex * buffer->stride};
    mTransientVertices.Shrink(allocation, buffer->size, kept);
    buffer->size = kept;
}

bool GraphicsDevice::AllocTransientIndexBuffer(TransientIndexBuffer* buffer, uint32_t indices)
{
    TransientArena::Allocation allocation;
    // Half of UINT32_MAX is the limit because the byte size is twice the count and must still fit
    // 32 bits.
    if (buffer == nullptr || indices == 0 || indices > UINT32_MAX / 2 ||
        !mTransientIndices.Allocate(indices * 2, 2, allocation)) {
        return false;
    }
    buffer->data = allocation.data;
    buffer->size = indices * 2;
    buffer->startIndex = allocation.offset / 2;
    buffer->chunk = allocation.chunk;
    return true;
}

bool GraphicsDevice::AllocInstanceDataBuffer(InstanceDataBuffer* buffer, uint32_t instances, uint16_t stride)
{
    TransientArena::Allocation allocation;
    // Instance data comes out of the same arena as transient vertices, so each allocation lowers
    // what GetAvailTransientVertexBuffer reports. The stride must be a multiple of 16, which with
    // the 16-byte alignment keeps each instance on a 16-byte boundary within the chunk.
    if (buffer == nullptr || instances == 0 || stride == 0 || stride % 16 != 0 ||
        uint64_t(instances) * stride > UINT32_MAX || !mTransientVertices.Allocate(instances * stride, 16, allocation)) {
        return false;
    }
    buffer->data = allocation.data;
    buffer->size = instances * stride;
    buffer->offset = allocation.offset;
    buffer->num = instances;
    buffer->stride = stride;
    buffer->chunk = allocation.chunk;
    return true;
}

// ---------------------------------------------------------------------------
// Textures and frame buffers

void GraphicsDevice::CalcTextureSize(TextureInfo& info, uint16_t width, uint16_t height, bool hasMips, uint16_t layers,
                                     TextureFormat format)
{
    info = TextureInfo();
    info.format = format;
    info.width = width;
    info.height = height;
    info.numMips = hasMips ? MipCount(width, height) : 1;
    uint64_t bytes = 0;
    for (uint8_t level = 0; level < info.numMips; ++level) {
        // Each side halves per level but stays at least 1. A 4 x 2 RGBA8 texture with mips has
        // levels of 8, 2 and 1 pixels, which makes 44 bytes.
        bytes += uint64_t(std::max(1, width >> level)) * std::max(1, height >> level) * BytesPerPixel(format);
    }
    // A layer count of 0 is taken as 1, and a total too large for 32 bits is held at UINT32_MAX
    // instead of wrapping.
    info.storageSize = uint32_t(std::min<uint64_t>(bytes * std::max<uint16_t>(layers, 1), UINT32_MAX));
}

TextureHandle GraphicsDevice::CreateTexture2D(uint16_t width, uint16_t height, bool hasMips, uint16_t layers,
                                              TextureFormat format, uint64_t flags, const void* data, uint32_t bytes)
{
    // Array textures are refused; a layer count of 0 passes and means the same as 1.
    if (width == 0 || height == 0 || layers > 1) {
        Log("graphics: a texture needs a size and one layer");
        return {};
    }
    TextureHandle handle{mTextures.Allocate()};
    if (!handle.Valid()) {
        return handle;
    }
    TextureRecord& record = Slot(mTextureRecords, handle.idx);
    // The cast keeps the low 32 bits, which are the sampler flags SetTexture falls back on. The
    // render target bit lies above them, so it is kept separately; ReshapeTexture2D checks it.
    record = {width, height, uint8_t(hasMips ? MipCount(width, height) : 1), format, uint32_t(flags),
              (flags & kTextureRenderTarget) != 0};
    mBackend.CreateTexture(handle.idx, width, height, record.mips, format);
    if (data != nullptr) {
        // Level by level as long as the bytes last.
        uint64_t offset = 0;
        for (uint8_t level = 0; level < record.mips; ++level) {
            uint16_t levelWidth = uint16_t(std::max(1, width >> level));
            uint16_t levelHeight = uint16_t(std::max(1, height >> level));
            uint64_t levelBytes = uint64_t(levelWidth) * levelHeight * BytesPerPixel(format);
            // A level is uploaded whole or not at all. For 4 x 4 RGBA8 with mips and 70 bytes,
            // level 0 takes 64, level 1 would need 80 in total, and the loop stops. The texture
            // still has its remaining levels, and the handle is returned as usual.
            if (offset + levelBytes > bytes) {
                break;
            }
            mBackend.UpdateTexture(handle.idx, level, 0, 0, levelWidth, levelHeight,
                                   static_cast<const uint8_t*>(data) + offset, 0);
            offset += levelBytes;
        }
    }
    return handle;
}

void GraphicsDevice::UpdateTexture2D(TextureHandle handle, uint16_t layer, uint8_t mip, uint16_t x, uint16_t y,
                                     uint16_t width, uint16_t height, const void* data, uint32_t bytes, uint16_t pitch)
{
    if (!mTextures.IsAllocated(handle.idx) || layer != 0 || data == nullptr || width == 0 || height == 0) {
        return;
    }
    const TextureRecord& record = mTextureRecords[handle.idx];
    // A pitch of UINT16_MAX means tightly packed rows. Otherwise it must hold at least one row of
    // pixels, and the last row needs only its pixels, not the full pitch: 10 x 4 RGBA8 at a pitch
    // of 64 needs 3 * 64 + 40 = 232 bytes.
    uint32_t rowBytes = pitch != UINT16_MAX ? pitch : uint32_t(width) * BytesPerPixel(record.format);
    // The bytes must cover every row the rectangle reads.
    if (rowBytes < width * BytesPerPixel(record.format) ||
        uint64_t(rowBytes) * (height - 1) + uint64_t(width) * BytesPerPixel(record.format) > bytes) {
        Log("graphics: a texture update with too few bytes was dropped");
        return;
    }
    mBackend.UpdateTexture(handle.idx, mip, x, y, width, height, data, rowBytes);
}

bool GraphicsDevice::ReshapeTexture2D(TextureHandle handle, uint16_t width, uint16_t height, bool hasMips,
                                      TextureFormat format)
{
    if (!mTextures.IsAllocated(handle.idx) || width == 0 || height == 0) {
        return false;
    }
    TextureRecord& record = mTextureRecords[handle.idx];
    // A frame buffer stays bound to the storage it was made with.
    if (record.renderTarget) {
        Log("graphics: a frame buffer's texture keeps its size");
        return false;
    }
    // The storage is replaced at once under the same index, so handles stay good and the sampler
    // flags in the record are kept. The old pixels are not carried over, and draws already
    // recorded this frame refer to the texture by index only.
    mBackend.DestroyTexture(handle.idx);
    record.width = width;
    record.height = height;
    record.mips = uint8_t(hasMips ? MipCount(width, height) : 1);
    record.format = format;
    mBackend.CreateTexture(handle.idx, width, height, record.mips, format);
    // Queued reads of this texture are dropped, because they would write pixels of the new shape
    // into memory handed over for the old one. The frame number ReadTexture returned for them
    // still comes, but their memory stays unwritten.
    mReads.erase(std::remove_if(mReads.begin(), mReads.end(),
                                [&](const ReadRequest& read) { return read.texture == handle.idx; }),
                 mReads.end());
    return true;
}

uint32_t GraphicsDevice::ReadTexture(TextureHandle handle, void* data, uint8_t mip)
{
    if (!mTextures.IsAllocated(handle.idx) || data == nullptr) {
        return 0;
    }
    // Only the pointer is queued. The memory must hold the whole level and stay valid until the
    // Frame call that returns the number given back here; that call fills it before it returns.
    mReads.push_back({handle.idx, data, mip});
    return mFrameNumber + 1;
}

void GraphicsDevice::Destroy(TextureHandle handle)
{
    if (mTextures.IsAllocated(handle.idx)) {
        Defer(DestroyRequest::Texture, handle.idx);
    }
}

FrameBufferHandle GraphicsDevice::CreateFrameBuffer(uint16_t width, uint16_t height, TextureFormat format,
                                                    uint64_t textureFlags)
{
    // The render target flag is added whatever the caller passed, and the texture has a single
    // level. It belongs to the frame buffer from here on: destroying the frame buffer destroys it
    // too.
    TextureHandle texture = CreateTexture2D(width, height, false, 1, format, textureFlags | kTextureRenderTarget);
    if (!texture.Valid()) {
        return {};
    }
    FrameBufferHandle handle{mFrameBuffers.Allocate()};
    if (!handle.Valid()) {
        // With no frame buffer index left, nothing would own the texture, so it is queued for
        // destruction here.
        Destroy(texture);
        return handle;
    }
    Slot(mFrameBufferRecords, handle.idx).texture = texture;
    // A refusal by the backend is logged but does not undo the creation: the caller gets a valid
    // handle that still has to be destroyed.
    if (!mBackend.CreateFrameBuffer(handle.idx, texture.idx)) {
        Log("graphics: a frame buffer of this format cannot be drawn into");
    }
    return handle;
}

TextureHandle GraphicsDevice::GetTexture(FrameBufferHandle handle) const
{
    // After Destroy the texture can still be fetched until the end of the frame, since the index
    // is freed only in RunDestroys.
    return mFrameBuffers.IsAllocated(handle.idx) ? mFrameBufferRecords[handle.idx].texture : TextureHandle();
}

void GraphicsDevice::Destroy(FrameBufferHandle handle)
{
    if (mFrameBuffers.IsAllocated(handle.idx)) {
        // Both requests are queued, the texture before the frame buffer, and carried out in that
        // order by the same RunDestroys pass.
        Destroy(mFrameBufferRecords[handle.idx].texture);
        Defer(DestroyRequest::FrameBuffer, handle.idx);
    }
}

// ---------------------------------------------------------------------------
// Shaders, programs and uniforms

ShaderHandle GraphicsDevice::CreateShader(ShaderStage stage, const void* source, uint32_t bytes)
{
    if (source == nullptr || bytes == 0) {
        return {};
    }
    // A trailing zero byte is the caller's terminator, not source.
    const char* text = static_cast<const char*>(source);
    // The scan stops at the first zero byte or at the given size, so the source need not be
    // terminated: 100 bytes ending in a zero give a length of 99.
    uint32_t length = uint32_t(strnlen(text, bytes));
    ShaderHandle handle{mShaders.Allocate()};
    if (!handle.Valid()) {
        return handle;
    }
    std::string error;
    if (!mBackend.CreateShader(handle.idx, stage, text, length, error)) {
        Log("graphics: a shader did not compile: " + error);
        // Freed directly and not through the queue: the handle was never given out, so no draw or
        // program can refer to it.
        mShaders.Free(handle.idx);
        return {};
    }
    // Makes sure the name table reaches this index, which SetName and CreateProgram rely on, and
    // removes the name a former shader with the same index may have left.
    Slot(mShaderNames, handle.idx).clear();
    return handle;
}

void GraphicsDevice::SetName(ShaderHandle handle, const char* name)
{
    if (mShaders.IsAllocated(handle.idx) && name != nullptr) {
        mShaderNames[handle.idx] = name;
    }
}

// With destroyShaders set, the shaders pass to the program: they live as long as it does and
// RunDestroys queues them when it goes. If no program comes out of the call, they are queued for
// destruction right away, so the caller need not clean up in either case.
ProgramHandle GraphicsDevice::CreateProgram(ShaderHandle vertex, ShaderHandle fragment, bool destroyShaders)
{
    ProgramHandle handle;
    if (mShaders.IsAllocated(vertex.idx) && mShaders.IsAllocated(fragment.idx)) {
        handle.idx = mPrograms.Allocate();
        std::string error;
        if (handle.Valid() && !mBackend.CreateProgram(handle.idx, vertex.idx, fragment.idx, error)) {
            Log("graphics: the program of " + mShaderNames[vertex.idx] + " and " + mShaderNames[fragment.idx] +
                " did not link: " + error);
            // The index goes back at once and the handle is reset, which sends the code below down
            // its failure branch.
            mPrograms.Free(handle.idx);
            handle = ProgramHandle();
        }
    }
    if (handle.Valid()) {
        // Written in both cases, so that an index used before does not keep the shaders of its
        // former program.
        Slot(mProgramShaders, handle.idx) =
            destroyShaders ? ProgramShaders{vertex.idx, fragment.idx} : ProgramShaders();
    } else if (destroyShaders) {
        Destroy(vertex);
        Destroy(fragment);
    }
    return handle;
}

void GraphicsDevice::Destroy(ShaderHandle handle)
{
    if (mShaders.IsAllocated(handle.idx)) {
        Defer(DestroyRequest::Shader, handle.idx);
    }
}

void GraphicsDevice::Destroy(ProgramHandle handle)
{
    if (mPrograms.IsAllocated(handle.idx)) {
        Defer(DestroyRequest::Program, handle.idx);
    }
}

UniformHandle GraphicsDevice::CreateUniform(const char* name, UniformType type, uint16_t count)
{
    if (name == nullptr || name[0] == '\0' || count == 0) {
        return {};
    }
    // Uniforms are shared by name. A second creation returns the existing handle and adds a
    // reference; the type and count of the first one stay in force. Freed slots are skipped.
    for (size_t index = 0; index < mUniformInfos.size(); ++index) {
        if (mUniforms.IsAllocated(uint16_t(index)) && mUniformInfos[index].name == name) {
            ++mUniformInfos[index].references;
            return {uint16_t(index)};
        }
    }
    UniformHandle handle{mUniforms.Allocate()};
    if (!handle.Valid()) {
        return handle;
    }
    UniformInfo& info = Slot(mUniformInfos, handle.idx);
    info.name = name;
    info.type = type;
    info.count = count;
    info.references = 1;
    // The values sit in one float pool, and this is where the uniform's part begins. With 8 floats
    // in use, a Mat4 uniform of count 2 starts at 8 and the pool grows to 40. Types other than
    // Mat4 take 4 floats per element.
    info.firstFloat = uint32_t(mUniformValues.size());
    mUniformValues.resize(mUniformValues.size() + size_t(count) * (type == UniformType::Mat4 ? 16 : 4), 0.0f);
    return handle;
}

// References are counted, so two creations of one name need two Destroy calls. The last one frees
// the index immediately, without going through the destroy queue.
void GraphicsDevice::Destroy(UniformHandle handle)
{
    // Its values stay reserved; the name is dropped so no program binds it
    // again once every creator has let it go.
    if (mUniforms.IsAllocated(handle.idx) && --mUniformInfos[handle.idx].references == 0) {
        mUniformInfos[handle.idx].name.clear();
        mUniforms.Free(handle.idx);
    }
}

// ---------------------------------------------------------------------------
// Views

ViewSettings& GraphicsDevice::Settings(ViewId view)
{
    // Settings and work grow together, which keeps both tables the same length and lets one view
    // id index either. Growth may move the entries, so the returned reference holds only until a
    // higher view is first used.
    if (view >= mViews.size()) {
        mViews.resize(size_t(view) + 1);
        mWork.resize(mViews.size());
    }
    return mViews[view];
}

ViewWork& GraphicsDevice::Work(ViewId view)
{
    // Called for its side effect: it makes sure the work entry exists before it is indexed.
    Settings(view);
    return mWork[view];
}

const ViewSettings& GraphicsDevice::GetViewSettings(ViewId view)
{
    return Settings(view);
}

void GraphicsDevice::SetViewName(ViewId view, const char* name)
{
    Settings(view).name = name != nullptr ? name : "";
}

void GraphicsDevice::SetViewRect(ViewId view, uint16_t x, uint16_t y, uint16_t width, uint16_t height)
{
    Settings(view).rect = {x, y, width, height};
}

void GraphicsDevice::SetViewScissor(ViewId view, uint16_t x, uint16_t y, uint16_t width, uint16_t height)
{
    Settings(view).scissor = {x, y, width, height};
}

void GraphicsDevice::SetViewClear(ViewId view, uint16_t flags, uint32_t rgba, float depth, uint8_t stencil)
{
    ViewSettings& settings = Settings(view);
    settings.clearFlags = flags;
    settings.clearRgba = rgba;
    settings.clearDepth = depth;
    settings.clearStencil = stencil;
}

void GraphicsDevice::SetViewMode(ViewId view, ViewMode mode)
{
    Settings(view).mode = mode;
}

void GraphicsDevice::SetViewFrameBuffer(ViewId view, FrameBufferHandle frameBuffer)
{
    Settings(view).frameBuffer = frameBuffer;
}

void GraphicsDevice::SetViewTransform(ViewId view, const float* viewMatrix, const float* projection)
{
    static constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    ViewSettings& settings = Settings(view);
    // With one matrix given, the other becomes the identity and the view counts as having a
    // transform. With neither given, both are the identity and the flag is off. The matrices are
    // copied, so the caller's memory is free afterwards.
    settings.hasTransform = viewMatrix != nullptr || projection != nullptr;
    std::memcpy(settings.view, viewMatrix != nullptr ? viewMatrix : kIdentity, sizeof(settings.view));
    std::memcpy(settings.proj, projection != nullptr ? projection : kIdentity, sizeof(settings.proj));
}

void GraphicsDevice::SetViewOrder(ViewId first, uint16_t count, const ViewId* order)
{
    // The end is computed in a wider type and cut to 65535, so that no position passes the highest
    // usable view id.
    size_t end = size_t(first) + count;
    if (end > kInvalidHandle) {
        end = kInvalidHandle;
    }
    // Positions not set before get their own id, which leaves no gap below the range. Setting {4,
    // 2, 3} from position 2 on an empty order first makes 0, 1, 2, 3, 4 and then 0, 1, 4, 2, 3. A
    // null order puts the range back to identity. The order stays in force across frames.
    for (size_t position = mOrder.size(); position < end; ++position) {
        mOrder.push_back(ViewId(position));
    }
    for (size_t position = first; position < end; ++position) {
        mOrder[position] = order != nullptr ? order[position - first] : ViewId(position);
    }
}

void GraphicsDevice::Touch(ViewId view)
{
    // Makes a view run this frame even when it has no draws or blits, as BuildRunOrder otherwise
    // leaves it out.
    Work(view).touched = true;
}

// ---------------------------------------------------------------------------
// Draw state

void GraphicsDevice::SetState(uint64_t state)
{
    mPending.state = state;
}

void GraphicsDevice::SetVertexBuffer(VertexBufferHandle handle, uint32_t startVertex, uint32_t vertices)
{
    if (!mVertexBuffers.IsAllocated(handle.idx)) {
        mPending.vertices = VertexStream();
        return;
    }
    const VertexBufferRecord& record = mVertexBufferRecords[handle.idx];
    // The range is cut to what the buffer holds: with 100 vertices and a start of 90, a count of
    // UINT32_MAX becomes 10. A start at or past the end gives 0 vertices, not a wrapped
    // difference.
    uint32_t available = startVertex < record.vertices ? record.vertices - startVertex : 0;
    mPending.vertices = {BufferKind::Static, handle.idx, startVertex, std::min(vertices, available), record.layout};
}

void GraphicsDevice::SetVertexBuffer(DynamicVertexBufferHandle handle, uint32_t startVertex, uint32_t vertices)
{
    // As with the static overload, an unallocated handle clears the stream, so vertices set
    // earlier for this draw do not linger.
    if (!mDynamicVertexBuffers.IsAllocated(handle.idx)) {
        mPending.vertices = VertexStream();
        return;
    }
    const VertexBufferRecord& record = mDynamicVertexBufferRecords[handle.idx];
    uint32_t available = startVertex < record.vertices ? record.vertices - startVertex : 0;
    mPending.vertices = {BufferKind::Dynamic, handle.idx, startVertex, std::min(vertices, available), record.layout};
}

void GraphicsDevice::SetVertexBuffer(const TransientVertexBuffer* buffer, uint32_t startVertex, uint32_t vertices)
{
    if (buffer == nullptr || buffer->chunk == kInvalidHandle || buffer->stride == 0) {
        mPending.vertices = VertexStream();
        return;
    }
    uint32_t total = buffer->size / buffer->stride;
    uint32_t available = startVertex < total ? total - startVertex : 0;
    // The caller's start counts from its own allocation, while the draw needs a position in the
    // chunk, so the two are added. An allocation at vertex 200, used from vertex 10, starts at
    // 210.
    mPending.vertices = {BufferKind::Transient, buffer->chunk, buffer->startVertex + startVertex,
                         std::min(vertices, available), buffer->layout};
}

void GraphicsDevice::SetIndexBuffer(IndexBufferHandle handle, uint32_t firstIndex, uint32_t indices)
{
    // An unallocated buffer counts as empty, and an empty one gives the kind None, which means
    // that no index buffer is set.
    uint32_t total = mIndexBuffers.IsAllocated(handle.idx)
                         ? mBackend.BufferSize(GLBackend::BufferTable::Index, handle.idx) / 2
                         : 0;
    mPending.indices = {total > 0 ? BufferKind::Static : BufferKind::None, handle.idx, firstIndex,
                        firstIndex < total ? std::min(indices, total - firstIndex) : 0};
}

void GraphicsDevice::SetIndexBuffer(DynamicIndexBufferHandle handle, uint32_t firstIndex, uint32_t indices)
{
    // The size is asked for at this call, so growth of the buffer by an earlier Update is taken
    // into account.
    uint32_t total = mDynamicIndexBuffers.IsAllocated(handle.idx)
                         ? mBackend.BufferSize(GLBackend::BufferTable::DynamicIndex, handle.idx) / 2
                         : 0;
    mPending.indices = {total > 0 ? BufferKind::Dynamic : BufferKind::None, handle.idx, firstIndex,
                        firstIndex < total ? std::min(indices, total - firstIndex) : 0};
}

void GraphicsDevice::SetIndexBuffer(const TransientIndexBuffer* buffer, uint32_t firstIndex, uint32_t indices)
{
    if (buffer == nullptr || buffer->chunk == kInvalidHandle) {
        mPending.indices = IndexStream();
        return;
    }
    uint32_t total = buffer->size / 2;
    // The start is shifted into the chunk, but the count is clamped against this allocation alone,
    // so a draw cannot run on into indices allocated after it.
    mPending.indices = {BufferKind::Transient, buffer->chunk, buffer->startIndex + firstIndex,
                        firstIndex < total ? std::min(indices, total - firstIndex) : 0};
}

void GraphicsDevice::SetInstanceDataBuffer(const InstanceDataBuffer* buffer, uint32_t start, uint32_t count)
{
    if (buffer == nullptr || buffer->chunk == kInvalidHandle) {
        mPending.instances = InstanceStream();
        return;
    }
    uint32_t available = start < buffer->num ? buffer->num - start : 0;
    // Instance streams start at a byte offset, unlike vertex streams: an allocation at byte 320
    // with a stride of 64, used from instance 2, starts at 448.
    mPending.instances = {BufferKind::Transient, buffer->chunk, buffer->offset + start * buffer->stride,
                          std::min(count, available), buffer->stride};
}

void GraphicsDevice::SetInstanceDataBuffer(DynamicVertexBufferHandle handle, uint32_t startVertex, uint32_t count)
{
    if (!mDynamicVertexBuffers.IsAllocated(handle.idx)) {
        mPending.instances = InstanceStream();
        return;
    }
    const VertexBufferRecord& record = mDynamicVertexBufferRecords[handle.idx];
    uint32_t available = startVertex < record.vertices ? record.vertices - startVertex : 0;
    // Here each vertex of the buffer serves as one instance, with the layout's stride as the
    // instance stride.
    mPending.instances = {BufferKind::Dynamic, handle.idx, startVertex * record.layout.stride,
                          std::min(count, available), record.layout.stride};
}

void GraphicsDevice::SetTexture(uint8_t stage, UniformHandle sampler, TextureHandle texture, uint32_t flags)
{
    if (stage >= kMaxTextureStages) {
        return;
    }
    TextureBinding& binding = mPending.textures[stage];
    // Passing a texture that is not allocated unbinds the stage.
    if (!mTextures.IsAllocated(texture.idx)) {
        binding = TextureBinding();
        return;
    }
    binding.texture = texture.idx;
    binding.sampler = sampler.idx;
    // The texture's own flags are looked up now and stored in the draw, so the marker value itself
    // never gets into the binding.
    binding.flags = flags == kSamplerFromTexture ? mTextureRecords[texture.idx].samplerFlags : flags;
}

void GraphicsDevice::SetUniform(UniformHandle handle, const void* value, uint16_t count)
{
    if (!mUniforms.IsAllocated(handle.idx) || value == nullptr || count == 0) {
        return;
    }
    const UniformInfo& info = mUniformInfos[handle.idx];
    // The count is limited before the source is read: a larger count neither overruns the
    // uniform's place in the pool nor reads past the elements that are used.
    count = std::min(count, info.count);
    size_t floats = size_t(count) * (info.type == UniformType::Mat4 ? 16 : 4);
    // The write notes where its floats begin, so it has to be added before they are appended. The
    // values are copied, which lets a later call with the same uniform give another draw different
    // values.
    mWrites.push_back({handle.idx, count, uint32_t(mWriteFloats.size())});
    const float* source = static_cast<const float*>(value);
    mWriteFloats.insert(mWriteFloats.end(), source, source + floats);
}

void GraphicsDevice::SetScissor(uint16_t x, uint16_t y, uint16_t width, uint16_t height)
{
    mPending.scissor = {x, y, width, height};
}

void GraphicsDevice::SetTransform(const float* matrix)
{
    if (matrix == nullptr) {
        mPending.transform = UINT32_MAX;
        return;
    }
    // The draw keeps a matrix number, not a pointer, because the vector may move as it grows. With
    // 32 floats stored, the next matrix is number 2. UINT32_MAX stands for no matrix.
    mPending.transform = uint32_t(mMatrices.size() / 16);
    mMatrices.insert(mMatrices.end(), matrix, matrix + 16);
}

void GraphicsDevice::Submit(ViewId view, ProgramHandle program)
{
    // A program that is not allocated is recorded as invalid and the draw is still filed; it takes
    // its uniform writes with it, so they do not slip into the next draw.
    mPending.program = mPrograms.IsAllocated(program.idx) ? program.idx : kInvalidHandle;
    // A draw owns the uniform writes made since the previous Submit. With 5 writes stored and the
    // first pending one at 3, it takes writes 3 and 4, and the next draw begins at 5.
    mPending.firstUniformWrite = mFirstPendingWrite;
    mPending.uniformWriteCount = uint32_t(mWrites.size()) - mFirstPendingWrite;
    mFirstPendingWrite = uint32_t(mWrites.size());
    Work(view).draws.push_back(mPending);
    // Nothing carries over to the next draw: state, buffers, textures, scissor and transform must
    // be set again each time.
    mPending = DrawCall();
}

void GraphicsDevice::Blit(ViewId view, TextureHandle destination, uint16_t dx, uint16_t dy, TextureHandle source,
                          uint16_t sx, uint16_t sy, uint16_t width, uint16_t height)
{
    if (!mTextures.IsAllocated(destination.idx) || !mTextures.IsAllocated(source.idx)) {
        return;
    }
    // The rectangle is cut to what both textures hold.
    const TextureRecord& to = mTextureRecords[destination.idx];
    const TextureRecord& from = mTextureRecords[source.idx];
    // An origin outside either texture leaves nothing to copy. It also ensures that the
    // differences below are at least 1.
    if (dx >= to.width || dy >= to.height || sx >= from.width || sy >= from.height) {
        return;
    }
    // Copying a width of 100 to x = 200 in a 256 wide texture, from x = 0 of a 128 wide one, gives
    // min(100, 56, 128) = 56.
    width = uint16_t(std::min({int(width), to.width - dx, from.width - sx}));
    height = uint16_t(std::min({int(height), to.height - dy, from.height - sy}));
    Work(view).blits.push_back({destination.idx, source.idx, dx, dy, sx, sy, width, height});
}

void GraphicsDevice::PresentFrameBuffer(FrameBufferHandle frameBuffer)
{
    // The last call before Frame counts, and it holds for that frame only; an unallocated handle
    // cancels an earlier request.
    mPresented = mFrameBuffers.IsAllocated(frameBuffer.idx) ? frameBuffer : FrameBufferHandle();
}

// Tells whether the recorded work samples, copies or reads back the texture. Drawing into it
// through a frame buffer does not count. Frame depends on this: an image drawn straight to the
// window would leave the texture without the new content such uses expect.
bool GraphicsDevice::FrameUses(TextureHandle texture) const
{
    for (const ViewWork& work : mWork) {
        for (const DrawCall& draw : work.draws) {
            for (const TextureBinding& binding : draw.textures) {
                if (binding.texture == texture.idx) {
                    return true;
                }
            }
        }
        for (const BlitCall& blit : work.blits) {
            if (blit.source == texture.idx || blit.destination == texture.idx) {
                return true;
            }
        }
    }
    for (const ReadRequest& read : mReads) {
        if (read.texture == texture.idx) {
            return true;
        }
    }
    return false;
}

void GraphicsDevice::Discard()
{
    // Drops the pending draw but not the uniform writes made for it: they stay queued, and the
    // next Submit takes them along.
    mPending = DrawCall();
}

// ---------------------------------------------------------------------------
// The frame

void GraphicsDevice::BuildRunOrder()
{
    // Each view runs once, at its first place in the order; views the order
    // does not reach run afterwards by id, as an identity order would run them.
    mRunOrder.clear();
    // One flag per view, cleared each frame, tells whether the order has already reached it.
    mQueued.assign(mWork.size(), 0);
    // The view is marked before its work is looked at, so it is considered once whether or not it
    // runs. With views 0 to 3 all busy and the order 2, 0, 2, the result is 2, 0, 1, 3. The bound
    // check skips ids in the order that have never been used.
    auto queue = [&](ViewId view) {
        if (view < mWork.size() && mQueued[view] == 0) {
            mQueued[view] = 1;
            const ViewWork& work = mWork[view];
            if (work.touched || !work.draws.empty() || !work.blits.empty()) {
                mRunOrder.push_back(view);
            }
        }
    };
    for (ViewId view : mOrder) {
        queue(view);
    }
    for (size_t view = 0; view < mWork.size(); ++view) {
        queue(ViewId(view));
    }
}

uint32_t GraphicsDevice::Frame()
{
    if (mContext == nullptr) {
        return mFrameNumber;
    }
    int64_t start = Now();
    mContext->MakeCurrent();
    // Must come before Execute, which takes the list through the input, and before the work is
    // cleared below, since only views with work are listed.
    BuildRunOrder();
    FrameInput input;
    // The input only points at the device's tables, so these must keep their contents until
    // Execute has returned.
    input.settings = &mViews;
    input.work = &mWork;
    input.order = &mRunOrder;
    input.uniforms = &mUniformInfos;
    input.uniformValues = &mUniformValues;
    input.writes = &mWrites;
    input.writeFloats = &mWriteFloats;
    input.matrices = &mMatrices;
    input.transientVertices = &mTransientVertices;
    input.transientIndices = &mTransientIndices;
    mContext->GetDrawableSize(input.backBufferWidth, input.backBufferHeight);
    mPresentedStraight = false;
    const TextureHandle image = GetTexture(mPresented);
    // A headless context reports 0 x 0 and has no window image, so the request is passed over
    // there.
    if (image.Valid() && input.backBufferWidth > 0 && input.backBufferHeight > 0) {
        // Drawn straight, the image needs no copy: a whole-window pass a frame.
        const TextureRecord& record = mTextureRecords[image.idx];
        // Drawing straight needs an image of exactly the window's size that nothing else in the
        // frame reads. At any other size, or with another use, the image is drawn into its texture
        // and then copied.
        mPresentedStraight = record.width == input.backBufferWidth && record.height == input.backBufferHeight &&
                             !FrameUses(image);
        (mPresentedStraight ? input.drawnOnBackBuffer : input.copiedToBackBuffer) = mPresented;
    }
    // Cleared so that a frame without a new PresentFrameBuffer call does not show the old image
    // again.
    mPresented = FrameBufferHandle();
    mStats.numDraw = mBackend.Execute(input);
    // When no times are available, the previous ones stay in place; until the first success the
    // frequency is 0, which marks the timing as not measured.
    if (mBackend.LatestGpuTimes(mStats.gpuTimeBegin, mStats.gpuTimeEnd)) {
        mStats.gpuTimerFreq = 1000000000;  // GL timestamps count nanoseconds
    }
    mStats.numViews = uint32_t(mRunOrder.size());
    // Reads come after Execute, so they return what this frame drew, and before RunDestroys, so a
    // texture destroyed during the frame can still be read.
    for (const ReadRequest& read : mReads) {
        if (mTextures.IsAllocated(read.texture)) {
            mBackend.ReadTexture(read.texture, read.mip, read.data);
        }
    }
    mReads.clear();
    mContext->SwapBuffers();
    // Runs after the draws, blits and reads, which refer to resources by index and need them
    // alive.
    RunDestroys();

    // Only the recorded work is emptied. The settings of the views, such as rectangle, clear
    // values and frame buffer, stay until they are set again.
    for (ViewWork& work : mWork) {
        work.draws.clear();
        work.blits.clear();
        work.touched = false;
    }
    mWrites.clear();
    mWriteFloats.clear();
    // Goes back to 0 together with the write list; otherwise the next Submit would compute its
    // range from a position in the old list.
    mFirstPendingWrite = 0;
    mMatrices.clear();
    // From here on, transient vertex, index and instance buffers taken during the frame are no
    // longer valid, and their space is used again.
    mTransientVertices.Reset();
    mTransientIndices.Reset();
    // A draw set up but not submitted may refer to matrices and transient chunks that were just
    // cleared, so it cannot be carried into the next frame.
    mPending = DrawCall();

    // The measured time spans the whole call, including the buffer swap and the destroys.
    mStats.cpuTimeFrame = Now() - start;
    mStats.cpuTimerFreq = 1000000000;
    // This is the number ReadTexture announced, so a caller can compare the two to know that its
    // pixels have arrived.
    return ++mFrameNumber;
}

void GraphicsDevice::Defer(DestroyRequest::Kind kind, uint16_t index)
{
    // A handle destroyed twice is queued twice; the second request finds it freed.
    mDestroys.push_back({kind, index});
}

HandleAllocator& GraphicsDevice::AllocatorFor(DestroyRequest::Kind kind)
{
    switch (kind) {
    case DestroyRequest::Vertex: return mVertexBuffers;
    case DestroyRequest::DynamicVertex: return mDynamicVertexBuffers;
    case DestroyRequest::Index: return mIndexBuffers;
    case DestroyRequest::DynamicIndex: return mDynamicIndexBuffers;
    case DestroyRequest::Texture: return mTextures;
    case DestroyRequest::FrameBuffer: return mFrameBuffers;
    case DestroyRequest::Shader: return mShaders;
    case DestroyRequest::Program: break;
    }
    // Programs leave the switch by break and are answered here, which gives the function a return
    // value on every path.
    return mPrograms;
}

void GraphicsDevice::RunDestroys()
{
    // Programs first: the shaders they own are queued as they go.
    for (size_t item = 0; item < mDestroys.size(); ++item) {
        // Copied, not referenced: the Program case appends to this same list, which may move its
        // elements. The loop checks the size anew each round, so a list of one program grows by
        // its two shaders and ends only after they are destroyed too.
        DestroyRequest request = mDestroys[item];
        // No index is handed out during this loop, so one freed by an earlier request cannot
        // meanwhile belong to a new resource.
        if (!AllocatorFor(request.kind).IsAllocated(request.index)) {
            continue;
        }
        switch (request.kind) {
        case DestroyRequest::Vertex:
            mBackend.DestroyBuffer(GLBackend::BufferTable::Vertex, request.index);
            mVertexBuffers.Free(request.index);
            break;
        case DestroyRequest::DynamicVertex:
            mBackend.DestroyBuffer(GLBackend::BufferTable::DynamicVertex, request.index);
            mDynamicVertexBuffers.Free(request.index);
            break;
        case DestroyRequest::Index:
            mBackend.DestroyBuffer(GLBackend::BufferTable::Index, request.index);
            mIndexBuffers.Free(request.index);
            break;
        case DestroyRequest::DynamicIndex:
            mBackend.DestroyBuffer(GLBackend::BufferTable::DynamicIndex, request.index);
            mDynamicIndexBuffers.Free(request.index);
            break;
        case DestroyRequest::Texture:
            mBackend.DestroyTexture(request.index);
            mTextures.Free(request.index);
            break;
        case DestroyRequest::FrameBuffer:
            mBackend.DestroyFrameBuffer(request.index);
            mFrameBuffers.Free(request.index);
            break;
        case DestroyRequest::Shader:
            mBackend.DestroyShader(request.index);
            mShaders.Free(request.index);
            break;
        case DestroyRequest::Program: {
            mBackend.DestroyProgram(request.index);
            mPrograms.Free(request.index);
            // The owned shaders are taken out of the record before they are queued. For a program
            // that does not own its shaders, the record was left empty by CreateProgram.
            ProgramShaders shaders = mProgramShaders[request.index];
            mProgramShaders[request.index] = ProgramShaders();
            Destroy(ShaderHandle{shaders.vertex});
            Destroy(ShaderHandle{shaders.fragment});
            break;
        }
        }
    }
    mDestroys.clear();
}

} // namespace gfx
