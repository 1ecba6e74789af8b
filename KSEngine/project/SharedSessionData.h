#pragma once

#include <cstdint>

#include "core/Handle.h"
#include "core/Object.h"

namespace KS {

class Archive;
class ListDatabase;
class VariableDatabase;

// The variables and lists a root shares with its session peers, as the
// project file stores them and a new project empties them. The network sync,
// on a floor above the project, owns them and derives from this.
class SharedSessionData : public Object {
public:
    ~SharedSessionData() override;

    // The network sync of the pool's root; null when it has none.
    static Handle<SharedSessionData> OfPool(int32_t pool);

    // Either may be null.
    virtual Handle<VariableDatabase> GetVariables() const = 0;
    virtual Handle<ListDatabase> GetLists() const = 0;

    // Adds an 'NSYN' marker under parent holding the variables' 'VRDB' and
    // the lists' 'LIST'; returns it, -1 for an invalid archive.
    int32_t Serialize(const Handle<Archive>& archive, int32_t parent) const;
    // Reloads both from the 'NSYN' child of parent; nothing without one.
    void Deserialize(const Handle<Archive>& archive, int32_t parent);
    // Removes every shared variable and list.
    void RemoveAll();
};

} // namespace KS
