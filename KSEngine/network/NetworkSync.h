#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Handle.h"
#include "data/ListDatabase.h"
#include "data/VariableDatabase.h"
#include "network/NetworkBuffer.h"
#include "network/SessionManager.h"
#include "network/SystemChannelLink.h"
#include "project/SharedSessionData.h"

namespace KS {

// Replication of a root's shared variables and lists over its session. Every
// local change becomes one op of the frame's batch on system channel 1; a
// client that joins asks the host for a snapshot. What a peer sends may only
// change what the game declared shared: values of variables that exist here,
// and the rows and column names of lists that exist here. Ops that would
// create, rename or remove variables or lists, name what does not exist, or
// snapshots from anyone but the host are dropped with one log line a
// message; a field that cannot be read ends the message. The host passes on
// to the other clients only the ops of a client it accepted. The project file
// stores the variables and lists through the base. Main thread only.
class NetworkSync : public SharedSessionData {
public:
    static constexpr uint8_t kChannel = 1;

    enum Op : uint8_t {
        kVariableCreated = 1,
        kVariableValueChanged = 2,
        kVariableRenamed = 3,
        kVariableRemoved = 4,
        kAllVariablesRemoved = 5,
        kListCreated = 6,
        kListRenamed = 7,
        kListRemoved = 8,
        kAllListsRemoved = 9,
        kRowChanged = 10,
        kRowInserted = 11,
        kRowRemoved = 12,
        kListCleared = 13,
        kListReplacedAll = 14,
        kListReordered = 15,
        kColumnNameChanged = 16,
        kSnapshotRequest = 17,
        kSnapshot = 18,
    };

    // Creates the shared variables and lists and starts watching them.
    void Init() override;
    void Shutdown() override;

    // Hears channel 1 of the session whose peers receive this root's changes;
    // a change of session empties the batch.
    void SetSessionManager(const Handle<SessionManager>& sessionManager);
    Handle<SessionManager> GetSessionManager() const { return mLink.GetSessionManager(); }

    // The variables shared in a session (source tag 5).
    Handle<VariableDatabase> GetVariables() const override { return mVariables; }
    // The lists shared in a session (source tag 5).
    Handle<ListDatabase> GetLists() const override { return mLists; }

    // Takes over a copy of another root's shared state, as a play-mode root does from the editor's.
    void PopulateFrom(const Handle<NetworkSync>& other);
    // Once per root frame, after the session's update: the session start,
    // the player slot variable, then the batch.
    void Update();
    // Sends the batch now, or empties it without a session.
    void Dispatch();
    // Changes are sent only in a session and never while a peer's are applied.
    bool ShouldEmit() const;
    // Appends the op of a local change, read from the databases now.
    void EmitChange(Op op, uint64_t id, int32_t index);
    // A copy of the ops gathered since the last dispatch.
    std::vector<uint8_t> GetBatch() const;

    // A peer's channel-1 message, applied op by op.
    void HandleSystemMessage(uint32_t from, const uint8_t* data, size_t length);

private:
    enum class Outcome { kApplied, kDropped, kMalformed };

    class VariableObserver : public VariableDatabase::ChangeObserver {
    public:
        void OnVariableCreated(uint64_t id) override { owner->EmitChange(kVariableCreated, id, 0); }
        void OnVariableRemoved(uint64_t id) override { owner->EmitChange(kVariableRemoved, id, 0); }
        void OnVariableValueChanged(uint64_t id) override { owner->EmitChange(kVariableValueChanged, id, 0); }
        void OnVariableRenamed(uint64_t id) override { owner->EmitChange(kVariableRenamed, id, 0); }
        void OnAllVariablesRemoved() override { owner->EmitChange(kAllVariablesRemoved, 0, 0); }
        NetworkSync* owner = nullptr;
    };

    class ListObserver : public ListDatabase::ChangeObserver {
    public:
        void OnListCreated(uint64_t id) override { owner->EmitChange(kListCreated, id, 0); }
        void OnListRemoved(uint64_t id) override { owner->EmitChange(kListRemoved, id, 0); }
        void OnListRenamed(uint64_t id) override { owner->EmitChange(kListRenamed, id, 0); }
        void OnAllListsRemoved() override { owner->EmitChange(kAllListsRemoved, 0, 0); }
        void OnRowChanged(uint64_t id, int32_t row) override { owner->EmitChange(kRowChanged, id, row); }
        void OnRowInserted(uint64_t id, int32_t row) override { owner->EmitChange(kRowInserted, id, row); }
        void OnRowRemoved(uint64_t id, int32_t row) override { owner->EmitChange(kRowRemoved, id, row); }
        void OnReordered(uint64_t id) override { owner->EmitChange(kListReordered, id, 0); }
        void OnCleared(uint64_t id) override { owner->EmitChange(kListCleared, id, 0); }
        void OnReplacedAll(uint64_t id) override { owner->EmitChange(kListReplacedAll, id, 0); }
        void OnColumnNameChanged(uint64_t id, int32_t column) override
        {
            owner->EmitChange(kColumnNameChanged, id, column);
        }
        NetworkSync* owner = nullptr;
    };

    void AttachObservers();
    void DetachObservers();
    // A client that has just entered asks the host for everything.
    void OnSessionStarted();
    void WritePlayerSlot(int32_t slot);
    void EmitVariable(Op op, uint64_t id);
    void EmitList(Op op, uint64_t id, int32_t index);
    void WriteSnapshot(NetworkBuffer& buffer);
    // The snapshot op with every shared variable and list, to one peer.
    void SendSnapshotTo(uint32_t peer);

    Outcome ApplyOp(uint8_t op, NetworkBuffer& reader, uint32_t from, const char*& reason);
    Outcome ApplyVariableValue(NetworkBuffer& reader, bool named, const char*& reason);
    Outcome ApplyRowOp(uint8_t op, NetworkBuffer& reader, const char*& reason);
    Outcome ApplyListPayload(NetworkBuffer& reader, const char*& reason);
    Outcome ApplyColumnName(NetworkBuffer& reader, const char*& reason);
    // A client hearing its session's host.
    bool IsFromHost(uint32_t from) const;
    // Op 1 from the host: creates the variable, or names and sets the one of that id.
    Outcome ApplyVariableCreated(NetworkBuffer& reader);
    // Ops 3 to 9: applied from the host, dropped from anyone else.
    Outcome ApplyStructure(uint8_t op, NetworkBuffer& reader, uint32_t from, const char*& reason);
    Outcome ApplySnapshot(NetworkBuffer& reader, uint32_t from, const char*& reason);
    // Rows and names read whole are put into a list that exists; false when the payload cannot be read.
    bool ReadListInto(NetworkBuffer& reader, uint64_t id, bool& known);

    Handle<VariableDatabase> mVariables;
    Handle<ListDatabase> mLists;
    VariableObserver mVariableObserver;
    ListObserver mListObserver;
    SystemChannelReceiver<NetworkSync> mLink{kChannel, this};
    NetworkBuffer mBatch;            // ops of the current frame
    NetworkBuffer mSnapshotReply;    // reused for each snapshot sent
    std::vector<uint32_t> mSnapshotAsked;  // the peers to answer this frame, each once: joined peers only
    NetworkBuffer mSnapshotRequest;  // reused for the request
    NetworkBuffer mRelay;            // the accepted ops of a client, for the other clients
    std::vector<ListDatabase::Row> mRowsRead;
    std::vector<const char*> mNamesRead;
    bool mApplyingRemote = false;
    bool mObserversAttached = false;
    bool mWasInSession = false;
    int32_t mLastSlot = -1;
};

} // namespace KS
