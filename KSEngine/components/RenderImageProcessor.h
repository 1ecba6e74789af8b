#pragma once

#include <cstdint>
#include <vector>

#include "core/Vector2.h"
#include "render/RenderContext.h"
#include "scene/FixedPhaseProcessor.h"

namespace KS {

class GameObject;
class ObjectSelection;
class RenderImageComponent;

// Draws the image components of a scene: keeps each object's bounds in step
// with its image's size, rebuilds an image's vertices only when something
// that shapes them changed, and draws one record per visible image.
//
// While no image changes what it draws (RenderImageComponent::DrawnFieldWrites
// stands still) and no mesh range moves, a frame draws each image from a
// copy in one dense array, in entry order, and leaves the image's own memory
// alone: a frame of a big scene then reads its objects and that array only.
class RenderImageProcessor : public FixedPhaseProcessor<ComponentProcessor::kPhaseDraw, 'RDIM'> {
public:
    // Upright rectangles closer than this to axis-aligned take one quad.
    static constexpr float kUprightTolerance = 1e-5f;
    static constexpr int32_t kSkewedSubdivisions = 8;

    void Process() override;
    const char* GetName() const override;

private:
    // What a frame draws of an image that its neighbours mostly share: the
    // sheet, the tint and frame offset, the modes.
    struct DrawnLook {
        const Object* image = nullptr;  // the image asset's pointer and id as the component's handle held them
        uint64_t imageId = 0;
        float tint[4] = {};  // alpha already times the opacity
        Vector2 frameOffset;
        int32_t blending = 0;
        int32_t filtering = 0;
    };
    // What a frame draws of one image besides its object's values and its look.
    struct DrawnImage {
        GameObject* object = nullptr;  // the entry's, while the entries are the same
        RenderContext::MeshRange range;
        int32_t built = -1;  // the image's built frame
        uint16_t look = 0;   // in mLooks
        // A valid image with a plain mapping was copied, and its size and
        // nine-slice did not change since the build.
        bool usable = false;
        bool nineSlice = false;
    };
    static constexpr size_t kMaxLooks = 65536;

    // The frame's shared state: the context, the root's kind, the run of
    // images of one sheet.
    struct Frame;

    // The image's sheet, checked once per run of one sheet; false when it is
    // not valid (the image draws nothing).
    static bool EnterRun(Frame& frame, const Object* image, uint64_t imageId, const Entry& entry);
    // Checks the image's sheet and object, keeps its bounds and rebuilds its
    // vertices when due, and copies what it draws into drawn and look and its
    // mapping into uvOffsetScale; false when it draws nothing this frame.
    // plain tells the prefetch whether the image ahead reads its mapping's line.
    static bool Prepare(Frame& frame, const Entry& entry, DrawnImage& drawn, DrawnLook& look,
                        float (&uvOffsetScale)[4], bool& plain);
    // The copy may draw the image this frame: it holds a plain mapping, no
    // change since the build waits, and the object asks for no rebuild.
    bool CopyServes(const Frame& frame, const DrawnImage& drawn) const;
    // Points a usable copy at its look in mLooks, the one before when they
    // are the same; past kMaxLooks the copy is not usable.
    void KeepLook(DrawnImage& drawn, const DrawnLook& look);
    // Asks for the transform line of the copy's object kPrefetchDistance ahead of index.
    static void PrefetchCopyAhead(const DrawnImage* copies, size_t index, size_t count);
    // A frame's images drawn from their copies, a copy that no longer serves
    // from its image.
    void DrawFromCopies(Frame& frame, const std::vector<Entry>& entries);
    // A frame's images drawn from the images, copied as they go when copying.
    void DrawFromImages(Frame& frame, const std::vector<Entry>& entries, bool copying);
    // One image drawn from the image itself; answers whether its mapping is
    // plain. Out of line, so the loop over the copies keeps few values live.
    [[gnu::noinline]] bool DrawFromImage(Frame& frame, const Entry& entry, DrawnImage& drawn, bool copying);
    // The object-side checks both share; false when the object is not drawn.
    static bool ObjectDrawn(const Frame& frame, GameObject& object);
    // Inline in both loops: outlined, a record costs some 30 instructions more.
    [[gnu::always_inline]] static void WriteRecord(Frame& frame, const Entry& entry, GameObject& object,
                                                   const DrawnImage& drawn, const DrawnLook& look,
                                                   const float (&uvOffsetScale)[4]);

    // Writes the image's vertices and registers them; returns the offset.
    static int32_t RebuildVertices(RenderContext& context, const Handle<RenderContext>& contextHandle,
                                   RenderImageComponent& image, const GameObject& object, int32_t offset);

    // One per entry, in entry order, while mDrawnGood: a frame drawn from
    // them reads neither the entries nor the images, only these, the few
    // looks they share and the objects.
    std::vector<DrawnImage> mDrawn;
    std::vector<DrawnLook> mLooks;  // made afresh with the copies
    bool mDrawnGood = false;
    uint64_t mDrawnWrites = 0;    // DrawnFieldWrites when the copies were made
    uint64_t mDrawnRevision = 0;  // the entry revision they were made for
    uint64_t mDrawnContext = 0;   // the context and mesh epoch their ranges came from
    uint64_t mDrawnEpoch = 0;
    uint64_t mLastWrites = 0;  // DrawnFieldWrites at the last frame's start
};

} // namespace KS
