/*
 * Runs recorded frames on OpenGL 3.3 or later and owns the GL objects behind the 16-bit handle
 * indices, which select slots in its tables. Init must come first with a context current; Create
 * and Update calls fill the tables, and Execute then uploads the transient chunks, runs the views
 * in order, copies a chosen image to the back buffer and times the frame on the GPU. The applied
 * blend state and vertex bindings are remembered to skip repeated GL calls, so code that changes
 * them elsewhere must reset those memories. Everything runs on the thread that holds the context.
 */
#include "graphics/GLBackend.h"

// Must stand before the header, which declares the GL functions themselves only when this is
// defined.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>

#include <algorithm>
#include <cstring>

namespace gfx {

namespace {

// Fixed attribute locations: the layout's attributes, then the instance data.
constexpr const char* kAttribNames[] = {"a_position", "a_color0", "a_texcoord0"};
// Instance data takes locations 8 to 12, clear of the layout's attributes at 0 to 2 and within the
// 16 locations OpenGL 3.3 guarantees.
constexpr unsigned kInstanceLocation = 8;
// Each is a vec4 of 16 bytes, so a full set needs a stride of 80.
constexpr unsigned kInstanceVectors = 5;  // i_data0 .. i_data4
constexpr const char* kInstanceNames[] = {"i_data0", "i_data1", "i_data2", "i_data3", "i_data4"};

// What glTexImage2D needs to know: how the texture is stored, and the order and type of the pixels
// handed in or read back.
struct FormatInfo {
    GLint internal;
    GLenum format;
    GLenum type;
};

// BGRA8 differs from RGBA8 only in the order of the caller's bytes. A8 is stored in the red
// channel, since the core profile has no alpha-only format, and RGB8 shares the four-channel form;
// CreateTexture sets swizzles that make both sample as expected.
FormatInfo GLFormat(TextureFormat format)
{
    switch (format) {
    case TextureFormat::BGRA8: return {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE};
    case TextureFormat::A8: return {GL_R8, GL_RED, GL_UNSIGNED_BYTE};
    case TextureFormat::RGBA32F: return {GL_RGBA32F, GL_RGBA, GL_FLOAT};
    case TextureFormat::RGB8:
    case TextureFormat::RGBA8: break;
    }
    return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
}

// Takes one 4-bit field of the draw state. None, or a value without a case, becomes GL_ONE.
GLenum GLBlendFactor(uint64_t factor)
{
    switch (BlendFactor(factor)) {
    case BlendFactor::Zero: return GL_ZERO;
    case BlendFactor::One: return GL_ONE;
    case BlendFactor::SrcColor: return GL_SRC_COLOR;
    case BlendFactor::InvSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case BlendFactor::SrcAlpha: return GL_SRC_ALPHA;
    case BlendFactor::InvSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case BlendFactor::DstAlpha: return GL_DST_ALPHA;
    case BlendFactor::InvDstAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case BlendFactor::DstColor: return GL_DST_COLOR;
    case BlendFactor::InvDstColor: return GL_ONE_MINUS_DST_COLOR;
    case BlendFactor::None: break;
    }
    return GL_ONE;
}

// Takes one 3-bit field of the draw state; a value without a case adds.
GLenum GLBlendEquation(uint64_t equation)
{
    switch (BlendEquation(equation)) {
    case BlendEquation::Sub: return GL_FUNC_SUBTRACT;
    case BlendEquation::RevSub: return GL_FUNC_REVERSE_SUBTRACT;
    case BlendEquation::Min: return GL_MIN;
    case BlendEquation::Max: return GL_MAX;
    case BlendEquation::Add: break;
    }
    return GL_FUNC_ADD;
}

// Both index tables bind as element arrays, the vertex tables as array buffers. Instance data is
// read from the vertex tables too.
GLenum GLBufferTarget(GLBackend::BufferTable table)
{
    return table == GLBackend::BufferTable::Index || table == GLBackend::BufferTable::DynamicIndex
               ? GL_ELEMENT_ARRAY_BUFFER
               : GL_ARRAY_BUFFER;
}

// out must not be a or b, because their elements are still read after the first results are
// written.
void Multiply(const float* a, const float* b, float* out)
{
    // Column-major: out = a x b.
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) {
                sum += a[k * 4 + row] * b[column * 4 + k];
            }
            out[column * 4 + row] = sum;
        }
    }
}

// Stands in for the view, projection or model matrix when a view or draw has none.
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Grows the table to reach index: index 7 in a table of 3 makes it 8 long, the new slots default.
// Growth moves the elements, so a reference from an earlier call on the same table must not be
// kept across this one.
template <typename T>
T& Slot(std::vector<T>& table, uint16_t index)
{
    if (index >= table.size()) {
        table.resize(size_t(index) + 1);
    }
    return table[index];
}

bool SameLayout(const VertexLayout& a, const VertexLayout& b)
{
    // Compares raw bytes, so layouts that differ in any byte count as different; the cost is then
    // one more attribute setup.
    return std::memcmp(&a, &b, sizeof(VertexLayout)) == 0;
}

} // namespace

bool GLBackend::Init()
{
    GLint major = 0;
    GLint minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    // 3.2 gives 32 and is refused, 3.3 gives 33 and 4.1 gives 41.
    if (major * 10 + minor < 33) {
        return false;
    }
    // The core profile draws only with a vertex array bound. This one serves all draws, so
    // wherever it is unbound for an upload it has to be bound again.
    glGenVertexArrays(1, &mVertexArray);
    glBindVertexArray(mVertexArray);
    // Two spare frame buffers that RunBlit attaches its textures to, so a texture can be copied
    // without a frame buffer of its own.
    glGenFramebuffers(1, &mBlitRead);
    glGenFramebuffers(1, &mBlitDraw);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // Rows are packed without padding. With GL's default of 4, a one-byte-a-pixel row 5 wide would
    // be read as 8 bytes.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Two timestamps a frame, its begin and its end, in a ring of kTimedFrames pairs.
    glGenQueries(GLsizei(kTimedFrames * 2), &mTimeQueries[0][0]);
    mTimedIssued = mTimedRead = 0;
    // Catches an error from any of the calls above, and one still pending from before them.
    return glGetError() == GL_NO_ERROR;
}

// Needs the context still current. Empty slots hold name 0, which the GL delete calls ignore, so
// they need no check.
void GLBackend::Shutdown()
{
    glDeleteQueries(GLsizei(kTimedFrames * 2), &mTimeQueries[0][0]);
    std::memset(mTimeQueries, 0, sizeof(mTimeQueries));
    for (auto& table : mBuffers) {
        for (Buffer& buffer : table) {
            glDeleteBuffers(1, &buffer.name);
        }
        table.clear();
    }
    for (Texture& texture : mTextures) {
        glDeleteTextures(1, &texture.name);
    }
    for (FrameBuffer& frameBuffer : mFrameBuffers) {
        glDeleteFramebuffers(1, &frameBuffer.name);
    }
    for (unsigned shader : mShaders) {
        glDeleteShader(shader);
    }
    for (Program& program : mPrograms) {
        glDeleteProgram(program.name);
    }
    for (auto& [flags, sampler] : mSamplers) {
        glDeleteSamplers(1, &sampler);
    }
    glDeleteBuffers(GLsizei(mTransientVertexBuffers.size()), mTransientVertexBuffers.data());
    glDeleteBuffers(GLsizei(mTransientIndexBuffers.size()), mTransientIndexBuffers.data());
    glDeleteFramebuffers(1, &mBlitRead);
    glDeleteFramebuffers(1, &mBlitDraw);
    glDeleteVertexArrays(1, &mVertexArray);
    mTextures.clear();
    mFrameBuffers.clear();
    mShaders.clear();
    mPrograms.clear();
    mSamplers.clear();
    mTransientVertexBuffers.clear();
    mTransientIndexBuffers.clear();
    mVertexArray = mBlitRead = mBlitDraw = 0;
}

// ---------------------------------------------------------------------------
// Buffers

GLBackend::Buffer* GLBackend::FindBuffer(BufferTable table, uint16_t index)
{
    // Null for an index past the table and for a slot never filled or since destroyed, so callers
    // have one test for all of them.
    std::vector<Buffer>& buffers = mBuffers[size_t(table)];
    return index < buffers.size() && buffers[index].name != 0 ? &buffers[index] : nullptr;
}

void GLBackend::CreateBuffer(BufferTable table, uint16_t index, const void* data, uint32_t bytes,
                             const VertexLayout& layout, bool resizable)
{
    // Expects a free slot: a name already in it is overwritten without being deleted.
    Buffer& buffer = Slot(mBuffers[size_t(table)], index);
    glGenBuffers(1, &buffer.name);
    GLenum target = GLBufferTarget(table);
    // The index buffer binding belongs to the bound vertex array. Unbinding that first keeps this
    // upload from replacing the index buffer mVertexArray holds.
    glBindVertexArray(0);
    glBindBuffer(target, buffer.name);
    bool dynamic = table == BufferTable::DynamicVertex || table == BufferTable::DynamicIndex;
    glBufferData(target, GLsizeiptr(bytes), data, dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    glBindVertexArray(mVertexArray);
    buffer.bytes = bytes;
    buffer.resizable = resizable;
    buffer.layout = layout;
    // 0 matches no real buffer, so the next draw with one sets up its attributes again.
    mBoundVertexBuffer = 0;
}

void GLBackend::UpdateBuffer(BufferTable table, uint16_t index, uint32_t offset, const void* data, uint32_t bytes)
{
    Buffer* buffer = FindBuffer(table, index);
    if (buffer == nullptr || bytes == 0) {
        return;
    }
    GLenum target = GLBufferTarget(table);
    glBindVertexArray(0);
    // Added in 64 bits, so an offset near the 32-bit limit cannot wrap to a small end.
    uint64_t end = uint64_t(offset) + bytes;
    if (end > buffer->bytes) {
        // A fixed buffer takes what fits: with 100 bytes, 40 bytes at offset 80 are cut to 20, and
        // an update starting at or past 100 does nothing.
        if (!buffer->resizable) {
            if (offset >= buffer->bytes) {
                glBindVertexArray(mVertexArray);
                return;
            }
            bytes = buffer->bytes - offset;
        } else {
            // Grow by half again, so a buffer fed a growing array is rebuilt only now and then.
            uint64_t grown = std::max<uint64_t>(end, uint64_t(buffer->bytes) * 3 / 2);
            // The size is kept in 32 bits. Before this cap, a 1000-byte buffer written up to 1200
            // grows to 1500, and one written up to 2000 grows to 2000.
            grown = std::min<uint64_t>(grown, UINT32_MAX);
            unsigned larger = 0;
            glGenBuffers(1, &larger);
            // The copy targets are not part of the vertex array or the attribute setup, so growing
            // disturbs neither binding.
            glBindBuffer(GL_COPY_WRITE_BUFFER, larger);
            glBufferData(GL_COPY_WRITE_BUFFER, GLsizeiptr(grown), nullptr, GL_DYNAMIC_DRAW);
            if (buffer->bytes > 0) {
                glBindBuffer(GL_COPY_READ_BUFFER, buffer->name);
                // Only the bytes before offset are carried over. The update reaches past the old
                // end, so it overwrites everything from offset on anyway.
                glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, 0, 0, std::min(offset, buffer->bytes));
            }
            glDeleteBuffers(1, &buffer->name);
            buffer->name = larger;
            buffer->bytes = uint32_t(grown);
            // The attributes still point at the deleted buffer and must be set up again before the
            // next draw.
            mBoundVertexBuffer = 0;
        }
    }
    glBindBuffer(target, buffer->name);
    glBufferSubData(target, GLintptr(offset), GLsizeiptr(bytes), data);
    glBindVertexArray(mVertexArray);
}

void GLBackend::DestroyBuffer(BufferTable table, uint16_t index)
{
    if (Buffer* buffer = FindBuffer(table, index)) {
        // GL may hand a deleted name to a later buffer. Were the name still remembered,
        // BindVertexStreams would take the new buffer for the old one and skip its setup.
        if (buffer->name == mBoundVertexBuffer) {
            mBoundVertexBuffer = 0;
        }
        glDeleteBuffers(1, &buffer->name);
        *buffer = Buffer();
    }
}

uint32_t GLBackend::BufferSize(BufferTable table, uint16_t index) const
{
    // For a buffer that has grown this is the size allocated, which can be more than was ever
    // written. An index past the table gives 0.
    const std::vector<Buffer>& buffers = mBuffers[size_t(table)];
    return index < buffers.size() ? buffers[index].bytes : 0;
}

void GLBackend::UploadTransients(const TransientArena& arena, std::vector<unsigned>& buffers, unsigned target)
{
    // Chunk n of the arena goes into buffer n, the number a transient stream carries as its index.
    // Buffers are added as the arena gains chunks and kept until Shutdown.
    while (buffers.size() < arena.ChunkCount()) {
        unsigned name = 0;
        glGenBuffers(1, &name);
        buffers.push_back(name);
    }
    glBindVertexArray(0);
    for (size_t chunk = 0; chunk < arena.ChunkCount(); ++chunk) {
        // A chunk not used this frame keeps its old contents, as no draw of the frame refers to
        // it.
        if (arena.ChunkUsed(chunk) == 0) {
            continue;
        }
        glBindBuffer(target, buffers[chunk]);
        // A new store each frame: the driver need not wait for last frame's draws.
        glBufferData(target, GLsizeiptr(arena.ChunkUsed(chunk)), arena.ChunkData(chunk), GL_STREAM_DRAW);
    }
    glBindVertexArray(mVertexArray);
    // Makes the frame's first draw set up its attributes afresh.
    mBoundVertexBuffer = 0;
}

// ---------------------------------------------------------------------------
// Textures and frame buffers

void GLBackend::CreateTexture(uint16_t index, uint16_t width, uint16_t height, uint8_t mips, TextureFormat format)
{
    // Allocates every level without pixels; UpdateTexture fills them. The slot is reset first, so
    // the texture it held must already be destroyed.
    Texture& texture = Slot(mTextures, index);
    texture = Texture();
    texture.format = format;
    texture.width = width;
    texture.height = height;
    // A request for 0 levels still gets the one that every texture needs.
    texture.mips = std::max<uint8_t>(mips, 1);
    glGenTextures(1, &texture.name);
    glBindTexture(GL_TEXTURE_2D, texture.name);
    FormatInfo info = GLFormat(format);
    for (int level = 0; level < texture.mips; ++level) {
        // Each side halves per level but stays at least 1: level 7 of a 256 x 64 texture is 2 x 1.
        glTexImage2D(GL_TEXTURE_2D, level, info.internal, std::max(1, width >> level), std::max(1, height >> level), 0,
                     info.format, info.type, nullptr);
    }
    // Until a level holds pixels, sampling stays on level 0, so a chain that stops early still samples.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    if (format == TextureFormat::A8) {
        // The single channel is sampled as alpha with black colour: the shader reads (0, 0, 0,
        // value).
        const GLint swizzle[] = {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED};
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, swizzle);
    } else if (format == TextureFormat::RGB8) {
        // The stored fourth byte is ignored and alpha reads as 1.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_ONE);
    }
}

// Uploads a rectangle of one level, clipped to that level. pitch is the bytes from one source row
// to the next, 0 for rows packed at the full width. An unknown texture, null data, a missing level
// or a start outside the level does nothing.
void GLBackend::UpdateTexture(uint16_t index, uint8_t mip, uint16_t x, uint16_t y, uint16_t width, uint16_t height,
                              const void* data, uint32_t pitch)
{
    if (index >= mTextures.size() || mTextures[index].name == 0 || data == nullptr) {
        return;
    }
    Texture& texture = mTextures[index];
    if (mip >= texture.mips) {
        return;
    }
    int levelWidth = std::max(1, texture.width >> mip);
    int levelHeight = std::max(1, texture.height >> mip);
    if (x >= levelWidth || y >= levelHeight) {
        return;
    }
    // The part of the rectangle that lies inside the level.
    int copyWidth = std::min<int>(width, levelWidth - x);
    int copyHeight = std::min<int>(height, levelHeight - y);
    // Uses the width asked for, not the clipped one, since the source rows are still that long. At
    // x 250 of a 256-wide level, a 16-wide image copies 6 pixels a row but steps 16.
    uint32_t rowBytes = pitch != 0 ? pitch : uint32_t(width) * BytesPerPixel(texture.format);
    FormatInfo info = GLFormat(texture.format);
    glBindTexture(GL_TEXTURE_2D, texture.name);
    // GL counts the row length in pixels: a pitch of 1024 bytes at 4 bytes a pixel is 256.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(rowBytes / BytesPerPixel(texture.format)));
    glTexSubImage2D(GL_TEXTURE_2D, mip, x, y, copyWidth, copyHeight, info.format, info.type, data);
    // The row length is global state; left set, it would skew the next upload that relies on
    // packed rows.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    // Sampling opens up one level at a time, so levels should be uploaded in order from 0. Any
    // upload to the next level counts it as filled, even one that covers just part of it.
    // Uploading a level again changes nothing here.
    if (mip == texture.uploadedLevels) {
        texture.uploadedLevels = mip + 1;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, texture.uploadedLevels - 1);
    }
}

void GLBackend::DestroyTexture(uint16_t index)
{
    if (index < mTextures.size()) {
        glDeleteTextures(1, &mTextures[index].name);
        mTextures[index] = Texture();
    }
}

// data must have room for the whole level, rows packed, in the channel order GLFormat gives for
// the texture. The call waits until the GPU has finished writing the texture.
void GLBackend::ReadTexture(uint16_t index, uint8_t mip, void* data)
{
    if (index >= mTextures.size() || mTextures[index].name == 0 || data == nullptr || mip >= mTextures[index].mips) {
        return;
    }
    const Texture& texture = mTextures[index];
    FormatInfo info = GLFormat(texture.format);
    glBindTexture(GL_TEXTURE_2D, texture.name);
    glGetTexImage(GL_TEXTURE_2D, mip, info.format, info.type, data);
}

// Wraps level 0 of an existing texture as the colour target, with no depth or stencil attached.
// The texture index is used unchecked, so it must name a texture already made. On false the slot
// still holds the object, which DestroyFrameBuffer frees.
bool GLBackend::CreateFrameBuffer(uint16_t index, uint16_t texture)
{
    FrameBuffer& frameBuffer = Slot(mFrameBuffers, index);
    frameBuffer.texture = texture;
    glGenFramebuffers(1, &frameBuffer.name);
    glBindFramebuffer(GL_FRAMEBUFFER, frameBuffer.name);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mTextures[texture].name, 0);
    bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // A target counts as holding pixels: it is drawn into, not uploaded.
    mTextures[texture].uploadedLevels = 1;
    return complete;
}

// The texture drawn into is left alone and has to be destroyed by its own call.
void GLBackend::DestroyFrameBuffer(uint16_t index)
{
    if (index < mFrameBuffers.size()) {
        glDeleteFramebuffers(1, &mFrameBuffers[index].name);
        mFrameBuffers[index] = FrameBuffer();
    }
}

// One sampler object for each distinct set of flags, made on first use and kept until Shutdown.
// While bound to a stage it overrides the texture's own filter and wrap settings, so one texture
// can be sampled differently by different draws.
unsigned GLBackend::SamplerFor(uint32_t flags)
{
    auto found = mSamplers.find(flags);
    if (found != mSamplers.end()) {
        return found->second;
    }
    unsigned sampler = 0;
    glGenSamplers(1, &sampler);
    bool minPoint = (flags & kSamplerMinPoint) != 0;
    bool mipPoint = (flags & kSamplerMipPoint) != 0;
    // A mipmap filter is used for every texture. For one with a single level it does no harm,
    // because the texture's highest level is then 0.
    GLint minFilter = minPoint ? (mipPoint ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_LINEAR)
                               : (mipPoint ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
    glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, minFilter);
    glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, (flags & kSamplerMagPoint) != 0 ? GL_NEAREST : GL_LINEAR);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, (flags & kSamplerUClamp) != 0 ? GL_CLAMP_TO_EDGE : GL_REPEAT);
    glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, (flags & kSamplerVClamp) != 0 ? GL_CLAMP_TO_EDGE : GL_REPEAT);
    mSamplers.emplace(flags, sampler);
    return sampler;
}

// ---------------------------------------------------------------------------
// Shaders and programs

bool GLBackend::CreateShader(uint16_t index, ShaderStage stage, const char* source, uint32_t length, std::string& error)
{
    // The length is passed along, so the source need not end in a zero byte.
    unsigned shader = glCreateShader(stage == ShaderStage::Vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
    GLint sourceLength = GLint(length);
    glShaderSource(shader, 1, &source, &sourceLength);
    glCompileShader(shader);
    GLint compiled = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
    if (compiled != GL_TRUE) {
        // One byte is held back and the array starts zeroed, so the log ends properly even when GL
        // cuts it at 1023 characters.
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof(log) - 1, nullptr, log);
        error = log;
        // A shader that fails leaves its slot as it was; the compiler's message goes back in
        // error.
        glDeleteShader(shader);
        return false;
    }
    Slot(mShaders, index) = shader;
    // Kept beside the name so that CreateProgram can refuse two shaders of the same stage.
    Slot(mShaderStages, index) = uint8_t(stage);
    return true;
}

void GLBackend::DestroyShader(uint16_t index)
{
    // Programs already linked keep working, because CreateProgram detaches its shaders after
    // linking.
    if (index < mShaders.size()) {
        glDeleteShader(mShaders[index]);
        mShaders[index] = 0;
    }
}

bool GLBackend::CreateProgram(uint16_t index, uint16_t vertex, uint16_t fragment, std::string& error)
{
    // Checks both slots before use: each must exist, hold a live shader and be of the right stage.
    if (vertex >= mShaders.size() || fragment >= mShaders.size() || mShaders[vertex] == 0 || mShaders[fragment] == 0 ||
        mShaderStages[vertex] != uint8_t(ShaderStage::Vertex) ||
        mShaderStages[fragment] != uint8_t(ShaderStage::Fragment)) {
        error = "a vertex and a fragment shader are needed";
        return false;
    }
    unsigned name = glCreateProgram();
    glAttachShader(name, mShaders[vertex]);
    glAttachShader(name, mShaders[fragment]);
    // Locations take effect at the link, so they are bound before it. With the same numbers in
    // each program, BindVertexStreams can leave its setup in place when only the program changes.
    // Names the shader does not declare are ignored.
    for (unsigned attrib = 0; attrib < unsigned(Attrib::Count); ++attrib) {
        glBindAttribLocation(name, attrib, kAttribNames[attrib]);
    }
    for (unsigned vector = 0; vector < kInstanceVectors; ++vector) {
        glBindAttribLocation(name, kInstanceLocation + vector, kInstanceNames[vector]);
    }
    glLinkProgram(name);
    GLint linked = GL_FALSE;
    glGetProgramiv(name, GL_LINK_STATUS, &linked);
    // Detached whether or not the link worked, so destroying the shaders later really frees them.
    glDetachShader(name, mShaders[vertex]);
    glDetachShader(name, mShaders[fragment]);
    if (linked != GL_TRUE) {
        char log[1024] = {};
        glGetProgramInfoLog(name, sizeof(log) - 1, nullptr, log);
        error = log;
        glDeleteProgram(name);
        return false;
    }
    Program& program = Slot(mPrograms, index);
    program = Program();
    program.name = name;
    // A uniform the program does not read gives -1, and Draw then skips it.
    program.modelViewProj = glGetUniformLocation(name, "u_modelViewProj");
    program.viewProj = glGetUniformLocation(name, "u_viewProj");
    program.model = glGetUniformLocation(name, "u_model");
    program.view = glGetUniformLocation(name, "u_view");
    program.proj = glGetUniformLocation(name, "u_proj");
    return true;
}

void GLBackend::DestroyProgram(uint16_t index)
{
    if (index < mPrograms.size()) {
        glDeleteProgram(mPrograms[index].name);
        mPrograms[index] = Program();
    }
}

// Finds where the program keeps each of the frame's uniforms. The lookup by name is slow, so the
// result is kept and made again only when the number of uniforms differs from last time.
void GLBackend::BindProgramUniforms(Program& program, const std::vector<UniformInfo>& uniforms)
{
    if (program.boundUniformCount == uniforms.size()) {
        return;
    }
    program.uniforms.clear();
    for (size_t index = 0; index < uniforms.size(); ++index) {
        // The entry is passed over but still counts in the numbering, so the indices stored below
        // match the frame's uniform list.
        if (uniforms[index].name.empty()) {
            continue;
        }
        int location = glGetUniformLocation(program.name, uniforms[index].name.c_str());
        // Uniforms this program does not read are left out, which keeps the loop in Draw short.
        if (location >= 0) {
            program.uniforms.push_back({uint16_t(index), location});
        }
    }
    program.boundUniformCount = uniforms.size();
}

// ---------------------------------------------------------------------------
// Running a frame

uint32_t GLBackend::Execute(const FrameInput& frame)
{
    // A full ring waits for its oldest frame, which is long done by then.
    CollectGpuTimes(mTimedIssued - mTimedRead == kTimedFrames);
    // mTimedIssued and mTimedRead only count upwards between Init calls; the remainder picks the
    // pair in the ring, and their difference is the number of frames still to be read. The
    // collection above guarantees that this pair is free.
    unsigned* queries = mTimeQueries[mTimedIssued % kTimedFrames];
    glQueryCounter(queries[0], GL_TIMESTAMP);
    UploadTransients(*frame.transientVertices, mTransientVertexBuffers, GL_ARRAY_BUFFER);
    UploadTransients(*frame.transientIndices, mTransientIndexBuffers, GL_ELEMENT_ARRAY_BUFFER);
    // UINT64_MAX stands for no known state, so the first draw applies its state in full.
    mAppliedState = UINT64_MAX;
    uint32_t draws = 0;
    for (ViewId id : *frame.order) {
        // An id in the order without recorded work has nothing to run.
        if (id < frame.work->size()) {
            RunView(frame, id, draws);
        }
    }
    // Comes after all the views, when the image to show is finished.
    CopyToBackBuffer(frame);
    // The copy binds the read and draw targets separately; this leaves both on the back buffer for
    // whatever follows the frame.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Stamped when the GPU has worked through everything above, so the difference from the first
    // stamp spans the whole frame.
    glQueryCounter(queries[1], GL_TIMESTAMP);
    ++mTimedIssued;
    CollectGpuTimes(false);
    return draws;
}

// Reads finished frames oldest first and keeps the times of the latest one read. With wait set it
// blocks for the oldest frame at most, then goes on only as far as results are ready.
void GLBackend::CollectGpuTimes(bool wait)
{
    while (mTimedRead < mTimedIssued) {
        const unsigned* queries = mTimeQueries[mTimedRead % kTimedFrames];
        GLint available = 0;
        // The end stamp is issued after the begin stamp, so when it is ready both are.
        glGetQueryObjectiv(queries[1], GL_QUERY_RESULT_AVAILABLE, &available);
        if (available == 0 && !wait) {
            return;
        }
        GLint64 begin = 0, end = 0;
        // Asking for a result that is not ready blocks until it is, which is how wait takes
        // effect.
        glGetQueryObjecti64v(queries[0], GL_QUERY_RESULT, &begin);
        glGetQueryObjecti64v(queries[1], GL_QUERY_RESULT, &end);
        mGpuBegin = begin;
        mGpuEnd = end;
        ++mTimedRead;
        wait = false;
    }
}

bool GLBackend::LatestGpuTimes(int64_t& begin, int64_t& end) const
{
    // False until a first frame has been read back. The times are the GPU's clock in nanoseconds,
    // so end - begin is the frame's GPU time; they may belong to a frame some way behind the
    // current one.
    if (mTimedRead == 0) {
        return false;
    }
    begin = mGpuBegin;
    end = mGpuEnd;
    return true;
}

// Runs one view in a fixed order: blits, clear, then draws. A view's draws can thus sample what
// its own blits have copied.
void GLBackend::RunView(const FrameInput& frame, ViewId id, uint32_t& draws)
{
    ViewWork& work = (*frame.work)[id];
    // A view that was touched goes on even without draws, so its clear still happens.
    if (!work.touched && work.draws.empty() && work.blits.empty()) {
        return;
    }
    const ViewSettings& settings = (*frame.settings)[id];
    int targetHeight = frame.backBufferHeight;
    unsigned target = 0;
    // A view whose frame buffer is the one drawn on the back buffer goes straight to target 0, and
    // takes the back buffer's height for its flips.
    if (settings.frameBuffer.Valid() && !(settings.frameBuffer == frame.drawnOnBackBuffer)) {
        if (settings.frameBuffer.idx >= mFrameBuffers.size() || mFrameBuffers[settings.frameBuffer.idx].name == 0) {
            return;  // destroyed while still named by the view: nothing to draw into
        }
        const FrameBuffer& frameBuffer = mFrameBuffers[settings.frameBuffer.idx];
        target = frameBuffer.name;
        targetHeight = mTextures[frameBuffer.texture].height;
    }
    for (const BlitCall& blit : work.blits) {
        RunBlit(blit);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target);
    const Rect& rect = settings.rect;
    // Rectangles count y from the top, GL from the bottom. In a target 1080 high, a rectangle at y
    // 100 and 200 high starts at 1080 - 100 - 200 = 780.
    glViewport(rect.x, targetHeight - rect.y - rect.height, rect.width, rect.height);
    if (settings.clearFlags != 0) {
        // glClear ignores the viewport but obeys the scissor, so this keeps the clear inside the
        // view's rectangle.
        glEnable(GL_SCISSOR_TEST);
        glScissor(rect.x, targetHeight - rect.y - rect.height, rect.width, rect.height);
        GLbitfield mask = 0;
        if ((settings.clearFlags & kClearColor) != 0) {
            uint32_t rgba = settings.clearRgba;
            // The colour mask holds for clears too. A draw that wrote only some channels would
            // otherwise leave the rest uncleared.
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            // The mask was changed behind ApplyState's back, so the next draw must set it again.
            mAppliedState = UINT64_MAX;
            // Red is the top byte: 0x336699ff clears to 0.2, 0.4, 0.6 and 1.0.
            glClearColor(float(rgba >> 24) / 255.0f, float((rgba >> 16) & 0xff) / 255.0f,
                         float((rgba >> 8) & 0xff) / 255.0f, float(rgba & 0xff) / 255.0f);
            mask |= GL_COLOR_BUFFER_BIT;
        }
        if ((settings.clearFlags & kClearDepth) != 0) {
            glClearDepth(settings.clearDepth);
            mask |= GL_DEPTH_BUFFER_BIT;
        }
        if ((settings.clearFlags & kClearStencil) != 0) {
            glClearStencil(settings.clearStencil);
            mask |= GL_STENCIL_BUFFER_BIT;
        }
        glClear(mask);
    }
    float viewProj[16];
    const float* view = settings.hasTransform ? settings.view : kIdentity;
    const float* proj = settings.hasTransform ? settings.proj : kIdentity;
    // The view applies first, then the projection. Computed once here and shared by the view's
    // draws.
    Multiply(proj, view, viewProj);
    for (const DrawCall& draw : work.draws) {
        Draw(draw, frame, viewProj, view, proj, targetHeight, settings.scissor);
        // Counts recorded draws, including those Draw leaves early.
        ++draws;
    }
}

// Shows a frame buffer's image on the window without scaling. Nothing happens when the frame names
// none or its frame buffer is gone.
void GLBackend::CopyToBackBuffer(const FrameInput& frame)
{
    const FrameBufferHandle shown = frame.copiedToBackBuffer;
    if (!shown.Valid() || shown.idx >= mFrameBuffers.size() || mFrameBuffers[shown.idx].name == 0) {
        return;
    }
    const Texture& image = mTextures[mFrameBuffers[shown.idx].texture];
    // Just the part both have is copied: a 1920 x 1080 image on a 1280 x 720 back buffer copies
    // 1280 x 720, counted from GL's lower left corner.
    const int width = std::min<int>(image.width, frame.backBufferWidth);
    const int height = std::min<int>(image.height, frame.backBufferHeight);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, mFrameBuffers[shown.idx].name);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The scissor left by the last draw would cut the copy.
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
}

// Copies a rectangle between the top levels of two textures, the same size on both sides, so no
// pixel is scaled or filtered. Coordinates are used as GL counts them, with no flip. A blit whose
// source or destination is gone is skipped.
void GLBackend::RunBlit(const BlitCall& blit)
{
    if (blit.source >= mTextures.size() || blit.destination >= mTextures.size() || mTextures[blit.source].name == 0 ||
        mTextures[blit.destination].name == 0) {
        return;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, mBlitRead);
    glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mTextures[blit.source].name, 0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, mBlitDraw);
    glFramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, mTextures[blit.destination].name,
                           0);
    // Scissoring limits blits too, and an earlier draw may have left it on.
    glDisable(GL_SCISSOR_TEST);
    glBlitFramebuffer(blit.sx, blit.sy, blit.sx + blit.width, blit.sy + blit.height, blit.dx, blit.dy,
                      blit.dx + blit.width, blit.dy + blit.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Sets the colour mask and blending from the packed state bits, skipping the GL calls when the
// same state is already in place.
void GLBackend::ApplyState(uint64_t state)
{
    if (state == mAppliedState) {
        return;
    }
    mAppliedState = state;
    glColorMask((state & kStateWriteR) != 0, (state & kStateWriteG) != 0, (state & kStateWriteB) != 0,
                (state & kStateWriteA) != 0);
    // Four 4-bit factors, lowest first: source colour, destination colour, source alpha,
    // destination alpha. 0x4321 gives them the values 1, 2, 3 and 4. All zero means no blending.
    uint64_t factors = (state >> kStateBlendShift) & 0xffff;
    if (factors == 0) {
        glDisable(GL_BLEND);
        return;
    }
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GLBlendFactor(factors & 0xf), GLBlendFactor((factors >> 4) & 0xf),
                        GLBlendFactor((factors >> 8) & 0xf), GLBlendFactor((factors >> 12) & 0xf));
    // Two 3-bit equations, colour in the low bits and alpha above.
    uint64_t equations = (state >> kStateBlendEquationShift) & 0x3f;
    glBlendEquationSeparate(GLBlendEquation(equations & 0x7), GLBlendEquation((equations >> 3) & 0x7));
}

// Points the attributes at the draw's vertices and instance data. Vertex setup is skipped when
// buffer, offset and layout match the last draw and neither draw uses instances.
void GLBackend::BindVertexStreams(const DrawCall& draw)
{
    const VertexStream& stream = draw.vertices;
    unsigned name = 0;
    uint32_t baseOffset = 0;
    if (stream.kind == BufferKind::Transient) {
        name = stream.index < mTransientVertexBuffers.size() ? mTransientVertexBuffers[stream.index] : 0;
        // Transient vertices are reached by a byte offset: start 10 with a stride of 20 begins at
        // byte 200. Draw therefore starts them at vertex 0, and both places must change together.
        baseOffset = stream.start * stream.layout.stride;
    } else if (stream.kind != BufferKind::None) {
        Buffer* buffer =
            FindBuffer(stream.kind == BufferKind::Static ? BufferTable::Vertex : BufferTable::DynamicVertex, stream.index);
        // A buffer that has been destroyed gives 0, and the loop below then switches its
        // attributes off rather than read from it.
        name = buffer != nullptr ? buffer->name : 0;
    }
    bool instanced = draw.instances.kind != BufferKind::None;
    if (name != mBoundVertexBuffer || baseOffset != mBoundVertexOffset || !SameLayout(stream.layout, mBoundLayout) ||
        instanced || mBoundInstances) {
        // glVertexAttribPointer records the buffer bound at that moment, so the binding has to
        // come first.
        glBindBuffer(GL_ARRAY_BUFFER, name);
        for (unsigned attrib = 0; attrib < unsigned(Attrib::Count); ++attrib) {
            const VertexLayout::Element& element = stream.layout.elements[attrib];
            if (element.components == 0 || name == 0) {
                // A disabled attribute gives the shader one constant value for all vertices.
                glDisableVertexAttribArray(attrib);
                continue;
            }
            glEnableVertexAttribArray(attrib);
            // Normalized bytes reach the shader as 0 to 1: 255 becomes 1.0.
            bool bytes = element.type == AttribType::Uint8Normalized;
            glVertexAttribPointer(attrib, element.components, bytes ? GL_UNSIGNED_BYTE : GL_FLOAT, bytes ? GL_TRUE : GL_FALSE,
                                  stream.layout.stride,
                                  reinterpret_cast<const void*>(uintptr_t(baseOffset + element.offset)));
        }
        mBoundVertexBuffer = name;
        mBoundVertexOffset = baseOffset;
        mBoundLayout = stream.layout;
    }
    if (instanced) {
        const InstanceStream& instances = draw.instances;
        unsigned instanceName = 0;
        if (instances.kind == BufferKind::Transient) {
            instanceName = instances.index < mTransientVertexBuffers.size() ? mTransientVertexBuffers[instances.index] : 0;
        } else {
            Buffer* buffer = FindBuffer(
                instances.kind == BufferKind::Static ? BufferTable::Vertex : BufferTable::DynamicVertex, instances.index);
            instanceName = buffer != nullptr ? buffer->name : 0;
        }
        glBindBuffer(GL_ARRAY_BUFFER, instanceName);
        // Only whole vec4s that fit in the stride are read: a stride of 64 supplies i_data0 to
        // i_data3 and switches i_data4 off, and one above 80 still supplies 5.
        unsigned vectors = std::min<unsigned>(kInstanceVectors, instances.stride / 16);
        for (unsigned vector = 0; vector < kInstanceVectors; ++vector) {
            unsigned location = kInstanceLocation + vector;
            if (vector >= vectors || instanceName == 0) {
                glDisableVertexAttribArray(location);
                continue;
            }
            glEnableVertexAttribArray(location);
            glVertexAttribPointer(location, 4, GL_FLOAT, GL_FALSE, instances.stride,
                                  reinterpret_cast<const void*>(uintptr_t(instances.offset + vector * 16)));
            // Steps once per instance instead of once per vertex.
            glVertexAttribDivisor(location, 1);
        }
        mBoundInstances = true;
    } else if (mBoundInstances) {
        // The instance attributes stay enabled in the vertex array until switched off, so a plain
        // draw after an instanced one does it here.
        for (unsigned vector = 0; vector < kInstanceVectors; ++vector) {
            glDisableVertexAttribArray(kInstanceLocation + vector);
        }
        mBoundInstances = false;
    }
}

// Issues one recorded draw: program and state, scissor, uniforms and textures, vertex streams,
// then the GL call. A draw with no live program, no vertices, an empty scissor, no instances or no
// index buffer it needs ends early.
void GLBackend::Draw(const DrawCall& draw, const FrameInput& frame, const float* viewProj, const float* view,
                     const float* proj, int targetHeight, const Rect& viewScissor)
{
    if (draw.program >= mPrograms.size() || mPrograms[draw.program].name == 0 || draw.vertices.count == 0) {
        return;
    }
    Program& program = mPrograms[draw.program];
    glUseProgram(program.name);
    ApplyState(draw.state);

    // Scissor: the view's and the draw's, intersected.
    int left = 0, top = 0, right = INT32_MAX, bottom = INT32_MAX;
    bool scissor = false;
    // A view scissor of 800 x 600 at the origin and a draw scissor of 200 x 200 at (700, 500)
    // leave 700 to 800 by 500 to 600. A rectangle without size sets no limit.
    for (const Rect* rect : {&viewScissor, &draw.scissor}) {
        if (rect->width != 0 && rect->height != 0) {
            left = std::max<int>(left, rect->x);
            top = std::max<int>(top, rect->y);
            right = std::min<int>(right, rect->x + rect->width);
            bottom = std::min<int>(bottom, rect->y + rect->height);
            scissor = true;
        }
    }
    if (scissor) {
        // The two do not overlap, so nothing could be seen; a negative size would also be an error
        // to glScissor.
        if (right <= left || bottom <= top) {
            return;
        }
        glEnable(GL_SCISSOR_TEST);
        // bottom is measured from the top of the target, so its distance from the target's height
        // is the lower edge GL wants.
        glScissor(left, targetHeight - bottom, right - left, bottom - top);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }

    // Uniform writes of this draw, then every uniform the program reads.
    const std::vector<UniformInfo>& uniforms = *frame.uniforms;
    std::vector<float>& values = *frame.uniformValues;
    for (uint32_t write = draw.firstUniformWrite; write < draw.firstUniformWrite + draw.uniformWriteCount; ++write) {
        const UniformWrite& item = (*frame.writes)[write];
        const UniformInfo& info = uniforms[item.uniform];
        // Clamped to the uniform's own size, so a longer write cannot run into its neighbour's
        // values. Two matrices are 32 floats, other types take 4 floats an element.
        uint32_t floats = uint32_t(std::min(item.count, info.count)) * (info.type == UniformType::Mat4 ? 16 : 4);
        // The values live in the frame's shared table, so they stay in force for later draws that
        // do not write them.
        std::memcpy(values.data() + info.firstFloat, frame.writeFloats->data() + item.firstFloat, floats * sizeof(float));
    }
    for (int stage = 0; stage < kMaxTextureStages; ++stage) {
        const TextureBinding& binding = draw.textures[stage];
        if (binding.texture == kInvalidHandle) {
            continue;
        }
        glActiveTexture(GL_TEXTURE0 + stage);
        // A texture since destroyed leaves name 0, which unbinds the stage.
        unsigned name = binding.texture < mTextures.size() ? mTextures[binding.texture].name : 0;
        glBindTexture(GL_TEXTURE_2D, name);
        glBindSampler(stage, SamplerFor(binding.flags));
        if (binding.sampler < uniforms.size()) {
            // A GL sampler uniform holds a stage number. It is stored as a float among the other
            // values and turned back into an integer when set below.
            values[uniforms[binding.sampler].firstFloat] = float(stage);
        }
    }
    // Must come before the loop, which goes through the list this call fills.
    BindProgramUniforms(program, uniforms);
    for (const ProgramUniform& bound : program.uniforms) {
        const UniformInfo& info = uniforms[bound.uniform];
        const float* value = values.data() + info.firstFloat;
        switch (info.type) {
        case UniformType::Sampler: glUniform1i(bound.location, GLint(value[0])); break;
        case UniformType::Vec4: glUniform4fv(bound.location, info.count, value); break;
        case UniformType::Mat4: glUniformMatrix4fv(bound.location, info.count, GL_FALSE, value); break;
        }
    }
    // Each matrix takes 16 floats, so transform 3 starts at float 48.
    const float* model = draw.transform != UINT32_MAX ? frame.matrices->data() + size_t(draw.transform) * 16 : kIdentity;
    // The built-in matrices are sent just to programs that read them, and this product is worked
    // out only then.
    if (program.modelViewProj >= 0) {
        float modelViewProj[16];
        Multiply(viewProj, model, modelViewProj);
        glUniformMatrix4fv(program.modelViewProj, 1, GL_FALSE, modelViewProj);
    }
    if (program.viewProj >= 0) {
        glUniformMatrix4fv(program.viewProj, 1, GL_FALSE, viewProj);
    }
    if (program.model >= 0) {
        glUniformMatrix4fv(program.model, 1, GL_FALSE, model);
    }
    if (program.view >= 0) {
        glUniformMatrix4fv(program.view, 1, GL_FALSE, view);
    }
    if (program.proj >= 0) {
        glUniformMatrix4fv(program.proj, 1, GL_FALSE, proj);
    }

    BindVertexStreams(draw);
    GLenum mode = (draw.state & kStatePtTriStrip) != 0 ? GL_TRIANGLE_STRIP : GL_TRIANGLES;
    bool instanced = draw.instances.kind != BufferKind::None;
    GLsizei instances = GLsizei(draw.instances.count);
    // An instanced draw of zero instances draws nothing; it must not fall back to a plain draw.
    if (instanced && instances == 0) {
        return;
    }
    // Transient vertices are bound at their own start; buffers at their beginning.
    GLint first = draw.vertices.kind == BufferKind::Transient ? 0 : GLint(draw.vertices.start);
    if (draw.indices.kind == BufferKind::None) {
        if (instanced) {
            glDrawArraysInstanced(mode, first, GLsizei(draw.vertices.count), instances);
        } else {
            glDrawArrays(mode, first, GLsizei(draw.vertices.count));
        }
        return;
    }
    unsigned indexName = 0;
    if (draw.indices.kind == BufferKind::Transient) {
        indexName = draw.indices.index < mTransientIndexBuffers.size() ? mTransientIndexBuffers[draw.indices.index] : 0;
    } else {
        Buffer* buffer = FindBuffer(draw.indices.kind == BufferKind::Static ? BufferTable::Index : BufferTable::DynamicIndex,
                                    draw.indices.index);
        indexName = buffer != nullptr ? buffer->name : 0;
    }
    // Without a buffer bound GL would take the offset below for a memory address.
    if (indexName == 0 || draw.indices.count == 0) {
        return;
    }
    // Bound for each indexed draw, as the vertex array's index binding is not remembered the way
    // the vertex buffer is.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexName);
    // Indices are 16 bits, so start 6 is byte 12.
    const void* offset = reinterpret_cast<const void*>(uintptr_t(draw.indices.start) * 2);
    if (instanced) {
        // first is added to each index, so indices count from the stream's own start: with start
        // 100 in a static or dynamic buffer, index 2 reads vertex 102.
        glDrawElementsInstancedBaseVertex(mode, GLsizei(draw.indices.count), GL_UNSIGNED_SHORT, offset, instances, first);
    } else {
        glDrawElementsBaseVertex(mode, GLsizei(draw.indices.count), GL_UNSIGNED_SHORT, offset, first);
    }
}

} // namespace gfx
