#include "network/NetworkSync.h"

#include "network/SessionManager.h"

namespace KS {

void NetworkSync::PopulateFrom(const Handle<NetworkSync>& other)
{
    // No shared variables or lists are held yet, so there is nothing to copy.
    (void)other;
}

void NetworkSync::Update()
{
    // Nothing is replicated until shared variables and lists are held.
}

} // namespace KS
