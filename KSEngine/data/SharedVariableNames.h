#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/Handle.h"
#include "core/StringObject.h"

namespace KS {

// Names that many variable databases of a pool hold under the same ids (the
// "This/..." proxies of every game object): one string per name and key,
// shared by every record that carries it, instead of three per record. The
// strings never change; a database that renames such a variable gives it a
// string of its own.
class SharedVariableNames {
public:
    struct Names {
        Handle<StringObject> name;
        Handle<StringObject> canonicalName;
        Handle<StringObject> canonicalPath;
    };

    // Each id with its display name; the strings are made in pool.
    SharedVariableNames(const std::vector<std::pair<uint64_t, const char*>>& variables, int32_t pool);

    // The strings of id when its shared name is exactly text; null otherwise.
    const Names* Find(uint64_t id, const char* text) const;
    // True when name is the shared string of id.
    bool IsShared(uint64_t id, const Handle<StringObject>& name) const;

private:
    const Names* FindById(uint64_t id) const;

    std::vector<std::pair<uint64_t, Names>> mNames;
};

} // namespace KS
