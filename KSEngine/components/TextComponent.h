#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "assets/FontAsset.h"
#include "assets/SoundAsset.h"
#include "components/TextLayout.h"
#include "components/TextStyle.h"
#include "core/Color.h"
#include "core/Handle.h"
#include "core/Object.h"
#include "core/Vector2.h"
#include "data/GameObjectReference.h"
#include "data/ValueReference.h"
#include "scene/TypedComponent.h"

namespace KS {

class Asset;
class GameObject;

// A text box: a text (from a key of the current text database, or literal)
// turned into pages of laid-out code points inside a box centred on its
// object, revealed character by character like a typewriter. The markup
// parser (TextMarkupParser) and the layout (TextLayout) fill the stream and
// the pages; the text processor draws them.
//
// The stream holds code points, style markers -(k + 1) selecting styles[k]
// (0 and markers out of range select the default style), 10 line breaks, 12
// page breaks that wait for the player and 23 ones that go on by themselves.
//
// Main thread only.
class TextComponent : public TypedComponent<'TEXT'> {
public:
    using Style = TextStyle;
    class TextKeyChangedEventReceiver;
    class FontChangedEventReceiver;

    enum Justification : int32_t { kLeft, kCenter, kRight };
    enum VerticalAlignment : int32_t { kTop, kMiddle, kBottom };

    static constexpr int32_t kLineBreak = 10;
    static constexpr int32_t kPageBreak = 12;
    static constexpr int32_t kClearBreak = 23;

    static Object* Factory(int32_t pool);
    // The live text box of that unique id; null when it has gone.
    static Handle<TextComponent> FindByUniqueID(uint64_t id);

    void Init() override;
    void Shutdown() override;
    const StructDescription* Describe() const override;
    FieldInstance* GetInfo(bool copy) override;
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) override;
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

    // Texts ------------------------------------------------------------------

    // Shows the key's text of the current text database ("" when no database
    // has it) from page 0 with the typewriter restarted.
    void SetTextKey(const char* key);
    // Shows a literal text and forgets the key.
    void SetTextDynamic(const char* text);
    const std::string& GetTextKey() const { return mTextKey; }
    const std::string& GetText() const { return mText; }

    // Re-parses and re-lays out the whole text; nothing without a loaded font.
    void ProcessText();
    // Lays the text out again, with the object as the scope of its
    // variables, when a variable it shows has changed.
    void UpdateVariables(const Handle<GameObject>& object);
    // The voice-over sounds the markup of a text names, in style order.
    static void ScanTextForAssetReferences(const char* text, std::vector<Handle<Asset>>& out, int32_t pool);

    // Settings ---------------------------------------------------------------

    void SetFont(const Handle<FontAsset>& font);
    const Handle<FontAsset>& GetFont() const { return mFont; }
    void FontChanged() { ProcessText(); }
    void SetFontSize(int32_t size);
    int32_t GetFontSize() const { return mFontSize; }
    // Stored floored; true, re-laid out, when it moved by more than 0.1 squared.
    bool SetTextBoxSize(const Vector2& size);
    const Vector2& GetTextBoxSize() const { return mBoxSize; }
    // The colour of text outside colour markup; its alpha is the text's opacity.
    const Color& GetDefaultColor() const { return mTextColor; }
    void SetDefaultColor(const Color& color);
    int32_t GetJustification() const { return mJustification; }
    void SetJustification(int32_t justification) { mJustification = justification; }
    int32_t GetVerticalAlignment() const { return mVerticalAlignment; }
    void SetVerticalAlignment(int32_t alignment) { mVerticalAlignment = alignment; }
    float GetPadding() const { return mPadding; }
    void SetPadding(float padding) { mPadding = padding; }
    bool GetShrinkToFit() const { return mShrinkToFit; }
    void SetShrinkToFit(bool on) { mShrinkToFit = on; }
    int32_t GetMinimumFontSize() const { return mMinimumFontSize; }
    void SetMinimumFontSize(int32_t size) { mMinimumFontSize = size; }
    bool GetTypeOut() const { return mTypeOut; }
    void SetTypeOut(bool on) { mTypeOut = on; }
    ValueReference& GetKeystrokeDelay() { return mKeystrokeDelay; }
    bool GetFadeIn() const { return mFadeIn; }
    void SetFadeIn(bool on) { mFadeIn = on; }
    ValueReference& GetFadeTime() { return mFadeTime; }
    const Handle<SoundAsset>& GetKeySound() const { return mKeySound; }
    void SetKeySound(const Handle<SoundAsset>& sound) { mKeySound = sound; }
    ValueReference& GetKeySoundLevel() { return mKeySoundLevel; }
    const Handle<GameObjectReference>& GetCursorObject() const { return mCursorObject; }
    float GetCursorBlinkDelay() const { return mCursorBlinkDelay; }
    bool GetAllowTextInput() const { return mAllowTextInput; }
    void SetAllowTextInput(bool on) { mAllowTextInput = on; }
    const Color& GetTint() const { return mTint; }
    void SetTint(const Color& tint) { mTint = tint; }

    // Legacy outline and shadow of older files, moved once into an outline component.
    struct LegacyOutline {
        bool shadow = false;
        Color shadowColor = Color::BLACK;
        float shadowDistance = 2.0f;
        float shadowAngle = 135.0f;  // degrees
        bool outline = false;
        Color outlineColor = Color::BLACK;
        float outlineWidth = 1.0f;
    };
    LegacyOutline& GetLegacyOutline() { return mLegacy; }

    // Layout -----------------------------------------------------------------

    const std::vector<int32_t>& GetCodePoints() const { return mCodePoints; }
    const std::vector<Style>& GetStyles() const { return mStyles; }
    const TextPages& GetPages() const { return mPages; }
    int32_t GetPageCount() const { return mPages.Count(); }
    const std::set<Handle<SoundAsset>>& GetVoiceOverSounds() const { return mVoiceOvers; }
    const std::vector<ValueReference>& GetVariableReferences() const { return mVariableReferences; }

    // The style of a marker; the default style for 0 and markers out of range.
    Style GetStyle(int32_t marker) const;
    Style GetStyleForPage(int32_t page) const;
    // The page's first code point; the code point count out of range.
    int32_t GetOffsetForPage(int32_t page) const;
    float GetPageHeight(int32_t page) const;

    // Pages and typewriter ---------------------------------------------------

    int32_t GetCurrentPage() const { return mCurrentPage; }
    void SetPage(int32_t page);
    void ResetTypewriter();
    // True when the timer fell below 0.
    bool AdvanceTypewriterTime(float seconds);
    // Reveals the next visible character of the current page; false when none is left.
    bool AdvanceCharacter();
    bool CurrentPageComplete() const;
    void SnapToEndOfPage();
    // The page ended at a "c" tag and turns without a click.
    bool ShouldSkipToNextPage() const;
    bool AllTextShown() const;
    int32_t GetTypewriterPosition() const { return mTypewriterPosition; }
    int32_t GetRevealedCount() const { return mRevealedCount; }
    int32_t GetRevealedBoldCount() const { return mRevealedBoldCount; }
    float GetTypewriterTimer() const { return mTypewriterTimer; }
    float GetTypewriterStep() const { return mTypewriterStep; }
    int32_t GetCurrentStyleMarker() const { return mCurrentStyleMarker; }

    // Change stamps (frame numbers) ------------------------------------------

    void MarkAsChanged();
    void MarkAsRendered();
    bool ChangedSinceLastRender() const { return mRenderedStamp < mChangedStamp; }
    bool TextBoxChangedSinceLastRender() const { return mRenderedStamp < mBoxChangedStamp; }
    int32_t GetChangedStamp() const { return mChangedStamp; }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    int32_t CurrentFrame() const;
    // From the text, with mContextObject as the scope of variables.
    void ParseAndLayOut();
    void ApplyLegacyRecord(const uint8_t* record);
    void ReadTaggedEntry(const Archive& archive, int32_t entry);
    void LoadKeySound(const char* path);
    // Moves the typewriter past style markers and whitespace up to the page end, summing waits.
    void SkipInvisible(int32_t pageEnd, float& waits);

    Handle<FontAsset> mFont;
    int32_t mFontSize = 0;  // pixels
    Color mTextColor = Color::WHITE;
    Vector2 mBoxSize;  // object units, whole
    int32_t mJustification = kLeft;
    int32_t mVerticalAlignment = kTop;
    std::string mTextKey;  // empty after SetTextDynamic
    std::string mText;     // UTF-8 source, markup included
    std::vector<int32_t> mCodePoints;
    std::vector<Style> mStyles;
    TextPages mPages;
    int32_t mCurrentPage = 0;
    int32_t mChangedStamp = 0;
    int32_t mRenderedStamp = -1;
    int32_t mBoxChangedStamp = -1;
    bool mTypeOut = true;
    int32_t mTypewriterPosition = 0;  // code points revealed from the stream's start
    int32_t mRevealedCount = 0;       // glyphs revealed on the current page
    int32_t mRevealedBoldCount = 0;   // of those, the bold ones
    float mTypewriterTimer = 0.0f;    // seconds before the next character
    float mTypewriterStep = 0.0f;     // the timer's start value at the last reveal
    int32_t mCurrentStyleMarker = 0;
    ValueReference mKeystrokeDelay{0.1};  // seconds per character
    bool mFadeIn = false;
    ValueReference mFadeTime{0.1};  // seconds to full opacity
    Handle<SoundAsset> mKeySound;
    ValueReference mKeySoundLevel{1.0};  // 0..1
    LegacyOutline mLegacy;
    float mPadding = 0.0f;
    Handle<GameObjectReference> mCursorObject;
    float mCursorBlinkDelay = 0.4f;  // seconds per blink phase
    bool mAllowTextInput = false;
    bool mShrinkToFit = false;
    int32_t mMinimumFontSize = 0;  // pixels
    Handle<TextKeyChangedEventReceiver> mTextKeyReceiver;
    Handle<FontChangedEventReceiver> mFontReceiver;
    Color mTint = Color::WHITE;
    Handle<GameObject> mContextObject;  // only while UpdateVariables runs
    std::vector<ValueReference> mVariableReferences;
    std::vector<double> mCachedValues;
    std::set<Handle<SoundAsset>> mVoiceOvers;  // held so they stay loaded
};

} // namespace KS
