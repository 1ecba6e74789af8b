/*
 * Keeps a callback per place for variable databases and for list databases, plus one translator
 * for pasted ids. Nothing is cached: each query runs the callback again with the root it is given.
 * An out-of-range place is ignored on an offer and gives null handles on a query.
 */
#include "data/VariableScopes.h"

#include "core/RootServices.h"
#include "data/ListDatabase.h"
#include "data/VariableDatabase.h"

namespace KS {

namespace {

bool Placed(int32_t place)
{
    return place >= 0 && place < VariableScopes::kPlaceCount;
}

} // namespace

VariableScopes& VariableScopes::Instance()
{
    // Allocated and never deleted, so it stays usable while other static objects are destroyed at
    // exit.
    static VariableScopes* sInstance = new VariableScopes();
    return *sInstance;
}

void VariableScopes::OfferVariables(Place place, VariablesCallback callback)
{
    if (Placed(place)) {
        mVariables[place].store(callback);
    }
}

void VariableScopes::OfferLists(Place place, ListsCallback callback)
{
    if (Placed(place)) {
        mLists[place].store(callback);
    }
}

void VariableScopes::SetPasteTranslator(PasteTranslator translator)
{
    mPasteTranslator.store(translator);
}

VariableScopes::VariableDatabases VariableScopes::GetVariables(Place place, const RootServices& root) const
{
    // Loaded once into a local, so the pointer tested is the pointer called even if another thread
    // offers meanwhile.
    VariablesCallback callback = Placed(place) ? mVariables[place].load() : nullptr;
    return callback != nullptr ? callback(root) : VariableDatabases();
}

Handle<ListDatabase> VariableScopes::GetLists(Place place, const RootServices& root) const
{
    ListsCallback callback = Placed(place) ? mLists[place].load() : nullptr;
    return callback != nullptr ? callback(root) : Handle<ListDatabase>();
}

uint64_t VariableScopes::TranslatePasted(const RootServices& root, uint64_t variableIdentifier) const
{
    PasteTranslator translator = mPasteTranslator.load();
    return translator != nullptr ? translator(root, variableIdentifier) : variableIdentifier;
}

} // namespace KS
