#include "data/SharedVariableNames.h"

#include <cstring>

#include "data/VariableDatabase.h"

namespace KS {

SharedVariableNames::SharedVariableNames(const std::vector<std::pair<uint64_t, const char*>>& variables, int32_t pool)
{
    mNames.reserve(variables.size());
    for (const auto& [id, text] : variables) {
        Names names;
        names.name = StringObject::CreateFromCString(text, pool);
        names.canonicalName = VariableDatabase::CreateCanonicalName(names.name);
        names.canonicalPath = VariableDatabase::CreateCanonicalPath(names.name);
        mNames.emplace_back(id, names);
    }
}

const SharedVariableNames::Names* SharedVariableNames::FindById(uint64_t id) const
{
    for (const auto& [shared, names] : mNames) {
        if (shared == id) {
            return &names;
        }
    }
    return nullptr;
}

const SharedVariableNames::Names* SharedVariableNames::Find(uint64_t id, const char* text) const
{
    const Names* names = FindById(id);
    return names != nullptr && text != nullptr && std::strcmp(names->name->CString(), text) == 0 ? names : nullptr;
}

bool SharedVariableNames::IsShared(uint64_t id, const Handle<StringObject>& name) const
{
    const Names* names = FindById(id);
    return names != nullptr && names->name.Equal(name);
}

} // namespace KS
