/*
 * Runs one session command through the session manager of the pool's root and tracks whether it
 * has finished. Run clears the completion flag and, for the known modes, sets it again at once
 * unless a join attempt really started. Update then polls the session manager until that attempt
 * is settled. Mode, port and wait also pass through the archive and the editor cells.
 */
#include "actions/NetworkAction.h"

#include "actions/ActionArchive.h"
#include "core/Archive.h"
#include "core/Platform.h"
#include "core/RootServices.h"
#include "network/SessionManager.h"
#include "project/Project.h"

namespace KS {

namespace {

// The order must follow the Mode values, since the mode is stored in the cell unconverted: entry 3
// is kAcceptInvite.
const char* const kModes[] = {"Host", "Join", "Leave", "Accept Invite", "Show Platform Invite UI"};
const int32_t kHostOnly[] = {NetworkAction::kHost};

constexpr int32_t kWaitTag = 'WAIT';
constexpr int32_t kModeTag = 'MODE';
constexpr int32_t kPortTag = 'PORT';

// FillFields and ApplyFields index the cells with these values, so they must keep the order of
// kFields.
enum Cell { kWaitCell, kModeCell, kPortCell, kCellCount };

const FieldInfo kFields[kCellCount] = {
    {.id = kWaitTag, .label = nullptr, .type = FieldType::kBoolean},
    {.id = kModeTag, .label = "Mode", .type = FieldType::kStringList, .options = kModes, .optionCount = 5},
    {.id = kPortTag, .label = "Port", .type = FieldType::kInteger, .showIfField = kModeTag, .showIfValues = kHostOnly,
     .showIfValueCount = 1},
};

} // namespace

const ActionDescription NetworkAction::sDescription('NETA', "Hosts, joins, or leaves a multiplayer session.", kFields);

void NetworkAction::Init()
{
    mMode = kHost;
    mPort = kDefaultPort;
    mWait = false;
    mComplete = true;
}

bool NetworkAction::StartJoin(SessionManager* session, const char* endpoint)
{
    // Evaluated left to right, so Join is reached only with a manager and a non-empty endpoint.
    // Callers store the negated result as completion: false means there is nothing to wait for.
    return session != nullptr && endpoint != nullptr && endpoint[0] != '\0' && session->Join(endpoint);
}

void NetworkAction::Run()
{
    mComplete = false;
    RootServices root(GetPool());
    const Handle<SessionManager> handle = root.Get<SessionManager>();
    SessionManager* session = handle.Get();
    switch (mMode) {
    case kHost:
        if (session != nullptr) {
            // The casts keep the low 16 bits: 70536 hosts on 5000, and -1 on 65535.
            session->Host(uint16_t(uint32_t(mPort)));
        }
        mComplete = true;
        break;
    case kJoin: {
        const Handle<Project> project = root.Get<Project>();
        // Without a project the endpoint is null, StartJoin refuses it and the action completes at
        // once.
        mComplete = !StartJoin(session, project.Valid() ? project->GetActiveJoinEndpoint() : nullptr);
        break;
    }
    case kLeave:
        if (session != nullptr) {
            session->Leave();
        }
        mComplete = true;
        break;
    case kAcceptInvite:
        if (session != nullptr) {
            mComplete = !StartJoin(session, session->GetPendingInviteEndpoint());
            // Cleared only after the join has used the endpoint, and also when the join did not
            // start, so one invitation is tried once.
            session->ClearPendingInvite();
        } else {
            mComplete = true;
        }
        break;
    case kShowInviteUI:
        if (const Handle<Platform> platform = root.Get<Platform>(); platform.Valid()) {
            platform->ShowInviteUI();
        }
        mComplete = true;
        break;
    default:
        break;
    }
}

// A join ends when the session is up or when the role is back to none. Without the role test, a
// failed attempt would hold a waiting sequence forever.
void NetworkAction::Update()
{
    const Handle<SessionManager> session = RootServices(GetPool()).Get<SessionManager>();
    // A root without a session manager has no join to wait for.
    if (!mComplete && (!session.Valid() || session->IsInSession() || session->GetRole() == SessionManager::Role::kNone)) {
        mComplete = true;
    }
}

int32_t NetworkAction::Serialize(const Handle<Archive>& archive, int32_t parent, bool) const
{
    const int32_t entry = ActionArchive::AddEntry(archive, kTypeIdentifier, parent);
    // A negative entry means there is nothing to attach children to; the caller receives that
    // value unchanged.
    if (entry >= 0) {
        ActionArchive::WriteChoice(*archive, kModeTag, entry, mMode);
        ActionArchive::WriteChoice(*archive, kPortTag, entry, mPort);
        ActionArchive::WriteFlag(*archive, kWaitTag, entry, mWait);
    }
    return entry;
}

void NetworkAction::Deserialize(const Handle<Archive>& archive, int32_t entry)
{
    if (!archive.Valid()) {
        return;
    }
    // The fallbacks repeat the values set by Init and must change together with them.
    mMode = ActionArchive::ReadChoice(*archive, kModeTag, entry, kHost);
    mPort = ActionArchive::ReadChoice(*archive, kPortTag, entry, kDefaultPort);
    mWait = ActionArchive::ReadFlag(*archive, kWaitTag, entry, false);
}

Handle<StringObject> NetworkAction::GetSummary()
{
    switch (mMode) {
    case kHost: mSummaryText = "Network: Host on port " + std::to_string(mPort); break;
    case kJoin: mSummaryText = "Network: Join"; break;
    case kLeave: mSummaryText = "Network: Leave"; break;
    case kAcceptInvite: mSummaryText = "Network: Accept Invite"; break;
    case kShowInviteUI: mSummaryText = "Network: Show Invite UI"; break;
    default: break;
    }
    return FormatSummary("%s", mSummaryText.c_str());
}

void NetworkAction::FillFields(FieldInstance* cells)
{
    cells[kWaitCell].value.boolValue = mWait ? 1 : 0;
    cells[kModeCell].value.intValue = mMode;
    cells[kPortCell].value.intValue = mPort;
}

void NetworkAction::ApplyFields(const FieldInstance* cells)
{
    mMode = cells[kModeCell].value.intValue;
    mPort = cells[kPortCell].value.intValue;
    mWait = cells[kWaitCell].value.boolValue != 0;
}

} // namespace KS
