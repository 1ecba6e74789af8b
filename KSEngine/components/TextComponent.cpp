/*
 * Turns a marked-up text into styled code points split into pages, and reveals them one character
 * at a time. SetTextKey and SetTextDynamic supply the text; ProcessText then decodes, parses and
 * lays it out, which needs a loaded font. In the result a negative code point is a marker that
 * selects an entry of the style list, and the typewriter walks over the same array. Changes are
 * stamped with a frame number so that they can be compared with the last drawing.
 */
#include "components/TextComponent.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstring>
#include <utility>

#include "assets/AssetDatabase.h"
#include "components/ComponentArchive.h"
#include "components/TextComponentFontChangedEventReceiver.h"
#include "components/TextComponentTextKeyChangedEventReceiver.h"
#include "components/TextDatabaseKeys.h"
#include "components/TextMarkupParser.h"
#include "core/Archive.h"
#include "core/EventManager.h"
#include "core/FieldInstance.h"
#include "core/ObjectTracker.h"
#include "core/RootServices.h"
#include "data/ObjectReferenceIDs.h"
#include "data/TextMarkup.h"
#include "scene/GameObject.h"

namespace KS {

namespace {

// The position in this list is the number kept in mJustification and in the 'JUST' child, so a new
// order would change the meaning of stored files.
const char* const kJustificationNames[] = {"Left", "Center", "Right"};
const char* const kAlignmentNames[] = {"Top", "Middle", "Bottom"};
const int32_t kShownWhenOn[] = {1};
constexpr uint32_t kCursorPickerBehaviour = 2;
constexpr char kNoAsset[] = "none";
constexpr float kValueTolerance = 0.00001f;
constexpr float kBoxSizeTolerance = 0.1f;  // squared distance
constexpr int32_t kDefaultStoredSize = 36;
constexpr Color kOpaqueBlack{0.0f, 0.0f, 0.0f, 1.0f};
constexpr float kDefaultBlinkDelay = 0.4f;  // seconds, a missing 'TCCD'

constexpr FieldInfo ShownWith(uint32_t id, const char* label, FieldType type, uint32_t controller)
{
    return FieldInfo{.id = id, .label = label, .type = type, .showIfField = controller, .showIfValues = kShownWhenOn,
                     .showIfValueCount = 1};
}

// The inspector's fields, in their order; the cells follow it.
enum Cell : int32_t {
    // Each value before kCellCount is also the index of its field in sFields. The compiler accepts
    // a table with too few entries and zeroes the rest, so a new cell needs its entry at the same
    // position.
    kCellFont, kCellSize, kCellBoxWidth, kCellBoxHeight, kCellJustification, kCellAlignment, kCellPadding,
    kCellColor, kCellTypeOut, kCellDelay, kCellCursor, kCellBlink, kCellTextInput, kCellShrink, kCellMinimumSize,
    kCellFade, kCellFadeTime, kCellKeySound, kCellKeySoundLevel, kCellKey, kCellText, kCellCount
};

// Not const: Describe points the key field's options at the current database's keys.
FieldInfo sFields[kCellCount] = {
    {.id = 'TCFT', .label = "Font", .type = FieldType::kAssetReference},
    {.id = 'TCSZ', .label = "Size", .type = FieldType::kInteger},
    {.id = 'BOXX', .label = "Text Box Width", .type = FieldType::kFloat},
    {.id = 'BOXY', .label = "Text Box Height", .type = FieldType::kFloat},
    {.id = 'TJST', .label = "Justification", .type = FieldType::kStringList, .options = kJustificationNames,
     .optionCount = 3},
    {.id = 'TALG', .label = "Vertical Alignment", .type = FieldType::kStringList, .options = kAlignmentNames,
     .optionCount = 3},
    {.id = 'PADD', .label = "Padding", .type = FieldType::kFloat},
    {.id = 'TCCL', .label = "Text Color", .type = FieldType::kColor},
    {.id = 'TCAN', .label = "Type Out Text", .type = FieldType::kBoolean},
    ShownWith('TCTS', "Keystroke Delay", FieldType::kFloat, 'TCAN'),
    ShownWith('TCCO', "Cursor Object", FieldType::kObjectReference, 'TCAN'),
    ShownWith('TCCD', "Cursor Blink Delay", FieldType::kFloat, 'TCAN'),
    {.id = 'TXED', .label = "Allow Text Input", .type = FieldType::kBoolean},
    {.id = 'TCSF', .label = "Shrink Text to Fit", .type = FieldType::kBoolean},
    ShownWith('TCMT', "Minimum Font Size", FieldType::kInteger, 'TCSF'),
    {.id = 'TFAD', .label = "Fade In Text", .type = FieldType::kBoolean},
    ShownWith('TFSD', "Speed", FieldType::kFloat, 'TFAD'),
    {.id = 'TCKS', .label = "Key Sound", .type = FieldType::kAssetReference},
    {.id = 'KSND', .label = "Key Sound Level", .type = FieldType::kFloat},
    {.id = 'TKEY', .label = "Text Name", .type = FieldType::kStringList},
    {.id = 'TCTX', .label = "Text", .type = FieldType::kMultilineString},
};

const StructDescription kDescription{'TEXT', "Text Box", nullptr, kCellCount, sFields};

// Byte offsets of the 88-byte record older files keep in the entry's payload.
namespace Legacy {
constexpr size_t kSize = 88;
constexpr size_t kFontSize = 0;
// Two floats: width at 4, height at 8, ending where the page number begins at 12.
constexpr size_t kBox = 4;
constexpr size_t kPage = 12;
constexpr size_t kTypeOut = 16;
constexpr size_t kPosition = 20;
constexpr size_t kRevealed = 24;
constexpr size_t kStyle = 28;
constexpr size_t kDelay = 32;
constexpr size_t kColor = 48;
constexpr size_t kFade = 64;
constexpr size_t kFadeTime = 72;
} // namespace Legacy

// Copies the bytes out instead of casting the pointer, because a byte pointer promises no
// alignment for T. Nothing is checked here: offset plus the size of T has to stay within the
// record.
template <typename T>
T ReadAt(const uint8_t* record, size_t offset)
{
    T value;
    std::memcpy(&value, record + offset, sizeof(T));
    return value;
}

// The length takes in the closing zero, so "none" is stored as 5 bytes and an empty key still as
// 1.
void AddText(Archive& archive, int32_t tag, int32_t entry, const char* text)
{
    archive.Add(tag, entry, text, std::strlen(text) + 1, true);
}

const char* AssetPathOrNone(const Handle<Asset>& asset)
{
    return asset.Valid() && asset->GetPath()[0] != '\0' ? asset->GetPath() : kNoAsset;
}

bool ColorsDiffer(const Color& a, const Color& b)
{
    return a.r != b.r || a.g != b.g || a.b != b.b || a.a != b.a;
}

} // namespace

Object* TextComponent::Factory(int32_t pool)
{
    return ObjectTracker::GetInstance()->CreateObject<TextComponent>(pool);
}

// Looks a box up by id and returns an empty handle for 0, for an id of another type or for an
// object that is gone. The type check has to come first because static_cast checks nothing.
Handle<TextComponent> TextComponent::FindByUniqueID(uint64_t id)
{
    ObjectTracker* tracker = ObjectTracker::GetInstance();
    if (id == 0 || !tracker->ValidateType<TextComponent>(id)) {
        return Handle<TextComponent>();
    }
    Object* object = tracker->AcquireObject(id);
    if (object == nullptr) {
        return Handle<TextComponent>();
    }
    Handle<TextComponent> box(static_cast<TextComponent*>(object));
    // Gives back the reference that came with AcquireObject, after the handle has taken hold, so
    // the object is not left without an owner in between.
    object->ReleaseReference();
    return box;
}

// Creates the event receivers and the cursor reference. The text-key receiver subscribes at once,
// the font receiver in SetFont. A font set before this call would not be listened to, as SetFont
// subscribes a receiver that exists by then.
void TextComponent::Init()
{
    ObjectTracker* tracker = ObjectTracker::GetInstance();
    mFontReceiver = tracker->CreateObject<FontChangedEventReceiver>(GetPool());
    mTextKeyReceiver = tracker->CreateObject<TextKeyChangedEventReceiver>(GetPool());
    if (mTextKeyReceiver.Valid()) {
        mTextKeyReceiver->SetComponentId(GetUniqueID());
        if (Handle<EventManager> events = RootServices::Of<EventManager>(GetPool()); events.Valid()) {
            events->Subscribe(mTextKeyReceiver);
        }
    }
    if (mFontReceiver.Valid()) {
        mFontReceiver->SetComponentId(GetUniqueID());
    }
    mCursorObject = GameObjectReference::CreateMonitoredReference(GameObjectReference::kNone, GetPool());
}

// Undoes Init and drops what the box holds. The receivers get the id 0, which FindByUniqueID
// answers with an empty handle, and leave the event manager before their handles are cleared; the
// base class comes last.
void TextComponent::Shutdown()
{
    Handle<EventManager> events = RootServices::Of<EventManager>(GetPool());
    if (mTextKeyReceiver.Valid()) {
        mTextKeyReceiver->SetComponentId(0);
        if (events.Valid()) {
            events->Unsubscribe(mTextKeyReceiver);
        }
    }
    if (mFontReceiver.Valid()) {
        if (events.Valid()) {
            events->Unsubscribe(mFontReceiver);
        }
        mFontReceiver->SetFont(Handle<FontAsset>());
        mFontReceiver->SetComponentId(0);
    }
    mTextKeyReceiver.Clear();
    mFontReceiver.Clear();
    mFont.Clear();
    mKeySound.Clear();
    mCursorObject.Clear();
    mContextObject.Clear();
    mStyles.clear();
    mVoiceOvers.clear();
    mVariableReferences.clear();
    GameComponent::Shutdown();
}

// The field table is shared by all text boxes, so the key options are filled in afresh for this
// pool on each call and reflect the latest one.
const StructDescription* TextComponent::Describe() const
{
    TextDatabaseKeys::FillOptions(sFields[kCellKey], GetPool());
    return &kDescription;
}

FieldInstance* TextComponent::GetInfo(bool copy)
{
    FieldInstance* cells = GameComponent::GetInfo(copy);
    if (cells != nullptr) {
        cells[kCellCursor].pickerKind = kCursorPickerBehaviour;
    }
    return cells;
}

int32_t TextComponent::CurrentFrame() const
{
    return RootServices::FrameNumberOf(GetPool());
}

// Texts ----------------------------------------------------------------------

void TextComponent::SetTextKey(const char* key)
{
    mTextKey = key != nullptr ? key : "";
    mText.clear();
    if (Handle<TextDatabase> database = TextDatabaseKeys::Current(GetPool()); database.Valid()) {
        mText = database->GetText(mTextKey.c_str());
    }
    ProcessText();
    ResetTypewriter();
}

void TextComponent::SetTextDynamic(const char* text)
{
    // Without a key the text belongs to no database entry. Serialize stores the key and not the
    // text, so a text set here is not archived.
    mTextKey.clear();
    mText = text != nullptr ? text : "";
    ProcessText();
    ResetTypewriter();
}

// Rebuilds everything derived from the text. With no loaded font it returns before touching
// anything, so the previous pages stay; otherwise the old results go first, and an empty text, a
// size of 0 or less or a box of 0 by 0 leaves them empty. Clearing mCachedValues makes the next
// UpdateVariables read the variables again.
void TextComponent::ProcessText()
{
    if (!mFont.Valid() || !mFont->Loaded()) {
        return;
    }
    MarkAsChanged();
    mCodePoints.clear();
    mPages.Clear();
    mStyles.clear();
    mCachedValues.clear();
    mVariableReferences.clear();
    // The old sounds stay held until the new set exists, so a sound both use is never unloaded.
    std::set<Handle<SoundAsset>> previous;
    previous.swap(mVoiceOvers);
    if (!mText.empty() && mFontSize > 0 && !(mBoxSize.x == 0.0f && mBoxSize.y == 0.0f)) {
        ParseAndLayOut();
    }
}

void TextComponent::ParseAndLayOut()
{
    TextMarkupParser::DecodeUtf8(mText.data(), mText.size(), mCodePoints);
    // Marker 0 selects no list entry, so GetStyle(0) yields the box's own colour and keystroke
    // delay as the style parsing starts from. mContextObject is set just while UpdateVariables
    // runs and is empty on other calls.
    TextMarkupParser::Parse(mCodePoints, mStyles, mVariableReferences, mContextObject, GetStyle(0), GetPool());
    for (const Style& style : mStyles) {
        if (style.voiceOver.Valid()) {
            mVoiceOvers.insert(style.voiceOver);
        }
    }
    TextLayout::Settings settings;
    settings.font = mFont.Get();
    settings.fontSize = mFontSize;
    // The padding is taken off both sides: a width of 300 with padding 10 leaves 280 for the text.
    settings.width = mBoxSize.x - 2.0f * mPadding;
    settings.height = mBoxSize.y - 2.0f * mPadding;
    settings.shrinkToFit = mShrinkToFit;
    settings.minimumFontSize = mMinimumFontSize;
    TextLayout(settings, mStyles).Run(mCodePoints, mPages);
}

// Lays the text out again when a variable it shows has changed. The first call after a ProcessText
// finds no cached values, so it parses once more, now with the object at hand, and notes the
// values. Later calls compare: a cached 5 that now reads 6 triggers ProcessText, which empties the
// cache, and the call after that notes the 6.
void TextComponent::UpdateVariables(const Handle<GameObject>& object)
{
    mContextObject = object;
    if (!mVariableReferences.empty()) {
        if (mCachedValues.empty()) {
            ProcessText();
            for (const ValueReference& reference : mVariableReferences) {
                mCachedValues.push_back(reference.Get(GetPool()));
            }
            MarkAsChanged();
        } else {
            for (size_t i = 0; i < mVariableReferences.size() && i < mCachedValues.size(); ++i) {
                const float now = float(mVariableReferences[i].Get(GetPool()));
                if (std::fabs(now - float(mCachedValues[i])) >= kValueTolerance) {
                    ProcessText();
                    MarkAsChanged();
                    // ProcessText has rebuilt the reference list and emptied the cache the loop
                    // runs over, and one change is enough.
                    break;
                }
            }
        }
    }
    mContextObject.Clear();
}

// Parses the text into local lists to find the sounds it names, without a box or a layout. The
// result starts empty even for a null text, and a sound named by several styles appears several
// times, unlike in mVoiceOvers.
void TextComponent::ScanTextForAssetReferences(const char* text, std::vector<Handle<Asset>>& out, int32_t pool)
{
    out.clear();
    if (text == nullptr) {
        return;
    }
    std::vector<int32_t> codePoints;
    TextMarkupParser::DecodeUtf8(text, std::strlen(text), codePoints);
    std::vector<Style> styles;
    std::vector<ValueReference> references;
    TextMarkupParser::Parse(codePoints, styles, references, Handle<GameObject>(), Style{}, pool);
    for (const Style& style : styles) {
        if (style.voiceOver.Valid()) {
            out.push_back(style.voiceOver);
        }
    }
}

// Settings -------------------------------------------------------------------

void TextComponent::SetFont(const Handle<FontAsset>& font)
{
    if (mFont.Get() == font.Get()) {
        return;
    }
    mFont = font;
    if (mFontReceiver.Valid()) {
        Handle<EventManager> events = RootServices::Of<EventManager>(GetPool());
        if (events.Valid()) {
            // The receiver is taken off before its font changes and put back afterwards. With an
            // empty font it stays unsubscribed, and the pages laid out with the old font remain.
            events->Unsubscribe(mFontReceiver);
        }
        mFontReceiver->SetFont(font);
        mFontReceiver->SetComponentId(GetUniqueID());
        if (events.Valid() && font.Valid()) {
            events->Subscribe(mFontReceiver);
        }
    }
    if (mFont.Valid()) {
        ProcessText();
    }
}

void TextComponent::SetFontSize(int32_t size)
{
    if (size != mFontSize) {
        mFontSize = size;
        ProcessText();
    }
}

bool TextComponent::SetTextBoxSize(const Vector2& size)
{
    const Vector2 previous = mBoxSize;
    mBoxSize = Vector2{std::floor(size.x), std::floor(size.y)};
    // The size as passed in, before rounding, is compared with the stored one. From 200 by 100, a
    // width of 200.3 gives 0.09 and counts as unchanged, while 201 gives 1 and has the text laid
    // out again.
    const Vector2 moved = size - previous;
    if (moved.Dot(moved) <= kBoxSizeTolerance) {
        return false;
    }
    ProcessText();
    // As the text's own stamp: a change after this frame's drawing is one
    // the next frame sees.
    mBoxChangedStamp = std::max(CurrentFrame(), mRenderedStamp + 1);
    return true;
}

void TextComponent::SetDefaultColor(const Color& color)
{
    if (ColorsDiffer(color, mTextColor)) {
        mTextColor = color;
        MarkAsChanged();
    }
}

// Layout queries -------------------------------------------------------------

TextComponent::Style TextComponent::GetStyle(int32_t marker) const
{
    // Marker -1 is entry 0, -3 is entry 2. The 64-bit type keeps the negation of the smallest
    // int32_t from overflowing. A marker of 0 or more, or one beyond the list, gets the box's own
    // style.
    const int64_t index = -int64_t(marker) - 1;
    if (marker < 0 && index < int64_t(mStyles.size())) {
        return mStyles[size_t(index)];
    }
    Style style;
    style.color = mTextColor;
    style.delay = float(mKeystrokeDelay.Get(GetPool()));
    return style;
}

TextComponent::Style TextComponent::GetStyleForPage(int32_t page) const
{
    if (page < 0 || page >= mPages.Count()) {
        return GetStyle(0);
    }
    return GetStyle(mPages.startStyles[size_t(page)]);
}

// A page outside the range gives the end of the text, so the offset of page + 1 is the end of a
// page for the last one too. With starts 0 and 40 and 65 code points, page 0 ends at 40 and page 1
// at 65.
int32_t TextComponent::GetOffsetForPage(int32_t page) const
{
    if (page < 0 || page >= mPages.Count()) {
        return int32_t(mCodePoints.size());
    }
    return mPages.starts[size_t(page)];
}

float TextComponent::GetPageHeight(int32_t page) const
{
    if (page < 0 || page >= mPages.Count()) {
        return 0.0f;
    }
    return float(mPages.heights[size_t(page)]);
}

// Pages and typewriter -------------------------------------------------------

void TextComponent::SetPage(int32_t page)
{
    // The revealed counts belong to the page shown and start over, while mTypewriterPosition
    // counts through the whole text and stays where it is.
    if (page == mCurrentPage) {
        return;
    }
    mCurrentPage = page;
    MarkAsChanged();
    mRevealedCount = 0;
    mRevealedBoldCount = 0;
    mTypewriterTimer = 0.0f;
    mTypewriterStep = 0.0f;
}

// Goes back to the start of the text and to marker 0, the box's own style. With the timer at 0, a
// time step above zero makes the first character due.
void TextComponent::ResetTypewriter()
{
    mCurrentPage = 0;
    mTypewriterPosition = 0;
    mRevealedCount = 0;
    mRevealedBoldCount = 0;
    mTypewriterTimer = 0.0f;
    mTypewriterStep = 0.0f;
    mCurrentStyleMarker = 0;
    MarkAsChanged();
}

bool TextComponent::AdvanceTypewriterTime(float seconds)
{
    mTypewriterTimer -= seconds;
    return mTypewriterTimer < 0.0f;
}

// Passes over whitespace and markers up to the next visible character or the page end. A marker
// takes effect as it is passed, so the last one decides the style, while the waits of several add
// up for the caller.
void TextComponent::SkipInvisible(int32_t pageEnd, float& waits)
{
    const int32_t count = int32_t(mCodePoints.size());
    while (mTypewriterPosition < count && mTypewriterPosition < pageEnd) {
        const int32_t c = mCodePoints[size_t(mTypewriterPosition)];
        if (c < 0) {
            mCurrentStyleMarker = c;
            const float wait = GetStyle(c).wait;
            if (wait > 0.0f) {
                waits += wait;
            }
        } else if (!TextMarkup::IsWhitespace(c)) {
            return;
        }
        ++mTypewriterPosition;
    }
}

// Reveals one visible character and sets the time until the next. Take 'i', a space, marker -1 and
// 'y', where the marked style has a wait of 0.5 and a delay of 0.1: the call reveals 'i', passes
// the space and the marker, stops before 'y' and sets the timer to 0.6. With nothing but
// whitespace and markers left on the page, the position moves to its end, the timer keeps its
// value and the result is false.
bool TextComponent::AdvanceCharacter()
{
    const int32_t pageEnd = GetOffsetForPage(mCurrentPage + 1);
    float waits = 0.0f;
    SkipInvisible(pageEnd, waits);
    const int32_t p = mTypewriterPosition;
    const bool revealed = p < pageEnd;
    if (revealed) {
        mTypewriterPosition = p + 1;
        ++mRevealedCount;
        // Read before the second skip, which may pass a marker that already belongs to the
        // following character.
        if (GetStyle(mCurrentStyleMarker).bold) {
            ++mRevealedBoldCount;
        }
    }
    // Whitespace and markers right after the character appear with it.
    SkipInvisible(pageEnd, waits);
    if (revealed) {
        mTypewriterTimer = mTypewriterStep = waits + GetStyle(mCurrentStyleMarker).delay;
    }
    return revealed;
}

bool TextComponent::CurrentPageComplete() const
{
    return mTypewriterPosition >= GetOffsetForPage(mCurrentPage + 1);
}

void TextComponent::SnapToEndOfPage()
{
    // Going through AdvanceCharacter keeps the counts and the style as if the page had been typed.
    // A call either moves the position on or returns false, so the loop ends.
    while (!CurrentPageComplete() && AdvanceCharacter()) {
    }
}

bool TextComponent::ShouldSkipToNextPage() const
{
    // Looks at the code point last passed. Position 0 has none before it, and the upper bound
    // matters because the position can come from an archive and may not fit the text.
    return mTypewriterPosition > 0 && size_t(mTypewriterPosition) <= mCodePoints.size() &&
           mCodePoints[size_t(mTypewriterPosition) - 1] == kClearBreak;
}

bool TextComponent::AllTextShown() const
{
    return size_t(mTypewriterPosition) >= mCodePoints.size();
}

// A change in a frame that was already drawn must count as newer: drawn in frame 10 and changed
// later in frame 10, the stamp becomes 11. With plain frame numbers both would be 10.
void TextComponent::MarkAsChanged()
{
    mChangedStamp = std::max(CurrentFrame(), mRenderedStamp + 1);
}

void TextComponent::MarkAsRendered()
{
    mRenderedStamp = CurrentFrame();
}

// Archive --------------------------------------------------------------------

int32_t TextComponent::Serialize(const Handle<Archive>& archive, int32_t parent, bool)
{
    const int32_t entry = AddMarkerEntry(archive, parent);
    if (entry < 0) {
        return entry;
    }
    Archive& a = *archive;
    // A field at the value a missing child reads as writes none. The size
    // always does (without it the entry reads as an old record), and so do
    // the box, whose missing child keeps what the component had, and the
    // key, whose presence restarts the page and the typewriter.
    AddChildValue(a, 'SIZE', entry, mFontSize);
    const float box[2] = {mBoxSize.x, mBoxSize.y};
    AddChildValue(a, 'TBOX', entry, box);
    AddChildValueUnless(a, 'JUST', entry, mJustification, 0);
    AddChildValueUnless(a, 'ALGN', entry, mVerticalAlignment, 0);
    AddChildValueUnless(a, 'PAGE', entry, mCurrentPage, 0);
    AddChildValueUnless(a, 'PADD', entry, mPadding, 0.0f);
    AddChildFlagIfSet(a, 'ANIM', entry, mTypeOut);
    AddChildValueUnless(a, 'CHAR', entry, mTypewriterPosition, 0);
    AddChildValueUnless(a, 'STYL', entry, mCurrentStyleMarker, 0);
    AddChildValueUnless(a, 'CONT', entry, mRevealedCount, 0);
    AddChildValueUnless(a, 'BOLD', entry, mRevealedBoldCount, 0);
    AddChildReferenceUnless(a, 'SPED', entry, mKeystrokeDelay, 0.0);
    AddChildValueUnless(a, 'COLR', entry, mTextColor, kOpaqueBlack);
    AddChildFlagIfSet(a, 'FADE', entry, mFadeIn);
    AddChildReferenceUnless(a, 'FSPD', entry, mFadeTime, 0.0);
    // The details are written just with their flag set; otherwise the reader falls back on black,
    // 135 and 2 for the shadow and on black and 1 for the outline.
    if (mLegacy.shadow) {
        AddChildFlag(a, 'SHDW', entry, true);
        AddChildValue(a, 'SCLR', entry, mLegacy.shadowColor);
        AddChildValue(a, 'SANG', entry, mLegacy.shadowAngle);
        AddChildValue(a, 'DIST', entry, mLegacy.shadowDistance);
    }
    if (mLegacy.outline) {
        AddChildFlag(a, 'OUTL', entry, true);
        AddChildValue(a, 'OUTC', entry, mLegacy.outlineColor);
        AddChildValue(a, 'OUTT', entry, mLegacy.outlineWidth);
    }
    AddChildValueUnless(a, 'TCCO', entry, mCursorObject.Valid() ? mCursorObject->GetValue() : uint64_t(0),
                        uint64_t(GameObjectReference::kNone));
    AddChildValueUnless(a, 'TCCD', entry, mCursorBlinkDelay, kDefaultBlinkDelay);
    AddChildReferenceUnless(a, 'KSND', entry, mKeySoundLevel, 1.0);
    AddChildFlagIfSet(a, 'TXED', entry, mAllowTextInput);
    AddChildFlagIfSet(a, 'TCSF', entry, mShrinkToFit);
    AddChildValueUnless(a, 'TCMT', entry, mMinimumFontSize, 0);
    // These three are written in any case, with "none" or an empty string for what is not set.
    AddText(a, 'TXFP', entry, AssetPathOrNone(mFont));
    AddText(a, 'TXST', entry, mTextKey.c_str());
    AddText(a, 'TXKS', entry, AssetPathOrNone(mKeySound));
    return entry;
}

// Assigns the members directly, with no layout or change stamp; that is left to the font and key
// Deserialize applies afterwards. The record must hold Legacy::kSize bytes.
void TextComponent::ApplyLegacyRecord(const uint8_t* record)
{
    mFontSize = ReadAt<int32_t>(record, Legacy::kFontSize);
    mBoxSize = Vector2{ReadAt<float>(record, Legacy::kBox), ReadAt<float>(record, Legacy::kBox + 4)};
    mCurrentPage = ReadAt<int32_t>(record, Legacy::kPage);
    mTypeOut = record[Legacy::kTypeOut] != 0;
    mTypewriterPosition = ReadAt<int32_t>(record, Legacy::kPosition);
    mRevealedCount = ReadAt<int32_t>(record, Legacy::kRevealed);
    mCurrentStyleMarker = ReadAt<int32_t>(record, Legacy::kStyle);
    const auto delay = ReadAt<ValueReference::Info>(record, Legacy::kDelay);
    mKeystrokeDelay.DeserializeFromInfo(&delay, GetPool());
    mTextColor = ReadAt<Color>(record, Legacy::kColor);
    mFadeIn = record[Legacy::kFade] != 0;
    const auto fadeTime = ReadAt<ValueReference::Info>(record, Legacy::kFadeTime);
    mFadeTime.DeserializeFromInfo(&fadeTime, GetPool());
}

// Sets a default before reading the child, since a missing child leaves the variable as it is. The
// defaults must match the values Serialize leaves out: a blink delay of 0.4 is not written and has
// to come back as 0.4. The box starts from its present size instead.
void TextComponent::ReadTaggedEntry(const Archive& a, int32_t entry)
{
    mFontSize = kDefaultStoredSize;
    ReadChildValue(a, 'SIZE', entry, mFontSize);
    float box[2] = {mBoxSize.x, mBoxSize.y};
    ReadChildValue(a, 'TBOX', entry, box);
    mBoxSize = Vector2{box[0], box[1]};
    int32_t* zeroed[] = {&mJustification, &mVerticalAlignment, &mCurrentPage, &mTypewriterPosition,
                         &mCurrentStyleMarker, &mRevealedCount, &mRevealedBoldCount};
    // Paired by position with the members above: 'JUST' fills mJustification, 'CHAR' the
    // typewriter position, 'BOLD' the count of bold characters.
    const int32_t tags[] = {'JUST', 'ALGN', 'PAGE', 'CHAR', 'STYL', 'CONT', 'BOLD'};
    for (size_t i = 0; i < std::size(tags); ++i) {
        *zeroed[i] = 0;
        ReadChildValue(a, tags[i], entry, *zeroed[i]);
    }
    mPadding = 0.0f;
    ReadChildValue(a, 'PADD', entry, mPadding);
    mTypeOut = ReadChildFlag(a, 'ANIM', entry, false);
    mFadeIn = ReadChildFlag(a, 'FADE', entry, false);
    mLegacy.shadow = ReadChildFlag(a, 'SHDW', entry, false);
    mLegacy.outline = ReadChildFlag(a, 'OUTL', entry, false);
    mAllowTextInput = ReadChildFlag(a, 'TXED', entry, false);
    mShrinkToFit = ReadChildFlag(a, 'TCSF', entry, false);
    mKeystrokeDelay = ReadChildReference(a, 'SPED', entry, 0.0, GetPool());
    mFadeTime = ReadChildReference(a, 'FSPD', entry, 0.0, GetPool());
    mKeySoundLevel = ReadChildReference(a, 'KSND', entry, 1.0, GetPool());
    mTextColor = mLegacy.shadowColor = mLegacy.outlineColor = kOpaqueBlack;
    ReadChildValue(a, 'COLR', entry, mTextColor);
    ReadChildValue(a, 'SCLR', entry, mLegacy.shadowColor);
    ReadChildValue(a, 'OUTC', entry, mLegacy.outlineColor);
    mLegacy.shadowAngle = 135.0f;
    ReadChildValue(a, 'SANG', entry, mLegacy.shadowAngle);
    mLegacy.shadowDistance = 2.0f;
    ReadChildValue(a, 'DIST', entry, mLegacy.shadowDistance);
    mLegacy.outlineWidth = 1.0f;
    ReadChildValue(a, 'OUTT', entry, mLegacy.outlineWidth);
    uint64_t cursor = GameObjectReference::kNone;
    ReadChildValue(a, 'TCCO', entry, cursor);
    if (mCursorObject.Valid()) {
        mCursorObject->SetValue(cursor);
    }
    mCursorBlinkDelay = kDefaultBlinkDelay;
    ReadChildValue(a, 'TCCD', entry, mCursorBlinkDelay);
    mMinimumFontSize = 0;
    ReadChildValue(a, 'TCMT', entry, mMinimumFontSize);
}

void TextComponent::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid()) {
        return;
    }
    const Archive& a = *archive;
    // Newer entries are known by their 'SIZE' child. An older one keeps its settings in the
    // payload of the entry itself.
    if (a.FindChildIDByType('SIZE', entry) < 0) {
        if (const uint8_t* record = GetArchivePayload(a, entry, Legacy::kSize); record != nullptr) {
            ApplyLegacyRecord(record);
        }
        mLegacy = LegacyOutline{};
        mKeySoundLevel = ValueReference(1.0);
        mRevealedBoldCount = 0;
        mJustification = kLeft;
        mVerticalAlignment = kTop;
        if (mCursorObject.Valid()) {
            mCursorObject->SetValue(GameObjectReference::kNone);
        }
        mShrinkToFit = false;
        mMinimumFontSize = 0;
    } else {
        ReadTaggedEntry(a, entry);
    }
    // The settings have to be in place by now, because SetFont and SetTextKey lay the text out
    // with them.
    Handle<AssetDatabase> assets = RootServices::Of<AssetDatabase>(GetPool());
    const int32_t fontEntry = a.FindChildIDByType('TXFP', entry);
    if (const std::string path = GetArchiveText(a, fontEntry); fontEntry >= 0 && path != kNoAsset && assets.Valid()) {
        SetFont(assets->LoadAsset<FontAsset>(path.c_str(), false));
    }
    if (const int32_t keyEntry = a.FindChildIDByType('TXST', entry); keyEntry >= 0) {
        // Goes back to the first page; an entry without this child keeps the page and typewriter
        // position read above.
        SetTextKey(GetArchiveText(a, keyEntry).c_str());
    }
    const int32_t soundEntry = a.FindChildIDByType('TXKS', entry);
    if (const std::string path = GetArchiveText(a, soundEntry); soundEntry >= 0 && path != kNoAsset) {
        LoadKeySound(path.c_str());
    }
}

void TextComponent::LoadKeySound(const char* path)
{
    Handle<AssetDatabase> assets = RootServices::Of<AssetDatabase>(GetPool());
    Handle<SoundAsset> sound = assets.Valid() ? assets->LoadAsset<SoundAsset>(path, false) : Handle<SoundAsset>();
    // A sound that cannot be loaded leaves the former one in place.
    if (sound.Valid()) {
        mKeySound = sound;
    }
}

// Cells ----------------------------------------------------------------------

void TextComponent::FillFields(FieldInstance* cells)
{
    const int32_t pool = GetPool();
    cells[kCellFont].value.text = mFont.Valid() ? mFont->GetPath() : nullptr;
    cells[kCellSize].value.intValue = mFontSize;
    cells[kCellBoxWidth].value.floatValue = mBoxSize.x;
    cells[kCellBoxHeight].value.floatValue = mBoxSize.y;
    cells[kCellJustification].value.intValue = mJustification;
    cells[kCellAlignment].value.intValue = mVerticalAlignment;
    cells[kCellPadding].value.floatValue = mPadding;
    cells[kCellColor].value.color[0] = mTextColor.r;
    cells[kCellColor].value.color[1] = mTextColor.g;
    cells[kCellColor].value.color[2] = mTextColor.b;
    cells[kCellColor].value.color[3] = mTextColor.a;
    cells[kCellTypeOut].value.boolValue = mTypeOut ? 1 : 0;
    mKeystrokeDelay.InitFieldInstance(cells[kCellDelay], sFields[kCellDelay]);
    cells[kCellCursor].value.objectID = GetObjectIDFromReference(mCursorObject, pool);
    cells[kCellBlink].value.floatValue = mCursorBlinkDelay;
    cells[kCellTextInput].value.boolValue = mAllowTextInput ? 1 : 0;
    cells[kCellShrink].value.boolValue = mShrinkToFit ? 1 : 0;
    cells[kCellMinimumSize].value.intValue = mMinimumFontSize;
    cells[kCellFade].value.boolValue = mFadeIn ? 1 : 0;
    mFadeTime.InitFieldInstance(cells[kCellFadeTime], sFields[kCellFadeTime]);
    cells[kCellKeySound].value.text = mKeySound.Valid() ? mKeySound->GetPath() : nullptr;
    mKeySoundLevel.InitFieldInstance(cells[kCellKeySoundLevel], sFields[kCellKeySoundLevel]);
    Handle<TextDatabase> database = TextDatabaseKeys::Current(pool);
    // Without a database this is -1, which ApplyFields takes as no choice, so the key stays.
    cells[kCellKey].value.intValue = database.Valid() ? database->GetKeyIndex(mTextKey.c_str()) : -1;
    // Points into mText, so the cell is good until the text changes.
    cells[kCellText].value.text = mText.c_str();
}

// Applies the inspector's values. Padding, shrinking and minimum size are simply assigned, because
// the closing SetTextKey lays the text out again with them. That call also takes the box back to
// the first page and the start of its typewriter.
void TextComponent::ApplyFields(const FieldInstance* cells)
{
    const int32_t pool = GetPool();
    Handle<AssetDatabase> assets = RootServices::Of<AssetDatabase>(pool);
    if (const char* path = cells[kCellFont].value.text; path != nullptr && path[0] != '\0' && assets.Valid()) {
        if (Handle<FontAsset> font = assets->LoadAsset<FontAsset>(path, true); font.Valid()) {
            SetFont(font);
        }
    }
    SetFontSize(cells[kCellSize].value.intValue);
    mJustification = cells[kCellJustification].value.intValue;
    mVerticalAlignment = cells[kCellAlignment].value.intValue;
    SetTextBoxSize(Vector2{cells[kCellBoxWidth].value.floatValue, cells[kCellBoxHeight].value.floatValue});
    const float padding = cells[kCellPadding].value.floatValue;
    if (std::fabs(padding - mPadding) >= kValueTolerance) {
        mPadding = padding;
        MarkAsChanged();
    }
    const float* rgba = cells[kCellColor].value.color;
    SetDefaultColor(Color{rgba[0], rgba[1], rgba[2], rgba[3]});
    mTypeOut = cells[kCellTypeOut].value.boolValue != 0;
    mKeystrokeDelay.UpdateByFieldInstance(cells[kCellDelay], sFields[kCellDelay], pool);
    // Applied just when the cell is marked as modified, so an untouched cell leaves the reference
    // as it is.
    if (cells[kCellCursor].modified != 0) {
        SetGameObjectReferenceFromObjectID(mCursorObject, cells[kCellCursor].value.objectID);
    }
    mCursorBlinkDelay = cells[kCellBlink].value.floatValue;
    mFadeIn = cells[kCellFade].value.boolValue != 0;
    mFadeTime.UpdateByFieldInstance(cells[kCellFadeTime], sFields[kCellFadeTime], pool);
    if (const char* path = cells[kCellKeySound].value.text; path != nullptr && path[0] != '\0') {
        LoadKeySound(path);
    } else {
        // An empty path removes the key sound, whereas an empty font path above keeps the present
        // font.
        mKeySound.Clear();
    }
    mKeySoundLevel.UpdateByFieldInstance(cells[kCellKeySoundLevel], sFields[kCellKeySoundLevel], pool);
    mAllowTextInput = cells[kCellTextInput].value.boolValue != 0;
    mShrinkToFit = cells[kCellShrink].value.boolValue != 0;
    mMinimumFontSize = cells[kCellMinimumSize].value.intValue;

    Handle<TextDatabase> database = TextDatabaseKeys::Current(pool);
    // An index naming no key of the project's own database is a key only a
    // fallback holds (a new box's "Lorem Ipsum"): it stays, so a typed text
    // lands under it instead of blanking the box.
    std::string key = mTextKey;
    const int32_t index = cells[kCellKey].value.intValue;
    if (database.Valid() && index >= 0 && size_t(index) < database->GetKeyList().size()) {
        key = database->GetKeyList()[size_t(index)];
    }
    const char* text = cells[kCellText].value.text;
    if (database.Valid() && !key.empty() && text != nullptr && text[0] != '\0') {
        // The text cell still shows the text of the key the box had. It is therefore stored when
        // the key is unchanged; after a switch it is dropped, and a key the database lacks is
        // created with an empty text.
        if (key == mTextKey) {
            // Only a typed change is written: the text a fallback shows,
            // written back, would add its key to the project's own database.
            if (std::string(database->GetText(key.c_str())) != text) {
                database->SetText(key.c_str(), text);
                if (mFont.Valid()) {
                    MarkAsChanged();
                }
            }
        } else if (!database->Exists(key.c_str())) {
            database->SetText(key.c_str(), "");
        }
    }
    SetTextKey(key.c_str());
}

} // namespace KS
