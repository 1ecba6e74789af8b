#include "widgets/VariableListCache.h"

#include <imgui.h>

#include <deque>

namespace KS {

namespace {

struct Entry {
    uint64_t objectID;
    bool includeActionParameters;
    VariableNames names;
};

VariableField::VariableListing sListing = nullptr;
VariableField::VariableRelease sRelease = nullptr;
std::deque<Entry> sEntries;
int sFrame = -1;
int sFetches = 0;

} // namespace

void VariableField::SetVariableSource(VariableListing listing, VariableRelease release)
{
    VariableListCache::SetSource(listing, release);
}

void VariableListCache::SetSource(VariableField::VariableListing listing, VariableField::VariableRelease release)
{
    Clear();
    sListing = listing;
    sRelease = release;
}

const VariableNames& VariableListCache::Get(uint64_t objectID, bool includeActionParameters)
{
    static const VariableNames kNone;
    if (sListing == nullptr)
        return kNone;
    if (ImGui::GetFrameCount() != sFrame) {
        Clear();
        sFrame = ImGui::GetFrameCount();
    }
    for (const Entry& entry : sEntries)
        if (entry.objectID == objectID && entry.includeActionParameters == includeActionParameters)
            return entry.names;
    ++sFetches;
    VariableNames names = sListing(objectID, includeActionParameters, true);
    if (names.count < 0 || names.records == nullptr)
        names.count = 0;
    sEntries.push_back({objectID, includeActionParameters, names});
    return sEntries.back().names;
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
