#include "network/NetworkObjectTable.h"

namespace KS {

namespace {

// Places beyond this are looked up each time: a batch names no more objects
// than its packet holds records, and the table grows no larger than that.
constexpr size_t kMaxPlaces = size_t(1) << 16;
// Peers come and go over a long session; those that left are dropped at once.
constexpr size_t kMaxSenders = 16;

} // namespace

void NetworkObjectTable::Clear()
{
    mStamp = Stamp{};
    mSenders.clear();
    mScene = nullptr;
    mEntries = &mNoEntries;
}

void NetworkObjectTable::Refresh()
{
    const Stamp now = StampNow();
    if (now == mStamp) {
        return;
    }
    mStamp = now;
    for (SenderEntries& entries : mSenders) {
        entries.entries.clear();
    }
}

void NetworkObjectTable::BeginBatch(Scene& scene, uint32_t sender)
{
    mScene = &scene;
    Refresh();
    for (SenderEntries& entries : mSenders) {
        if (entries.sender == sender) {
            mEntries = &entries.entries;
            return;
        }
    }
    if (mSenders.size() == kMaxSenders) {
        mSenders.clear();
    }
    mSenders.push_back({sender, {}});
    mEntries = &mSenders.back().entries;
}

GameObject* NetworkObjectTable::Resolve(size_t place, uint64_t identifier)
{
    if (mScene == nullptr) {
        return nullptr;
    }
    Refresh();
    if (place >= kMaxPlaces) {
        return mScene->FindObjectPointerByIdentifier(identifier);
    }
    std::vector<Entry>& entries = *mEntries;
    if (place >= entries.size()) {
        entries.resize(place + 1);
    }
    Entry& entry = entries[place];
    if (entry.identifier == identifier && identifier != 0) {
        return entry.object;
    }
    GameObject* object = mScene->FindObjectPointerByIdentifier(identifier);
    // Only what the scene's set holds is kept: the set keeps it alive and in
    // the scene until the membership revision moves. One still waiting to be
    // added is looked up again.
    const bool member = object != nullptr && object->GetSceneIdentifier() == mStamp.scene;
    entry = member ? Entry{identifier, object} : Entry{};
    return object;
}

} // namespace KS
