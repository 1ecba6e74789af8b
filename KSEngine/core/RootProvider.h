#pragma once

#include <cstddef>
#include <cstdint>

#include "core/Handle.h"

namespace KS {

// What RootServices asks of the floor that owns the roots. Core declares it
// so that it never names the root's class; the application floor implements
// it and installs it with RootServices::InstallProvider. Its functions run on
// any thread: workers look their root up by pool while the main thread
// registers and lets go of roots.
class RootProvider {
public:
    // The root registered for the pool; null when it has none.
    virtual Handle<Object> FindRoot(int32_t pool) const = 0;
    // The root that code with no pool at hand works on; null when there is none.
    virtual Handle<Object> FindCurrentRoot() const = 0;
    // Grows whenever a root is registered or let go or one of its managers is
    // set or released: what was looked up through the roots holds while it
    // stands still.
    virtual uint64_t GetChanges() const = 0;

    // Questions about a root this provider found.
    // The manager in a slot of RootServiceList; null for an empty slot or one outside the list.
    virtual Handle<Object> GetService(const Object& root, size_t slot) const = 0;
    virtual bool IsEditor(const Object& root) const = 0;
    virtual bool IsPlayer(const Object& root) const = 0;
    virtual int32_t GetTransportMode(const Object& root) const = 0;

protected:
    // Never deleted through the interface: an installed provider outlives every root.
    ~RootProvider() = default;
};

} // namespace KS
