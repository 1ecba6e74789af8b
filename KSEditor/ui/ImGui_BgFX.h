#pragma once

#include <imgui.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "graphics/GfxTypes.h"
#include "ui/UITextureData.h"

namespace gfx {
class GraphicsDevice;
}

namespace KS {

class RenderProgram;

// The editor's Dear ImGui back end: it owns the ImGui context, draws ImGui's
// draw lists through the graphics layer into one view of the render system
// (the first base view), keeps the font atlas texture and the six font slots
// with the icons and fallback fonts merged into the text slots. Main thread only.
class ImGui_BgFX {
public:
    struct Font {
        enum Enum { Regular, Monospace, Small, SmallBold, Large, Icons, Count };
    };

    static constexpr int kMaxFallbackFonts = 4;
    // A texture id: the low 16 bits are the graphics handle, this bit asks for
    // alpha blending, bits 24..31 name a mip level to show.
    static constexpr uint32_t kAlphaBlendFlag = 0x10000;
    static constexpr int kMipShift = 24;

    ImGui_BgFX();
    ~ImGui_BgFX();
    ImGui_BgFX(const ImGui_BgFX&) = delete;
    ImGui_BgFX& operator=(const ImGui_BgFX&) = delete;

    // Needs the render system running (gRenderSystem); false, logged, without it
    // or when the shader programs do not load.
    bool Initialize(float dpiScale);
    void Shutdown();

    void BeginFrame(int width, int height, unsigned short view);
    // Every frame's delta from now on, in seconds, for runs that must repeat
    // exactly; 0 or less goes back to the clock.
    void SetFixedDeltaTime(double seconds) { mFixedDeltaTime = seconds; }
    void EndFrame();
    void Render(ImDrawData* drawData);
    void UpdateTexture(UITextureData* texture);
    // A texture of RGBA8 pixels (rows without padding) for a pane to draw:
    // its graphics handle, 0xFFFF when it cannot be made; released by handle.
    // Sampled by the nearest pixel: zoomed pixel art stays sharp.
    uint16_t CreateImageTexture(const uint8_t* pixels, int width, int height);
    void ReleaseImageTexture(uint16_t handle);

    // Fill a slot; slots above Icons are ignored, and so is a file that cannot be read.
    void LoadFontFromMemory(Font::Enum slot, void* data, unsigned long size, float pixelSize, const char* unused);
    void LoadFontFromFile(Font::Enum slot, const char* path, float pixelSize, const char* unused);
    bool LoadFallbackFontFromFile(const char* path, float relativeScale);
    // Once every slot and fallback is loaded: fills the icon slot and merges
    // icons and fallbacks into the text slots.
    void AddIconsToFonts();

    // True when the scale changed by more than 0.001.
    bool SetDPIScale(float scale);
    float GetCJKRelativeScale() const { return 0.78f; }

    ImFont* GetFont(Font::Enum slot) const;
    // The slot's pixel size as given, before rounding; 0 for an empty slot.
    float GetFontSize(Font::Enum slot) const;
    int GetFallbackFontCount() const { return int(mFallbacks.size()); }
    float GetFallbackFontScale(int index) const;
    void PushFont(Font::Enum slot);
    void PushFontScaled(Font::Enum slot, float scale);

    // The key map of this ImGui is indexed by native scan code.
    static void ImGUI_AddKeyEvent(ImGuiKey key, bool down, int nativeKeycode, int nativeScancode);
    // This ImGui names no right Alt: the client keeps every key by its scan
    // code, the USB usage (right Alt 230), in KeysDown.
    static constexpr int kRightAltScanCode = 230;
    static bool IsRightAltDown();

    ImGuiContext* GetContext() const { return mContext; }
    const UITextureData& GetFontTexture() const { return mFontTexture; }
    gfx::ViewId GetView() const { return mView; }

private:
    struct FontSlot {
        ImFont* font = nullptr;
        const void* data = nullptr;
        unsigned long size = 0;
        float pixelSize = 0.0f;
    };
    struct FallbackFont {
        const void* data = nullptr;
        unsigned long size = 0;
        float relativeScale = 1.0f;
    };

    // Keeps file bytes for the whole run: the atlas reads them again on every rebuild.
    const std::vector<uint8_t>* KeepFile(const char* path);
    void SetSlot(Font::Enum slot, const void* data, unsigned long size, float pixelSize);
    // Lays the atlas's font list out anew from the slots; rasterising waits for BeginFrame.
    void RebuildFontList();
    ImFont* AddFont(const void* data, unsigned long size, int pixels, const ImWchar* ranges, bool merge, bool snap);
    // Rasterises the atlas and queues what changed in the font texture.
    void BuildFontTexture();
    uint32_t ResolveTextureId(ImTextureID id) const;

    ImGuiContext* mContext = nullptr;
    gfx::GraphicsDevice* mDevice = nullptr;
    RenderProgram* mMainProgram = nullptr;
    RenderProgram* mImageProgram = nullptr;
    gfx::UniformHandle mTextureSampler;
    gfx::UniformHandle mImageLod;
    gfx::VertexLayout mLayout;
    FontSlot mSlots[Font::Count];
    std::vector<FallbackFont> mFallbacks;
    std::vector<std::unique_ptr<std::vector<uint8_t>>> mFontFiles;
    const std::vector<uint8_t>* mIconFont = nullptr;  // found at Initialize; null when none is installed
    bool mIconsAdded = false;
    UITextureData mFontTexture;
    uint64_t mLastTime = 0;  // steady clock, nanoseconds
    double mDeltaTime = 1.0 / 60.0;
    double mFixedDeltaTime = 0.0;
    gfx::ViewId mView = 0;
};

extern ImGui_BgFX g_ImGUIContext;

} // namespace KS
