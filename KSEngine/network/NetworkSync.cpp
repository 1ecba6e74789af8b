/*
 * Keeps one database of variables and one of lists alike on the peers of a session. Local changes
 * are encoded into mBatch by EmitChange, and Update sends the batch reliably before it answers the
 * snapshot requests noted since the last frame. Incoming messages are read op by op in
 * HandleSystemMessage and applied to the same databases, with mApplyingRemote set so that they are
 * not batched again. The host passes the ops it accepted on to the other peers, and it alone
 * decides which variables and lists exist. A client asks for a snapshot when its session starts
 * and replaces its own set with it.
 */
#include "network/NetworkSync.h"

#include <algorithm>

#include "core/Log.h"
#include "core/ObjectTracker.h"
#include "core/RootServices.h"
#include "data/VariableScopes.h"
#include "network/ListPayloadCodec.h"
#include "project/Project.h"

namespace KS {

namespace {

// The fewest bytes a snapshot's variable and list take (id, empty name, value
// or an empty list), so its counts can be checked before they are trusted.
constexpr uint64_t kMinSnapshotVariableBytes = 8 + 3 + 8;
constexpr uint64_t kMinSnapshotListBytes = 8 + 3 + 4 + 2;

} // namespace

void NetworkSync::Init()
{
    // The callback looks the sync up from the root it is given and captures nothing, so it answers
    // for whichever root asks; a root without one gets an empty handle.
    VariableScopes::Instance().OfferVariables(VariableScopes::kNetworkSession, [](const RootServices& root) {
        Handle<NetworkSync> sync = root.Get<NetworkSync>();
        return VariableScopes::VariableDatabases{sync.Valid() ? sync->GetVariables() : Handle<VariableDatabase>()};
    });
    VariableScopes::Instance().OfferLists(VariableScopes::kNetworkSession, [](const RootServices& root) {
        Handle<NetworkSync> sync = root.Get<NetworkSync>();
        return sync.Valid() ? sync->GetLists() : Handle<ListDatabase>();
    });
    // The observers get their owner before AttachObservers hands them to the databases, so no
    // change can reach one without it.
    mVariableObserver.owner = this;
    mListObserver.owner = this;
    mVariables = Handle<VariableDatabase>(ObjectTracker::GetInstance()->CreateObject<VariableDatabase>(GetPool()));
    mVariables->SetSourceTag(VariableSource::kNetwork);
    mLists = Handle<ListDatabase>(ObjectTracker::GetInstance()->CreateObject<ListDatabase>(GetPool()));
    mLists->SetSourceTag(VariableSource::kNetwork);
    AttachObservers();
    // -1 is also the slot Update uses outside a session, so the project's player slot variable is
    // left alone until a session gives a slot.
    mLastSlot = -1;
}

void NetworkSync::Shutdown()
{
    SetSessionManager(Handle<SessionManager>());
    // Must come before the handles are cleared: DetachObservers passes over an invalid handle, and
    // a database still held elsewhere would keep a pointer into this object.
    DetachObservers();
    mVariables.Clear();
    mLists.Clear();
    mBatch.Clear();
    mSnapshotReply.Clear();
    mSnapshotAsked.clear();
    mSnapshotRequest.Clear();
    mRelay.Clear();
}

// The databases are given the addresses of this object's own observer members, so they must be
// detached before a database is swapped or this object goes away.
void NetworkSync::AttachObservers()
{
    if (mVariables.Valid()) {
        mVariables->AddChangeObserver(&mVariableObserver);
    }
    if (mLists.Valid()) {
        mLists->AddChangeObserver(&mListObserver);
    }
    mObserversAttached = true;
}

void NetworkSync::DetachObservers()
{
    if (!mObserversAttached) {
        return;
    }
    if (mVariables.Valid()) {
        mVariables->RemoveChangeObserver(&mVariableObserver);
    }
    if (mLists.Valid()) {
        mLists->RemoveChangeObserver(&mListObserver);
    }
    mObserversAttached = false;
}

// Where the link returns true, the changes batched so far are dropped and do not go out through
// the manager now set.
void NetworkSync::SetSessionManager(const Handle<SessionManager>& sessionManager)
{
    if (mLink.SetSessionManager(sessionManager)) {
        mBatch.Reset();
    }
}

// Takes copies of the other sync's databases; one that the other lacks leaves this sync's own in
// place.
void NetworkSync::PopulateFrom(const Handle<NetworkSync>& other)
{
    if (!other.Valid()) {
        return;
    }
    // Remembered here because DetachObservers clears the flag. The old databases are detached
    // before they are replaced, and the copies are observed only if the old ones were.
    const bool attached = mObserversAttached;
    DetachObservers();
    if (other->mVariables.Valid()) {
        mVariables = other->mVariables->Duplicate(GetPool());
        mVariables->SetSourceTag(VariableSource::kNetwork);
    }
    if (other->mLists.Valid()) {
        mLists = other->mLists->Duplicate(GetPool());
        mLists->SetSourceTag(VariableSource::kNetwork);
    }
    if (attached) {
        AttachObservers();
    }
}

// One frame's step, in a fixed order: session start, player slot, batched changes, then snapshots.
void NetworkSync::Update()
{
    int32_t slot = -1;
    if (mLink.GetSessionManager().Valid() && mLink.GetSessionManager()->IsInSession()) {
        // Only the first frame in a session counts as its start, so a client asks for one snapshot
        // a session; leaving clears the flag for the next one.
        if (!mWasInSession) {
            OnSessionStarted();
        }
        mWasInSession = true;
        slot = mLink.GetSessionManager()->GetLocalSlot();
    } else {
        mWasInSession = false;
        // The peers that asked belonged to the session that ended.
        mSnapshotAsked.clear();
    }
    // Written only on a change: a peer that joins as slot 2 and later leaves writes 2 once and
    // then -1 once.
    if (slot != mLastSlot) {
        WritePlayerSlot(slot);
        mLastSlot = slot;
    }
    // The changes made before the snapshots go first: a snapshot holds them
    // already, and a client that joined would apply them again after it.
    if (mBatch.Size() != 0) {
        Dispatch();
    }
    // Outside a session the list was cleared above, so SendSnapshotTo can use the session manager
    // without a check.
    for (uint32_t peer : mSnapshotAsked) {
        SendSnapshotTo(peer);
    }
    mSnapshotAsked.clear();
}

// Stores the slot in the project's system variable as a double. Without a root, project, system
// database or variable of that name (identifier 0) it does nothing.
void NetworkSync::WritePlayerSlot(int32_t slot)
{
    RootServices root(GetPool());
    if (!root.Valid() || !root.Get<Project>().Valid() || !root.Get<Project>()->mSystemVariables.Valid()) {
        return;
    }
    VariableDatabase& system = *root.Get<Project>()->mSystemVariables;
    const uint64_t id = system.GetIdentifier(PROJ_NETWORK_PLAYER_SLOT_VAR_NAME);
    if (id != 0) {
        system.UpdateValue(id, double(slot));
    }
}

// Sent reliably because the ops build on each other: one lost row insert would shift the index
// that every later row op of that list refers to. The batch is emptied even without a manager, so
// changes do not pile up.
void NetworkSync::Dispatch()
{
    if (mLink.GetSessionManager().Valid()) {
        mLink.GetSessionManager()->DispatchSystemBatch(kChannel, mBatch, Transport::DeliveryMethod::kReliable);
    }
    mBatch.Reset();
}

// False while a peer's message is being applied, since batching those changes would send them
// back, and outside a session, where there is nobody to tell.
bool NetworkSync::ShouldEmit() const
{
    return !mApplyingRemote && mLink.GetSessionManager().Valid() && mLink.GetSessionManager()->IsInSession();
}

std::vector<uint8_t> NetworkSync::GetBatch() const
{
    return mBatch.CopyBytes();
}

// Only a client asks, because the host's own set is the one that is shared. Update has checked the
// manager before it calls this.
void NetworkSync::OnSessionStarted()
{
    if (mLink.GetSessionManager()->GetRole() != SessionManager::Role::kClient) {
        return;
    }
    mSnapshotRequest.Reset();
    mSnapshotRequest.WriteU8(kSnapshotRequest);
    mLink.GetSessionManager()->SendOnChannel(SessionManager::kHostPeerID, kChannel, mSnapshotRequest.Data(),
                                   mSnapshotRequest.Size(), Transport::DeliveryMethod::kReliable);
}

void NetworkSync::EmitChange(Op op, uint64_t id, int32_t index)
{
    if (!ShouldEmit()) {
        return;
    }
    // Relies on the order of Op: the variable ops come up to kAllVariablesRemoved and the list ops
    // after it. ApplyStructure splits them the same way.
    if (op <= kAllVariablesRemoved) {
        EmitVariable(op, id);
    } else {
        EmitList(op, id, index);
    }
}

void NetworkSync::EmitVariable(Op op, uint64_t id)
{
    const char* name = mVariables.Valid() ? mVariables->GetName(id) : nullptr;
    const bool unnamed = name == nullptr || (op == kVariableCreated && name[0] == '\0');
    // Each early return has to come before the op byte is written, since a record cut short would
    // make the reader take the next op's bytes for its fields. A creation with an empty name is
    // held back, but a rename to an empty name is sent.
    if ((op == kVariableCreated || op == kVariableRenamed) && unnamed) {
        return;
    }
    mBatch.WriteU8(op);
    if (op == kAllVariablesRemoved) {
        return;
    }
    mBatch.WriteU64(id);
    if (op == kVariableCreated || op == kVariableRenamed) {
        mBatch.WriteString(name);
    }
    // The value is the one held now. A value change is thus 17 bytes: the op, 8 of id and 8 of
    // value; a creation has the name between the last two.
    if (op == kVariableCreated || op == kVariableValueChanged) {
        mBatch.WriteF64(mVariables->Get(id));
    }
}

// All checks that can refuse a change stand before the op byte, as in EmitVariable. The rows,
// names and contents are read from the list as it is now, so a change has to be emitted while its
// index still fits the list.
void NetworkSync::EmitList(Op op, uint64_t id, int32_t index)
{
    ListDatabase::List* list = mLists.Valid() ? mLists->GetList(id) : nullptr;
    const bool rowOp = op == kRowChanged || op == kRowInserted;
    // A negative index is ruled out before the cast to size_t, and a row the codec cannot carry is
    // not sent at all.
    if (rowOp && (list == nullptr || index < 0 || size_t(index) >= list->rows.size() ||
                  !ListPayloadCodec::RowFits(list->rows[size_t(index)]))) {
        return;
    }
    // The index goes out as 16 bits below, so one past kMaxCount is turned away here.
    if (op == kColumnNameChanged && (list == nullptr || index < 0 || size_t(index) >= list->columnNames.size() ||
                                     uint64_t(index) > ListPayloadCodec::kMaxCount)) {
        return;
    }
    const bool wholeList = op == kListReplacedAll || op == kListReordered;
    if (wholeList && list != nullptr && !ListPayloadCodec::ListFits(*list)) {
        return;
    }
    mBatch.WriteU8(op);
    if (op == kAllListsRemoved) {
        return;
    }
    // kListRemoved and kListCleared match no branch below, so they end after the id.
    mBatch.WriteU64(id);
    if (op == kListCreated || op == kListRenamed) {
        // A missing list or name is sent as an empty string, because the reader expects a string
        // after the id of these ops.
        mBatch.WriteString(list != nullptr && list->name.Valid() ? list->name->CString() : "");
    } else if (rowOp) {
        mBatch.WriteI32(index);
        ListPayloadCodec::WriteRow(mBatch, list->rows[size_t(index)]);
    } else if (op == kRowRemoved) {
        mBatch.WriteI32(index);
    } else if (wholeList) {
        ListPayloadCodec::WriteList(mBatch, *mLists, id);
    } else if (op == kColumnNameChanged) {
        const Handle<StringObject>& name = list->columnNames[size_t(index)];
        mBatch.WriteU16(uint16_t(index));
        mBatch.WriteString(name.Valid() ? name->CString() : "");
    }
}

// The snapshot is a message of its own: its op byte, which ApplyOp reads, and then the body for
// ApplySnapshot. The reply buffer is refilled for each peer.
void NetworkSync::SendSnapshotTo(uint32_t peer)
{
    mSnapshotReply.Reset();
    mSnapshotReply.WriteU8(kSnapshot);
    WriteSnapshot(mSnapshotReply);
    mLink.GetSessionManager()->SendOnChannel(peer, kChannel, mSnapshotReply.Data(), mSnapshotReply.Size(),
                                             Transport::DeliveryMethod::kReliable);
}

void NetworkSync::WriteSnapshot(NetworkBuffer& buffer)
{
    std::vector<VariableRecord> variables;
    if (mVariables.Valid()) {
        mVariables->GetNamesAndEmptyFolders(variables);
    }
    // Filtered before the count is written, so that the count equals the number of records that
    // follow it.
    std::erase_if(variables, [](const VariableRecord& record) { return record.id == 0; });
    buffer.WriteU32(uint32_t(variables.size()));
    for (const VariableRecord& record : variables) {
        buffer.WriteU64(record.id);
        buffer.WriteString(record.name);
        buffer.WriteF64(mVariables->Get(record.id));
    }
    std::vector<uint64_t> lists;
    if (mLists.Valid()) {
        mLists->GetLists(lists);
    }
    // A list beyond the codec's limits is left out whole, and a client that joins then gets no
    // list with that id. With no list database the ids are empty and the lambda does not run.
    std::erase_if(lists, [this](uint64_t id) {
        const ListDatabase::List* list = mLists->GetList(id);
        return list == nullptr || !ListPayloadCodec::ListFits(*list);
    });
    buffer.WriteU32(uint32_t(lists.size()));
    for (uint64_t id : lists) {
        buffer.WriteU64(id);
        const char* name = mLists->GetListName(id);
        buffer.WriteString(name != nullptr ? name : "");
        ListPayloadCodec::WriteList(buffer, *mLists, id);
    }
}

// Applies a message of one or more ops placed end to end. Ops carry no length, so each handler
// must leave the cursor just after its own op, even when it drops it.
void NetworkSync::HandleSystemMessage(uint32_t from, const uint8_t* data, size_t length)
{
    if (data == nullptr || length == 0 || !mLink.GetSessionManager().Valid()) {
        return;
    }
    // Only the host passes on what clients send. Requests and snapshots concern two peers alone,
    // and the first byte is enough to tell such a message.
    const bool relay = mLink.GetSessionManager()->GetRole() == SessionManager::Role::kHost &&
                       from != SessionManager::kHostPeerID && data[0] != kSnapshotRequest && data[0] != kSnapshot;
    mRelay.Reset();
    NetworkBuffer reader;
    reader.AdoptReadOnly(data, length);
    uint32_t dropped = 0;
    const char* firstReason = nullptr;
    bool malformed = false;
    // The databases' observers stay quiet for these changes; the host forwards the received bytes
    // instead of encoding the changes anew.
    mApplyingRemote = true;
    while (reader.BytesRemaining() != 0) {
        // Taken before the op byte is read, so the relayed range includes it.
        const uint64_t start = reader.ReadCursor();
        uint8_t op = 0;
        const char* reason = nullptr;
        reader.ReadU8(op);
        const Outcome outcome = ApplyOp(op, reader, from, reason);
        // Where the next op starts is unknown after an unreadable field, so the rest is given up.
        // The ops before it stay applied and are still relayed.
        if (outcome == Outcome::kMalformed) {
            malformed = true;
            break;
        }
        // A dropped op is not relayed: of three ops whose second is refused, the other peers get
        // the first and third. Only the first reason is kept for the log.
        if (outcome == Outcome::kDropped) {
            firstReason = dropped++ == 0 ? reason : firstReason;
        } else if (relay && op != kSnapshotRequest) {
            mRelay.WriteBytes(data + start, reader.ReadCursor() - start);
        }
    }
    mApplyingRemote = false;
    if (malformed) {
        KS_LOG("Network sync: a message from peer %u ended at a field that could not be read", from);
    }
    if (dropped != 0) {
        KS_LOG("Network sync: dropped %u changes from peer %u: %s", dropped, from, firstReason);
    }
    if (mRelay.Size() != 0) {
        mLink.GetSessionManager()->BroadcastOnChannel(kChannel, mRelay.Data(), mRelay.Size(),
                                            Transport::DeliveryMethod::kReliable, from);
        mRelay.Reset();
    }
}

// Reads the fields of one op and applies it. On kApplied and kDropped the whole op has been
// consumed, so the caller can go on with the next; reason is set when it is dropped.
NetworkSync::Outcome NetworkSync::ApplyOp(uint8_t op, NetworkBuffer& reader, uint32_t from, const char*& reason)
{
    switch (op) {
    case kVariableCreated:
        // From the host this creates or overwrites the variable. From anyone else it counts as a
        // value change: the name is read past, and an unknown id is dropped.
        return IsFromHost(from) ? ApplyVariableCreated(reader) : ApplyVariableValue(reader, true, reason);
    case kVariableValueChanged:
        return ApplyVariableValue(reader, false, reason);
    case kRowChanged:
    case kRowInserted:
    case kRowRemoved:
    case kListCleared:
        return ApplyRowOp(op, reader, reason);
    case kListReplacedAll:
    case kListReordered:
        return ApplyListPayload(reader, reason);
    case kColumnNameChanged:
        return ApplyColumnName(reader, reason);
    case kSnapshotRequest:
        if (mLink.GetSessionManager()->GetRole() != SessionManager::Role::kHost || from == 0) {
            reason = "a snapshot request to a client";
            return Outcome::kDropped;
        }
        // Answered in the frame's update, once a peer however often it asks:
        // each answer carries every shared variable and list.
        if (std::find(mSnapshotAsked.begin(), mSnapshotAsked.end(), from) == mSnapshotAsked.end()) {
            mSnapshotAsked.push_back(from);
        }
        return Outcome::kApplied;
    case kSnapshot:
        return ApplySnapshot(reader, from, reason);
    default:
        break;
    }
    // The ops with a case of their own have returned by now, so those left in this range change
    // the shared set itself.
    if (op >= kVariableRenamed && op <= kAllListsRemoved) {
        return ApplyStructure(op, reader, from, reason);
    }
    // The length of an unknown op cannot be told, so the message cannot be read beyond it.
    return Outcome::kMalformed;
}

// False on the host for every sender, so the host takes changes to the set from no peer. Needs a
// valid manager, which HandleSystemMessage has checked.
bool NetworkSync::IsFromHost(uint32_t from) const
{
    return mLink.GetSessionManager()->GetRole() == SessionManager::Role::kClient && from == SessionManager::kHostPeerID;
}

NetworkSync::Outcome NetworkSync::ApplyVariableCreated(NetworkBuffer& reader)
{
    uint64_t id = 0;
    double value = 0.0;
    const char* name = nullptr;
    if (!reader.ReadU64(id) || (name = reader.ReadString()) == nullptr || !reader.ReadF64(value)) {
        return Outcome::kMalformed;
    }
    if (!mVariables.Valid()) {
        return Outcome::kApplied;
    }
    // An id that exists is brought up to date instead of being created twice, so a repeated
    // creation does no harm.
    if (mVariables->Exists(id)) {
        mVariables->UpdateValue(id, value);
        mVariables->UpdateName(id, name);
    } else {
        mVariables->CreateExplicit(id, name, value);
    }
    return Outcome::kApplied;
}

NetworkSync::Outcome NetworkSync::ApplyStructure(uint8_t op, NetworkBuffer& reader, uint32_t from, const char*& reason)
{
    uint64_t id = 0;
    const char* name = nullptr;
    const bool hasID = op != kAllVariablesRemoved && op != kAllListsRemoved;
    const bool hasName = op == kVariableRenamed || op == kListCreated || op == kListRenamed;
    // The fields are read before the sender is checked, so a refused op is still consumed and the
    // ops after it can be read.
    if ((hasID && !reader.ReadU64(id)) || (hasName && (name = reader.ReadString()) == nullptr)) {
        return Outcome::kMalformed;
    }
    // The session's host decides which variables and lists it shares; a
    // client may change their contents, never the set.
    if (!IsFromHost(from)) {
        reason = "only the host may create, rename or remove shared variables or lists";
        return Outcome::kDropped;
    }
    const bool variable = op <= kAllVariablesRemoved;
    if ((variable && !mVariables.Valid()) || (!variable && !mLists.Valid())) {
        return Outcome::kApplied;
    }
    switch (op) {
    case kVariableRenamed:
        if (mVariables->Exists(id)) {
            mVariables->UpdateName(id, name);
        }
        break;
    case kVariableRemoved:
        if (mVariables->Exists(id)) {
            mVariables->Remove(id);
        }
        break;
    case kAllVariablesRemoved:
        mVariables->RemoveAll();
        break;
    case kListCreated:
        // Creating a list that exists only renames it; its rows stay.
        if (mLists->GetList(id) == nullptr) {
            mLists->CreateListWithID(id);
        }
        mLists->SetListName(id, name);
        break;
    case kListRenamed:
        mLists->SetListName(id, name);
        break;
    case kListRemoved:
        mLists->DeleteList(id);
        break;
    // Only kAllListsRemoved gets here.
    default:
        mLists->RemoveAll();
        break;
    }
    return Outcome::kApplied;
}

// With named set, the op has a creation's layout, and the string between id and value is read only
// to get past it.
NetworkSync::Outcome NetworkSync::ApplyVariableValue(NetworkBuffer& reader, bool named, const char*& reason)
{
    uint64_t id = 0;
    double value = 0.0;
    if (!reader.ReadU64(id) || (named && reader.ReadString() == nullptr) || !reader.ReadF64(value)) {
        return Outcome::kMalformed;
    }
    if (!mVariables.Valid() || !mVariables->Exists(id)) {
        reason = "no shared variable has that id";
        return Outcome::kDropped;
    }
    mVariables->UpdateValue(id, value);
    return Outcome::kApplied;
}

NetworkSync::Outcome NetworkSync::ApplyRowOp(uint8_t op, NetworkBuffer& reader, const char*& reason)
{
    uint64_t id = 0;
    int32_t index = 0;
    if (!reader.ReadU64(id) || (op != kListCleared && !reader.ReadI32(index))) {
        return Outcome::kMalformed;
    }
    ListDatabase::Row row;
    // The row is read before the list is looked up, so that an op for an unknown list is still
    // consumed whole.
    if ((op == kRowChanged || op == kRowInserted) && !ListPayloadCodec::ReadRow(reader, GetPool(), row)) {
        return Outcome::kMalformed;
    }
    const ListDatabase::List* list = mLists.Valid() ? mLists->GetList(id) : nullptr;
    if (list == nullptr) {
        reason = "no shared list has that id";
        return Outcome::kDropped;
    }
    const uint64_t rows = list->rows.size();
    const uint64_t row32 = uint32_t(index);  // a negative index is taken as a large one
    // An insert may name the place after the last row: with 3 rows, inserting at 3 appends, while
    // changing or removing row 3 is dropped. An index of -1 becomes 4294967295 and fails either
    // test. kListCleared has no index and passes.
    if ((op == kRowInserted && row32 > rows) || ((op == kRowChanged || op == kRowRemoved) && row32 >= rows)) {
        reason = "the row is not in the list";
        return Outcome::kDropped;
    }
    if (op == kRowChanged) {
        mLists->ReplaceRow(id, index, std::move(row));
    } else if (op == kRowInserted) {
        mLists->InsertRowCells(id, index, std::move(row));
    } else if (op == kRowRemoved) {
        mLists->RemoveRow(id, index);
    } else {
        mLists->ClearList(id);
    }
    return Outcome::kApplied;
}

// Returns whether the payload could be read; known tells whether a list with that id was there to
// take it. An unknown list's payload is consumed all the same.
bool NetworkSync::ReadListInto(NetworkBuffer& reader, uint64_t id, bool& known)
{
    const bool read = ListPayloadCodec::ReadList(reader, GetPool(), mRowsRead, mNamesRead);
    known = read && mLists.Valid() && mLists->GetList(id) != nullptr;
    if (known) {
        mLists->SetRows(id, mRowsRead);
        // A payload without column names leaves the list's present names as they are.
        if (!mNamesRead.empty()) {
            mLists->SetColumnNameList(id, mNamesRead.data(), int32_t(mNamesRead.size()));
        }
    }
    // Emptied after a failed read too, so the next list does not start with leftover rows or
    // names.
    mRowsRead.clear();
    mNamesRead.clear();
    return read;
}

// A reorder arrives as the whole list in its new order, so it is applied just like a replacement.
NetworkSync::Outcome NetworkSync::ApplyListPayload(NetworkBuffer& reader, const char*& reason)
{
    uint64_t id = 0;
    bool known = false;
    if (!reader.ReadU64(id) || !ReadListInto(reader, id, known)) {
        return Outcome::kMalformed;
    }
    if (!known) {
        reason = "no shared list has that id";
        return Outcome::kDropped;
    }
    return Outcome::kApplied;
}

NetworkSync::Outcome NetworkSync::ApplyColumnName(NetworkBuffer& reader, const char*& reason)
{
    uint64_t id = 0;
    uint16_t column = 0;
    const char* name = nullptr;
    if (!reader.ReadU64(id) || !reader.ReadU16(column) || (name = reader.ReadString()) == nullptr) {
        return Outcome::kMalformed;
    }
    const ListDatabase::List* list = mLists.Valid() ? mLists->GetList(id) : nullptr;
    if (list == nullptr) {
        reason = "no shared list has that id";
        return Outcome::kDropped;
    }
    // The list's columns are its names or, without them, its first row's
    // cells; naming one past them would grow the names without bound.
    const size_t columns = std::max(list->columnNames.size(), list->rows.empty() ? size_t(0) : list->rows[0].size());
    // The larger of the two counts holds: 2 names over a first row of 4 cells make 4 columns, so
    // column 3 is accepted and 4 is dropped.
    if (column >= columns) {
        reason = "the column is not in the list";
        return Outcome::kDropped;
    }
    mLists->SetColumnName(id, column, name);
    return Outcome::kApplied;
}

NetworkSync::Outcome NetworkSync::ApplySnapshot(NetworkBuffer& reader, uint32_t from, const char*& reason)
{
    if (mLink.GetSessionManager()->GetRole() != SessionManager::Role::kClient || from != SessionManager::kHostPeerID) {
        reason = "a snapshot from a peer other than the host";
        reader.Skip(reader.BytesRemaining());  // the rest is the snapshot, not ops
        return Outcome::kDropped;
    }
    // The host's set replaces this peer's: what it does not share goes, what
    // it shares is made with its ids, names and contents.
    uint32_t count = 0;
    // Dividing the bytes left, instead of multiplying the count, cannot overflow. A variable takes
    // at least 19 bytes, so 190 bytes left admit a count of 10 at most. The check precedes
    // RemoveAll, so an impossible count leaves the variables untouched.
    if (!reader.ReadU32(count) || count > reader.BytesRemaining() / kMinSnapshotVariableBytes) {
        return Outcome::kMalformed;
    }
    if (mVariables.Valid()) {
        mVariables->RemoveAll();
    }
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t id = 0;
        double value = 0.0;
        const char* name = nullptr;
        if (!reader.ReadU64(id) || (name = reader.ReadString()) == nullptr || !reader.ReadF64(value)) {
            return Outcome::kMalformed;
        }
        // The fields are read even without a database, since the lists come after them in the
        // message.
        if (mVariables.Valid()) {
            mVariables->CreateExplicit(id, name, value);
        }
    }
    // The same test with 17 bytes a list: 40 bytes left admit 2.
    if (!reader.ReadU32(count) || count > reader.BytesRemaining() / kMinSnapshotListBytes) {
        return Outcome::kMalformed;
    }
    if (mLists.Valid()) {
        mLists->RemoveAll();
    }
    for (uint32_t i = 0; i < count; ++i) {
        uint64_t id = 0;
        bool known = false;
        const char* name = nullptr;
        if (!reader.ReadU64(id) || (name = reader.ReadString()) == nullptr) {
            return Outcome::kMalformed;
        }
        // The list has to exist before ReadListInto, which fills only lists it can find. What it
        // reports in known is not needed here.
        if (mLists.Valid()) {
            mLists->CreateListWithID(id);
            mLists->SetListName(id, name);
        }
        if (!ReadListInto(reader, id, known)) {
            return Outcome::kMalformed;
        }
    }
    return Outcome::kApplied;
}

} // namespace KS
