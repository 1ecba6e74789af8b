#pragma once

#include <cstdint>

#include "scene/TypedComponent.h"

namespace KS {

// Marks the root of a subtree whose transforms one peer of a session sends to
// the others: the peer whose local slot is the owner slot. A networked
// descendant belongs to its own owner. Data only; the network processor
// does the sending.
class NetworkComponent : public TypedComponent<'NETC'> {
public:
    static constexpr int32_t kSlotCount = 8;  // the host is slot 0

    static Object* Factory(int32_t pool);

    const StructDescription* Describe() const override;

    int32_t GetOwnerSlot() const { return mOwnerSlot; }
    void SetOwnerSlot(int32_t slot);
    // Counts owner slot changes of every network component, so a reader of
    // all owners can tell that none changed since it last looked.
    static uint64_t GetOwnerChangeCount();

    // 'NETC' whose payload is the owner slot as an int32.
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent, bool exportFlag) override;
    // An entry without a whole payload keeps the slot.
    void Deserialize(const Handle<Archive>& archive, int32_t entry) override;

protected:
    void FillFields(FieldInstance* cells) override;
    void ApplyFields(const FieldInstance* cells) override;

private:
    int32_t mOwnerSlot = 0;  // 0 to 7
};

} // namespace KS
