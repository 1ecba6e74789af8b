#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "actions/TypedAction.h"
#include "assets/Asset.h"
#include "data/GameObjectReference.h"

namespace KS {

class GameObject;
class InputManager;
class TextComponent;

// Runs a text box page by page: a click, Space or Return in a later frame
// than the one it started in finishes typing the page at once, turns to the
// next page, or after the last page ends the action. Pages that end in a
// clearing break turn by themselves once typed. An optional object is shown
// while the box waits for the player. With block clicks the target's
// identifier is an exclusive mouse receiver while the action runs; it is
// taken off the list whenever the action ends, however it ends.
class PaginateTextAction : public TypedAction<PaginateTextAction, 'ATPG'> {
public:
    static const ActionDescription sDescription;

    void Init() override;
    // Takes back the receiver it still lists.
    void Shutdown() override;
    void Run() override;
    void Update() override;
    bool Blocking() const override { return mWait; }
    bool Complete() const override { return mComplete; }

    // An entry with a one-byte payload and one child per setting.
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const override;
    // Also reads the 32-byte record of older files.
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;
    Handle<StringObject> GetSummary() override;
    // Points the key field's suggestions at the current database's keys.
    const StructDescription* Describe() const override;

    // For actions built in code: targets, flags, no text of its own.
    void ManualSetup(const Handle<GameObject>& textBox, const Handle<GameObject>& clickToContinue, bool wait,
                     bool blockClicks);

    const Handle<GameObjectReference>& GetTarget() const { return mTarget; }
    const Handle<GameObjectReference>& GetClickToContinue() const { return mClickToContinue; }
    const std::string& GetKey() const { return mKey; }
    void SetKey(const char* key) { mKey = key != nullptr ? key : ""; }
    bool GetSetText() const { return mSetText; }
    void SetSetText(bool on) { mSetText = on; }
    bool GetWait() const { return mWait; }
    bool GetBlockClicks() const { return mBlockClicks; }
    void SetBlockClicks(bool on) { mBlockClicks = on; }
    const std::vector<Handle<Asset>>& GetVoiceOverAssets() const { return mVoiceOvers; }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    Handle<InputManager> Input() const;
    void ListReceiver();
    void ReleaseReceiver();
    // The player asked to go on in this frame, and not in the frame of Run.
    bool PlayerContinued(const InputManager& input) const;
    // Pages the box; true when it shows the click-to-continue object.
    bool PageBox(TextComponent& box);

    std::string mKey;                              // a database key or an addressable string
    Handle<GameObjectReference> mTarget;           // monitored
    bool mWait = true;
    Handle<GameObjectReference> mClickToContinue;  // monitored
    bool mBlockClicks = false;
    bool mComplete = false;
    int32_t mStartFrame = 0;
    bool mSetText = false;
    std::vector<Handle<Asset>> mVoiceOvers;  // held so they stay loaded
    std::string mShownText;                  // the entry's text while the inspector cells borrow it
    // The receiver this action listed and has not taken off yet; 0 for none.
    uint64_t mListed = 0;
    uint64_t mListedClearCount = 0;  // the input manager's clear count when it was listed
};

} // namespace KS
