#pragma once

#include <cstdint>
#include <vector>

#include "core/Handle.h"
#include "core/StringObject.h"
#include "data/VariableDatabase.h"

namespace KS {

// Variables that many variable databases of a pool hold under the same ids
// and names, with the same accessors (the "This/..." proxies of every game
// object): one string per name and key and one accessor pair, shared by
// every database that carries them. The set never changes; a database that
// renames such a variable gives it a string of its own.
class SharedVariableNames {
public:
    // A database keeps one bit per shared variable.
    static constexpr int32_t kMaxCount = 32;

    struct Variable {
        uint64_t id = 0;  // not 0
        const char* name = nullptr;
        VariableDatabase::CustomGetter getter = nullptr;
        VariableDatabase::CustomSetter setter = nullptr;
    };

    struct Names {
        Handle<StringObject> name;
        Handle<StringObject> canonicalName;
        Handle<StringObject> canonicalPath;
        uint64_t id = 0;
        VariableDatabase::CustomGetter getter = nullptr;
        VariableDatabase::CustomSetter setter = nullptr;
    };

    // The strings are made in pool. Rows with id 0 or no name, and those
    // past kMaxCount, are left out with a log line.
    SharedVariableNames(const std::vector<Variable>& variables, int32_t pool);

    // The strings of id when its shared name is exactly text; null otherwise.
    const Names* Find(uint64_t id, const char* text) const;
    // True when name is the shared string of id.
    bool IsShared(uint64_t id, const Handle<StringObject>& name) const;
    // The place of id in the set; -1 for an id outside it.
    int32_t FindSlot(uint64_t id) const;
    // slot is 0 to GetCount() - 1.
    const Names& GetSlot(int32_t slot) const { return mNames[size_t(slot)]; }
    int32_t GetCount() const { return int32_t(mNames.size()); }

private:
    std::vector<Names> mNames;
};

} // namespace KS
