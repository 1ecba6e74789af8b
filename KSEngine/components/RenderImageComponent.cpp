/*
 * Keeps the state of a drawn image (tint, blending, size, nine-slice borders and texture mapping)
 * and brings it into line after an edit, an image change or a load. One table of mapped values
 * drives the defaults, the inspector cells and the archive entries, so those three agree on tags
 * and members. Setting an image also sets the size and the authored size, so code that restores
 * stored sizes does so after the image is in place. Pixel borders become texture fractions in
 * NinePatchUpdated, and a sheet cell becomes offset, scale and size in ApplyCell. Code that writes
 * a mapping member calls KeepMappingConstants afterwards, which refreshes the kept copies and the
 * plain-mapping flag.
 */
#include "components/RenderImageComponent.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "assets/ImageAsset.h"
#include "assets/LoadImageAsset.h"
#include "components/DiscardComponentMesh.h"
#include "core/Archive.h"
#include "core/ByteOrder.h"
#include "core/FieldInstance.h"
#include "core/ObjectTracker.h"
#include "core/RootServices.h"
#include "scene/GameObject.h"

namespace KS {

namespace {

// The rows of kFields give the lengths of these lists by hand, 7 and 2, so a new name needs its
// count changed too.
const char* const kBlendNames[] = {"Opaque", "Alpha", "Additive", "Inverse", "Multiply", "Screen", "Overlay"};
const char* const kFilterNames[] = {"Smooth", "Pixelated"};
// FieldInfo keeps a pointer to this array, so it has to outlive the table. The 1 is what
// FillFields stores for a boolean that is on.
const int32_t kShownWhenOn[] = {1};

constexpr FieldInfo ShownWith(uint32_t id, const char* label, FieldType type, uint32_t controller)
{
    return FieldInfo{.id = id, .label = label, .type = type, .showIfField = controller, .showIfValues = kShownWhenOn,
                     .showIfValueCount = 1};
}

// The inspector's fields, in their order; the cells of GetInfo follow it.
enum Cell : int32_t {
    // kCellCount stays last because it sizes kFields. A new cell without a new row would still
    // compile and leave a row with default contents at the end.
    kCellImage, kCellDimensions, kCellTint, kCellOpacity, kCellBlending, kCellFiltering, kCellNineSlice,
    kCellLeft, kCellRight, kCellTop, kCellBottom, kCellCustomMapping, kCellOffsetX, kCellOffsetY, kCellScaleX,
    kCellScaleY, kCellRule, kCellCellX, kCellCellY, kCellCellIndex, kCellCount
};

// The rows are matched to Cell by position alone. Swapping two rows without swapping their
// enumerators would make FillFields write a value into the wrong cell.
const FieldInfo kFields[kCellCount] = {
    {.id = 'RDIP', .label = "Image", .type = FieldType::kAssetReference},
    {.id = 'RDLB', .label = "Dimensions", .type = FieldType::kLabel},
    {.id = 'RDCL', .label = "Tint", .type = FieldType::kColor},
    {.id = 'RDOP', .label = "Opacity", .type = FieldType::kFloat, .minimum = 0.0f, .maximum = 1.0f, .step = 0.01f},
    {.id = 'RDBO', .label = "Blending", .type = FieldType::kStringList, .options = kBlendNames, .optionCount = 7},
    {.id = 'RDFL', .label = "Filtering", .type = FieldType::kStringList, .options = kFilterNames, .optionCount = 2},
    {.id = 'RDNP', .label = "Nine Slice", .type = FieldType::kBoolean},
    ShownWith('RDLS', "Left Slice", FieldType::kFloat, 'RDNP'),
    ShownWith('RDRS', "Right Slice", FieldType::kFloat, 'RDNP'),
    ShownWith('RDTS', "Top Slice", FieldType::kFloat, 'RDNP'),
    ShownWith('RDBS', "Bottom Slice", FieldType::kFloat, 'RDNP'),
    {.id = 'RDCM', .label = "Custom Mapping", .type = FieldType::kBoolean},
    ShownWith('RDOX', "Offset X", FieldType::kFloat, 'RDCM'),
    ShownWith('RDOY', "Offset Y", FieldType::kFloat, 'RDCM'),
    ShownWith('RDSX', "Scale X", FieldType::kFloat, 'RDCM'),
    ShownWith('RDSY', "Scale Y", FieldType::kFloat, 'RDCM'),
    ShownWith('HZRL', "-", FieldType::kHorizontalRule, 'RDCM'),
    ShownWith('CELX', "Cell Size X", FieldType::kFloat, 'RDCM'),
    ShownWith('CELY', "Cell Size Y", FieldType::kFloat, 'RDCM'),
    ShownWith('CIDX', "Current Cell", FieldType::kFloat, 'RDCM'),
};

const StructDescription kDescription{'RDIM', "Image", nullptr, kCellCount, kFields};

// Byte offsets of the legacy records.
constexpr size_t kShortLegacySize = 112;
// The four tint floats fill bytes 0 to 15, and the nine-slice flag is the single byte at 16. The
// borders start at 24 and end at 24 + 4 * 16 = 88, where the mapping begins.
constexpr size_t kLegacyNineSlice = 16;
constexpr size_t kLegacyBorders = 24;  // four Info records
// The archived record has the size of the struct in memory. ReadInfo and AddInfoUnlessZero put two
// 64-bit values at offsets 0 and 8, so the struct has to stay 16 bytes for stored data to remain
// readable.
constexpr size_t kInfoSize = sizeof(ValueReference::Info);

// Gives -1 for an unknown id, but FillFields and ApplyFields index with the result directly. Each
// fieldId in kMappedValues therefore needs a row in kFields.
int32_t CellIndexOf(uint32_t fieldId)
{
    for (int32_t i = 0; i < kCellCount; ++i) {
        if (kFields[i].id == fieldId) {
            return i;
        }
    }
    return -1;
}

// Skips the square root, so the tolerances compared with it are in squared units: a tolerance of
// 0.01 would mean a distance of 0.1.
float SquaredDistance(const Vector2& a, const Vector2& b)
{
    const Vector2 d = a - b;
    return d.Dot(d);
}

bool BothPositive(const Vector2& v)
{
    return v.x > 0.0f && v.y > 0.0f;
}

// The identifier comes first and the payload second, in the tagged entries and in the legacy
// records alike.
ValueReference::Info ReadInfo(const uint8_t* bytes)
{
    return {LoadLittleEndian64(bytes), LoadLittleEndian64(bytes + 8)};
}

// All bits clear: the constant +0 a missing entry reads as, never -0.
bool AllZero(const uint8_t* bytes, size_t length)
{
    return std::all_of(bytes, bytes + length, [](uint8_t byte) { return byte == 0; });
}

// Nothing for the constant +0, which a missing entry reads as.
void AddInfoUnlessZero(Archive& archive, int32_t tag, int32_t parent, const ValueReference& value)
{
    const ValueReference::Info info = value.SerializeToInfo();
    uint8_t bytes[kInfoSize];
    StoreLittleEndian64(bytes, info.variableIdentifier);
    StoreLittleEndian64(bytes + 8, info.payload);
    // A border of 0.0 is left out, while a scale of 1.0 or a cell index of -1.0 has bits set and
    // is written. Those two must be written, since their defaults are not what a missing entry
    // gives.
    if (!AllZero(bytes, sizeof(bytes))) {
        archive.Add(tag, parent, bytes, sizeof(bytes), true);
    }
}

float ReadFloat(const uint8_t* bytes)
{
    return std::bit_cast<float>(LoadLittleEndian32(bytes));
}

void StoreFloat(uint8_t* bytes, float value)
{
    StoreLittleEndian32(bytes, std::bit_cast<uint32_t>(value));
}

// The buffer holds 16 bytes, so count may be at most 4.
void AddFloats(Archive& archive, int32_t tag, int32_t parent, const float* values, size_t count)
{
    uint8_t bytes[16];
    for (size_t i = 0; i < count; ++i) {
        StoreFloat(bytes + 4 * i, values[i]);
    }
    archive.Add(tag, parent, bytes, 4 * count, true);
}

// Nothing for (+0, +0), which a missing entry reads as.
void AddVectorUnlessZero(Archive& archive, int32_t tag, int32_t parent, const Vector2& value)
{
    const float values[2] = {value.x, value.y};
    // Compares bits, because -0 equals +0 as a number yet would not survive being left out. One
    // nonzero component is enough to write both: (5, 0) is stored whole.
    if (std::bit_cast<uint32_t>(value.x) != 0 || std::bit_cast<uint32_t>(value.y) != 0) {
        AddFloats(archive, tag, parent, values, 2);
    }
}

void AddByte(Archive& archive, int32_t tag, int32_t parent, bool value)
{
    const uint8_t byte = value ? 1 : 0;
    archive.Add(tag, parent, &byte, 1, true);
}

void AddInt(Archive& archive, int32_t tag, int32_t parent, int32_t value)
{
    uint8_t bytes[4];
    StoreLittleEndian32(bytes, uint32_t(value));
    archive.Add(tag, parent, bytes, sizeof(bytes), true);
}

// The payload of child tag of entry holding at least size bytes; null when missing or shorter.
const uint8_t* ChildPayload(const Archive& archive, int32_t tag, int32_t entry, size_t size)
{
    const int32_t child = archive.FindChildIDByType(tag, entry);
    return child >= 0 ? GetArchivePayload(archive, child, size) : nullptr;
}

// A missing or short entry gives zero, the counterpart of AddVectorUnlessZero leaving a zero
// vector out.
Vector2 ReadVector(const Archive& archive, int32_t tag, int32_t entry)
{
    const uint8_t* bytes = ChildPayload(archive, tag, entry, 8);
    return bytes != nullptr ? Vector2{ReadFloat(bytes), ReadFloat(bytes + 4)} : Vector2::ZERO;
}

// The constant test comes first, so Get is called with pool -1 only on a constant. Numbers are
// compared here, so -0 matches 0, unlike in DrawsAs.
bool IsConstant(const ValueReference& value, double expected)
{
    return value.IsConstant() && value.Get(-1) == expected;
}

// A frame draws a mapping value as a float: the same bits draw the same.
bool DrawsAs(const ValueReference& value, float drawn)
{
    // Narrowing to float comes before the comparison, so a double that differs from 1.0 only
    // beyond float precision still counts as 1. A -0 does not count as 0.
    return value.IsConstant() && std::bit_cast<uint32_t>(float(value.Get(-1))) == std::bit_cast<uint32_t>(drawn);
}

} // namespace

// Archive order; every one is a 16-byte Info child and a FLOAT field edited as a value reference.
const RenderImageComponent::MappedValue RenderImageComponent::kMappedValues[] = {
    {'RDLS', 'NPBL', &RenderImageComponent::mLeftSlice, 0.0},
    {'RDRS', 'NPBR', &RenderImageComponent::mRightSlice, 0.0},
    {'RDTS', 'NPBT', &RenderImageComponent::mTopSlice, 0.0},
    {'RDBS', 'NPBB', &RenderImageComponent::mBottomSlice, 0.0},
    {'RDOX', 'UVOX', &RenderImageComponent::mUVOffsetX, 0.0},
    {'RDOY', 'UVOY', &RenderImageComponent::mUVOffsetY, 0.0},
    {'RDSX', 'UVSX', &RenderImageComponent::mUVScaleX, 1.0},
    {'RDSY', 'UVSY', &RenderImageComponent::mUVScaleY, 1.0},
    {'CELX', 'CELX', &RenderImageComponent::mCellWidth, 0.0},
    {'CELY', 'CELY', &RenderImageComponent::mCellHeight, 0.0},
    {'CIDX', 'CIDX', &RenderImageComponent::mCellIndex, -1.0},
};

// The position in this list is the slot number KeepMappingConstants hands to mMappingCopies. The
// nine-slice borders are not among these members, so changing a border needs no refresh of the
// copies.
ValueReference RenderImageComponent::* const RenderImageComponent::kMappingMembers[kMappingCount] = {
    &RenderImageComponent::mCellWidth,  &RenderImageComponent::mCellHeight, &RenderImageComponent::mCellIndex,
    &RenderImageComponent::mUVOffsetX,  &RenderImageComponent::mUVOffsetY,  &RenderImageComponent::mUVScaleX,
    &RenderImageComponent::mUVScaleY};

std::atomic<uint64_t> RenderImageComponent::sDrawnFieldWrites{0};

Object* RenderImageComponent::Factory(int32_t pool)
{
    return ObjectTracker::GetInstance()->CreateObject<RenderImageComponent>(pool);
}

void RenderImageComponent::Init()
{
    NoteDrawnFieldWrite();
    mImage = nullptr;
    mTint = Color::WHITE;
    mBlending = kAlpha;
    mFiltering = kSmooth;
    mNineSlice = false;
    mOpacity = 1.0f;
    // Borders, offsets and cell sizes start at 0, scales at 1 and the cell index at -1, which
    // stands for no cell.
    for (const MappedValue& value : kMappedValues) {
        this->*value.member = ValueReference(value.defaultValue);
    }
    // Has to follow the loop, as it reads the members the loop has just set.
    KeepMappingConstants();
    mNineSliceUVs = {};
    // The build stamp starts one below the size stamp of 0. Deserialize makes the two equal when
    // the entry carries a set 'TSZB'.
    mBuiltFrame = -1;
    mNineSliceChangedFrame = -1;
    mSizeChangedFrame = 0;
    mBoundsFollowPending = true;
    mSize = mFrameOffset = mAuthoredImageSize = Vector2::ZERO;
    mSizeMatchesImage = mEmbeddedImage = mCustomMapping = false;
    // Only an editor pool gets the receiver and the label. WatchImage and UpdateLabel test these
    // handles and do nothing when they are not valid.
    if (RootServices::IsEditor(GetPool())) {
        ObjectTracker* tracker = ObjectTracker::GetInstance();
        mImageChangedReceiver = tracker->CreateObject<ImageChangedEventReceiver>(GetPool());
        mDimensionsLabel = StringObject::CreateFromCString("", GetPool());
    }
}

void RenderImageComponent::Shutdown()
{
    DescribableObject::Shutdown();
    // Without valid services there is no event manager to look up, so the mesh and the
    // subscription are left alone.
    if (!RootServices(GetPool()).Valid()) {
        return;
    }
    DiscardComponentMesh(*this);
    // Unsubscribes while the receiver still names its image and clears the image afterwards, the
    // same order as in WatchImage.
    if (mImageChangedReceiver.Valid()) {
        if (Handle<EventManager> events = RootServices::Of<EventManager>(GetPool()); events.Valid()) {
            events->Unsubscribe(mImageChangedReceiver);
        }
        mImageChangedReceiver->SetWatchedImage(Handle<ImageAsset>());
    }
}

const StructDescription* RenderImageComponent::Describe() const
{
    return &kDescription;
}

int32_t RenderImageComponent::CurrentFrame() const
{
    return RootServices::FrameNumberOf(GetPool());
}

// Zero stands for no image; callers test for it before using the result as a divisor or a size.
Vector2 RenderImageComponent::ImagePixelSize() const
{
    return mImage.Valid() ? Vector2{float(mImage->GetWidth()), float(mImage->GetHeight())} : Vector2::ZERO;
}

bool RenderImageComponent::ImageIsPlaceholder() const
{
    return mImage.Valid() && mImage->IsTexturePlaceholder();
}

const char* RenderImageComponent::GetDimensionsLabel() const
{
    return mDimensionsLabel.Valid() ? mDimensionsLabel->CString() : "";
}

void RenderImageComponent::UpdateLabel()
{
    if (mDimensionsLabel.Valid() && mImage.Valid()) {
        mDimensionsLabel->Format("%d x %d", mImage->GetWidth(), mImage->GetHeight());
    }
}

// ---- Image and size ----

void RenderImageComponent::WatchImage(const Handle<ImageAsset>& image)
{
    if (!mImageChangedReceiver.Valid()) {
        return;
    }
    // Set before the early return below, so the receiver gets the current id even when the image
    // stays the same.
    mImageChangedReceiver->SetComponentId(GetUniqueID());
    // The existing subscription already covers this image; going on would only drop it and add it
    // again.
    if (mImageChangedReceiver->GetWatchedImage().Equal(image)) {
        return;
    }
    Handle<EventManager> events = RootServices::Of<EventManager>(GetPool());
    if (events.Valid()) {
        events->Unsubscribe(mImageChangedReceiver);
    }
    mImageChangedReceiver->SetWatchedImage(image);
    if (events.Valid() && image.Valid()) {
        events->Subscribe(mImageChangedReceiver);
    }
}

// Setting the image already held does nothing, so a size chosen by hand survives. Clearing the
// image resets the authored size but leaves mSize as it was.
void RenderImageComponent::SetImage(const Handle<ImageAsset>& image)
{
    if (image.Equal(mImage)) {
        return;
    }
    NoteDrawnFieldWrite();
    mImage = image;
    mAuthoredImageSize = Vector2::ZERO;
    WatchImage(image);
    if (!mImage.Valid()) {
        return;
    }
    const Vector2 pixels = ImagePixelSize();
    // The dimensions of a placeholder are not those of the real picture, so the authored size
    // stays zero until ImageSizeChanged finds the loaded one.
    if (!ImageIsPlaceholder()) {
        mAuthoredImageSize = pixels;
    }
    // Runs after mImage is assigned, because SetSize compares the new size with the pixels of the
    // current image to decide whether the size follows it.
    SetSize(pixels);
    UpdateLabel();
    // SetSize returns early when the size was zero and stays zero, without updating the flag, so
    // the flag is set here.
    if (mSize == Vector2::ZERO) {
        mSizeMatchesImage = true;  // no pixels yet: follow the image once it has loaded
    }
}

// Brings the component up to date when its image has new dimensions. A size that differs from the
// image's is kept, but the slices are recomputed: a left border of 16 pixels moves from 16 / 64 =
// 0.25 to 16 / 128 = 0.125 when the image grows from 64 to 128 wide.
void RenderImageComponent::ImageSizeChanged()
{
    NoteDrawnFieldWrite();
    const bool placeholder = ImageIsPlaceholder();
    if (!placeholder && mImage.Valid()) {
        mAuthoredImageSize = ImagePixelSize();
    }
    if (mSizeMatchesImage && !placeholder && mImage.Valid()) {
        SetSize(ImagePixelSize());
        UpdateLabel();
        // Stamped here because NinePatchUpdated stamps only when the fractions move. With zero
        // borders they stay at 0 and 1 whatever the new size is.
        mNineSliceChangedFrame = CurrentFrame();
    }
    NinePatchUpdated();
}

void RenderImageComponent::SetSize(const Vector2& size)
{
    // The comparison is with the stored size, so small steps are not lost for good: they add up
    // until the total passes the tolerance. An ignored call leaves mSizeMatchesImage as it was.
    if (SquaredDistance(size, mSize) < kSizeTolerance) {
        return;
    }
    NoteDrawnFieldWrite();
    mSize = size;
    mSizeChangedFrame = CurrentFrame();
    mBoundsFollowPending = true;
    // Worked out anew at each accepted size, so giving the image's own dimensions by hand makes
    // the size follow the image again.
    mSizeMatchesImage = mImage.Valid() && SquaredDistance(mSize, ImagePixelSize()) < kSizeTolerance;
}

// Replaces the bounds when the object has none or when the size has changed since the last fit,
// and otherwise keeps what the object has. The region is centred on the origin: a size of 100 by
// 40 gives (-50, -20), (-50, 20), (50, 20) and (50, -20).
void RenderImageComponent::FitObjectBounds(GameObject& object)
{
    if (object.GetBoundsPointCount() == 0 || mBoundsFollowPending) {
        const Vector2 h = mSize * 0.5f;
        // Corners in the order the mesh builders read.
        object.SetBounds(Region{{{-h.x, -h.y}, {-h.x, h.y}, {h.x, h.y}, {h.x, -h.y}}});
    }
    mBoundsFollowPending = false;
}

void RenderImageComponent::FitBoundsOf(GameObject& object)
{
    if (Handle<RenderImageComponent> image = object.GetComponent<RenderImageComponent>(); image.Valid()) {
        image->FitObjectBounds(object);
    }
}

// Unlike the lookups in NinePatchUpdated and ApplyCell, this does not fall back on mSize. The
// result can be zero, so callers test it with BothPositive.
Vector2 RenderImageComponent::GetAuthoredImageSize() const
{
    if (BothPositive(mAuthoredImageSize)) {
        return mAuthoredImageSize;
    }
    return mImage.Valid() ? ImagePixelSize() : mAuthoredImageSize;
}

// ---- Nine-slice ----

void RenderImageComponent::SetNinePatch(bool on)
{
    if (on != mNineSlice) {
        NoteDrawnFieldWrite();
        mNineSlice = on;
        mNineSliceChangedFrame = CurrentFrame();
    }
}

// Stores the borders without comparing them with the old ones and stamps the frame each time. The
// fractions in mNineSliceUVs are left to NinePatchUpdated.
void RenderImageComponent::SetNinePatchBorder(const ValueReference& left, const ValueReference& right,
                                              const ValueReference& top, const ValueReference& bottom)
{
    NoteDrawnFieldWrite();
    mLeftSlice = left;
    mRightSlice = right;
    mTopSlice = top;
    mBottomSlice = bottom;
    mNineSliceChangedFrame = CurrentFrame();
}

// Turns borders in pixels into fractions of a reference size: the authored size, else the image's
// pixels, else the component's own size. With a reference of 200 by 100, side borders of 20 and
// top and bottom borders of 10, uLeft is 0.1, uRight 0.9, vTop 0.1 and vBottom 0.9.
void RenderImageComponent::NinePatchUpdated()
{
    Vector2 reference = mAuthoredImageSize;
    if (!BothPositive(reference) && mImage.Valid()) {
        reference = ImagePixelSize();
    }
    if (!BothPositive(reference)) {
        reference = mSize;
    }
    const int32_t pool = GetPool();
    NineSliceUVs uvs;
    uvs.uLeft = float(mLeftSlice.Get(pool) / reference.x);
    uvs.vBottom = float(1.0 - mBottomSlice.Get(pool) / reference.y);
    uvs.uRight = float(1.0 - mRightSlice.Get(pool) / reference.x);
    uvs.vTop = float(mTopSlice.Get(pool) / reference.y);
    // The four fractions are compared as two points with the stored ones, not with those of the
    // previous call, so a slow drift is still taken over once it passes the tolerance.
    const bool lowerMoved = SquaredDistance({uvs.uLeft, uvs.vBottom}, {mNineSliceUVs.uLeft, mNineSliceUVs.vBottom}) >
                            kNineSliceTolerance;
    const bool upperMoved =
        SquaredDistance({uvs.uRight, uvs.vTop}, {mNineSliceUVs.uRight, mNineSliceUVs.vTop}) > kNineSliceTolerance;
    // A NaN from a zero reference compares false: the stored values stay.
    if (lowerMoved || upperMoved) {
        NoteDrawnFieldWrite();
        mNineSliceUVs = uvs;
        mNineSliceChangedFrame = CurrentFrame();
    }
}

// ---- Texture mapping ----

void RenderImageComponent::SetUVOffset(const Vector2& offset)
{
    // An offset set directly and a selected cell exclude each other: ApplyCell would overwrite the
    // offset, so the cell is dropped first.
    mCellIndex = ValueReference(-1.0);
    mUVOffsetX.Set(offset.x, GetPool());
    mUVOffsetY.Set(offset.y, GetPool());
    KeepMappingConstants();
}

void RenderImageComponent::SetUVScale(const Vector2& scale)
{
    mCellIndex = ValueReference(-1.0);
    mUVScaleX.Set(scale.x, GetPool());
    mUVScaleY.Set(scale.y, GetPool());
    KeepMappingConstants();
}

RenderImageComponent::Shown RenderImageComponent::GetShown() const
{
    // Filled by position, so the order must match the members of Shown. Cell width and height are
    // not part of the snapshot, and SetShown leaves them as they are.
    return Shown{mImage,        mCellIndex,   mUVOffsetX,         mUVOffsetY,       mUVScaleX,
                 mUVScaleY,     mSize,        mFrameOffset,       mAuthoredImageSize, mSizeMatchesImage};
}

// Puts back a snapshot from GetShown. The image goes first because SetImage changes the size, the
// authored size and the follow flag. SetSize works out the flag again, so the stored authored size
// and flag are written last.
void RenderImageComponent::SetShown(const Shown& shown)
{
    SetImage(shown.image);
    mCellIndex = shown.cellIndex;
    mUVOffsetX = shown.uvOffsetX;
    mUVOffsetY = shown.uvOffsetY;
    mUVScaleX = shown.uvScaleX;
    mUVScaleY = shown.uvScaleY;
    KeepMappingConstants();
    SetSize(shown.size);
    SetFrameOffset(shown.frameOffset);
    mAuthoredImageSize = shown.authoredImageSize;
    mSizeMatchesImage = shown.sizeMatchesImage;
    UpdateLabel();
}

// Only stores the cell. Offset, scale and size stay as they are until ApplyCell works them out.
void RenderImageComponent::SetCellMapping(const ValueReference& width, const ValueReference& height,
                                          const ValueReference& index)
{
    mCellWidth = width;
    mCellHeight = height;
    mCellIndex = index;
    KeepMappingConstants();
}

// Needed after each change to a member listed in kMappingMembers; without it the copies and
// mPlainMapping would describe the old values. The copies are cleared first so that none is left
// over from before.
void RenderImageComponent::KeepMappingConstants()
{
    mMappingCopies.Clear();
    for (int32_t which = 0; which < kMappingCount; ++which) {
        mMappingCopies.Keep(which, this->*kMappingMembers[which]);
    }
    const bool plain = MappingIsPlain();
    // A cell applied every frame keeps its mapping not plain: no write to note.
    if (plain != mPlainMapping) {
        mPlainMapping = plain;
        NoteDrawnFieldWrite();
    }
}

// Plain means that the whole image is drawn unchanged: no cell, offset 0 and scale 1.
bool RenderImageComponent::MappingIsPlain() const
{
    // A value that is not constant can change without a setter being called, so a mapping that
    // uses one never counts as plain.
    if (!mCellWidth.IsConstant() || !mCellHeight.IsConstant() || !mCellIndex.IsConstant()) {
        return false;
    }
    return !IsCell(float(mCellWidth.Get(-1)), float(mCellHeight.Get(-1)), mCellIndex.Get(-1)) &&
           DrawsAs(mUVOffsetX, 0.0f) && DrawsAs(mUVOffsetY, 0.0f) && DrawsAs(mUVScaleX, 1.0f) &&
           DrawsAs(mUVScaleY, 1.0f);
}

double RenderImageComponent::GetCellIndex() const
{
    return mCellIndex.Get(GetPool());
}

// Cells count from 0 along a row, then on to the next row. On a 256 by 128 sheet with 64 by 64
// cells there are 4 columns, so cell 5 is row 1, column 1: offset (0.25, 0.5), scale (0.25, 0.5)
// and size 64 by 64. The row is not limited: cell 8 gives a vertical offset of 1.0.
void RenderImageComponent::ApplyCell(float width, float height, int32_t cell)
{
    // The component's own size is the last resort, because the SetSize at the end turns it into
    // the size of one cell. Taken first, it would make the next call treat that cell as the whole
    // sheet.
    Vector2 sheet = mAuthoredImageSize;
    if (!BothPositive(sheet) && mImage.Valid()) {
        sheet = ImagePixelSize();
    }
    if (!BothPositive(sheet)) {
        sheet = mSize;
    }
    if (!BothPositive(sheet)) {
        return;
    }
    // A cell wider than the sheet still makes one column: the sheet's left
    // edge. A tiny cell on a wide sheet is no more columns than cells can be
    // counted (the float would not fit an integer).
    const float across = sheet.x / width;
    // float(INT32_MAX) rounds up to 2147483648, so a quotient below it fits once truncated. A
    // partial column is not counted: 300 / 64 = 4.69 gives 4 columns.
    const int32_t columns = across >= float(INT32_MAX) ? INT32_MAX : std::max(1, int32_t(across));
    const int32_t row = cell / columns;
    const int32_t column = cell % columns;
    // These assignments replace the references themselves, so a value bound to a variable becomes
    // a constant.
    mUVOffsetX = ValueReference(double(float(column) * width / sheet.x));
    mUVOffsetY = ValueReference(double(float(row) * height / sheet.y));
    mUVScaleX = ValueReference(double(width / sheet.x));
    mUVScaleY = ValueReference(double(height / sheet.y));
    KeepMappingConstants();
    // The size is now that of one cell, so unless the cell is as large as the image, SetSize turns
    // mSizeMatchesImage off and a later image change does not resize the component.
    SetSize({width, height});
}

// Leaves the cell index and the size alone; ApplyFields deals with both around this call.
void RenderImageComponent::ResetMapping()
{
    mUVOffsetX = ValueReference(0.0);
    mUVOffsetY = ValueReference(0.0);
    mUVScaleX = ValueReference(1.0);
    mUVScaleY = ValueReference(1.0);
    KeepMappingConstants();
}

// ---- Reflection ----

void RenderImageComponent::FillFields(FieldInstance* cells)
{
    // The two text cells point at strings held by the image and the label, so they are good only
    // while those objects keep them.
    cells[kCellImage].value.text = mImage.Valid() ? mImage->GetPath() : "";
    cells[kCellDimensions].value.text = GetDimensionsLabel();
    cells[kCellTint].value.color[0] = mTint.r;
    cells[kCellTint].value.color[1] = mTint.g;
    cells[kCellTint].value.color[2] = mTint.b;
    cells[kCellTint].value.color[3] = mTint.a;
    cells[kCellOpacity].value.floatValue = mOpacity;
    cells[kCellBlending].value.intValue = mBlending;
    cells[kCellFiltering].value.intValue = mFiltering;
    cells[kCellNineSlice].value.boolValue = mNineSlice ? 1 : 0;
    cells[kCellCustomMapping].value.boolValue = mCustomMapping ? 1 : 0;
    for (const MappedValue& value : kMappedValues) {
        const int32_t cell = CellIndexOf(value.fieldId);
        (this->*value.member).InitFieldInstance(cells[cell], kFields[cell]);
    }
}

// Takes the edited cells back in. The dimensions cell is not read, as its text is derived from the
// image. The mapping is refreshed only after all values are in, and what depends on it follows.
void RenderImageComponent::ApplyFields(const FieldInstance* cells)
{
    NoteDrawnFieldWrite();
    const int32_t pool = GetPool();
    const char* path = cells[kCellImage].value.text;
    // An empty path or a failed load keeps the current image.
    if (path != nullptr && path[0] != '\0') {
        Handle<ImageAsset> image = LoadImageAsset(path, true, pool);
        if (image.Valid()) {
            SetImage(image);
        }
    }
    const float* color = cells[kCellTint].value.color;
    mTint = Color{color[0], color[1], color[2], color[3]};
    mOpacity = cells[kCellOpacity].value.floatValue;
    mBlending = cells[kCellBlending].value.intValue;
    mFiltering = cells[kCellFiltering].value.intValue;
    SetNinePatch(cells[kCellNineSlice].value.boolValue != 0);
    const bool hadCustomMapping = mCustomMapping;
    mCustomMapping = cells[kCellCustomMapping].value.boolValue != 0;
    // Read before the loop below overwrites the index; the last step needs to know whether a cell
    // was in use.
    const double oldCellIndex = mCellIndex.Get(pool);
    for (const MappedValue& value : kMappedValues) {
        const int32_t cell = CellIndexOf(value.fieldId);
        (this->*value.member).UpdateByFieldInstance(cells[cell], kFields[cell], pool);
    }
    // Switching custom mapping off gives up the cell, which leads to the reset at the end of the
    // method.
    if (hadCustomMapping && !mCustomMapping) {
        mCellIndex = ValueReference(-1.0);
    }
    KeepMappingConstants();
    NinePatchUpdated();
    UpdateCellMapping();
    // Leaving a cell undoes what ApplyCell did. Going from cell 3 to -1 on a 256 by 128 sheet
    // gives offset 0, scale 1 and the size of the sheet again. Because of the truncation an old
    // index between -1 and 0 counts as cell 0.
    if (mCellIndex.Get(pool) < 0.0 && std::trunc(oldCellIndex) >= 0.0) {
        ResetMapping();
        const Vector2 authored = GetAuthoredImageSize();
        if (BothPositive(authored)) {
            SetSize(authored);
        }
    }
}

// ---- Archive ----

int32_t RenderImageComponent::Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag)
{
    (void)exportFlag;
    if (!archive.Valid()) {
        return GameComponent::Serialize(archive, parent, exportFlag);
    }
    Archive& out = *archive;
    const int32_t entry = out.AddMarker('RDIM', parent);
    // A negative id means that the marker was not added, so there is no entry to hang the children
    // on.
    if (entry < 0) {
        return entry;
    }
    // A field at the value its missing entry reads as writes no entry. The
    // tint always does: without it the entry reads as an old record.
    const float tint[4] = {mTint.r, mTint.g, mTint.b, mTint.a};
    AddFloats(out, 'COLR', entry, tint, 4);
    if (mNineSlice) {
        AddByte(out, 'NPCH', entry, mNineSlice);
    }
    for (const MappedValue& value : kMappedValues) {
        AddInfoUnlessZero(out, value.archiveTag, entry, this->*value.member);
    }
    AddVectorUnlessZero(out, 'SIZE', entry, mSize);
    AddVectorUnlessZero(out, 'AISZ', entry, mAuthoredImageSize);
    AddByte(out, 'SZMI', entry, mSizeMatchesImage);
    if (mBlending != kAlpha) {
        AddInt(out, 'BLND', entry, mBlending);
    }
    if (mFiltering != kSmooth) {
        AddInt(out, 'FILT', entry, mFiltering);
    }
    // Left out only for exactly 1.0, the value ReadTaggedEntry falls back on. The tests for
    // blending and filtering pair with its fallbacks in the same way, so change both sides
    // together.
    if (std::bit_cast<uint32_t>(mOpacity) != std::bit_cast<uint32_t>(1.0f)) {
        AddFloats(out, 'OPCY', entry, &mOpacity, 1);
    }
    // Tells Deserialize that the object's bounds are not to be fitted to the size again after
    // loading.
    AddByte(out, 'TSZB', entry, true);
    // An embedded image is stored as PNG bytes under 'RIDA', with "none" as its path.
    // LoadImageFromEntry skips that word and takes the bytes.
    const bool hasPath = mImage.Valid() && !mEmbeddedImage && mImage->GetPath()[0] != '\0';
    CopyStringToArchive(archive, 'RIPI', hasPath ? mImage->GetPath() : "none", entry);
    if (mEmbeddedImage && mImage.Valid()) {
        ByteBuffer png = mImage->CompressPNG();
        if (!png.Empty()) {
            out.Add('RIDA', entry, png.Data(), png.Size(), true);
        }
    }
    return entry;
}

// Reads the payload of the entry itself, where newer records use child entries. The size is
// returned rather than set, because the image is loaded afterwards and would replace it.
Vector2 RenderImageComponent::LegacyDeserialize(const Handle<Archive>& archive, int32_t entry)
{
    NoteDrawnFieldWrite();
    if (!archive.Valid()) {
        return Vector2::ZERO;
    }
    const size_t length = archive->GetLength(entry);
    const auto* bytes = static_cast<const uint8_t*>(archive->Get(entry));
    if (bytes == nullptr || length == 0) {
        return Vector2::ZERO;
    }
    // Each part is read only when the payload reaches that far; the rest keeps its value.
    const bool shortLayout = length == kShortLegacySize;
    const auto fits = [length](size_t offset, size_t size) { return offset + size <= length; };
    if (fits(0, 16)) {
        mTint = Color{ReadFloat(bytes), ReadFloat(bytes + 4), ReadFloat(bytes + 8), ReadFloat(bytes + 12)};
    }
    if (fits(kLegacyNineSlice, 1)) {
        SetNinePatch(bytes[kLegacyNineSlice] != 0);
    }
    // The order in which the four borders lie in the record; it must not be changed.
    ValueReference* borders[4] = {&mLeftSlice, &mRightSlice, &mTopSlice, &mBottomSlice};
    for (size_t i = 0; i < 4; ++i) {
        const size_t offset = kLegacyBorders + i * kInfoSize;
        if (fits(offset, kInfoSize)) {
            const ValueReference::Info info = ReadInfo(bytes + offset);
            borders[i]->DeserializeFromInfo(&info, GetPool());
        }
    }
    ValueReference* mapping[4] = {&mUVOffsetX, &mUVOffsetY, &mUVScaleX, &mUVScaleY};
    Vector2 size;
    // This layout holds the mapping as four plain floats at 88 to 103 and the size at 104 to 111,
    // which makes exactly 112 bytes. That length alone tells it from the longer layout.
    if (shortLayout) {
        for (size_t i = 0; i < 4; ++i) {
            *mapping[i] = ValueReference(double(ReadFloat(bytes + 88 + 4 * i)));
        }
        size = {ReadFloat(bytes + 104), ReadFloat(bytes + 108)};
        return size;
    }
    // Here the mapping is four 16-byte records from 88 to 151, with the size at 152 to 159. A
    // payload of 130 bytes reaches the first two records, up to 120, and leaves both scales as
    // they were.
    for (size_t i = 0; i < 4; ++i) {
        const size_t offset = 88 + i * kInfoSize;
        if (fits(offset, kInfoSize)) {
            const ValueReference::Info info = ReadInfo(bytes + offset);
            mapping[i]->DeserializeFromInfo(&info, GetPool());
        }
    }
    if (fits(152, 8)) {
        size = {ReadFloat(bytes + 152), ReadFloat(bytes + 156)};
    }
    return size;
}

// In contrast to the legacy path, a missing child resets its field. The mapped values become
// constant 0 whatever their default in kMappedValues is, so a missing 'UVSX' means scale 0, not 1.
void RenderImageComponent::ReadTaggedEntry(const Archive& archive, int32_t entry)
{
    const uint8_t* tint = ChildPayload(archive, 'COLR', entry, 16);
    mTint = tint != nullptr ? Color{ReadFloat(tint), ReadFloat(tint + 4), ReadFloat(tint + 8), ReadFloat(tint + 12)}
                            : Color::BLACK;
    const uint8_t* nineSlice = ChildPayload(archive, 'NPCH', entry, 1);
    mNineSlice = nineSlice != nullptr && nineSlice[0] != 0;
    for (const MappedValue& value : kMappedValues) {
        const uint8_t* bytes = ChildPayload(archive, value.archiveTag, entry, kInfoSize);
        if (bytes != nullptr) {
            const ValueReference::Info info = ReadInfo(bytes);
            (this->*value.member).DeserializeFromInfo(&info, GetPool());
        } else {
            (this->*value.member).DeserializeFromInfo(nullptr, GetPool());
        }
    }
    const uint8_t* blending = ChildPayload(archive, 'BLND', entry, 4);
    mBlending = blending != nullptr ? int32_t(LoadLittleEndian32(blending)) : kAlpha;
    const uint8_t* filtering = ChildPayload(archive, 'FILT', entry, 4);
    mFiltering = filtering != nullptr ? int32_t(LoadLittleEndian32(filtering)) : kSmooth;
    const uint8_t* opacity = ChildPayload(archive, 'OPCY', entry, 4);
    mOpacity = opacity != nullptr ? ReadFloat(opacity) : 1.0f;
}

// Tries the path first and the embedded bytes second, so the bytes win when an entry has both.
// With neither, the current image stays.
void RenderImageComponent::LoadImageFromEntry(const Archive& archive, int32_t entry)
{
    const int32_t pathEntry = archive.FindChildIDByType('RIPI', entry);
    if (pathEntry >= 0) {
        const std::string path = GetArchiveText(archive, pathEntry);
        if (!path.empty() && path != "none") {
            SetImage(LoadImageAsset(path.c_str(), false, GetPool()));
            mEmbeddedImage = false;
        }
    }
    const int32_t data = archive.FindChildIDByType('RIDA', entry);
    if (data >= 0 && archive.GetLength(data) > 0) {
        Handle<ImageAsset> image(ObjectTracker::GetInstance()->CreateObject<ImageAsset>(GetPool()));
        ByteBuffer bytes = ByteBuffer::CopyOf(static_cast<const uint8_t*>(archive.Get(data)), archive.GetLength(data));
        // Decoded before SetImage, which takes the size and the authored size from the image's
        // dimensions.
        image->DecodeRawData(bytes);
        SetImage(image);
        mEmbeddedImage = true;
    }
}

// Loads in a fixed order: plain fields, image, then sizes, since setting the image overwrites the
// sizes. The slices come last because they depend on both.
void RenderImageComponent::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    NoteDrawnFieldWrite();
    if (!archive.Valid()) {
        return;
    }
    const Archive& in = *archive;
    // Serialize writes the tint each time, so an entry without 'COLR' is in the old format.
    const bool legacy = in.FindChildIDByType('COLR', entry) < 0;
    Vector2 legacySize;
    bool savedBounds = false;
    if (legacy) {
        legacySize = LegacyDeserialize(archive, entry);
    } else {
        ReadTaggedEntry(in, entry);
        const uint8_t* bounds = ChildPayload(in, 'TSZB', entry, 1);
        savedBounds = bounds != nullptr && bounds[0] != 0;
    }
    if (legacy) {
        // The old layouts have no place for a cell, so one left from before must not stay active.
        mCellIndex = ValueReference(-1.0);
    }
    // Before the image comes: setting it may map the cells.
    KeepMappingConstants();
    LoadImageFromEntry(in, entry);
    if (legacy) {
        SetSize(legacySize);
        mOpacity = 1.0f;
    } else {
        const bool editor = RootServices::IsEditor(GetPool());
        const Vector2 storedSize = ReadVector(in, 'SIZE', entry);
        const Vector2 pixels = ImagePixelSize();
        // Assigned directly and not through SetSize, so this line touches neither the size stamp
        // nor the pending bounds flag.
        mSize = editor && mSizeMatchesImage && mImage.Valid() && pixels != Vector2::ZERO ? pixels : storedSize;
        const Vector2 storedAuthored = ReadVector(in, 'AISZ', entry);
        // Outside the editor the stored value is taken even when it is zero. In the editor the
        // size just read from the image is kept, and the stored one only fills in when there is
        // none.
        if (!editor || mAuthoredImageSize == Vector2::ZERO) {
            mAuthoredImageSize = storedAuthored;
        }
        // Setting the image may have asked for new bounds. Clearing the request keeps
        // FitObjectBounds from replacing bounds the object already has.
        if (savedBounds) {
            mSizeChangedFrame = mBuiltFrame = CurrentFrame();
            mBoundsFollowPending = false;
        }
    }
    NinePatchUpdated();
    // The custom mapping switch has no archive entry of its own, so it is derived: a changed
    // offset or scale, a selected cell or a cell index that is not constant turns it on. A cell
    // width or height alone does not, and the switch is not turned off here.
    const bool identityMapping = IsConstant(mUVOffsetX, 0.0) && IsConstant(mUVOffsetY, 0.0) &&
                                 IsConstant(mUVScaleX, 1.0) && IsConstant(mUVScaleY, 1.0) &&
                                 mCellIndex.IsConstant() && mCellIndex.Get(-1) < 0.0;
    if (!identityMapping) {
        mCustomMapping = true;
    }
}

} // namespace KS
