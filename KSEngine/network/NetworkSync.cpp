#include "network/NetworkSync.h"

#include "core/ObjectTracker.h"
#include "core/RootServices.h"
#include "data/ListDatabase.h"
#include "data/VariableDatabase.h"
#include "data/VariableScopes.h"
#include "network/SessionManager.h"

namespace KS {

void NetworkSync::Init()
{
    VariableScopes::Instance().OfferVariables(VariableScopes::kNetworkSession, [](const RootServices& root) {
        Handle<NetworkSync> sync = root.Get<NetworkSync>();
        return VariableScopes::VariableDatabases{sync.Valid() ? sync->GetVariables() : Handle<VariableDatabase>()};
    });
    VariableScopes::Instance().OfferLists(VariableScopes::kNetworkSession, [](const RootServices& root) {
        Handle<NetworkSync> sync = root.Get<NetworkSync>();
        return sync.Valid() ? sync->GetLists() : Handle<ListDatabase>();
    });
    mVariables = Handle<VariableDatabase>(ObjectTracker::GetInstance()->CreateObject<VariableDatabase>(GetPool()));
    mVariables->SetSourceTag(VariableSource::kNetwork);
    mLists = Handle<ListDatabase>(ObjectTracker::GetInstance()->CreateObject<ListDatabase>(GetPool()));
    mLists->SetSourceTag(VariableSource::kNetwork);
}

void NetworkSync::PopulateFrom(const Handle<NetworkSync>& other)
{
    if (!other.Valid()) {
        return;
    }
    if (other->mVariables.Valid()) {
        mVariables = other->mVariables->Duplicate(GetPool());
    }
    if (other->mLists.Valid()) {
        mLists = other->mLists->Duplicate(GetPool());
    }
}

void NetworkSync::Update()
{
    // Nothing is replicated until sessions replicate shared variables and lists.
}

} // namespace KS
