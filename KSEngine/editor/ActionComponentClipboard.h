#pragma once

#include <cstdint>

#include "core/Handle.h"

namespace KS {

class Action;
class ActionSequence;
class Archive;
class GameComponent;
class GameObject;

// The editor's clipboard of one action or one component, and the catalogue
// of every action type for the palette. Copying one kind empties the other.
// An item landing on another object than its owner has its references to
// the owner re-aimed at that object; references to others stay.
class ActionComponentClipboard {
public:
    // pool: the editor's, where copies and the catalogue are made.
    void CopyAction(int32_t pool, const Handle<Action>& action, const Handle<GameObject>& owner);
    void CopyComponent(int32_t pool, const Handle<GameComponent>& component, const Handle<GameObject>& owner);
    // A new action, inserted nowhere; null for an empty clipboard.
    Handle<Action> DuplicateCopiedAction(int32_t pool, const Handle<GameObject>& target) const;
    // A new component for target, inserted nowhere; null for an empty
    // clipboard, no target or a copy that does not decode.
    Handle<GameComponent> ReadCopiedComponent(int32_t pool, const Handle<GameObject>& target) const;
    // The same, appended to target.
    Handle<GameComponent> AddCopiedComponent(int32_t pool, const Handle<GameObject>& target) const;
    bool HasAction() const { return mAction.Valid(); }
    bool HasComponent() const { return mComponent.Valid(); }

    // A new action equal to action, re-aimed from source to target when they differ.
    static Handle<Action> DuplicateAction(int32_t pool, const Handle<Action>& action,
                                          const Handle<GameObject>& source, const Handle<GameObject>& target);
    // The same action between sequences of one object (or of none); a
    // re-aimed copy to another object, the source losing it only when it has
    // an owner. The removal comes first. Returns the action now at toIndex;
    // null when nothing moved.
    static Handle<Action> MoveActionToAnotherSequence(int32_t pool, const Handle<ActionSequence>& fromSequence,
                                                      int32_t fromIndex, const Handle<GameObject>& fromObject,
                                                      const Handle<ActionSequence>& toSequence, int32_t toIndex,
                                                      const Handle<GameObject>& toObject);

    // One action of every registered type, palette order; made once.
    const Handle<ActionSequence>& GetAllActions(int32_t pool);
    void Shutdown();

private:
    Handle<Archive> mAction;
    Handle<Archive> mComponent;
    uint64_t mOwnerIdentifier = 0;  // persistent id of the copied item's object; 0 for none
    Handle<ActionSequence> mCatalogue;
};

} // namespace KS
