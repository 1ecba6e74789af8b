#include "components/RenderImageProcessor.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "assets/ImageAsset.h"
#include "components/ObjectSelection.h"
#include "components/RenderBoundsComponent.h"
#include "components/RenderImageComponent.h"
#include "core/RootServices.h"
#include "render/MeshUtils.h"
#include "render/RenderContext.h"
#include "scene/GameObject.h"

namespace KS {

namespace {

// The UVs of a plain mapping: offset 0, 0, scale 1, 1.
constexpr float kPlainMapping[4] = {0.0f, 0.0f, 1.0f, 1.0f};

const RenderImageComponent& ImageOf(const ComponentProcessor::Entry& entry)
{
    return static_cast<const RenderImageComponent&>(*entry.component.Get());
}

// An editor's bounds handles of a four-point image edit the image's rectangle.
void KeepImageEditMode(const GameObject& object)
{
    Handle<RenderBoundsComponent> bounds = object.GetComponent<RenderBoundsComponent>();
    if (bounds.Valid() && bounds->GetEditMode() != RenderBoundsComponent::kImage) {
        bounds->SetEditMode(RenderBoundsComponent::kImage);
    }
}

bool IsUprightRectangle(const Region& bounds)
{
    const std::vector<Vector2>& p = bounds.points;
    const float tolerance = RenderImageProcessor::kUprightTolerance;
    return std::fabs(p[0].x - p[1].x) < tolerance && std::fabs(p[3].x - p[2].x) < tolerance &&
           std::fabs(p[0].y - p[3].y) < tolerance && std::fabs(p[1].y - p[2].y) < tolerance;
}

} // namespace

const char* RenderImageProcessor::GetName() const
{
    return "RenderImageProcessor";
}

int32_t RenderImageProcessor::RebuildVertices(RenderContext& context, const Handle<RenderContext>& contextHandle,
                                              RenderImageComponent& image, const GameObject& object, int32_t offset)
{
    const uint64_t id = image.GetUniqueID();
    const Region& bounds = object.GetBounds();
    if (!image.GetNinePatch() && bounds.points.size() == 4) {
        // Images of one size share their quad: a frame then reads the same
        // few vertices for all of them.
        const int32_t subdivisions = IsUprightRectangle(bounds) ? 1 : kSkewedSubdivisions;
        const std::vector<RenderContext::Vertex> quad = MeshUtils::QuadFromRegion(bounds, subdivisions);
        offset = context.RegisterSharedMesh(id, quad.data(), int32_t(quad.size()));
    } else {
        int32_t count = context.GetVertexCountForMesh(id);
        if (image.GetNinePatch()) {
            const Vector2 authored = image.GetAuthoredImageSize();
            const Region region = bounds.ApplyScale(object.GetScale());
            const RenderImageComponent::NineSliceUVs& uvs = image.GetNineSliceUVs();
            MeshUtils::Create9PatchFromRegion(contextHandle, authored.x, authored.y, region,
                                              {uvs.uLeft, uvs.vBottom}, {uvs.uRight, uvs.vTop}, offset, count);
        } else {
            MeshUtils::TesselatePolygon(contextHandle, image.GetAuthoredImageSize(), bounds, offset, count);
        }
        context.RegisterMesh(id, offset, count);
    }
    image.SetBuiltFrame(RootServices::FrameNumberOf(image.GetPool()));
    return offset;
}

struct RenderImageProcessor::Frame {
    RenderContext& context;
    const Handle<RenderContext>& contextHandle;
    const Handle<ObjectSelection>& selection;
    bool editor;
    bool dragging;
    // The camera flags a record takes over: both in a player root, none elsewhere.
    uint64_t ignoredFlags;
    // Images of one sheet follow each other: the texture is asked for, and
    // the image's handle checked, once per run of them.
    uint64_t lastImage = 0;
    int32_t lastTexture = -1;
    bool textureKnown = false;  // lastTexture is lastImage's
    const Object* lastValidImage = nullptr;
};

inline bool RenderImageProcessor::EnterRun(Frame& frame, const Object* image, uint64_t imageId, const Entry& entry)
{
    // A cleared handle keeps its id but not its pointer, so both are compared.
    if (image == frame.lastValidImage && imageId == frame.lastImage) {
        return true;
    }
    if (!ImageOf(entry).GetImage().Valid()) {
        return false;
    }
    frame.lastValidImage = image;
    frame.lastImage = imageId;
    frame.textureKnown = false;  // asked for once an image of the run is drawn
    return true;
}

inline bool RenderImageProcessor::ObjectDrawn(const Frame& frame, GameObject& object)
{
    if (!object.GetEnabled()) {
        return false;
    }
    if (frame.editor && object.GetBoundsPointCount() == 4) {
        KeepImageEditMode(object);
    }
    return true;
}

bool RenderImageProcessor::Prepare(Frame& frame, const Entry& entry, DrawnImage& drawn, DrawnLook& look,
                                   float (&uvOffsetScale)[4], bool& plain)
{
    GameObject& object = *entry.object.Get();
    drawn.object = &object;
    drawn.usable = false;
    auto& image = static_cast<RenderImageComponent&>(*entry.component.Get());
    plain = image.HasPlainMapping();
    const Handle<ImageAsset>& imageHandle = image.GetImage();
    if (!EnterRun(frame, imageHandle.Get(), imageHandle.GetUniqueID(), entry)) {
        return false;
    }
    image.UpdateCellMapping();
    const bool sizeChanged = image.GetBuiltFrame() < image.GetSizeChangedFrame();
    if (object.GetBoundsPointCount() == 0 || image.BoundsFollowPending()) {
        image.FitObjectBounds(object);
    }
    if (!ObjectDrawn(frame, object)) {
        return false;
    }
    RenderContext& context = frame.context;
    const uint64_t id = image.GetUniqueID();
    RenderContext::MeshRange range = context.GetMeshRange(id, image.GetCachedMeshRange());
    int32_t offset = range.offset;
    const int32_t built = image.GetBuiltFrame();
    if (offset == -1 || sizeChanged || (image.GetNinePatch() && built < object.GetScaleChangeFrame()) ||
        built < image.GetNineSliceChangedFrame() || built < object.GetBoundsChangeFrame()) {
        offset = RebuildVertices(context, frame.contextHandle, image, object, offset);
        range = context.GetMeshRange(id, image.GetCachedMeshRange());
    }

    const Color& tint = image.GetTint();
    look.image = imageHandle.Get();
    look.imageId = imageHandle.GetUniqueID();
    look.tint[0] = tint.r;
    look.tint[1] = tint.g;
    look.tint[2] = tint.b;
    look.tint[3] = tint.a * image.GetOpacity();
    look.frameOffset = image.GetFrameOffset();
    look.blending = image.GetBlending();
    look.filtering = image.GetFiltering();
    drawn.range = {offset, range.count};
    drawn.built = image.GetBuiltFrame();
    drawn.nineSlice = image.GetNinePatch();
    image.GetUVOffsetScale(uvOffsetScale);
    // A mapping that is not plain is read from the image every frame, and a
    // change of size or slices since the build is rebuilt from it.
    drawn.usable =
        plain && drawn.built >= image.GetSizeChangedFrame() && drawn.built >= image.GetNineSliceChangedFrame();
    return true;
}

inline bool RenderImageProcessor::CopyServes(const Frame& frame, const DrawnImage& drawn) const
{
    if (!drawn.usable) {
        return false;
    }
    const GameObject& object = *drawn.object;
    if (object.GetBoundsPointCount() == 0 || frame.context.GetMeshEpoch() != mDrawnEpoch) {
        return false;
    }
    // A rebuild is done from the image.
    const int32_t built = drawn.built;
    return !(drawn.nineSlice && built < object.GetScaleChangeFrame()) && built >= object.GetBoundsChangeFrame();
}

void RenderImageProcessor::KeepLook(DrawnImage& drawn, const DrawnLook& look)
{
    // Compared bit for bit, so a copy gives the record the very floats the
    // image would; with no padding the bytes are the values alone.
    static_assert(sizeof(DrawnLook) == 48);
    auto same = [&look](const DrawnLook& kept) { return std::memcmp(&kept, &look, sizeof(DrawnLook)) == 0; };
    if (!drawn.usable || (drawn.look < mLooks.size() && same(mLooks[drawn.look]))) {
        return;
    }
    if (!mLooks.empty() && same(mLooks.back())) {
        drawn.look = uint16_t(mLooks.size() - 1);
        return;
    }
    if (mLooks.size() == kMaxLooks) {
        drawn.usable = false;
        return;
    }
    mLooks.push_back(look);
    drawn.look = uint16_t(mLooks.size() - 1);
}

inline void RenderImageProcessor::PrefetchCopyAhead(const DrawnImage* copies, size_t index, size_t count)
{
    const size_t ahead = index + kPrefetchDistance;
    if (ahead < count) {
        // An enabled root, as most drawn objects are, is drawn from this line alone.
        __builtin_prefetch(reinterpret_cast<const char*>(copies[ahead].object) + GameObject::kTransformLine);
    }
}

inline void RenderImageProcessor::WriteRecord(Frame& frame, const Entry& entry, GameObject& object,
                                              const DrawnImage& drawn, const DrawnLook& look,
                                              const float (&uvOffsetScale)[4])
{
    const GameObject::WorldTransform world = object.GetWorldTransform();
    const Vector2 pivot = world.position + object.GetPivotOffset().Scaled(world.scale).Rotated(world.rotation);
    if (!frame.textureKnown) {
        // The sheet's first drawn image of the run: its handle is read once.
        frame.lastTexture = frame.context.GetTextureHandle(ImageOf(entry).GetImage());
        frame.textureKnown = true;
    }
    float alpha = look.tint[3];
    if (frame.dragging && frame.selection->IsSelected(entry.object)) {
        alpha *= 0.5f;
    }
    const uint64_t ignored = object.GetFlags() & frame.ignoredFlags;
    // Written in place in the draw list; what it does not name keeps its default.
    Mesh* mesh = frame.context.AppendRecord(drawn.range.offset, drawn.range.count, object.GetLayer());
    if (mesh == nullptr) {
        return;
    }
    mesh->textureId = frame.lastTexture;
    mesh->x = pivot.x + look.frameOffset.x;
    mesh->y = pivot.y + look.frameOffset.y;
    const Vector2 scale = drawn.nineSlice ? Vector2::ONE : world.scale;
    mesh->scaleX = scale.x;
    mesh->scaleY = scale.y;
    mesh->rotation = world.rotation;
    std::memcpy(mesh->tintColor, look.tint, sizeof(mesh->tintColor));
    mesh->tintColor[3] = alpha;
    std::memcpy(mesh->uvOffsetScale, uvOffsetScale, sizeof(mesh->uvOffsetScale));
    mesh->ignoreCameraZoom = (ignored & GameObject::kFlagIgnoreCameraZoom) != 0;
    mesh->ignoreCameraPan = (ignored & GameObject::kFlagIgnoreCameraPan) != 0;
    mesh->blendMode = look.blending;
    mesh->filterMode = look.filtering;
}

void RenderImageProcessor::DrawFromCopies(Frame& frame, const std::vector<Entry>& entries)
{
    // Drawn from the copies, a frame reads no entry and no image line, only
    // the copy and the object's transform line (a child's first line too).
    // The arrays are held in locals: the records written in between could
    // alias the vectors' fields.
    const size_t count = entries.size();
    const Entry* entryAt = entries.data();
    DrawnImage* copies = mDrawn.data();
    const DrawnLook* looks = mLooks.data();
    for (size_t index = 0; index < count; ++index) {
        PrefetchCopyAhead(copies, index, count);
        DrawnImage& drawn = copies[index];
        const Entry& entry = entryAt[index];
        if (!CopyServes(frame, drawn)) {
            // Drawn from the image, the copy may take a new look.
            DrawFromImage(frame, entry, drawn, true);
            looks = mLooks.data();
            continue;
        }
        const DrawnLook& look = looks[drawn.look];
        if (EnterRun(frame, look.image, look.imageId, entry) && ObjectDrawn(frame, *drawn.object)) {
            WriteRecord(frame, entry, *drawn.object, drawn, look, kPlainMapping);
        }
    }
}

void RenderImageProcessor::DrawFromImages(Frame& frame, const std::vector<Entry>& entries, bool copying)
{
    // Neighbouring images are mostly alike: one with a mapping is taken as a
    // sign that the image ahead has its mapping copies' line to read too.
    size_t imageLines = 2;
    DrawnImage scratch;
    const size_t count = entries.size();
    for (size_t index = 0; index < count; ++index) {
        // An image reads its object's first two lines (flags, transform,
        // pivot, the bounds' point count) and its own first two or three.
        PrefetchAhead(index, GameObject::kTransformBytes, imageLines * kCacheLine);
        const bool plain = DrawFromImage(frame, entries[index], copying ? mDrawn[index] : scratch, copying);
        imageLines = plain ? 2 : 3;
    }
}

bool RenderImageProcessor::DrawFromImage(Frame& frame, const Entry& entry, DrawnImage& drawn, bool copying)
{
    DrawnLook look;
    float uvOffsetScale[4] = {};
    bool plain = true;
    const bool draws = Prepare(frame, entry, drawn, look, uvOffsetScale, plain);
    if (copying) {
        KeepLook(drawn, look);
    }
    if (draws) {
        WriteRecord(frame, entry, *drawn.object, drawn, look, uvOffsetScale);
    }
    return plain;
}

void RenderImageProcessor::Process()
{
    const RootServices::Found root(GetPool());
    // Held once here: the vertex builders below take the handle.
    const Handle<RenderContext> contextHandle(root.Get<RenderContext>());
    if (!contextHandle.Valid()) {
        return;
    }
    RenderContext& context = *contextHandle;
    const Handle<ObjectSelection> selection = SelectionOf(GetPool());
    const bool dragging = selection.Valid() && selection->IsDraggingSelection();
    const uint64_t cameraFlags = GameObject::kFlagIgnoreCameraZoom | GameObject::kFlagIgnoreCameraPan;
    Frame frame{context, contextHandle, selection, root.IsEditor(), dragging, root.IsPlayer() ? cameraFlags : 0};

    const std::vector<Entry>& entries = GetEntries();
    const uint64_t writes = RenderImageComponent::DrawnFieldWrites();
    const uint64_t epoch = context.GetMeshEpoch();
    const bool copiesGood = mDrawnGood && writes == mDrawnWrites && GetEntryRevision() == mDrawnRevision &&
                            context.GetUniqueID() == mDrawnContext && epoch == mDrawnEpoch &&
                            mDrawn.size() == entries.size();
    // Copies are made only after a frame in which no image changed: images
    // that change every frame (an animation) are drawn as they are, uncopied.
    const bool copying = copiesGood || writes == mLastWrites;
    mLastWrites = writes;
    if (copying) {
        mDrawn.resize(entries.size());
    }
    if (copiesGood) {
        DrawFromCopies(frame, entries);
    } else {
        if (copying) {
            mLooks.clear();
        }
        DrawFromImages(frame, entries, copying);
    }

    // A range made or moved during the frame may have left earlier copies stale.
    const uint64_t endEpoch = context.GetMeshEpoch();
    mDrawnGood = copying && RenderImageComponent::DrawnFieldWrites() == writes && endEpoch == epoch;
    mDrawnWrites = writes;
    mDrawnRevision = GetEntryRevision();
    mDrawnContext = context.GetUniqueID();
    mDrawnEpoch = endEpoch;
}

} // namespace KS
