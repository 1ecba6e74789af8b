#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "graphics/GraphicsDevice.h"
#include "render/EffectPool.h"
#include "render/ImageReadInstruction.h"
#include "render/PlayerRenderState.h"
#include "render/TexturedMeshBatch.h"

struct Mesh;
struct PerfStats;

namespace gfx {
class GLContext;
}

namespace KS {

class FullScreenEffect;
class Outline;
class RenderProgram;
class Texture;

// The client's renderer: it gives every engine render context a view, a
// vertex buffer and an off-screen frame buffer, turns the contexts' sorted
// draw lists into draws on the graphics layer, keeps the texture registry,
// orders the views of every frame and takes screenshots. Main thread only,
// except QueueTextureRelease.
class RenderSystem_Base {
public:
    struct CameraParams {
        float zoom = 1.0f;
        float panX = 0.0f, panY = 0.0f;
        float offsetX = 0.0f, offsetY = 0.0f;  // viewport offset over its scale
        float sizeX = 0.0f, sizeY = 0.0f;      // window size over the viewport scale
        int windowWidth = 0, windowHeight = 0;  // the window size itself, pixels
    };

    RenderSystem_Base();
    virtual ~RenderSystem_Base();

    // Starts the device on the context and makes every shared resource; the
    // first state gets width x height. False when the device did not start.
    bool Initialize(gfx::GLContext* context, int width, int height);
    void Shutdown();
    bool IsInitialized() const { return mInitialized; }

    void BeginFrame(bool playing);
    void EndFrame();

    // Views.
    void RegisterView(gfx::ViewId view);
    void PushView(gfx::ViewId view);
    void ClearViewStack();
    void InitDefaultView(gfx::ViewId view, PlayerRenderState* state);
    // A view id no registered view holds; ids given back come first.
    gfx::ViewId TakeViewId();
    // Unregisters the view and lets TakeViewId hand it out again.
    void GiveBackViewId(gfx::ViewId view);
    const std::vector<gfx::ViewId>& GetViewOrder() const { return mViewOrder; }
    const std::set<gfx::ViewId>& GetRegisteredViews() const { return mRegisteredViews; }

    // Render states.
    PlayerRenderState* AllocatePlayerRenderState(int context, int width, int height);
    void FreePlayerRenderState(int context);
    PlayerRenderState* GetPlayerRenderState(int context) const;
    void ComputePlayerScissor(PlayerRenderState* state, bool isMain, float& x, float& y, float& w, float& h) const;
    void SetupPlayerView(PlayerRenderState* state, bool isMain);
    void ResizeFrameBuffer(int context, int width, int height);

    // Drawing.
    // Whether count vertices from first lie inside a vertex array of available
    // vertices; a record naming any others draws nothing.
    static bool VertexRangeFits(int64_t first, int64_t count, size_t available)
    {
        return first >= 0 && count > 0 && uint64_t(first) + uint64_t(count) <= available;
    }
    void DrawMeshes(int context, const Mesh* meshes, int count, const float* vertices, int vertexBytes);
    uint32_t PackSamplerFlags(const Mesh& mesh) const;
    gfx::ProgramHandle GetProgramForTexture(const Mesh& mesh, const Texture* texture) const;
    void SubmitTexturedMesh(PlayerRenderState* state, gfx::ViewId view, gfx::ProgramHandle program,
                            const Texture* texture, const Mesh& mesh, const float* resolutionScale,
                            const float* originRotation, const float* tint, uint64_t renderState);
    // Particles draw into the state's current view, or at half size through a
    // particle blit, which is returned; vertexCount bounds the instance block.
    FullScreenEffect* DrawParticles(PlayerRenderState* state, const Mesh& mesh, const CameraParams& camera,
                                    size_t vertexCount);
    // One mesh drawn unzoomed into a capture of width x height world units whose lower-left corner is the origin.
    void SubmitMeshToCapture(PlayerRenderState* state, gfx::ViewId view, const Mesh& mesh, const Texture* texture,
                             uint32_t samplerFlags, gfx::ProgramHandle program, float width, float height,
                             float originX, float originY);

    // Effects: one per command and frame, bound to the state's frame buffer.
    FullScreenEffect* GetEffect(PlayerRenderState* state, RenderCommands code);
    // Every effect taken this frame returns to the pool; the states forget their clip captures with them.
    void ResetEffects();
    const EffectPool& GetEffects() const { return mEffects; }
    Outline* GetOutline() const { return mOutline.get(); }
    // Clipped views: pass 1 takes a clip blit for each capture the list asks
    // for, every captured mesh is drawn into them too, drawing goes on after
    // a capture's record in its "Clip After" view, and a clip draw samples it.
    // commands: the indices of the records among meshes that are commands, ascending.
    void PrepareClipCaptures(PlayerRenderState* state, const Mesh* meshes, const std::vector<int>& commands);
    void DispatchMeshToClipCaptures(PlayerRenderState* state, const Mesh& mesh, const Texture* texture,
                                    uint32_t flags, gfx::ProgramHandle program);
    void HandleClipCapture(PlayerRenderState* state, const Mesh& mesh);
    void HandleClipDraw(PlayerRenderState* state, const Mesh& mesh, const CameraParams& camera, size_t vertexCount);

    // Texture registry.
    Texture* FindTexture(int id) const;
    void QueueTextureRelease(int id);
    void ReleasePendingTextures();

    // Screenshots.
    bool RequestScreenShot(void (*callback)(ImageReadInstruction_t&));
    void RequestScreenShot_Internal(ImageReadInstruction_t& instruction);

    gfx::GraphicsDevice& GetDevice() { return mDevice; }
    int GetFrameNumber() const { return mFrameNumber; }

    // Host callbacks; they reach the render system through gRenderSystem.
    static void KS_Callback_OnContextCreated(int context);
    static void KS_Callback_OnContextDestroyed(int context);
    static void KS_Callback_ClearGraphicsContext(int context);
    static void KS_Callback_ZoomChanged(int context, float zoom);
    static void KS_Callback_PanChanged(int context, float x, float y);
    static void KS_Callback_UpdateVertexBuffer(int context, int firstVertex, const float* data, int byteCount);
    static void KS_Callback_DrawMeshes(int context, const Mesh* meshes, int count, const float* vertices,
                                       int vertexBytes);
    static int KS_Callback_RegisterTexture(int context, const unsigned char* data, int width, int height,
                                           int bytesPerPixel, bool hasMips);
    static void KS_Callback_UpdateTexture(int context, int id, int mip, const unsigned char* data, int width,
                                          int height, int bytesPerPixel, bool hasMips);
    static void KS_Callback_ReleaseTexture(int context, int id);
    static void QueryPerformanceStatsCallback(PerfStats* stats);
    // Installs every callback above with the engine's setters.
    static void InstallHostCallbacks();

    static constexpr gfx::ViewId kBaseViewCount = 1;
    static constexpr gfx::ViewId kScreenshotConvertView = 250;
    static constexpr gfx::ViewId kScreenshotBlitView = 251;

private:
    CameraParams MakeCameraParams(const PlayerRenderState* state) const;
    // SetupPlayerView with the scissor ComputePlayerScissor gave.
    void SetupPlayerView(PlayerRenderState* state, bool isMain, const float (&scissor)[4]);
    uint64_t BlendState(const Mesh& mesh, const Texture* texture) const;
    void DrawTexturedMesh(PlayerRenderState* state, const Mesh& mesh, size_t vertexCount, const CameraParams& camera,
                          const Texture*& lastTexture, int& lastTextureId);
    // Draws the open run and closes it.
    void FlushBatch(PlayerRenderState* state);
    // Adds a record with the run's key for certain, found from the run's last
    // record without making the key; false when the record may not have it.
    // A record naming vertices outside the array draws nothing.
    bool JoinRun(PlayerRenderState* state, const Mesh& mesh, size_t vertexCount, const CameraParams& camera);
    // The run's record remembered for the join test of the next.
    void RememberInRun(const Mesh& mesh, const CameraParams& camera);
    void AddToRun(PlayerRenderState* state, const TexturedMeshBatch::Entry& entry);
    // Places the run's waiting entries into its room, taken the first time.
    void WriteBlock(PlayerRenderState* state);
    // Draws what the run has placed so far with one call.
    void SubmitPlaced(PlayerRenderState* state);
    // Draws one of the run's records from the state's own buffer.
    void SubmitAlone(PlayerRenderState* state, const TexturedMeshBatch::Entry& entry);
    // An effect, outline or particle record; drawing then continues after the effect.
    void DrawCommand(PlayerRenderState* state, const Mesh& mesh, const CameraParams& camera, size_t vertexCount);
    // Drawing into the state goes on in view, after everything pushed before it.
    void ContinueIn(PlayerRenderState* state, gfx::ViewId view);
    int CreateTextureId(const unsigned char* data, int width, int height, int bytesPerPixel, bool hasMips);
    void UpdateTextureId(int id, int mip, const unsigned char* data, int width, int height, int bytesPerPixel,
                         bool hasMips);

    gfx::GraphicsDevice mDevice;
    std::map<int, std::unique_ptr<PlayerRenderState>> mRenderStates;
    std::vector<int> mPendingContexts;
    bool mInitialized = false;
    std::vector<gfx::ViewId> mViewOrder;
    std::set<gfx::ViewId> mRegisteredViews;
    std::set<gfx::ViewId> mUnpushedViews;
    std::set<gfx::ViewId> mFreeViewIds;  // given back; reused lowest first
    gfx::ViewId mNextViewId = 0;

    RenderProgram* mSimple = nullptr;
    RenderProgram* mSimpleAA = nullptr;
    RenderProgram* mFont = nullptr;
    RenderProgram* mMasked = nullptr;
    RenderProgram* mParticle = nullptr;
    RenderProgram* mColorBlit = nullptr;
    gfx::VertexLayout mPosUVColorLayout;
    gfx::VertexLayout mParticleQuadLayout;
    gfx::VertexLayout mPosTexCoord0Layout;
    gfx::VertexBufferHandle mParticleQuad;
    gfx::UniformHandle mTexColor, mTex, mResolutionScale, mOriginRotation, mTintColor, mUVOffsetScale, mTextureSize;

    std::vector<std::unique_ptr<ImageReadInstruction_t>> mScreenshots;
    // -1 idle; 3, 2, 1, 0 while a request is set up; kCaptureFrame while its passes run.
    int mScreenshotCountdown = -1;
    static constexpr int kCaptureFrame = -2;
    // Frames a capture waits at 1 for its state's frame buffer to take the size
    // its drawing is laid out for; a pane being dragged never settles.
    int mScreenshotLayoutWaits = 0;
    static constexpr int kMostLayoutWaits = 10;
    float mSavedZoom = 0.0f, mSavedPanX = 0.0f, mSavedPanY = 0.0f;
    int mScreenshotContext = 0;

    bool mAntiAliasing = false;
    bool mPlaying = false;
    std::mutex mReleaseMutex;
    std::vector<int> mReleaseQueue;
    int mFrameNumber = 0;
    // The open run: records of one key placed on the CPU into transient room
    // taken when its second record comes, and from then on each as it comes.
    // Its first record waits in the batch: alone, it draws from the state's buffer.
    struct Run {
        bool open = false;
        // No clip capture sees its records: the next may join without its key made. Only a
        // command changes the view or the captures, and it ends the run first.
        bool joinable = false;
        // Its last record's: the same make the same key, the same UVs the same sampler flags.
        int32_t textureId = 0;
        uint64_t modes = 0;  // blend and filter
        float uv[4] = {};
        // Its last record's ignore flags and the camera they give: a record of the same is placed with it.
        bool ignoreZoom = false, ignorePan = false;
        TexturedMeshBatch::View camera;
        const Texture* texture = nullptr;
        float resolution[2] = {};
        uint32_t records = 0;
        gfx::TransientVertexBuffer placed;  // no data until the run's room is taken
        uint32_t room = 0, written = 0;     // vertices
        bool noRoom = false;                // the rest of the run is drawn record by record
    };
    static constexpr size_t kRunBlock = 2;
    Run mRun;
    TexturedMeshBatch mBatch;               // the run's key and its entries waiting to be placed
    const float* mBatchVertices = nullptr;  // the context's vertex array while DrawMeshes runs
    uint64_t mUnseenVertices = 0;           // of the drawn records after the current one; bounds a run's room
    std::vector<int> mCommandIndices;       // DrawMeshes' records that are commands; kept against allocation
    EffectPool mEffects{*this};
    std::unique_ptr<Outline> mOutline;
    float mScissor[4] = {};  // the player view's, for the distortions
};

extern RenderSystem_Base* gRenderSystem;

} // namespace KS
