/*
 * Updates and draws the text boxes once per call of Process. ProcessBox takes a box through a
 * fixed order: size and bounds, variables and typed input, mesh rebuild, typewriter and cursor,
 * fade, draw. The later steps work on the vertex range that RebuildMesh registered under the
 * text's id. A Frame carries what boxes share during one pass, such as the atlases already
 * rendered and the cursors seen, and Process settles the cursors of disabled boxes once the loop
 * is over. Between passes, mAtlasStamp remembers the frame of the last atlas refresh.
 */
#include "components/TextProcessor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "assets/AssetDatabase.h"
#include "assets/FontAsset.h"
#include "audio/SoundManager.h"
#include "components/ObjectClock.h"
#include "components/OutlineComponent.h"
#include "components/PrintText.h"
#include "components/TextComponent.h"
#include "core/RootServices.h"
#include "core/StringObject.h"
#include "core/TimeManager.h"
#include "data/GameObjectReference.h"
#include "data/TextDatabase.h"
#include "data/TextDatabaseManager.h"
#include "input/InputManager.h"
#include "render/MeshUtils.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "scene/SceneManager.h"

namespace KS {

namespace {

constexpr int32_t kVoiceOverSlot = SoundManager::kVoiceOverExclusive;
constexpr float kVoiceOverFade = 0.1f;  // seconds
// Two triangles per glyph quad.
constexpr int32_t kGlyphVertices = 6;
// Added on top of kGlyphVertices, so a bold glyph counts as 30 vertices when the visible part of a
// mesh is worked out.
constexpr int32_t kBoldExtraVertices = 24;

// The typed bytes a text box keeps: printable ASCII, Return as a line feed,
// Delete taking the last byte back.
std::string ApplyTypedText(const std::string& text, const char* typed)
{
    std::string out = text;
    for (const char* p = typed; *p != '\0'; ++p) {
        const unsigned char byte = static_cast<unsigned char>(*p);
        if (byte >= 0x20 && byte <= 0x7E) {
            out.push_back(char(byte));
        } else if (byte == 13) {
            out.push_back('\n');
        } else if (byte == 127 && !out.empty()) {
            // Delete on an empty text is ignored, since pop_back needs at least one character.
            out.pop_back();
        }
    }
    return out;
}

// Half the box inside its padding, each way.
Vector2 HalfBox(const TextComponent& text)
{
    // A 100 by 40 box with padding 5 gives (45, 15).
    return text.GetTextBoxSize() / 2.0f - Vector2{text.GetPadding(), text.GetPadding()};
}

Region HalfBoxBounds(const Vector2& half)
{
    // Points 0 and 2 are opposite corners; ProcessBox relies on this order when it reads a size as
    // points[2] - points[0].
    return Region{{{-half.x, -half.y}, {-half.x, half.y}, {half.x, half.y}, {half.x, -half.y}}};
}

} // namespace

void TextProcessor::Init()
{
    // A negative stamp makes the next Process refresh the atlases and rebuild the enabled boxes.
    mAtlasStamp = -1;
}

const char* TextProcessor::GetName() const
{
    return "TextProcessor";
}

// True before the first refresh, and later when the current text database was switched, or its
// characters changed, in a frame after the stamp. Without a TextDatabaseManager only the first
// refresh happens.
bool TextProcessor::AtlasesChanged() const
{
    if (mAtlasStamp < 0) {
        return true;
    }
    TextDatabaseManager* texts = RootServices::Find<TextDatabaseManager>(GetPool());
    if (texts == nullptr) {
        return false;
    }
    if (texts->GetSwitchFrame() > mAtlasStamp) {
        return true;
    }
    Handle<TextDatabase> database = texts->GetCurrentTextDatabase();
    return database.Valid() && database->GetCharacterChangeFrame() > mAtlasStamp;
}

void TextProcessor::Process()
{
    const RootServices::Found root(GetPool());
    RenderContext* context = root.Get<RenderContext>();
    // Returns before the stamp is touched, so a due refresh stays due until there is a render
    // context.
    if (context == nullptr) {
        return;
    }
    Frame frame;
    frame.context = context;
    frame.playMode = root.IsPlayer();
    if (AtlasesChanged()) {
        // The flag holds for the whole pass, so every enabled box is rebuilt against the refreshed
        // atlases.
        frame.refreshAll = true;
        mAtlasStamp = RootServices::FrameNumberOf(GetPool());
    }
    for (const Entry& entry : GetEntries()) {
        ProcessBox(frame, static_cast<TextComponent&>(*entry.component.Get()), *entry.object.Get());
    }
    if (frame.disabledCursors.empty()) {
        return;
    }
    Handle<Scene> scene = SceneManager::GetCurrentSceneOfPool(GetPool());
    if (!scene.Valid()) {
        return;
    }
    // Done after the loop because a cursor may be shared: if an enabled box claimed it in this
    // pass it stays as that box left it. Hiding it inside the loop would make the result depend on
    // the order of the boxes.
    for (const Handle<GameObjectReference>& reference : frame.disabledCursors) {
        const auto placed = std::find(frame.placedCursors.begin(), frame.placedCursors.end(), reference->GetValue());
        if (placed != frame.placedCursors.end()) {
            continue;
        }
        Handle<GameObject> cursor = scene->FindObjectByReference(reference);
        if (cursor.Valid()) {
            cursor->SetEnabledFlag(false);
        }
    }
}

// Moves outline and shadow settings held by the text into an OutlineComponent. A component already
// on the object keeps its own settings. Clearing the two flags at the end keeps ProcessBox from
// coming back here next time.
void TextProcessor::PatchLegacyOutline(GameObject& object, TextComponent& text)
{
    TextComponent::LegacyOutline& legacy = text.GetLegacyOutline();
    if (!object.GetComponent<OutlineComponent>().Valid()) {
        Handle<OutlineComponent> outline = object.AddComponent<OutlineComponent>();
        if (outline.Valid()) {
            outline->SetOutline(legacy.outline, legacy.outlineColor, legacy.outlineWidth);
            outline->SetDropShadow(legacy.shadow, legacy.shadowColor, legacy.shadowAngle, legacy.shadowDistance);
        }
    }
    legacy.outline = false;
    legacy.shadow = false;
}

// The box-to-bounds step of ProcessBox on its own, for one object. It does nothing without a
// TextComponent and leaves bounds that already match untouched.
void TextProcessor::FitBoundsOf(GameObject& object)
{
    const Handle<TextComponent> text = object.GetComponent<TextComponent>();
    if (text.Valid() && (text->TextBoxChangedSinceLastRender() || object.GetBounds().points.empty())) {
        if (const Region bounds = HalfBoxBounds(HalfBox(*text)); !(object.GetBounds() == bounds)) {
            object.SetBounds(bounds);
        }
    }
}

void TextProcessor::ProcessBox(Frame& frame, TextComponent& text, GameObject& object)
{
    if (text.GetLegacyOutline().outline || text.GetLegacyOutline().shadow) {
        PatchLegacyOutline(object, text);
    }
    // A disabled box goes no further: its variables, typewriter and mesh stand still, and only its
    // cursor is noted for Process to hide.
    if (!object.GetEnabled()) {
        const Handle<GameObjectReference>& cursor = text.GetCursorObject();
        if (cursor.Valid() && cursor->GetValue() != 0) {
            frame.disabledCursors.push_back(cursor);
        }
        return;
    }

    // The box and the object's bounds follow whichever of them changed last.
    const bool boxChanged = text.TextBoxChangedSinceLastRender();
    const std::vector<Vector2>& points = object.GetBounds().points;
    // boxChanged was read before this, so it tells only of changes made before the size is taken
    // from the bounds.
    if (!points.empty() && text.GetChangedStamp() < object.GetBoundsChangeFrame()) {
        // With fewer than three points the origin stands in for the missing corner.
        const Vector2 third = points.size() >= 3 ? points[2] : Vector2{0.0f, 0.0f};
        text.SetTextBoxSize(third - points[0]);
    }
    // Computed after the size may have been replaced above, because the bounds and the mesh both
    // use it.
    const Vector2 half = HalfBox(text);
    const float hw = half.x;
    const float hh = half.y;
    if (object.GetBounds().points.empty() || boxChanged) {
        object.SetBounds(HalfBoxBounds(half));
    }

    // This and the typed input come before the test for a rebuild, so a change they make to the
    // text can be drawn in the same pass.
    text.UpdateVariables(Handle<GameObject>(&object));

    if (text.GetAllowTextInput()) {
        InputManager* input = RootServices::Find<InputManager>(GetPool());
        Handle<StringObject> typed = input != nullptr ? input->GetTypedText() : Handle<StringObject>();
        if (typed.Valid() && typed->CString()[0] != '\0') {
            text.SetTextDynamic(ApplyTypedText(text.GetText(), typed->CString()).c_str());
        }
    }

    RenderContext& context = *frame.context;
    const uint64_t id = text.GetUniqueID();
    // A negative offset means no mesh is registered under this id yet.
    if (text.ChangedSinceLastRender() || frame.refreshAll || context.GetVertexOffsetForMesh(id) < 0) {
        RebuildMesh(frame, text, hw, hh);
    }
    // The font's atlas for the size; none for a box without code points.
    Handle<ImageAsset> atlas;
    // Asked for after the rebuild, which may have rendered the atlas for this size.
    if (!text.GetCodePoints().empty() && text.GetFont().Valid()) {
        atlas = text.GetFont()->GetTextureForCharacter(text.GetFontSize(), text.GetCodePoints()[0]);
    }
    // Read again here because the rebuild may have moved or discarded the mesh.
    const int32_t offset = context.GetVertexOffsetForMesh(id);
    const int32_t count = context.GetVertexCountForMesh(id);
    if (offset < 0 || count <= 0) {
        return;
    }

    int32_t visible = count;
    TimeManager* time = RootServices::Find<TimeManager>(GetPool());
    const float delta = ObjectClockDelta(object, time);
    if (frame.playMode && text.GetTypeOut()) {
        // Runs before the visible part is computed, so a character revealed now is also drawn now.
        const bool revealed = Type(text, delta);
        Handle<GameObject> cursor;
        const Handle<GameObjectReference>& reference = text.GetCursorObject();
        if (reference.Valid() && reference->GetValue() != 0) {
            Handle<Scene> scene = SceneManager::GetCurrentSceneOfPool(GetPool());
            cursor = scene.Valid() ? scene->FindObjectByReference(reference) : Handle<GameObject>();
            if (cursor.Valid()) {
                // Noted as soon as the cursor is found, even if it is not moved this time, so that
                // a disabled box sharing it cannot hide it.
                frame.placedCursors.push_back(reference->GetValue());
            }
        }
        // A negative count sets no limit and the whole mesh is drawn.
        if (text.GetRevealedCount() >= 0) {
            const int32_t pageLength = text.GetOffsetForPage(text.GetCurrentPage() + 1) -
                                       text.GetOffsetForPage(text.GetCurrentPage());
            // Three revealed glyphs, one of them bold, give 6 * 3 + 24 * 1 = 42 vertices. The caps
            // at the page's length and the mesh's size keep the draw inside this box's own range.
            visible = std::min(count, kGlyphVertices * std::min(text.GetRevealedCount(), pageLength) +
                                          kBoldExtraVertices * text.GetRevealedBoldCount());
            visible = std::min(visible, count);
        }
        if (revealed && cursor.Valid()) {
            PlaceCursor(frame, text, object, *cursor, offset, visible);
            cursor->SetEnabledFlag(true);
        } else if (cursor.Valid() && text.GetCursorBlinkDelay() > 0.0f) {
            // The cursor blinks on a finished page or when the typewriter step is 1 or more;
            // during quicker typing it stays on.
            if (text.CurrentPageComplete() || text.GetTypewriterStep() >= 1.0f) {
                // Odd phases show the cursor. With a delay of 0.5, time 1.3 gives phase 2 and
                // hides it, and time 1.6 gives phase 3 and shows it.
                const auto phase = int64_t(ObjectClockTime(object, time) / text.GetCursorBlinkDelay());
                cursor->SetEnabledFlag(phase % 2 != 0);
            } else {
                cursor->SetEnabledFlag(true);
            }
        }
    } else if (frame.playMode && !text.CurrentPageComplete()) {
        // A box without type-out has nothing to reveal step by step, so its page is completed at
        // once.
        text.SnapToEndOfPage();
    }
    if (frame.playMode && text.GetFadeIn()) {
        // Given the visible count and not the full one, so glyphs still to be typed do not start
        // fading early.
        FadeIn(frame, text, offset, visible, delta);
    }
    // Comes after typing and fading, so both go on even while there is no atlas to draw with.
    if (visible <= 0 || !atlas.Valid()) {
        return;
    }

    const GameObject::WorldTransform world = object.GetWorldTransform();
    Mesh mesh =
        MeshUtils::TintedRecord(offset, visible, context.GetTextureHandle(atlas), object.GetLayer(), text.GetTint());
    // The transform goes into the draw record and not into the vertices, so moving, scaling or
    // turning the object needs no rebuild.
    mesh.x = world.position.x;
    mesh.y = world.position.y;
    mesh.scaleX = world.scale.x;
    mesh.scaleY = world.scale.y;
    mesh.rotation = world.rotation;
    const uint64_t flags = object.GetFlags();
    // Outside play mode both camera flags are ignored and the text follows the camera.
    mesh.ignoreCameraZoom = frame.playMode && (flags & GameObject::kFlagIgnoreCameraZoom) != 0;
    mesh.ignoreCameraPan = frame.playMode && (flags & GameObject::kFlagIgnoreCameraPan) != 0;
    mesh.blendMode = 1;
    context.DrawMesh(mesh);
}

void TextProcessor::RenderAtlas(Frame& frame, const Handle<FontAsset>& font, int32_t size)
{
    std::set<int32_t>& sizes = frame.rendered[font.GetUniqueID()];
    if (sizes.count(size) != 0) {
        return;
    }
    // A flag and not a test for emptiness, because an empty character set is a valid answer that
    // need not be fetched again.
    if (!frame.charactersFetched) {
        frame.charactersFetched = true;
        TextDatabaseManager* texts = RootServices::Find<TextDatabaseManager>(GetPool());
        Handle<TextDatabase> database = texts != nullptr ? texts->GetCurrentTextDatabase() : Handle<TextDatabase>();
        if (database.Valid()) {
            frame.characters = database->GetUniqueCharacters();
        }
    }
    // A copy is handed over, so frame.characters stays intact for the next font or size.
    std::vector<int32_t> characters = frame.characters;
    font->RenderCharacters(size, characters);
    sizes.insert(size);
}

// Builds the current page's vertices in mVertices, then copies them into the render context's
// vertex array and registers the range under the text's id.
void TextProcessor::RebuildMesh(Frame& frame, TextComponent& text, float hw, float hh)
{
    RenderContext& context = *frame.context;
    const uint64_t id = text.GetUniqueID();
    mVertices.clear();
    if (!text.GetCodePoints().empty()) {
        const Handle<FontAsset>& font = text.GetFont();
        // refreshAll forces the rendering even when the size already has a texture, because the
        // set of characters may have changed.
        if (font.Valid() && (frame.refreshAll || !font->HasTextureForSize(text.GetFontSize()))) {
            RenderAtlas(frame, font, text.GetFontSize());
        }
        PrintText(text, mVertices, hw, hh, text.GetCurrentPage(), frame.playMode);
        text.MarkAsRendered();
        if (frame.playMode && !text.CurrentPageComplete()) {
            StartVoiceOver(text);
        }
    } else {
        // An empty text is marked as well, or its change would still be pending in the next pass.
        text.MarkAsRendered();
    }
    if (mVertices.empty()) {
        context.DiscardMesh(id);
        return;
    }
    const int32_t count = int32_t(mVertices.size());
    // The old range is reused only when the vertex count is unchanged. Otherwise a free range is
    // looked for, and new vertices are allocated only if none is found.
    int32_t offset = context.GetVertexCountForMesh(id) == count ? context.GetVertexOffsetForMesh(id) : -1;
    if (offset < 0) {
        offset = context.FindFreeVertexOffset(count);
    }
    if (offset < 0) {
        offset = context.AllocateVerts(count);
    }
    // GetVertices is called only after any allocation, so the pointer belongs to the array as it
    // is now.
    std::memcpy(context.GetVertices() + offset, mVertices.data(), mVertices.size() * sizeof(RenderContext::Vertex));
    context.RegisterMesh(id, offset, count);
}

// Plays the voice named by the current page's style. That style gives only a path, and the sound
// is loaded here; without a path, a SoundManager or an AssetDatabase nothing plays.
void TextProcessor::StartVoiceOver(const TextComponent& text) const
{
    const Handle<SoundAsset> named = text.GetStyleForPage(text.GetCurrentPage()).voiceOver;
    const RootServices::Found root(GetPool());
    SoundManager* sound = root.Get<SoundManager>();
    AssetDatabase* assets = root.Get<AssetDatabase>();
    if (!named.Valid() || named->GetPath()[0] == '\0' || sound == nullptr || assets == nullptr) {
        return;
    }
    // Blocking: the voice must start with the page, not some frames later.
    Handle<SoundAsset> voice = assets->LoadAsset<SoundAsset>(named->GetPath(), true);
    if (voice.Valid()) {
        sound->PlayExclusive(voice, SoundManager::kVoice, kVoiceOverSlot, kVoiceOverFade);
    }
}

// Returns true only when a character was revealed by this call, at most one. The order of the
// tests matters: a finished page takes no more time, and AdvanceCharacter runs only once enough
// time has passed.
bool TextProcessor::Type(TextComponent& text, float delta) const
{
    if (text.CurrentPageComplete() || !text.AdvanceTypewriterTime(delta) || !text.AdvanceCharacter()) {
        return false;
    }
    SoundManager* sound = RootServices::Find<SoundManager>(GetPool());
    if (text.GetKeySound().Valid() && sound != nullptr) {
        const int32_t channel = sound->Play(text.GetKeySound(), SoundManager::kSoundEffect);
        // A negative channel means the sound did not start, so there is no volume to set.
        if (channel >= 0) {
            sound->SetVolume(channel, ValueReference(text.GetKeySoundLevel().Get(GetPool())));
        }
    }
    return true;
}

// The progress of the fade lives in the vertices' own alpha, which is raised a little on each
// call.
void TextProcessor::FadeIn(Frame& frame, TextComponent& text, int32_t offset, int32_t count, float delta) const
{
    const float fadeTime = float(text.GetFadeTime().Get(GetPool()));
    RenderContext& context = *frame.context;
    // Guards the division below and keeps the writes inside the vertex array.
    if (fadeTime <= 0.0f || count <= 0 || size_t(offset + count) > context.GetVertexArray().size()) {
        return;
    }
    RenderContext::Vertex* vertices = context.GetVertices() + offset;
    // Glyphs are revealed in order, so the last visible vertex has faded for the shortest time;
    // once it is opaque, the ones before it are too.
    if (vertices[count - 1].a >= 1.0f) {
        return;
    }
    // A delta of 0.02 with a fade time of 0.5 adds 0.04 per call, so alpha goes from 0 to 1 in
    // about 25 calls.
    const float step = delta / fadeTime;
    for (int32_t i = 0; i < count; ++i) {
        vertices[i].a = std::min(1.0f, vertices[i].a + step);
    }
    // The loop writes straight through a pointer, so the context has to be told which range
    // changed.
    context.MarkVertexRangeChanged(offset, count);
}

// Takes the horizontal place from the last visible glyph's quad but the height from its row, so
// the cursor does not bob with the shapes of the glyphs.
void TextProcessor::PlaceCursor(const Frame& frame, const TextComponent& text, const GameObject& object,
                                GameObject& cursor, int32_t offset, int32_t visible) const
{
    // At least one whole glyph must be visible, because the code below reads back from the end of
    // the range.
    if (visible < kGlyphVertices || size_t(offset + visible) > frame.context->GetVertexArray().size()) {
        return;
    }
    const int32_t page = text.GetCurrentPage();
    const float hw = text.GetTextBoxSize().x / 2.0f - text.GetPadding();
    const float hh = text.GetTextBoxSize().y / 2.0f - text.GetPadding();
    const Vector2 start = ComputeCursorStart(text, hw, hh, page);
    // The row of the last revealed glyph: the line breaks revealed before it.
    const std::vector<int32_t>& stream = text.GetCodePoints();
    // The typewriter position is one past the last revealed entry. For the entries A, 10, B and
    // position 3, last is 2 and the loop finds one break, so the row is 1.
    const int32_t last = std::min(text.GetTypewriterPosition(), int32_t(stream.size())) - 1;
    int32_t row = 0;
    for (int32_t i = text.GetOffsetForPage(page); i < last; ++i) {
        row += stream[size_t(i)] == TextComponent::kLineBreak ? 1 : 0;
    }
    const TextPages& pages = text.GetPages();
    float rowOffset = 0.0f;
    // If the layout has no offset for this row, the cursor stays at the height of the first one.
    if (size_t(page) < pages.lineOffsets.size() && size_t(row) < pages.lineOffsets[size_t(page)].size()) {
        rowOffset = pages.lineOffsets[size_t(page)][size_t(row)];
    }
    // The centre of the last glyph's quad: the midpoint of its second triangle's first two corners.
    const RenderContext::Vertex* glyph = frame.context->GetVertexArray().data() + offset + visible - 3;
    const Vector2 centre{(glyph[0].x + glyph[1].x) / 2.0f, (glyph[0].y + glyph[1].y) / 2.0f};
    const Vector2 world = object.GetWorldTransform().position;
    const FontAsset& font = *text.GetFont();
    // One em width to the right of the glyph's centre, and half an em height above the row's
    // start.
    const Vector2 at{centre.x + world.x + font.GetEmWidth(text.GetFontSize()),
                     start.y + world.y - rowOffset + font.GetEmHeight(text.GetFontSize()) / 2.0f};
    // The target is in world space, while the setter expects local coordinates.
    cursor.SetLocalPosition(cursor.WorldToLocalSpace(at));
}

} // namespace KS
