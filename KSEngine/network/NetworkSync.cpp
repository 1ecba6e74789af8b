#include "network/NetworkSync.h"

#include "core/ObjectTracker.h"
#include "data/ListDatabase.h"
#include "network/SessionManager.h"

namespace KS {

void NetworkSync::Init()
{
    mLists = Handle<ListDatabase>(ObjectTracker::GetInstance()->CreateObject<ListDatabase>(GetPool()));
    mLists->SetSourceTag(VariableSource::Network);
}

void NetworkSync::PopulateFrom(const Handle<NetworkSync>& other)
{
    // No shared variables are held yet; the lists are copied.
    if (other.Valid() && other->mLists.Valid()) {
        mLists = other->mLists->Duplicate(GetPool());
    }
}

void NetworkSync::Update()
{
    // Nothing is replicated until sessions replicate shared variables and lists.
}

} // namespace KS
