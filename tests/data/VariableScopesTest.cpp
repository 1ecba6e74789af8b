/*
 * Registers callbacks for places of a VariableScopes and checks what a lookup by place gives back.
 * The callbacks are free functions that capture nothing, so the databases they answer with reach
 * them through file-level handles, which the test fills from one pool before any lookup. The
 * lookups run twice: first with nothing registered, then after the offers are made.
 */
#include <gtest/gtest.h>

#include "core/ObjectTracker.h"
#include "core/RootServices.h"
#include "data/ListDatabase.h"
#include "data/VariableDatabase.h"
#include "data/VariableScopes.h"

namespace {

using KS::Handle;
using KS::ListDatabase;
using KS::RootServices;
using KS::VariableDatabase;
using KS::VariableScopes;

// What the callbacks below answer; they ignore the root.
Handle<VariableDatabase> sFirst;
Handle<VariableDatabase> sSecond;
Handle<ListDatabase> sLists;

VariableScopes::VariableDatabases OfferFirst(const RootServices&)
{
    return {sFirst};
}

VariableScopes::VariableDatabases OfferBoth(const RootServices&)
{
    return {sFirst, sSecond};
}

Handle<ListDatabase> OfferLists(const RootServices&)
{
    return sLists;
}

uint64_t AddTen(const RootServices&, uint64_t id)
{
    return id + 10;
}

TEST(VariableScopesTest, APlaceAnswersItsLatestOfferAndNothingWithout)
{
    KS::ObjectTracker* tracker = KS::ObjectTracker::GetInstance();
    const int32_t pool = tracker->CreatePool();
    sFirst = tracker->CreateObject<VariableDatabase>(pool);
    sSecond = tracker->CreateObject<VariableDatabase>(pool);
    sLists = tracker->CreateObject<ListDatabase>(pool);
    const RootServices root(pool);

    VariableScopes scopes;
    // With no offer made, a lookup still returns, and the handles it holds are invalid, so callers
    // test Valid() instead of expecting a failure.
    for (int32_t place = 0; place < VariableScopes::kPlaceCount; ++place) {
        for (const Handle<VariableDatabase>& variables : scopes.GetVariables(VariableScopes::Place(place), root)) {
            EXPECT_FALSE(variables.Valid()) << place;
        }
        EXPECT_FALSE(scopes.GetLists(VariableScopes::Place(place), root).Valid()) << place;
    }
    // Without a translator the id comes back unchanged, 5 for 5; once AddTen is set the same call
    // gives 15.
    EXPECT_EQ(scopes.TranslatePasted(root, 5), 5u);

    scopes.OfferVariables(VariableScopes::kProject, &OfferFirst);
    // Registering again for a place replaces the earlier callback. The project[1] check shows it,
    // since sSecond comes from OfferBoth alone.
    scopes.OfferVariables(VariableScopes::kProject, &OfferBoth);
    scopes.OfferLists(VariableScopes::kNetworkSession, &OfferLists);
    scopes.SetPasteTranslator(&AddTen);
    // Outside the places: ignored.
    scopes.OfferVariables(VariableScopes::kPlaceCount, &OfferFirst);

    const VariableScopes::VariableDatabases project = scopes.GetVariables(VariableScopes::kProject, root);
    EXPECT_TRUE(project[0].Equal(sFirst));
    EXPECT_TRUE(project[1].Equal(sSecond));
    EXPECT_FALSE(scopes.GetVariables(VariableScopes::kScene, root)[0].Valid());
    EXPECT_TRUE(scopes.GetLists(VariableScopes::kNetworkSession, root).Equal(sLists));
    EXPECT_FALSE(scopes.GetLists(VariableScopes::kProject, root).Valid());
    EXPECT_EQ(scopes.TranslatePasted(root, 5), 15u);

    // These handles have static lifetime and would otherwise stay set after the test that made the
    // objects.
    sFirst.Clear();
    sSecond.Clear();
    sLists.Clear();
}

} // namespace
