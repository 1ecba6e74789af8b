/*
 * Runs ImGui on the engine's graphics layer: it owns the ImGui context, the fonts, the atlas
 * texture and the drawing of the UI. Initialize must succeed before frames can run. Font changes
 * rewrite the atlas's list of sources; the next BeginFrame then builds the glyphs and marks the
 * atlas record, and Render uploads it before drawing. A frame is BeginFrame, the widgets, then
 * EndFrame, which submits the draw lists to the view given at the start. Shutdown releases what
 * Initialize made and leaves the object ready for another Initialize.
 */
#include "ui/ImGui_BgFX.h"

#include <imgui_freetype.h>
#include <imgui_internal.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/Log.h"
#include "graphics/GraphicsDevice.h"
#include "platform/FontLocator.h"
#include "render/OrthoProjection.h"
#include "render/RenderProgram.h"
#include "render/RenderSystem_Base.h"

namespace KS {

// Call Shutdown while the render system still runs: after it the destructor, which runs at program
// exit, finds no context and returns at once.
ImGui_BgFX g_ImGUIContext;

namespace {

constexpr float kDefaultDeltaTime = 0.016666668f;
constexpr unsigned kLightHinting = 8;  // the FreeType builder's light-hinting flag
// Larger files are not fonts the editor shows; CJK collections stay well below.
constexpr long kMaxFontFileBytes = 64L << 20;

// Pairs of first and last code point, closed by 0. ImGui keeps the pointer rather than a copy, so
// these arrays need static storage. The icons sit in Unicode's private use area and so do not
// collide with ordinary text.
constexpr ImWchar kIconRanges[] = {0xE005, 0xF8FF, 0};
// Latin-1 and the punctuation of messages (curly quotes, dashes, ellipsis).
constexpr ImWchar kTextRanges[] = {0x0020, 0x00FF, 0x2010, 0x205E, 0};
// The atlas of this ImGui holds every glyph it may draw, so a fallback brings
// a bounded set: CJK punctuation, kana, half-width forms and the common
// ideographs, not the whole font.
const ImWchar* FallbackRanges(ImFontAtlas* atlas)
{
    return atlas->GetGlyphRangesChineseSimplifiedCommon();
}

struct FaceRequest {
    const char* families[2];  // the first one installed serves
    const char* style;
};

// The faces the slots start with, and the icon font.
constexpr FaceRequest kRegularFace = {{"Roboto", "sans-serif"}, "Regular"};
constexpr FaceRequest kMonospaceFace = {{"Roboto Mono", "monospace"}, "Regular"};
constexpr FaceRequest kBoldFace = {{"Roboto", "sans-serif"}, "Bold"};
constexpr FaceRequest kIconFace = {{"FontAwesome", "Fork Awesome"}, "Regular"};

struct SlotDefault {
    const FaceRequest* face;
    float pixelSize;
};
// Row n is slot n: Initialize casts the index to Font::Enum, so the order here must follow that
// enum.
constexpr SlotDefault kSlotDefaults[] = {
    {&kRegularFace, 20.0f}, {&kMonospaceFace, 20.0f}, {&kRegularFace, 12.0f},
    {&kBoldFace, 12.0f},    {&kRegularFace, 26.0f},
};
constexpr float kIconPixelSize = 20.0f;

std::string FindFace(const FaceRequest& request)
{
    for (const char* family : request.families) {
        std::string path = FontLocator::FindFace(family, request.style);
        if (!path.empty()) {
            return path;
        }
    }
    return std::string();
}

bool ReadFile(const char* path, std::vector<uint8_t>& bytes)
{
    // Fails on a null path, a file that cannot be opened, an empty one or one over 64 MiB. A short
    // read also fails but leaves bytes resized, so the caller must drop them.
    if (path == nullptr) {
        return false;
    }
    std::FILE* file = std::fopen(path, "rb");
    if (file == nullptr) {
        return false;
    }
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    long length = ok ? std::ftell(file) : -1;
    ok = length > 0 && length <= kMaxFontFileBytes && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(size_t(length));
        ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    std::fclose(file);
    return ok;
}

// FreeType's error for the data's first face; 0 when it opens.
FT_Error CheckFontData(const std::vector<uint8_t>& bytes)
{
    FT_Library library = nullptr;
    FT_Error error = FT_Init_FreeType(&library);
    if (error == 0) {
        FT_Face face = nullptr;
        error = FT_New_Memory_Face(library, bytes.data(), FT_Long(bytes.size()), 0, &face);
        if (error == 0) {
            FT_Done_Face(face);
        }
        FT_Done_FreeType(library);
    }
    return error;
}

int RoundedPixels(float size)
{
    return int(size + 0.5f);
}

uint64_t Now()
{
    return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

} // namespace

ImGui_BgFX::ImGui_BgFX() = default;

ImGui_BgFX::~ImGui_BgFX()
{
    Shutdown();
}

// ---------------------------------------------------------------------------
// Start-up and shutdown

bool ImGui_BgFX::Initialize(float dpiScale)
{
    // A second call succeeds without doing anything, so a new dpiScale is not taken up here;
    // SetDPIScale changes it.
    if (mContext != nullptr) {
        return true;
    }
    if (gRenderSystem == nullptr || !gRenderSystem->IsInitialized()) {
        KS_ERROR("ImGui_BgFX: the render system is not running");
        return false;
    }
    mDevice = &gRenderSystem->GetDevice();
    mMainProgram = static_cast<RenderProgram*>(RenderProgram::mResourceManager.LoadResource("shaders/imgui.prog"));
    mImageProgram =
        static_cast<RenderProgram*>(RenderProgram::mResourceManager.LoadResource("shaders/imgui_image.prog"));
    // Checked before the context is made: a failure here gives both programs back and leaves
    // mContext null, so Initialize can be tried again.
    if (!mMainProgram->GetHandle().Valid() || !mImageProgram->GetHandle().Valid()) {
        KS_ERROR("ImGui_BgFX: the UI shader programs did not load");
        RenderProgram::mResourceManager.FreeResource(mMainProgram);
        RenderProgram::mResourceManager.FreeResource(mImageProgram);
        mMainProgram = mImageProgram = nullptr;
        mDevice = nullptr;
        return false;
    }

    mContext = ImGui::CreateContext();
    ImGui::SetCurrentContext(mContext);
    for (FontSlot& slot : mSlots) {
        slot = FontSlot();
    }
    // Fallbacks loaded before Initialize are dropped here, so they must be loaded after it.
    mFallbacks.clear();
    mIconsAdded = false;

    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(1280.0f, 720.0f);
    io.DisplayFramebufferScale = ImVec2(dpiScale, dpiScale);
    io.DeltaTime = kDefaultDeltaTime;
    io.IniFilename = nullptr;  // window placement is the editor's to keep, not a file in the working folder
    io.BackendRendererName = "Kestrine graphics layer";
    // Tells ImGui that Render honours VtxOffset, so one draw list may hold more than 65536
    // vertices with 16-bit indices.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    io.Fonts->FontBuilderIO = ImGuiFreeType::GetBuilderForFreeType();
    io.Fonts->FontBuilderFlags = kLightHinting;

    mImageLod = mDevice->CreateUniform("u_imageLodEnabled", gfx::UniformType::Vec4);
    mTextureSampler = mDevice->CreateUniform("s_tex", gfx::UniformType::Sampler);
    // Must match ImDrawVert field by field, position, texture coordinate, packed colour, because
    // Render copies the vertices as raw bytes.
    mLayout.Begin()
        .Add(gfx::Attrib::Position, 2)
        .Add(gfx::Attrib::TexCoord0, 2)
        .Add(gfx::Attrib::Color0, 4, gfx::AttribType::Uint8Normalized)
        .End();

    for (int slot = 0; slot < int(std::size(kSlotDefaults)); ++slot) {
        std::string path = FindFace(*kSlotDefaults[slot].face);
        // An empty path from FindFace fails in KeepFile like an unreadable file. The slot then
        // keeps null data: RebuildFontList passes over it and GetFont gives null.
        if (const std::vector<uint8_t>* bytes = KeepFile(path.c_str())) {
            SetSlot(Font::Enum(slot), bytes->data(), bytes->size(), kSlotDefaults[slot].pixelSize);
        } else {
            KS_ERROR("ImGui_BgFX: no font installed for slot %d", slot);
        }
    }
    mIconFont = KeepFile(FindFace(kIconFace).c_str());
    RebuildFontList();

    ImGui::StyleColorsDark();
    mLastTime = Now();
    return true;
}

void ImGui_BgFX::Shutdown()
{
    if (mContext == nullptr) {
        return;
    }
    // The record still holds its pixels, for which UpdateTexture would queue it for creation
    // again; this flag makes the destruction final.
    mFontTexture.wantDestroyNextFrame = true;
    mFontTexture.status = UITextureData::Status::WantDestroy;
    UpdateTexture(&mFontTexture);
    mFontTexture = UITextureData();
    ImGui::DestroyContext(mContext);
    mContext = nullptr;
    mDevice->Destroy(mImageLod);
    mDevice->Destroy(mTextureSampler);
    mImageLod = mTextureSampler = gfx::UniformHandle();
    RenderProgram::mResourceManager.FreeResource(mMainProgram);
    RenderProgram::mResourceManager.FreeResource(mImageProgram);
    mMainProgram = mImageProgram = nullptr;
    mDevice = nullptr;
    for (FontSlot& slot : mSlots) {
        slot = FontSlot();
    }
    mFallbacks.clear();
    mFontFiles.clear();
    mIconFont = nullptr;
    mIconsAdded = false;
}

// ---------------------------------------------------------------------------
// Fonts

const std::vector<uint8_t>* ImGui_BgFX::KeepFile(const char* path)
{
    // Each file sits behind its own pointer, so the vector returned stays where it is while
    // mFontFiles grows. Files are kept until Shutdown, even after a slot has moved on to another
    // font.
    auto bytes = std::make_unique<std::vector<uint8_t>>();
    if (!ReadFile(path, *bytes)) {
        return nullptr;
    }
    mFontFiles.push_back(std::move(bytes));
    return mFontFiles.back().get();
}

void ImGui_BgFX::SetSlot(Font::Enum slot, const void* data, unsigned long size, float pixelSize)
{
    FontSlot& target = mSlots[slot];
    target.data = data;
    target.size = size;
    target.pixelSize = pixelSize;
}

void ImGui_BgFX::LoadFontFromMemory(Font::Enum slot, void* data, unsigned long size, float pixelSize, const char*)
{
    if (mContext == nullptr || slot < 0 || slot >= Font::Count || data == nullptr || size == 0) {
        return;
    }
    // The slot stores the pointer, not a copy, and each later rebuild reads it again, so the
    // caller must keep the data valid while the slot uses it. Unlike a file, it is not tried with
    // FreeType first.
    SetSlot(slot, data, size, pixelSize);
    RebuildFontList();
}

void ImGui_BgFX::LoadFontFromFile(Font::Enum slot, const char* path, float pixelSize, const char*)
{
    if (mContext == nullptr || slot < 0 || slot >= Font::Count) {
        return;
    }
    auto bytes = std::make_unique<std::vector<uint8_t>>();
    if (!ReadFile(path, *bytes)) {
        return;
    }
    // One face the atlas cannot open would leave the whole UI without text.
    if (FT_Error error = CheckFontData(*bytes)) {
        KS_ERROR("ImGui_BgFX: FreeType rejected font '%s' (FT_Error 0x%02x); slot %d is unchanged", path,
                 unsigned(error), int(slot));
        return;
    }
    // Reached after both checks have passed, so a bad file leaves the slot as it was. Moving bytes
    // afterwards does not move the font data the slot points to.
    SetSlot(slot, bytes->data(), bytes->size(), pixelSize);
    mFontFiles.push_back(std::move(bytes));
    RebuildFontList();
}

bool ImGui_BgFX::LoadFallbackFontFromFile(const char* path, float relativeScale)
{
    if (mFallbacks.size() >= kMaxFallbackFonts) {
        return false;
    }
    auto bytes = std::make_unique<std::vector<uint8_t>>();
    if (!ReadFile(path, *bytes)) {
        return false;
    }
    FT_Error error = CheckFontData(*bytes);
    if (error != 0) {
        std::fprintf(stderr, "ImGui_BgFX: FreeType rejected fallback font '%s' (FT_Error 0x%02x) -- skipping\n", path,
                     unsigned(error));
        return false;
    }
    // A scale of 0, below 0 or NaN becomes 1.
    mFallbacks.push_back({bytes->data(), bytes->size(), relativeScale > 0.0f ? relativeScale : 1.0f});
    mFontFiles.push_back(std::move(bytes));
    // Fallbacks are merged once the icons are in; before that the font waits in mFallbacks for
    // AddIconsToFonts.
    if (mIconsAdded) {
        RebuildFontList();
    }
    return true;
}

void ImGui_BgFX::AddIconsToFonts()
{
    if (mContext == nullptr) {
        return;
    }
    mIconsAdded = true;
    RebuildFontList();
}

ImFont* ImGui_BgFX::AddFont(const void* data, unsigned long size, int pixels, const ImWchar* ranges, bool merge,
                            bool snap)
{
    ImFontConfig config;
    config.FontData = const_cast<void*>(data);
    config.FontDataSize = int(size);
    // The same bytes may be added several times, as the icon font is for each text slot, so the
    // atlas must not take them over and free them.
    config.FontDataOwnedByAtlas = false;
    config.SizePixels = float(pixels);
    config.OversampleH = 1;
    config.PixelSnapH = snap;
    config.GlyphRanges = ranges;
    config.MergeMode = merge;
    std::snprintf(config.Name, sizeof(config.Name), "%dpx", pixels);
    return ImGui::GetIO().Fonts->AddFont(&config);
}

void ImGui_BgFX::RebuildFontList()
{
    // Clear destroys the ImFont objects, so pointers got from GetFont earlier are stale after
    // this. ImGui locks the atlas during a frame, so fonts may be changed only between EndFrame
    // and the next BeginFrame. Nothing is rasterised here; BeginFrame sees an unbuilt atlas and
    // has it built.
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    atlas->Clear();
    // A merged source joins the font added just before it, so every text
    // slot takes its icons and fallbacks right after itself.
    for (int index = 0; index < Font::Icons; ++index) {
        FontSlot& slot = mSlots[index];
        slot.font = nullptr;
        if (slot.data == nullptr) {
            continue;
        }
        int pixels = RoundedPixels(slot.pixelSize);
        slot.font = AddFont(slot.data, slot.size, pixels, kTextRanges, false, true);
        if (!mIconsAdded) {
            continue;
        }
        // Where sources overlap ImGui keeps the glyph added first: the slot's own face wins over
        // the icons, and those over the fallbacks.
        if (mIconFont != nullptr) {
            AddFont(mIconFont->data(), mIconFont->size(), pixels, kIconRanges, true, true);
        }
        for (const FallbackFont& fallback : mFallbacks) {
            // A 12 pixel slot with a relative scale of 1.25 takes its fallback glyphs at 15
            // pixels.
            AddFont(fallback.data, fallback.size, RoundedPixels(slot.pixelSize * fallback.relativeScale),
                    FallbackRanges(atlas), true, false);
        }
    }
    FontSlot& icons = mSlots[Font::Icons];
    // Emptied first, so without an icon font GetFont gives null and GetFontSize 0 for this slot.
    icons = FontSlot();
    if (mIconsAdded && mIconFont != nullptr) {
        icons.data = mIconFont->data();
        icons.size = mIconFont->size();
        icons.pixelSize = kIconPixelSize;
        icons.font = AddFont(icons.data, icons.size, RoundedPixels(kIconPixelSize), kIconRanges, false, true);
    }
}

void ImGui_BgFX::BuildFontTexture()
{
    ImFontAtlas* atlas = ImGui::GetIO().Fonts;
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    atlas->GetTexDataAsRGBA32(&pixels, &width, &height);
    // The id is the record's address, not a GPU handle: the texture can be replaced while the id
    // in draw commands stays the same. ResolveTextureId turns it into the current handle.
    atlas->SetTexID(static_cast<ImTextureID>(&mFontTexture));
    if (pixels == nullptr || width < 1 || height < 1) {
        return;
    }
    const size_t bytes = size_t(width) * height * UITextureData::kBytesPerPixel;
    UITextureData& texture = mFontTexture;
    using Status = UITextureData::Status;
    bool created = texture.status != Status::Destroyed && texture.status != Status::WantCreate;
    if (created && (texture.width != width || texture.height != height)) {
        // A new size needs a new texture: the old one goes now, the new one is made at the next Render.
        texture.status = Status::WantDestroy;
        UpdateTexture(&texture);
        created = false;
    }
    if (!created) {
        texture.width = width;
        texture.height = height;
        texture.pixels.assign(pixels, pixels + bytes);
        texture.updates.clear();
        texture.status = Status::WantCreate;
        return;
    }
    // Same size: send only the rectangle that holds every changed pixel.
    int left = width, top = height, right = -1, bottom = -1;
    const int rowBytes = width * UITextureData::kBytesPerPixel;
    for (int y = 0; y < height; ++y) {
        const uint8_t* fresh = pixels + size_t(y) * rowBytes;
        const uint8_t* kept = texture.pixels.data() + size_t(y) * rowBytes;
        if (std::memcmp(fresh, kept, size_t(rowBytes)) == 0) {
            continue;
        }
        for (int x = 0; x < width; ++x) {
            if (std::memcmp(fresh + x * 4, kept + x * 4, 4) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
        }
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    // Nothing differs, so the status stays as it is, along with updates still waiting.
    if (right < 0) {
        return;
    }
    // UpdateTexture cuts the rectangle out of these pixels, so they are replaced before it runs.
    // The corners are inclusive, hence the + 1: changes from (10, 4) to (19, 6) send 10 by 3
    // pixels.
    texture.pixels.assign(pixels, pixels + bytes);
    texture.updates.push_back(
        {uint16_t(left), uint16_t(top), uint16_t(right - left + 1), uint16_t(bottom - top + 1)});
    texture.status = Status::WantUpdates;
}

ImFont* ImGui_BgFX::GetFont(Font::Enum slot) const
{
    return slot >= 0 && slot < Font::Count ? mSlots[slot].font : nullptr;
}

float ImGui_BgFX::GetFontSize(Font::Enum slot) const
{
    return slot >= 0 && slot < Font::Count && mSlots[slot].data != nullptr ? mSlots[slot].pixelSize : 0.0f;
}

float ImGui_BgFX::GetFallbackFontScale(int index) const
{
    return index >= 0 && index < int(mFallbacks.size()) ? mFallbacks[size_t(index)].relativeScale : 0.0f;
}

void ImGui_BgFX::PushFont(Font::Enum slot)
{
    PushFontScaled(slot, 1.0f);
}

void ImGui_BgFX::PushFontScaled(Font::Enum slot, float scale)
{
    ImFont* font = GetFont(slot);
    // Null makes ImGui use its default font, so the push happens either way and the caller must
    // match it with ImGui::PopFont.
    ImGui::PushFont(font);
    if (font != nullptr && scale != 1.0f) {
        // This ImGui sizes text by the context's current font size; PopFont recomputes it.
        ImGuiContext& context = *ImGui::GetCurrentContext();
        // Stretches glyphs already in the atlas: a 20 pixel font at 1.5 draws at 30 pixels from
        // the 20 pixel bitmaps. Begin and End recompute the size too, so push inside the window
        // that draws the text.
        context.FontSize *= scale;
        context.DrawListSharedData.FontSize = context.FontSize;
    }
}

// ---------------------------------------------------------------------------
// Input and scale

void ImGui_BgFX::ImGUI_AddKeyEvent(ImGuiKey key, bool down, int nativeKeycode, int nativeScancode)
{
    (void)nativeKeycode;
    if (ImGui::GetCurrentContext() == nullptr || key < 0 || key >= ImGuiKey_COUNT) {
        return;
    }
    ImGuiIO& io = ImGui::GetIO();
    if (nativeScancode < 0 || nativeScancode >= int(IM_ARRAYSIZE(io.KeysDown))) {
        return;
    }
    // KeysDown is indexed by scan code, and KeyMap tells ImGui which one stands for key. The
    // mapping is learned from each event, so when two scan codes report the same key the latest
    // counts.
    io.KeyMap[key] = nativeScancode;
    io.KeysDown[nativeScancode] = down;
}

bool ImGui_BgFX::IsRightAltDown()
{
    return ImGui::GetCurrentContext() != nullptr && ImGui::GetIO().KeysDown[kRightAltScanCode];
}

bool ImGui_BgFX::SetDPIScale(float scale)
{
    if (mContext == nullptr) {
        return false;
    }
    ImGuiIO& io = ImGui::GetIO();
    // Changes up to 0.001 count as none and return false. A real change does not rebuild the
    // fonts. BeginFrame divides by the scale, so it must not be 0.
    if (std::fabs(scale - io.DisplayFramebufferScale.x) <= 0.001f) {
        return false;
    }
    io.DisplayFramebufferScale = ImVec2(scale, scale);
    return true;
}

// ---------------------------------------------------------------------------
// Frames

void ImGui_BgFX::BeginFrame(int width, int height, unsigned short view)
{
    if (mContext == nullptr) {
        return;
    }
    ImGui::SetCurrentContext(mContext);
    uint64_t now = Now();
    mDeltaTime = now > mLastTime ? double(now - mLastTime) / 1e9 : 0.0;
    mLastTime = now;
    // ImGui asserts on a time step of 0.
    if (mDeltaTime <= 0.0) {
        mDeltaTime = kDefaultDeltaTime;
    }
    // mLastTime has moved on regardless, so going back to measured time brings no jump.
    if (mFixedDeltaTime > 0.0) {
        mDeltaTime = mFixedDeltaTime;
    }
    mView = view;
    mDevice->SetViewClear(view, gfx::kClearColor, 0x000000ff, 1.0f, 0);
    mDevice->SetViewRect(view, 0, 0, uint16_t(std::clamp(width, 0, 65535)), uint16_t(std::clamp(height, 0, 65535)));
    mDevice->Touch(view);

    ImGuiIO& io = ImGui::GetIO();
    // Must come before NewFrame, which requires a built atlas.
    if (!io.Fonts->IsBuilt()) {
        BuildFontTexture();
    }
    io.DeltaTime = float(mDeltaTime);
    // Widgets work in logical units: 2560 pixels at scale 2 are 1280 units. Render multiplies the
    // scale back in.
    io.DisplaySize = ImVec2(float(width) / io.DisplayFramebufferScale.x, float(height) / io.DisplayFramebufferScale.y);
    ImGui::NewFrame();
}

void ImGui_BgFX::EndFrame()
{
    if (mContext == nullptr) {
        return;
    }
    ImGui::Render();
    Render(ImGui::GetDrawData());
}

uint32_t ImGui_BgFX::ResolveTextureId(ImTextureID id) const
{
    // The atlas's draws name the texture record; any other id is the packed value itself.
    if (id == static_cast<ImTextureID>(const_cast<UITextureData*>(&mFontTexture))) {
        return mFontTexture.texId;
    }
    return uint32_t(reinterpret_cast<uintptr_t>(id));
}

void ImGui_BgFX::Render(ImDrawData* drawData)
{
    if (mContext == nullptr || drawData == nullptr) {
        return;
    }
    const int framebufferWidth = int(drawData->DisplaySize.x * drawData->FramebufferScale.x);
    const int framebufferHeight = int(drawData->DisplaySize.y * drawData->FramebufferScale.y);
    // A window without area returns before the upload, so pending texture work waits until there
    // is something to draw on.
    if (framebufferWidth < 1 || framebufferHeight < 1) {
        return;
    }
    // Uploaded before the draws, which read texId. If creation fails the status stays WantCreate
    // and the next Render tries again.
    if (mFontTexture.status != UITextureData::Status::OK) {
        UpdateTexture(&mFontTexture);
    }

    mDevice->SetViewName(mView, "ImGui");
    // Draw order is what stacks windows and popups, so submissions must not be reordered.
    mDevice->SetViewMode(mView, gfx::ViewMode::Sequential);
    const ImVec2 origin = drawData->DisplayPos;
    float projection[16];
    OrthoProjection(origin.x, origin.x + drawData->DisplaySize.x, origin.y + drawData->DisplaySize.y, origin.y, 0.0f,
                    1000.0f, mDevice->GetCaps().homogeneousDepth, projection);
    mDevice->SetViewTransform(mView, nullptr, projection);
    mDevice->SetViewRect(mView, 0, 0, uint16_t(std::min(framebufferWidth, 65535)),
                         uint16_t(std::min(framebufferHeight, 65535)));

    const ImVec2 scale = drawData->FramebufferScale;
    for (int listIndex = 0; listIndex < drawData->CmdListsCount; ++listIndex) {
        const ImDrawList* list = drawData->CmdLists[listIndex];
        const uint32_t vertexCount = uint32_t(list->VtxBuffer.Size);
        const uint32_t indexCount = uint32_t(list->IdxBuffer.Size);
        if (mDevice->GetAvailTransientVertexBuffer(vertexCount, mLayout) < vertexCount ||
            mDevice->GetAvailTransientIndexBuffer(indexCount) < indexCount) {
            // Out of this frame's space: the rest of the UI waits for the next frame.
            break;
        }
        gfx::TransientVertexBuffer vertices;
        gfx::TransientIndexBuffer indices;
        // An empty list leaves vertices.data null; its draw commands are then skipped below, but
        // its callbacks still run.
        if (vertexCount > 0 && indexCount > 0) {
            if (!mDevice->AllocTransientVertexBuffer(&vertices, vertexCount, mLayout) ||
                !mDevice->AllocTransientIndexBuffer(&indices, indexCount)) {
                break;
            }
            std::memcpy(vertices.data, list->VtxBuffer.Data, vertexCount * sizeof(ImDrawVert));
            std::memcpy(indices.data, list->IdxBuffer.Data, indexCount * sizeof(ImDrawIdx));
        }
        for (const ImDrawCmd& command : list->CmdBuffer) {
            if (command.UserCallback != nullptr) {
                // The reset marker asks for nothing here: every draw sets its whole state.
                if (command.UserCallback != ImDrawCallback_ResetRenderState) {
                    command.UserCallback(list, &command);
                }
                continue;
            }
            if (command.ElemCount == 0 || vertices.data == nullptr) {
                continue;
            }
            // Clip rectangles are in logical units: (10, 20, 110, 60) at scale 2 and origin 0
            // becomes 20, 40, 220, 120 in pixels, so the scissor below is x 20, y 40, 200 wide and
            // 80 high.
            const float left = (command.ClipRect.x - origin.x) * scale.x;
            const float top = (command.ClipRect.y - origin.y) * scale.y;
            const float right = (command.ClipRect.z - origin.x) * scale.x;
            const float bottom = (command.ClipRect.w - origin.y) * scale.y;
            // The negated form also skips a rectangle with a NaN coordinate, since comparisons
            // with NaN are false.
            if (!(left < float(framebufferWidth) && top < float(framebufferHeight) && right >= 0.0f &&
                  bottom >= 0.0f)) {
                continue;
            }
            const int x = int(std::max(left, 0.0f));
            const int y = int(std::max(top, 0.0f));
            const int width = int(std::min(right, 65535.0f)) - x;
            const int height = int(std::min(bottom, 65535.0f)) - y;
            if (width <= 0 || height <= 0) {
                // The layer reads an empty scissor as none at all.
                continue;
            }
            const uint32_t textureId = ResolveTextureId(command.TextureId);
            // The id packs the handle in its low 16 bits, the mip level from kMipShift up, and the
            // blend flag. An id without the flag is drawn opaque, overwriting what lies below.
            const gfx::TextureHandle texture{uint16_t(textureId & 0xffff)};
            const uint8_t mip = uint8_t(textureId >> kMipShift);
            uint64_t state = gfx::kStateWriteRGBA;
            if ((textureId & kAlphaBlendFlag) != 0) {
                state |= gfx::StateBlendFunc(gfx::BlendFactor::SrcAlpha, gfx::BlendFactor::InvSrcAlpha);
            }
            gfx::ProgramHandle program = mMainProgram->GetHandle();
            // Another level than 0 switches to the image program and passes the level in the
            // uniform's first component; level 0 keeps the main program and sets no uniform.
            if (mip != 0) {
                const float lod[4] = {float(mip), 1.0f, 0.0f, 0.0f};
                mDevice->SetUniform(mImageLod, lod);
                program = mImageProgram->GetHandle();
            }
            mDevice->SetScissor(uint16_t(x), uint16_t(y), uint16_t(width), uint16_t(height));
            mDevice->SetState(state);
            mDevice->SetTexture(0, mTextureSampler, texture);
            mDevice->SetVertexBuffer(&vertices, command.VtxOffset);
            mDevice->SetIndexBuffer(&indices, command.IdxOffset, command.ElemCount);
            mDevice->Submit(mView, program);
        }
    }
}

// ---------------------------------------------------------------------------
// Textures

uint16_t ImGui_BgFX::CreateImageTexture(const uint8_t* pixels, int width, int height)
{
    constexpr uint16_t kNone = gfx::kInvalidHandle;
    if (mDevice == nullptr || pixels == nullptr || width < 1 || height < 1 || width > 65535 || height > 65535) {
        return kNone;
    }
    const uint32_t bytes = uint32_t(width) * uint32_t(height) * UITextureData::kBytesPerPixel;
    // pixels must hold width x height x 4 bytes, 16384 for 64 by 64. The bare handle returned
    // carries neither blend flag nor mip level, so a caller wanting these must add them to the id.
    const gfx::TextureHandle handle = mDevice->CreateTexture2D(uint16_t(width), uint16_t(height), false, 1,
                                                               gfx::TextureFormat::RGBA8,
                                                               gfx::kSamplerClamp | gfx::kSamplerPoint, pixels, bytes);
    return handle.Valid() ? handle.idx : kNone;
}

void ImGui_BgFX::ReleaseImageTexture(uint16_t handle)
{
    // Shutdown does not release these images and clears mDevice, after which this call does
    // nothing, so they must be released before it.
    if (mDevice != nullptr && handle != gfx::kInvalidHandle) {
        mDevice->Destroy(gfx::TextureHandle{handle});
    }
}

void ImGui_BgFX::UpdateTexture(UITextureData* texture)
{
    if (texture == nullptr || mDevice == nullptr) {
        return;
    }
    using Status = UITextureData::Status;
    const int bytesPerPixel = UITextureData::kBytesPerPixel;
    switch (texture->status) {
    case Status::WantCreate: {
        // The upload takes the whole buffer, so its size must agree with the dimensions; on a
        // mismatch the status stays WantCreate.
        if (texture->width < 1 || texture->height < 1 || texture->width > 65535 || texture->height > 65535 ||
            texture->pixels.size() != size_t(texture->width) * texture->height * bytesPerPixel) {
            KS_ERROR("ImGui_BgFX: a UI texture of %d x %d has no matching pixels", texture->width, texture->height);
            return;
        }
        gfx::TextureHandle handle =
            mDevice->CreateTexture2D(uint16_t(texture->width), uint16_t(texture->height), false, 1,
                                     gfx::TextureFormat::RGBA8, gfx::kSamplerClamp, texture->pixels.data(),
                                     uint32_t(texture->pixels.size()));
        if (!handle.Valid()) {
            return;
        }
        texture->texId = uint32_t(handle.idx) | kAlphaBlendFlag;
        texture->updates.clear();
        texture->status = Status::OK;
        break;
    }
    case Status::WantUpdates: {
        const gfx::TextureHandle handle{uint16_t(texture->texId & 0xffff)};
        std::vector<uint8_t> block;
        for (const UITextureData::Rect& rect : texture->updates) {
            if (rect.w == 0 || rect.h == 0 || rect.x + rect.w > texture->width || rect.y + rect.h > texture->height) {
                continue;
            }
            // The rectangle's rows are packed one after another. In a texture 512 wide, a
            // rectangle at (10, 4) has its first row at byte 4 * (512 * 4 + 10) = 8232.
            block.resize(size_t(rect.w) * rect.h * bytesPerPixel);
            const size_t rowBytes = size_t(rect.w) * bytesPerPixel;
            for (int row = 0; row < rect.h; ++row) {
                size_t from = size_t(bytesPerPixel) * (size_t(texture->width) * (rect.y + row) + rect.x);
                std::memcpy(block.data() + row * rowBytes, texture->pixels.data() + from, rowBytes);
            }
            mDevice->UpdateTexture2D(handle, 0, 0, rect.x, rect.y, rect.w, rect.h, block.data(),
                                     uint32_t(block.size()));
        }
        texture->updates.clear();
        texture->status = Status::OK;
        break;
    }
    case Status::WantDestroy: {
        const gfx::TextureHandle handle{uint16_t(texture->texId & 0xffff)};
        // 0 stands for no texture. A created one has the blend flag in texId, so even handle 0
        // gives a nonzero value.
        if (texture->texId != 0 && handle.Valid()) {
            mDevice->Destroy(handle);
        }
        texture->texId = 0;
        texture->status = Status::Destroyed;
        // With pixels kept and no final destruction asked for, the record goes back to WantCreate
        // and the next Render makes the texture again. BuildFontTexture uses this branch to drop
        // the old size, then fills in the new size and pixels itself.
        if (!texture->pixels.empty() && !texture->wantDestroyNextFrame) {
            texture->status = Status::WantCreate;
        }
        break;
    }
    case Status::OK:
    case Status::Destroyed: break;
    }
}

} // namespace KS
