/*
 * Keeps the variable lists fetched during one ImGui frame so that repeated requests for the same
 * object and flag share a single fetch. Get scans the held entries, fetches on a miss and builds
 * an index sorted by id, which Find then searches. The first Get of a new frame releases the
 * earlier lists, so references and record pointers must not be kept across frames.
 */
#include "widgets/VariableListCache.h"

#include <imgui.h>

#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

#include "api/VariableCommands.h"

namespace KS {

namespace {

struct Entry {
    uint64_t objectID;
    bool includeActionParameters;
    ::VariableNames names;
    std::vector<std::pair<uint64_t, int32_t>> byID; // sorted; the first record of an id wins
};

VariableField::VariableListing sListing = ::GetVariableNames;
VariableField::VariableRelease sRelease = ::ReleaseVariableNames;
// The lists held this frame; whatever is held at exit goes back too.
struct HeldLists {
    // A deque, because emplace_back leaves references to existing elements valid: a list returned
    // earlier in the frame survives later fetches.
    std::deque<Entry> entries;
    ~HeldLists();
};
HeldLists sHeld;
std::deque<Entry>& sEntries = sHeld.entries;
int sFrame = -1;
int sFetches = 0;

// The body runs before the deque member is destroyed, so Clear still walks live entries.
HeldLists::~HeldLists() { VariableListCache::Clear(); }

} // namespace

void VariableField::SetVariableSource(VariableListing listing, VariableRelease release)
{
    VariableListCache::SetSource(listing, release);
}

void VariableListCache::SetSource(VariableField::VariableListing listing, VariableField::VariableRelease release)
{
    // Held lists must go back through the release function of the source that produced them, so
    // this comes before the swap.
    Clear();
    sListing = listing != nullptr ? listing : ::GetVariableNames;
    sRelease = listing != nullptr ? release : ::ReleaseVariableNames;
}

const ::VariableNames& VariableListCache::Get(uint64_t objectID, bool includeActionParameters)
{
    if (ImGui::GetFrameCount() != sFrame) {
        Clear();
        // Set after Clear, which resets it to -1.
        sFrame = ImGui::GetFrameCount();
    }
    for (const Entry& entry : sEntries)
        if (entry.objectID == objectID && entry.includeActionParameters == includeActionParameters)
            return entry.names;
    ++sFetches;
    ::VariableNames names = sListing(objectID, includeActionParameters, true);
    // A listing without records is held as an empty one, so it is not fetched again this frame.
    if (names.count < 0 || names.records == nullptr)
        names.count = 0;
    Entry& entry = sEntries.emplace_back(Entry{objectID, includeActionParameters, names, {}});
    entry.byID.reserve(size_t(names.count));
    for (int32_t i = 0; i < names.count; ++i)
        entry.byID.emplace_back(names.records[i].id, i);
    // By id, then by place: the first record of an id comes first.
    std::sort(entry.byID.begin(), entry.byID.end());
    return entry.names;
}

const ::VariableRecord* VariableListCache::Find(const ::VariableNames& names, uint64_t id)
{
    for (const Entry& entry : sEntries) {
        if (entry.names.records != names.records)
            continue;
        // Ids 7, 5, 7 are indexed as (5,1), (7,0), (7,2), so looking up 7 lands on record 0.
        const auto at = std::lower_bound(entry.byID.begin(), entry.byID.end(), id,
                                         [](const auto& a, uint64_t value) { return a.first < value; });
        return at != entry.byID.end() && at->first == id ? &names.records[at->second] : nullptr;
    }
    return nullptr;
}

void VariableListCache::Clear()
{
    for (const Entry& entry : sEntries)
        if (sRelease != nullptr)
            sRelease(entry.names);
    sEntries.clear();
    sFetches = 0;
    sFrame = -1;
}

int VariableListCache::FetchCount() { return sFetches; }

} // namespace KS
