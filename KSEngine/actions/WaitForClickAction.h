#pragma once

#include <cstdint>
#include <vector>

#include "actions/TypedAction.h"

namespace KS {

class InputManager;

// Holds its sequence until the player releases the primary button in a
// later frame than the one it started in, so the click that started the
// sequence does not also end the wait. With block clicks the owner object
// becomes an exclusive mouse receiver while it waits, so nothing else in
// the scene reacts to that click; the waiting action still sees the release
// because it asks with the owner's identifier. An owner listed by an action
// that goes away while it waits (its sequence or object destroyed) is taken
// off the list again; one whose run was only reset stays, as files expect.
class WaitForClickAction : public TypedAction<WaitForClickAction, 'ATWC'> {
public:
    static const ActionDescription sDescription;

    void Init() override;
    // Takes back the receivers it still lists.
    void Shutdown() override;
    void Run() override;
    bool Blocking() const override { return true; }
    // The release, by the owner of the invocation polling it; takes the owner off the list.
    bool Complete() const override;

    // A packed record: the block clicks flag as the payload byte.
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) const override;
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;
    // "Wait for click (block clicks)" or "Wait for click".
    Handle<StringObject> GetSummary() override;

    bool GetBlockClicks() const { return mBlockClicks; }
    void SetBlockClicks(bool block) { mBlockClicks = block; }
    // The frame counter at the last Run.
    int32_t GetRunFrame() const { return mRunFrame; }

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    Handle<InputManager> Input() const;

    bool mBlockClicks = true;
    int32_t mRunFrame = 0;
    // The owners this action listed and has not taken off yet, once per
    // listing; a scene selection empties the input manager's list, and these with it.
    mutable std::vector<uint64_t> mListed;
    mutable uint64_t mListedClearCount = 0;  // the input manager's clear count when mListed was last added to
};

} // namespace KS
