#pragma once

#include <cstdint>

#include "core/Handle.h"
#include "editor/OwnedFields.h"
#include "editor/UndoManager.h"
#include "scene/GameComponent.h"

namespace KS {

// One reflected field edit of a component, or a run of them merged while the
// step stays open: the component's whole cell array before the first edit and
// after the latest, each a copy owning its texts, handed back to the component
// as a whole.
class UndoChangeFields : public UndoManager::Checkpoint {
public:
    static constexpr int32_t kTypeIdentifier = 'UFLD';
    // The accumulation kind field edits are kept open under.
    static constexpr int32_t kAccumulationKind = 0;

    void Shutdown() override;
    void Undo() override;
    void Redo() override;
    int32_t GetTypeIdentifier() const override { return kTypeIdentifier; }

    void SetComponent(const Handle<GameComponent>& component) { mComponent = component; }
    void SetBefore(OwnedFields before) { mBefore = std::move(before); }
    // Replaces the previous after copy.
    void SetAfter(OwnedFields after) { mAfter = std::move(after); }

    const Handle<GameComponent>& GetComponent() const { return mComponent; }
    const FieldInstance* GetBefore() const { return mBefore.Cells(); }
    const FieldInstance* GetAfter() const { return mAfter.Cells(); }

private:
    // Nothing without a live component or a copy.
    void Apply(const OwnedFields& fields) const;

    Handle<GameComponent> mComponent;
    OwnedFields mBefore;
    OwnedFields mAfter;
};

} // namespace KS
