/*
 * Builds a fixed set of names and keys once, in the constructor, and then answers lookups by id. A
 * row that is left out takes no slot, so slots follow the kept rows and not the input. Find and
 * IsShared both go through FindSlot and differ in what they compare.
 */
#include "data/SharedVariableNames.h"

#include <cstring>

#include "core/Log.h"

namespace KS {

SharedVariableNames::SharedVariableNames(const std::vector<Variable>& variables, int32_t pool)
{
    mNames.reserve(variables.size());
    for (const Variable& variable : variables) {
        if (variable.id == 0 || variable.name == nullptr || GetCount() == kMaxCount) {
            KS_ERROR("Shared variable %llu left out: no id, no name or more than %d",
                     static_cast<unsigned long long>(variable.id), kMaxCount);
            continue;
        }
        Names names;
        names.name = StringObject::CreateFromCString(variable.name, pool);
        names.canonicalName = VariableDatabase::CreateCanonicalName(names.name);
        names.canonicalPath = VariableDatabase::CreateCanonicalPath(names.name);
        names.id = variable.id;
        names.getter = variable.getter;
        names.setter = variable.setter;
        mNames.push_back(names);
    }
}

int32_t SharedVariableNames::FindSlot(uint64_t id) const
{
    // Sets numbered from 1 in slot order (a game object's proxies) answer at once.
    if (id >= 1 && id <= mNames.size() && mNames[size_t(id - 1)].id == id) {
        return int32_t(id - 1);
    }
    // Reached when ids do not match their slots, for instance ids 1, 2, 3 with the second row left
    // out: id 3 then sits in slot 1.
    for (size_t slot = 0; slot < mNames.size(); ++slot) {
        if (mNames[slot].id == id) {
            return int32_t(slot);
        }
    }
    return -1;
}

const SharedVariableNames::Names* SharedVariableNames::Find(uint64_t id, const char* text) const
{
    const int32_t slot = FindSlot(id);
    if (slot < 0 || text == nullptr) {
        return nullptr;
    }
    const Names& names = GetSlot(slot);
    // Compared byte for byte, so a text that differs only in case gets null.
    return std::strcmp(names.name->CString(), text) == 0 ? &names : nullptr;
}

bool SharedVariableNames::IsShared(uint64_t id, const Handle<StringObject>& name) const
{
    const int32_t slot = FindSlot(id);
    // Compares the handles rather than the characters.
    return slot >= 0 && GetSlot(slot).name.Equal(name);
}

} // namespace KS
