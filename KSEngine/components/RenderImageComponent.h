#pragma once

#include <atomic>
#include <cstdint>

#include "components/ImageChangedEventReceiver.h"
#include "core/Color.h"
#include "core/Handle.h"
#include "core/StringObject.h"
#include "core/Vector2.h"
#include "data/ValueReference.h"
#include "data/ValueReferenceCopies.h"
#include "render/RenderContext.h"
#include "scene/TypedComponent.h"

namespace KS {

class GameObject;
class ImageAsset;

// Shows one image on its object: tint, opacity, blending and filtering, an
// optional nine-slice layout and an optional texture mapping (UV offset and
// scale, or one cell of a regular sprite sheet). It draws nothing itself: the
// image processor builds its mesh. The sprite animation processor and the
// flipbook write their current frame into it.
//
// In an editor root it also watches its image's change events and keeps a
// "width x height" label for the inspector.
//
// Line-aligned: what a frame reads is then exactly the block's first three
// cache lines (two for a plain mapping), the ones the processor fetches ahead.
class alignas(64) RenderImageComponent : public TypedComponent<'RDIM'> {
public:
    using ImageChangedEventReceiver = KS::ImageChangedEventReceiver;

    // Blend modes handed to the mesh record, 0 to 6.
    enum Blending : int32_t { kOpaque, kAlpha, kAdditive, kInverse, kMultiply, kScreen, kOverlay };
    enum Filtering : int32_t { kSmooth, kPixelated };

    // The nine-slice borders as texture coordinates; v grows downwards, so
    // vTop < vBottom for sane borders.
    struct NineSliceUVs {
        float uLeft = 0.0f;
        float vBottom = 0.0f;
        float uRight = 0.0f;
        float vTop = 0.0f;
    };

    // Squared distance under which two sizes count as equal.
    static constexpr float kSizeTolerance = 1e-5f;
    // Squared distance the nine-slice coordinates must move to count as changed.
    static constexpr float kNineSliceTolerance = 1e-4f;

    static Object* Factory(int32_t pool);

    void Init() override;
    void Shutdown() override;
    const StructDescription* Describe() const override;
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) override;
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;
    // The tint, nine-slice flag, borders and UV values of an entry that keeps
    // everything in its own payload (112 or 160 bytes); returns its size,
    // (0, 0) without a payload, which changes nothing.
    Vector2 LegacyDeserialize(const Handle<Archive>& archive, int32_t entry);

    // The same image (by identity) changes nothing.
    void SetImage(const Handle<ImageAsset>& image);
    const Handle<ImageAsset>& GetImage() const { return mImage; }
    // The image's data was loaded or reloaded.
    void ImageSizeChanged();

    void SetSize(const Vector2& size);
    const Vector2& GetSize() const { return mSize; }
    // The stored authored size when positive, else the image's pixel size.
    Vector2 GetAuthoredImageSize() const;
    bool GetSizeMatchesImage() const { return mSizeMatchesImage; }

    void SetNinePatch(bool on);
    bool GetNinePatch() const { return mNineSlice; }
    void SetNinePatchBorder(const ValueReference& left, const ValueReference& right, const ValueReference& top,
                            const ValueReference& bottom);
    // Turns the pixel borders into texture coordinates.
    void NinePatchUpdated();
    const NineSliceUVs& GetNineSliceUVs() const { return mNineSliceUVs; }

    // Both turn the cell mapping off first.
    void SetUVOffset(const Vector2& offset);
    void SetUVScale(const Vector2& scale);
    // Offset, scale and size from the cell size and index; nothing without a
    // cell. Inline for the test: every image asks it every frame.
    void UpdateCellMapping()
    {
        if (mPlainMapping) {
            return;
        }
        const float width = float(Mapped(kCellWidthCopy));
        const float height = float(Mapped(kCellHeightCopy));
        const double index = Mapped(kCellIndexCopy);
        if (IsCell(width, height, index)) {
            ApplyCell(width, height, int32_t(index));
        }
    }
    // Sprite-sheet cells in pixels of the authored image; index row by row
    // from the top left, negative for no cell mapping.
    void SetCellMapping(const ValueReference& width, const ValueReference& height, const ValueReference& index);
    // u offset, v offset, u scale, v scale, as the mesh record takes them.
    void GetUVOffsetScale(float (&out)[4]) const
    {
        if (mPlainMapping) {
            out[0] = out[1] = 0.0f;
            out[2] = out[3] = 1.0f;
            return;
        }
        out[0] = float(Mapped(kUVOffsetXCopy));
        out[1] = float(Mapped(kUVOffsetYCopy));
        out[2] = float(Mapped(kUVScaleXCopy));
        out[3] = float(Mapped(kUVScaleYCopy));
    }
    double GetCellIndex() const;
    // UVs (0, 0, 1, 1), no cell, nothing bound: a frame then reads only the
    // first two lines of the image.
    bool HasPlainMapping() const { return mPlainMapping; }

    const Color& GetTint() const { return mTint; }
    void SetTint(const Color& tint)
    {
        mTint = tint;
        NoteDrawnFieldWrite();
    }
    float GetOpacity() const { return mOpacity; }
    void SetOpacity(float opacity)
    {
        mOpacity = opacity;
        NoteDrawnFieldWrite();
    }
    int32_t GetBlending() const { return mBlending; }
    void SetBlending(int32_t blending)
    {
        mBlending = blending;
        NoteDrawnFieldWrite();
    }
    int32_t GetFiltering() const { return mFiltering; }
    void SetFiltering(int32_t filtering)
    {
        mFiltering = filtering;
        NoteDrawnFieldWrite();
    }
    bool GetCustomMapping() const { return mCustomMapping; }
    bool GetEmbeddedImage() const { return mEmbeddedImage; }
    void SetEmbeddedImage(bool embedded) { mEmbeddedImage = embedded; }
    // What a sprite animation's frame or a flipbook writes into the image,
    // taken whole (bound values stay bound) so an undo can put the image back
    // as it was.
    struct Shown {
        Handle<ImageAsset> image;
        ValueReference cellIndex, uvOffsetX, uvOffsetY, uvScaleX, uvScaleY;
        Vector2 size, frameOffset, authoredImageSize;
        bool sizeMatchesImage = false;
    };
    Shown GetShown() const;
    void SetShown(const Shown& shown);
    // Written by the sprite animation processor, in stage units.
    const Vector2& GetFrameOffset() const { return mFrameOffset; }
    void SetFrameOffset(const Vector2& offset)
    {
        mFrameOffset = offset;
        NoteDrawnFieldWrite();
    }
    // Empty text without a label (player roots).
    const char* GetDimensionsLabel() const;

    // Frame numbers that drive the image processor's rebuilds.
    int32_t GetBuiltFrame() const { return mBuiltFrame; }
    void SetBuiltFrame(int32_t frame) { mBuiltFrame = frame; }
    // The processor's copy of the mesh's range in the render context.
    RenderContext::CachedMeshRange& GetCachedMeshRange() { return mMeshRange; }
    int32_t GetSizeChangedFrame() const { return mSizeChangedFrame; }
    // The object's bounds follow the size: first, after each size change and
    // whenever they are empty. The processor fits them in its frame; an edit
    // whose undo step captures the bounds fits them at once (FitBoundsOf).
    bool BoundsFollowPending() const { return mBoundsFollowPending; }
    void FitObjectBounds(GameObject& object);
    // Through the object's image, when it has one.
    static void FitBoundsOf(GameObject& object);
    int32_t GetNineSliceChangedFrame() const { return mNineSliceChangedFrame; }
    // Grows with every change, in any image of any pool, of what a frame
    // draws of an image but the built frame and mesh range (image, tint,
    // opacity, modes, frame offset, nine-slice, size and change frames, a
    // plain mapping becoming one or not), so the image processor may draw
    // from copies of those while it stands still.
    static uint64_t DrawnFieldWrites() { return sDrawnFieldWrites.load(std::memory_order_relaxed); }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    // One value reference field: its reflected field, archive child and default.
    struct MappedValue {
        uint32_t fieldId;
        int32_t archiveTag;
        ValueReference RenderImageComponent::*member;
        double defaultValue;
    };
    static const MappedValue kMappedValues[];
    // The values a frame reads for the texture mapping, in the order of their copies.
    enum Mapping : int32_t { kCellWidthCopy, kCellHeightCopy, kCellIndexCopy, kUVOffsetXCopy, kUVOffsetYCopy,
                             kUVScaleXCopy, kUVScaleYCopy, kMappingCount };
    static ValueReference RenderImageComponent::* const kMappingMembers[kMappingCount];

    // A constant one from its copy beside the frame's other fields, else through the reference.
    double Mapped(Mapping which) const
    {
        return mMappingCopies.Read(which, this->*kMappingMembers[which], GetPool());
    }
    // Copies the constant mapping values after every change of them.
    void KeepMappingConstants();
    // A valid cell size and index; also false for a NaN, and for an index too
    // large for an integer.
    static bool IsCell(float width, float height, double index)
    {
        return width > 0.0f && height > 0.0f && index >= 0.0 && index < double(INT32_MAX);
    }
    // Every mapping value a constant, no valid cell, and the UVs (0, 0, 1, 1).
    bool MappingIsPlain() const;
    // UpdateCellMapping for a valid cell size and index.
    void ApplyCell(float width, float height, int32_t cell);

    static void NoteDrawnFieldWrite() { sDrawnFieldWrites.fetch_add(1, std::memory_order_relaxed); }
    int32_t CurrentFrame() const;
    // The image's level 0 size; (0, 0) without a valid image.
    Vector2 ImagePixelSize() const;
    bool ImageIsPlaceholder() const;
    void UpdateLabel();
    void WatchImage(const Handle<ImageAsset>& image);
    void ResetMapping();
    // The tagged form's children, each with its default when missing.
    void ReadTaggedEntry(const Archive& archive, int32_t entry);
    void LoadImageFromEntry(const Archive& archive, int32_t entry);

    // What the processor reads every frame comes first, so it shares few cache lines.
    Handle<ImageAsset> mImage;
    Color mTint = Color::WHITE;  // multiplied with the texels
    float mOpacity = 1.0f;  // multiplied into the tint's alpha, which it does not replace
    int32_t mBlending = kAlpha;
    int32_t mFiltering = kSmooth;
    int32_t mBuiltFrame = -1;             // the processor's last rebuild
    int32_t mNineSliceChangedFrame = -1;  // last nine-slice or image-size change
    int32_t mSizeChangedFrame = 0;        // last size change
    bool mBoundsFollowPending = true;     // a size change the object's bounds have not followed yet
    bool mNineSlice = false;
    // MappingIsPlain as KeepMappingConstants last found it: the frame then
    // reads neither the copies' line nor the references.
    bool mPlainMapping = false;
    Vector2 mFrameOffset;         // extra draw offset of the current sprite-animation frame
    RenderContext::CachedMeshRange mMeshRange;
    ValueReferenceCopies<kMappingCount, double> mMappingCopies;
    ValueReference mCellWidth, mCellHeight;  // pixels of the authored image
    ValueReference mCellIndex{-1.0};
    ValueReference mUVOffsetX, mUVOffsetY;
    ValueReference mUVScaleX{1.0}, mUVScaleY{1.0};
    ValueReference mLeftSlice, mRightSlice, mTopSlice, mBottomSlice;  // pixels of the authored image
    NineSliceUVs mNineSliceUVs;
    Vector2 mSize;                // stage units; the object's bounds are built from it
    Vector2 mAuthoredImageSize;   // pixel size the borders, cells and sprite rects were authored against
    bool mSizeMatchesImage = false;  // the size follows the image when it changes
    bool mEmbeddedImage = false;     // stored inside the scene, not a project file
    bool mCustomMapping = false;     // the inspector shows the mapping fields
    Handle<ImageChangedEventReceiver> mImageChangedReceiver;  // editor roots only
    Handle<StringObject> mDimensionsLabel;                    // editor roots only

    static std::atomic<uint64_t> sDrawnFieldWrites;
};

} // namespace KS
