/*
 * Draws a frame of a parsed sprite by blending its cels, bottom layer first, into an RGBA buffer.
 * The constructor follows the links between cels up front, so rendering only looks the results up.
 * RenderFrame hands the whole layer list to RenderLayerRange, which orders one level of the group
 * tree and passes images to RenderCel and groups to RenderGroup. RenderGroup calls
 * RenderLayerRange again for the layers inside, on the same target or on a temporary canvas that
 * it then blends back. Spend keeps the work count for all of them, and once it refuses, no further
 * cel is drawn.
 */
#include "assets/AsepriteCompositor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>

#include "assets/DecodeBudget.h"

namespace KS {

namespace {

// Channels are widened to signed 32-bit values because the blend formulas subtract and multiply
// them.
AsepriteCompositor::Pixel LoadPixel(const uint8_t* at)
{
    return {at[0], at[1], at[2], at[3]};
}

// The casts keep only the low eight bits, so each channel must already lie in 0..255.
void StorePixel(uint8_t* at, const AsepriteCompositor::Pixel& p)
{
    at[0] = uint8_t(p.r);
    at[1] = uint8_t(p.g);
    at[2] = uint8_t(p.b);
    at[3] = uint8_t(p.a);
}

// Adding 0.5 before the cast rounds to nearest: 0.5 becomes 127.5 + 0.5 = 128. The clamp catches
// results that rounding errors push slightly outside 0..1.
int32_t Clamp255(double value)
{
    return std::clamp(int32_t(value * 255.0 + 0.5), 0, 255);
}

} // namespace

// Blending ----------------------------------------------------------------------

int32_t AsepriteCompositor::BlendChannel(int32_t b, int32_t s, int32_t mode)
{
    // b is the backdrop's channel and s the source's, both 0..255. Alpha plays no part here;
    // BlendNormal applies it afterwards. A mode without a case yields the source unchanged.
    switch (mode) {
    case kMultiply:
        return MUL(b, s);
    case kScreen:
        // Multiplies the inverted values: 128 over 128 gives 256 - 64 = 192.
        return b + s - MUL(b, s);
    case kOverlay:
        // The backdrop picks the branch, so dark areas darken and light ones lighten. With s =
        // 100, b = 100 gives MUL(100, 200) = 78, while b = 200 gives 100 + 145 - 57 = 188.
        return b > 127 ? s + (2 * b - 255) - MUL(s, 2 * b - 255) : MUL(s, 2 * b);
    case kDarken:
        return std::min(b, s);
    case kLighten:
        return std::max(b, s);
    case kColorDodge:
        // A black backdrop stays black even under a white source, so b is tested first. The test
        // for s == 255 keeps the divisor above zero. For b = 50 and s = 155 the result is 50 * 255
        // / 100 = 127.
        return b == 0 ? 0 : s == 255 ? 255 : std::min(255, b * 255 / (255 - s));
    case kColorBurn:
        // The mirror of the dodge: white stays white, and s == 0 is answered before it could
        // become the divisor. For b = 200 and s = 100 the result is 255 - 55 * 255 / 100 = 115.
        return b == 255 ? 255 : s == 0 ? 0 : 255 - std::min(255, (255 - b) * 255 / s);
    case kHardLight:
        // The overlay formula with backdrop and source exchanged, so here the source picks the
        // branch.
        return s > 127 ? b + (2 * s - 255) - MUL(b, 2 * s - 255) : MUL(b, 2 * s);
    case kSoftLight: {
        const double bd = b / 255.0;
        const double sd = s / 255.0;
        double r = 0.0;
        // Both branches give bd at sd = 0.5, so the curve has no jump where they meet.
        if (sd <= 0.5) {
            r = bd - (1.0 - 2.0 * sd) * bd * (1.0 - bd);
        } else {
            // The polynomial replaces the square root for dark backdrops, where the root climbs
            // too steeply. Both give 0.5 at bd = 0.25.
            const double d = bd <= 0.25 ? ((16.0 * bd - 12.0) * bd + 4.0) * bd : std::sqrt(bd);
            r = bd + (2.0 * sd - 1.0) * (d - bd);
        }
        return Clamp255(r);
    }
    case kDifference:
        return std::abs(b - s);
    case kExclusion:
        return b + s - 2 * MUL(b, s);
    case kAddition:
        return std::min(b + s, 255);
    case kSubtract:
        return std::max(b - s, 0);
    case kDivide:
        // Testing b == 0 first makes 0 / 0 come out as 0, and b >= s covers any other zero
        // divisor. For b = 50 and s = 100 the result is 127.
        return b == 0 ? 0 : b >= s ? 255 : b * 255 / s;
    default:
        return s;
    }
}

// Works in two steps: the mode makes a new colour from both pixels while keeping the source's
// alpha, then BlendNormal lays that colour over the backdrop with the alpha and opacity. A mode
// outside the known range leaves the source colour as it is and so acts as Normal.
AsepriteCompositor::Pixel AsepriteCompositor::BlendPixel(const Pixel& backdrop, const Pixel& source, int32_t mode,
                                                         int32_t opacity)
{
    Pixel blended = source;
    // The four hue-type modes need all three channels together. Their numbers lie inside the range
    // kMultiply to kDivide, so they have to be tested before the per-channel branch, whose
    // BlendChannel has no cases for them.
    if (mode >= kHue && mode <= kLuminosity) {
        const FloatColor b = ToFloatColor(backdrop);
        const FloatColor s = ToFloatColor(source);
        FloatColor c;
        switch (mode) {
        case kHue:
            // Saturation is set before luminosity because changing the saturation also shifts the
            // luminosity, which the outer call then puts right.
            c = SetColorLuminosity(SetColorSaturation(s, ColorSaturation(b)), ColorLuminosity(b));
            break;
        case kSaturation:
            c = SetColorLuminosity(SetColorSaturation(b, ColorSaturation(s)), ColorLuminosity(b));
            break;
        case kColor:
            c = SetColorLuminosity(s, ColorLuminosity(b));
            break;
        default:
            c = SetColorLuminosity(b, ColorLuminosity(s));
            break;
        }
        blended = FromFloatColor(c, source.a);
    } else if (mode >= kMultiply && mode <= kDivide) {
        blended.r = BlendChannel(backdrop.r, source.r, mode);
        blended.g = BlendChannel(backdrop.g, source.g, mode);
        blended.b = BlendChannel(backdrop.b, source.b, mode);
    }
    return BlendNormal(backdrop, blended, opacity);
}

AsepriteCompositor::Pixel AsepriteCompositor::BlendNormal(const Pixel& backdrop, const Pixel& source,
                                                          int32_t opacity)
{
    // A fully transparent backdrop has no colour worth mixing in, so the source colour is taken
    // whole and only its alpha is scaled by the opacity.
    if (backdrop.a == 0) {
        return {source.r, source.g, source.b, MUL(source.a, opacity)};
    }
    if (source.a == 0) {
        return backdrop;
    }
    // a is the source's effective alpha and ra the alpha of the union. An opaque backdrop of 100
    // under an opaque 200 at opacity 128 gives a = 128, ra = 255 and 100 + 100 * 128 / 255 = 150.
    const int32_t a = MUL(opacity, source.a);
    const int32_t ra = backdrop.a + a - MUL(backdrop.a, a);
    if (ra == 0) {
        return backdrop;
    }
    return {backdrop.r + (source.r - backdrop.r) * a / ra, backdrop.g + (source.g - backdrop.g) * a / ra,
            backdrop.b + (source.b - backdrop.b) * a / ra, ra};
}

double AsepriteCompositor::ColorSaturation(const FloatColor& c)
{
    return std::max({c.r, c.g, c.b}) - std::min({c.r, c.g, c.b});
}

AsepriteCompositor::FloatColor AsepriteCompositor::ClipColor(FloatColor c)
{
    const double l = ColorLuminosity(c);
    const double n = std::min({c.r, c.g, c.b});
    const double x = std::max({c.r, c.g, c.b});
    double* components[3] = {&c.r, &c.g, &c.b};
    if (n < 0.0 && l - n != 0.0) {
        for (double* v : components) {
            *v = l + (*v - l) * l / (l - n);
        }
    }
    if (x > 1.0 && x - l != 0.0) {
        for (double* v : components) {
            *v = l + (*v - l) * (1.0 - l) / (x - l);
        }
    }
    return c;
}

AsepriteCompositor::FloatColor AsepriteCompositor::SetColorLuminosity(FloatColor c, double luminosity)
{
    // Adding the same d to each channel moves the luminosity by exactly d, because its weights add
    // up to 1, and leaves the differences between channels alone. The sum may leave 0..1, which is
    // why ClipColor comes last.
    const double d = luminosity - ColorLuminosity(c);
    c.r += d;
    c.g += d;
    c.b += d;
    return ClipColor(c);
}

// Stretches the channels so that the lowest is 0 and the highest equals the saturation, with the
// middle one in proportion. For 0.2, 0.6, 1.0 and a saturation of 0.4 they become 0, 0.2, 0.4. The
// luminosity changes too, so callers set it afterwards.
AsepriteCompositor::FloatColor AsepriteCompositor::SetColorSaturation(FloatColor c, double saturation)
{
    double* v[3] = {&c.r, &c.g, &c.b};
    // Sorting pointers rather than values lets the writes below land in the right channels of c.
    std::sort(v, v + 3, [](const double* a, const double* b) { return *a < *b; });
    double& minimum = *v[0];
    double& middle = *v[1];
    double& maximum = *v[2];
    if (maximum > minimum) {
        // The middle value needs the old minimum and maximum, so it is computed before either is
        // overwritten.
        middle = (middle - minimum) * saturation / (maximum - minimum);
        maximum = saturation;
    } else {
        // A grey has no spread to stretch, and dividing by it would be a division by zero; all
        // three channels end at 0.
        middle = maximum = 0.0;
    }
    minimum = 0.0;
    return c;
}

AsepriteCompositor::Pixel AsepriteCompositor::FromFloatColor(const FloatColor& c, int32_t alpha)
{
    return {Clamp255(c.r), Clamp255(c.g), Clamp255(c.b), alpha};
}

// Layout ------------------------------------------------------------------------

int32_t AsepriteCompositor::ComputeAtlasColumns(int32_t count, int32_t cellWidth, int32_t cellHeight)
{
    // The early answer of one column also keeps the ratios below from dividing by zero.
    if (count <= 0 || cellWidth <= 0 || cellHeight <= 0) {
        return 1;
    }
    int32_t best = 1;
    float bestRatio = float(count) + 1.0f;
    for (int32_t c = 1; c <= count; ++c) {
        // Division rounded up, so a partly filled last row counts: 5 cells in 2 columns need 3
        // rows.
        const int32_t rows = (count + c - 1) / c;
        const float width = float(c) * float(cellWidth);
        const float height = float(rows) * float(cellHeight);
        const float ratio = std::max(width / height, height / width);
        // The strict comparison is what makes ties keep fewer columns. Six square cells give a
        // ratio of 1.5 both as 2 by 3 and as 3 by 2, and the result is 2.
        if (ratio < bestRatio) {
            bestRatio = ratio;
            best = c;
        }
    }
    return best;
}

// Appends indices into file.layers to out without clearing it first.
void AsepriteCompositor::FindTopLevelGroups(const AsepriteFile& file, std::vector<int32_t>& out)
{
    for (size_t i = 0; i < file.layers.size(); ++i) {
        const AsepriteFile::Layer& layer = file.layers[i];
        if (layer.childLevel == 0 && layer.type == AsepriteFile::kLayerGroup &&
            (uint32_t(layer.flags) & AsepriteFile::kReference) == 0) {
            out.push_back(int32_t(i));
        }
    }
}

// Rendering ---------------------------------------------------------------------

AsepriteCompositor::AsepriteCompositor(const AsepriteFile& file, DecodeBudget* budget)
    : mFile(file), mBudget(budget)
{
    // The resolved pointers lead into the file's own cel vectors, so the file has to outlive this
    // object and its frames and cels must not be added, removed or moved meanwhile.
    ResolveLinks();
}

const AsepriteFile::Cel* AsepriteCompositor::ListedCel(int32_t frame, int32_t layer) const
{
    // Linked frame numbers come here straight from the file, so an index past the last frame is an
    // ordinary case and means there is no cel.
    if (frame < 0 || size_t(frame) >= mLayerIndex.size()) {
        return nullptr;
    }
    const std::vector<std::pair<int32_t, int32_t>>& index = mLayerIndex[size_t(frame)];
    // Paired with the smallest integer, the key sorts before any real entry of the layer, so the
    // search lands on that layer's entry if it has one.
    const auto found = std::lower_bound(index.begin(), index.end(), std::make_pair(layer, INT32_MIN));
    if (found == index.end() || found->first != layer) {
        return nullptr;
    }
    return &mFile.frames[size_t(frame)].cels[size_t(found->second)];
}

void AsepriteCompositor::ResolveLinks()
{
    // Per frame, each layer's first cel, for lookups in logarithmic time.
    mLayerIndex.resize(mFile.frames.size());
    mResolved.resize(mFile.frames.size());
    for (size_t f = 0; f < mFile.frames.size(); ++f) {
        const std::vector<AsepriteFile::Cel>& cels = mFile.frames[f].cels;
        std::vector<std::pair<int32_t, int32_t>>& index = mLayerIndex[f];
        for (size_t i = 0; i < cels.size(); ++i) {
            index.emplace_back(cels[i].layerIndex, int32_t(i));
        }
        // Pairs sort by layer and then by position in the frame, and unique keeps the first of
        // each run. When a frame lists a layer twice, the cel listed first is therefore the one
        // found.
        std::sort(index.begin(), index.end());
        index.erase(std::unique(index.begin(), index.end(),
                                [](const auto& a, const auto& b) { return a.first == b.first; }),
                    index.end());
        mResolved[f].assign(cels.size(), nullptr);
    }
    // Every chain of links is walked once: a cel met again while its own
    // chain is open is a cycle, which holds no pixels.
    enum State : uint8_t { kOpen, kWalking, kDone };
    std::vector<std::vector<uint8_t>> state(mFile.frames.size());
    for (size_t f = 0; f < mFile.frames.size(); ++f) {
        state[f].assign(mFile.frames[f].cels.size(), kOpen);
    }
    std::vector<std::pair<size_t, size_t>> chain;
    // Walks with a loop rather than recursion, so a link chain of any length needs no deep stack.
    // If frame 0 links to frame 2, which has pixels, both are settled in the first walk and the
    // later visit to frame 2 ends at once.
    for (size_t f = 0; f < mFile.frames.size(); ++f) {
        for (size_t i = 0; i < mFile.frames[f].cels.size(); ++i) {
            const AsepriteFile::Cel* target = nullptr;
            size_t frame = f;
            size_t at = i;
            chain.clear();
            while (true) {
                if (state[frame][at] == kDone) {
                    target = mResolved[frame][at];
                    break;
                }
                // Leaves target null, so the cels of the cycle and those leading into it all
                // resolve to nothing.
                if (state[frame][at] == kWalking) {
                    break;
                }
                state[frame][at] = kWalking;
                chain.emplace_back(frame, at);
                const AsepriteFile::Cel& cel = mFile.frames[frame].cels[at];
                if (cel.linkedFrame < 0) {
                    target = &cel;
                    break;
                }
                // A link to an absent frame, or to a frame without a cel on this layer, also ends
                // the walk with a null target.
                const AsepriteFile::Cel* next = ListedCel(cel.linkedFrame, cel.layerIndex);
                if (next == nullptr) {
                    break;
                }
                frame = size_t(cel.linkedFrame);
                // ListedCel returns an address inside the frame's vector, so subtracting the start
                // gives the cel's position, which indexes state and mResolved.
                at = size_t(next - mFile.frames[frame].cels.data());
            }
            for (const auto& [walkedFrame, walkedAt] : chain) {
                mResolved[walkedFrame][walkedAt] = target;
                state[walkedFrame][walkedAt] = kDone;
            }
        }
    }
}

const AsepriteFile::Cel* AsepriteCompositor::FindCel(int32_t frame, int32_t layer) const
{
    const AsepriteFile::Cel* listed = ListedCel(frame, layer);
    if (listed == nullptr) {
        return nullptr;
    }
    return mResolved[size_t(frame)][size_t(listed - mFile.frames[size_t(frame)].cels.data())];
}

// A refusal is remembered in mStopped for the life of the compositor, so later frames stay undrawn
// as well. Pixels already written are left in place.
bool AsepriteCompositor::Spend(uint64_t pixels)
{
    if (mStopped) {
        return false;
    }
    if (mBudget != nullptr && !mBudget->SpendPixels(pixels)) {
        mStopped = true;
    }
    return !mStopped;
}

// Blends onto whatever the buffer holds and does not clear it, so the canvas area should be
// transparent beforehand.
void AsepriteCompositor::RenderFrame(int32_t frame, uint8_t* pixels, int32_t x, int32_t y, int32_t stride)
{
    Target canvas;
    // Offsets count pixels until the final factor of 4: x = 10, y = 2 and a stride of 100 start at
    // pixel 210, byte 840.
    canvas.origin = pixels + (size_t(y) * size_t(stride) + size_t(x)) * 4;
    canvas.stride = stride;
    canvas.right = mFile.width;
    canvas.bottom = mFile.height;
    RenderLayerRange(frame, 0, int32_t(mFile.layers.size()), canvas, 0);
}

// Draws one level of the group tree for the layers first to end. The siblings are collected with
// their subtrees, sorted into drawing order, then drawn one after another; layers inside a group
// are reached only through RenderGroup.
void AsepriteCompositor::RenderLayerRange(int32_t frame, int32_t first, int32_t end, const Target& target,
                                          int32_t depth)
{
    std::vector<Drawable> drawables;
    for (int32_t index = first; index < end;) {
        const int32_t level = mFile.layers[size_t(index)].childLevel;
        int32_t subtreeEnd = index + 1;
        // A group's contents follow it directly with a higher child level. For levels 0, 1, 1, 0
        // the first layer's subtree ends at index 3, where the next sibling starts.
        while (subtreeEnd < end && mFile.layers[size_t(subtreeEnd)].childLevel > level) {
            ++subtreeEnd;
        }
        const AsepriteFile::Cel* cel = FindCel(frame, index);
        // The z-index moves a layer among its siblings only. Layer 2 with a z-index of 2 sorts as
        // 4 and so is drawn above layer 3.
        drawables.push_back({index, subtreeEnd, cel != nullptr ? index + cel->zIndex : index, cel});
        index = subtreeEnd;
    }
    // Looking at a layer (finding its cel, sorting it in) costs about as
    // much as compositing kLayerCost pixels; frames times layers is what a
    // file of many empty frames and layers makes large.
    if (!Spend(uint64_t(drawables.size()) * kLayerCost)) {
        return;
    }
    std::stable_sort(drawables.begin(), drawables.end(),
                     [](const Drawable& a, const Drawable& b) { return a.order < b.order; });
    for (const Drawable& drawable : drawables) {
        const AsepriteFile::Layer& layer = mFile.layers[size_t(drawable.layerIndex)];
        const uint32_t flags = uint32_t(layer.flags);
        // Skipping a hidden or reference group also skips everything inside it, since nothing else
        // visits those layers.
        if ((flags & AsepriteFile::kVisible) == 0 || (flags & AsepriteFile::kReference) != 0) {
            continue;
        }
        if (layer.type == AsepriteFile::kLayerImage && drawable.cel != nullptr && !drawable.cel->pixels.empty()) {
            RenderCel(layer, *drawable.cel, target);
        } else if (layer.type == AsepriteFile::kLayerGroup && depth < kMaxGroupDepth) {
            RenderGroup(frame, layer, drawable.layerIndex + 1, drawable.subtreeEnd, target, depth + 1);
        }
    }
}

// Joins the clipped rectangles of the image cels in the range, nested groups included. Layer
// visibility is not looked at, so the result can be larger than what is drawn but never too small.
AsepriteCompositor::Target AsepriteCompositor::ContentBounds(int32_t frame, int32_t first, int32_t end,
                                                             const Target& target) const
{
    Target bounds = target;
    // Starts empty, so a range without any cel inside the target yields an area of 0.
    bounds.right = bounds.left;
    bounds.bottom = bounds.top;
    bool any = false;
    for (int32_t index = first; index < end; ++index) {
        const AsepriteFile::Cel* cel = mFile.layers[size_t(index)].type == AsepriteFile::kLayerImage
                                           ? FindCel(frame, index)
                                           : nullptr;
        if (cel == nullptr || cel->pixels.empty()) {
            continue;
        }
        // The edges are computed in 64 bits so that position plus size cannot overflow before it
        // is clipped to the target.
        const int32_t left = int32_t(std::max<int64_t>(target.left, cel->x));
        const int32_t top = int32_t(std::max<int64_t>(target.top, cel->y));
        const int32_t right = int32_t(std::min<int64_t>(target.right, int64_t(cel->x) + cel->width));
        const int32_t bottom = int32_t(std::min<int64_t>(target.bottom, int64_t(cel->y) + cel->height));
        if (left >= right || top >= bottom) {
            continue;
        }
        if (!any) {
            bounds.left = left;
            bounds.top = top;
            bounds.right = right;
            bounds.bottom = bottom;
            any = true;
        } else {
            bounds.left = std::min(bounds.left, left);
            bounds.top = std::min(bounds.top, top);
            bounds.right = std::max(bounds.right, right);
            bounds.bottom = std::max(bounds.bottom, bottom);
        }
    }
    return bounds;
}

void AsepriteCompositor::RenderGroup(int32_t frame, const AsepriteFile::Layer& group, int32_t first, int32_t end,
                                     const Target& target, int32_t depth)
{
    // A group needs its own canvas only if the file gives groups an opacity and blend mode and
    // this one departs from the defaults. Otherwise drawing its layers straight into the parent
    // does the job.
    const bool composite = (mFile.flags & AsepriteFile::kGroupsComposite) != 0 &&
                           (group.opacity != 255 || group.blendMode != kNormal);
    // Only the part that the group's cels cover needs a canvas of its own.
    const Target bounds = composite ? ContentBounds(frame, first, end, target) : target;
    const uint64_t width = uint64_t(bounds.right - bounds.left);
    const uint64_t height = uint64_t(bounds.bottom - bounds.top);
    const uint64_t area = width * height;
    if (composite && area == 0) {
        return;  // nothing to draw
    }
    // The min keeps the unsigned subtraction from wrapping. A group too large for what remains is
    // drawn without its own opacity and blend mode.
    if (!composite || area > kMaxLiveGroupPixels - std::min(mLivePixels, kMaxLiveGroupPixels)) {
        RenderLayerRange(frame, first, end, target, depth);
        return;
    }
    // Clearing the canvas and blending it back.
    if (!Spend(2 * area)) {
        return;
    }
    // The trailing parentheses zero the buffer, which makes it fully transparent. If the
    // allocation fails, the group is left out and the rest of the frame goes on.
    std::unique_ptr<uint8_t[]> pixels(new (std::nothrow) uint8_t[area * 4]());
    if (pixels == nullptr) {
        return;
    }
    // Keeps the bounds in sprite coordinates and changes only the storage, so cels need no
    // repositioning inside the group.
    Target canvas = bounds;
    canvas.origin = pixels.get();
    canvas.stride = int32_t(width);
    // Raised while the children draw, so nested groups see what the canvases around them already
    // hold.
    mLivePixels += area;
    RenderLayerRange(frame, first, end, canvas, depth);
    mLivePixels -= area;
    for (int32_t y = bounds.top; y < bounds.bottom; ++y) {
        for (int32_t x = bounds.left; x < bounds.right; ++x) {
            const uint8_t* from = canvas.origin + (size_t(y - bounds.top) * width + size_t(x - bounds.left)) * 4;
            if (from[3] == 0) {
                continue;
            }
            uint8_t* to = target.origin + (size_t(y - target.top) * size_t(target.stride) + size_t(x - target.left)) * 4;
            // Opacity and blend mode act once on the finished group, so overlapping layers inside
            // it do not show through each other.
            StorePixel(to, BlendPixel(LoadPixel(to), LoadPixel(from), group.blendMode, group.opacity));
        }
    }
}

AsepriteCompositor::Pixel AsepriteCompositor::ReadSourcePixel(const AsepriteFile::Layer& layer,
                                                              const AsepriteFile::Cel& cel, size_t pixelIndex) const
{
    switch (mFile.colorDepth) {
    case 32:
        return LoadPixel(cel.pixels.data() + pixelIndex * 4);
    case 16: {
        const int32_t v = cel.pixels[pixelIndex * 2];
        return {v, v, v, cel.pixels[pixelIndex * 2 + 1]};
    }
    default: {
        const int32_t index = cel.pixels[pixelIndex];
        const bool background = (uint32_t(layer.flags) & AsepriteFile::kBackground) != 0;
        // The transparent index counts as a hole except on a background layer, where it is an
        // ordinary colour. An index past the end of the palette gives a transparent pixel instead
        // of reading out of bounds.
        if ((index == mFile.transparentIndex && !background) || size_t(index) >= mFile.palette.size()) {
            return {};
        }
        const AsepriteFile::PaletteEntry& entry = mFile.palette[size_t(index)];
        return {entry.r, entry.g, entry.b, entry.a};
    }
    }
}

void AsepriteCompositor::RenderCel(const AsepriteFile::Layer& layer, const AsepriteFile::Cel& cel,
                                   const Target& target)
{
    const size_t expected = size_t(cel.width) * size_t(cel.height) * size_t(AsepriteFile::BytesPerSourcePixel(mFile.colorDepth));
    // ReadSourcePixel does not check its index, so a cel with fewer bytes than its size calls for
    // is not drawn at all.
    if (cel.pixels.size() < expected) {
        return;
    }
    // Clips the cel to the target. A cel 10 wide at x = -3 on a canvas starting at 0 covers
    // columns 0 to 6, and its first visible source column is 3. Only the clipped area is charged
    // to the budget.
    const int32_t left = int32_t(std::max<int64_t>(target.left, cel.x));
    const int32_t top = int32_t(std::max<int64_t>(target.top, cel.y));
    const int32_t right = int32_t(std::min<int64_t>(target.right, int64_t(cel.x) + cel.width));
    const int32_t bottom = int32_t(std::min<int64_t>(target.bottom, int64_t(cel.y) + cel.height));
    if (left >= right || top >= bottom || !Spend(uint64_t(right - left) * uint64_t(bottom - top))) {
        return;
    }
    // Both opacities are folded into one before the loop: 128 and 128 give 64.
    const int32_t opacity = MUL(cel.opacity, layer.opacity);
    for (int32_t y = top; y < bottom; ++y) {
        for (int32_t x = left; x < right; ++x) {
            const size_t source = size_t(y - cel.y) * size_t(cel.width) + size_t(x - cel.x);
            const Pixel pixel = ReadSourcePixel(layer, cel, source);
            if (pixel.a == 0) {
                continue;
            }
            uint8_t* to = target.origin + (size_t(y - target.top) * size_t(target.stride) + size_t(x - target.left)) * 4;
            StorePixel(to, BlendPixel(LoadPixel(to), pixel, layer.blendMode, opacity));
        }
    }
}

} // namespace KS
