/*
 * Registers four plain callbacks that share file-level counters and a set of live texture ids,
 * which uploads fill and releases thin out. Draw checks mesh records against that set and the size
 * of the vertex data. The constructor resets this state before it installs the callbacks, so the
 * accessors report on the latest host alone.
 */
#include "sample/CountingDrawHost.h"

#include "api/HostInterface.h"
#include "render/Mesh.h"
#include "render/RenderContext.h"

namespace {

constexpr int kVertexBytes = int(sizeof(KS::RenderContext::Vertex));

std::set<int> sLive;
int sNextTexture = 1;
uint64_t sFrames = 0;
uint64_t sFaults = 0;

int Upload(int, const unsigned char*, int, int, int, bool)
{
    sLive.insert(sNextTexture);
    // Ids only go up while a host stands, so using one after its release counts as a fault and
    // cannot hit a newer texture.
    return sNextTexture++;
}

void Update(int, int texture, int, const unsigned char*, int, int, int, bool)
{
    sFaults += sLive.count(texture) == 0 ? 1 : 0;
}

void Release(int, int texture)
{
    sFaults += sLive.erase(texture) == 0 ? 1 : 0;
}

void Draw(int, const Mesh* meshes, int count, const float*, int vertexBytes)
{
    ++sFrames;
    const int vertices = vertexBytes / kVertexBytes;
    for (int i = 0; i < count; ++i) {
        const Mesh& mesh = meshes[i];
        if (mesh.vertexOffset < 0) {
            continue;  // a command, not vertices
        }
        // The end is exclusive: offset 4 with 2 vertices fits into 6 but not into 5.
        const bool inside = mesh.vertexOffset + mesh.vertexCount <= vertices;
        const bool known = mesh.textureId == -1 || sLive.count(mesh.textureId) != 0;
        // A record adds at most one fault, even when both checks fail.
        sFaults += inside && known ? 0 : 1;
    }
}

void Install(KSTextureUploadCallback upload, KSTextureUpdateCallback update, KSTextureReleaseCallback release,
             KSDrawMeshesCallback draw)
{
    SetTextureUploadCallback(upload);
    SetTextureUpdateCallback(update);
    SetTextureReleaseCallback(release);
    SetDrawMeshesCallback(draw);
}

} // namespace

CountingDrawHost::CountingDrawHost()
{
    sLive.clear();
    sNextTexture = 1;
    sFrames = 0;
    sFaults = 0;
    Install(Upload, Update, Release, Draw);
}

CountingDrawHost::~CountingDrawHost()
{
    Install(nullptr, nullptr, nullptr, nullptr);
}

size_t CountingDrawHost::LiveTextures() const
{
    return sLive.size();
}

uint64_t CountingDrawHost::Frames() const
{
    return sFrames;
}

uint64_t CountingDrawHost::Faults() const
{
    return sFaults;
}
