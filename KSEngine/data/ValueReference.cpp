#include "data/ValueReference.h"

#include <bit>

namespace KS {

ValueReference::Info ValueReference::Info::Constant(double value)
{
    return {0, std::bit_cast<uint64_t>(value)};
}

ValueReference::Info ValueReference::Info::Bound(uint64_t variableIdentifier, uint64_t ownerIdentifier)
{
    return {variableIdentifier, ownerIdentifier};
}

double ValueReference::Info::GetConstant() const
{
    return std::bit_cast<double>(payload);
}

double ValueReference::Get(int32_t pool) const
{
    (void)pool;  // the variable databases of the pool's root are not searched yet
    return mConstant;
}

void ValueReference::Set(double value, int32_t pool)
{
    (void)pool;
    mConstant = value;
}

void ValueReference::LinkToVariable(uint64_t variableIdentifier, const Handle<GameObjectReference>& owner)
{
    mVariableIdentifier = variableIdentifier;
    mOwnerReference = owner;
}

void ValueReference::UpdateIdentifierAndValue(uint64_t variableIdentifier, uint64_t ownerIdentifier, double value,
                                              int32_t pool)
{
    mVariableIdentifier = variableIdentifier;
    if (variableIdentifier == 0) {
        mConstant = value;
        return;
    }
    mConstant = 0.0;
    if (ownerIdentifier == 0) {
        mOwnerReference.Clear();
    } else if (mOwnerReference.Valid()) {
        mOwnerReference->SetValue(ownerIdentifier);
    } else {
        mOwnerReference = GameObjectReference::CreateMonitoredReference(ownerIdentifier, pool);
    }
}

uint64_t ValueReference::GetOwnerIdentifier() const
{
    if (mVariableIdentifier == 0 || !mOwnerReference.Valid()) {
        return 0;
    }
    return mOwnerReference->GetValue();
}

ValueReference::Info ValueReference::SerializeToInfo() const
{
    if (mVariableIdentifier == 0) {
        return Info::Constant(mConstant);
    }
    return Info::Bound(mVariableIdentifier, GetOwnerIdentifier());
}

void ValueReference::DeserializeFromInfo(const Info* info, int32_t pool)
{
    mOwnerReference.Clear();
    if (info == nullptr) {
        mVariableIdentifier = 0;
        mConstant = 0.0;
        return;
    }
    mVariableIdentifier = info->variableIdentifier;
    if (info->variableIdentifier == 0) {
        mConstant = info->GetConstant();
        return;
    }
    mConstant = 0.0;
    if (info->payload != 0) {
        mOwnerReference = GameObjectReference::CreateMonitoredReference(info->payload, pool);
    }
}

} // namespace KS
