#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "core/Handle.h"

namespace KS {

class ListDatabase;
class RootServices;
class VariableDatabase;

// The variable and list databases of a root that value and list references
// search after the objects. Each owner offers its own from its Init at a
// fixed place, so the search order does not hang on which owner was made
// first; a callback is given the root searched and answers that root's
// databases, null where it has none.
class VariableScopes {
public:
    // Variables are searched by name in this order, nearer ones shadowing
    // farther ones. By id the scene's are passed over, and are the answer only
    // when no other database holds the id.
    enum Place : int32_t { kActionParameters, kNetworkSession, kScene, kProject, kPlaceCount };
    static constexpr size_t kDatabasesPerPlace = 2;
    using VariableDatabases = std::array<Handle<VariableDatabase>, kDatabasesPerPlace>;
    using VariablesCallback = VariableDatabases (*)(const RootServices& root);
    using ListsCallback = Handle<ListDatabase> (*)(const RootServices& root);
    // The id a binding pasted from another scene takes in this root.
    using PasteTranslator = uint64_t (*)(const RootServices& root, uint64_t variableIdentifier);

    // The one every reference searches.
    static VariableScopes& Instance();

    // A later offer at a place replaces the earlier one.
    void OfferVariables(Place place, VariablesCallback callback);
    void OfferLists(Place place, ListsCallback callback);
    void SetPasteTranslator(PasteTranslator translator);

    // The place's databases in the root, in their order; null where nothing was offered.
    VariableDatabases GetVariables(Place place, const RootServices& root) const;
    Handle<ListDatabase> GetLists(Place place, const RootServices& root) const;
    // The id itself without a translator.
    uint64_t TranslatePasted(const RootServices& root, uint64_t variableIdentifier) const;

private:
    std::array<std::atomic<VariablesCallback>, kPlaceCount> mVariables{};
    std::array<std::atomic<ListsCallback>, kPlaceCount> mLists{};
    std::atomic<PasteTranslator> mPasteTranslator{nullptr};
};

} // namespace KS
