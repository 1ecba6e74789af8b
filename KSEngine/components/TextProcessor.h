#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "core/Handle.h"
#include "render/RenderContext.h"
#include "scene/FixedPhaseProcessor.h"

namespace KS {

class FontAsset;
class GameObject;
class GameObjectReference;
class TextComponent;

// Draws the text boxes of a scene: keeps each box and its object's bounds
// the same size, applies typed input, rebuilds a page's glyph mesh only when
// the box changed (typing a character only grows the visible count of the
// same mesh), drives the typewriter by the object's clock with key sounds,
// voice-over and the cursor object, fades glyphs in and draws them. The
// editor's root shows whole pages: nothing types, fades or sounds there.
class TextProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseDraw, 'TEXT'> {
public:
    TextProcessor() : FixedPhaseProcessor(kIdleWithoutEntries) {}
    void Init() override;
    void Process() override;
    const char* GetName() const override;

    // Moves an older file's outline and shadow settings into an outline component, once.
    static void PatchLegacyOutline(GameObject& object, TextComponent& text);
    // The object's bounds follow its text box now when the box changed since
    // it was last drawn or the bounds are empty, as the next frame would
    // make them: an edit whose undo step captures the bounds derives them at once.
    static void FitBoundsOf(GameObject& object);

private:
    // What one call of Process gathers as it walks the boxes.
    struct Frame {
        RenderContext* context = nullptr;
        bool playMode = false;
        bool refreshAll = false;
        bool charactersFetched = false;
        std::vector<int32_t> characters;                 // of the current text database
        std::map<uint64_t, std::set<int32_t>> rendered;  // font unique id -> sizes rendered in this call
        std::vector<uint64_t> placedCursors;             // persistent ids of cursor objects placed
        std::vector<Handle<GameObjectReference>> disabledCursors;
    };

    bool AtlasesChanged() const;
    void ProcessBox(Frame& frame, TextComponent& text, GameObject& object);
    // Builds and registers the page's glyph mesh, or discards it when the page has no glyphs.
    void RebuildMesh(Frame& frame, TextComponent& text, float hw, float hh);
    void RenderAtlas(Frame& frame, const Handle<FontAsset>& font, int32_t size);
    // Reveals at most one character; true when one was.
    bool Type(TextComponent& text, float delta) const;
    void StartVoiceOver(const TextComponent& text) const;
    void FadeIn(Frame& frame, TextComponent& text, int32_t offset, int32_t count, float delta) const;
    // Moves the cursor object just right of the last revealed glyph.
    void PlaceCursor(const Frame& frame, const TextComponent& text, const GameObject& object, GameObject& cursor,
                     int32_t offset, int32_t visible) const;

    int32_t mAtlasStamp = -1;  // frame number of the last refresh of every atlas
    std::vector<RenderContext::Vertex> mVertices;  // kept so building allocates nothing per frame
};

} // namespace KS
