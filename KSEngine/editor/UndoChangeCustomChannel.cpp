/*
 * Saves what a channel edit changes and writes it back to the project, which is looked up anew
 * each time. A rename or recolouring saves the definition on both sides, a creation only the order
 * on both sides, and a deletion both but only from before, since its redo simply deletes again.
 */
#include "editor/UndoChangeCustomChannel.h"

#include "core/RootServices.h"

namespace KS {

namespace {

bool IsChannelIndex(int32_t index)
{
    return index >= 0 && index < Project::kChannelCount;
}

} // namespace

Handle<Project> UndoChangeCustomChannel::GetProject() const
{
    return RootServices(GetPool()).Get<Project>();
}

Handle<Project> UndoChangeCustomChannel::GetTarget() const
{
    return IsChannelIndex(mChannel) ? GetProject() : Handle<Project>();
}

Project::ChannelDefinition UndoChangeCustomChannel::CopyChannelDef(const Project::ChannelDefinition& definition) const
{
    Project::ChannelDefinition copy = definition;
    // The plain copy still refers to the definition's own name string, so the name is replaced
    // separately.
    copy.name = StringObject::CopyInto(definition.name, GetPool());
    return copy;
}

void UndoChangeCustomChannel::SaveOrder(const Project& project, SavedData& saved)
{
    saved.channelOrder = project.mChannelOrder;
    saved.lastAdded = project.mLastChannelIndex;
}

void UndoChangeCustomChannel::RestoreOrder(Project& project, const SavedData& saved)
{
    project.mChannelOrder = saved.channelOrder;
    project.mLastChannelIndex = saved.lastAdded;
}

void UndoChangeCustomChannel::RestoreDefinition(Project& project, const SavedData& saved) const
{
    project.SetChannel(mChannel, CopyChannelDef(saved.definition));
}

void UndoChangeCustomChannel::SetCreateBefore()
{
    mOperation = kCreated;
    // Takes the project without an index check, because the new channel's index only arrives with
    // SetCreateAfter.
    if (Handle<Project> project = GetProject(); project.Valid()) {
        SaveOrder(*project, mBefore);
    }
}

void UndoChangeCustomChannel::SetCreateAfter(int32_t index)
{
    mOperation = kCreated;
    mChannel = index;
    if (Handle<Project> project = GetProject(); project.Valid()) {
        SaveOrder(*project, mAfter);
    }
}

void UndoChangeCustomChannel::SetDelete(int32_t index)
{
    if (Handle<Project> project = TakeChannel(index, kDeleted, mBefore); project.Valid()) {
        SaveOrder(*project, mBefore);
    }
}

void UndoChangeCustomChannel::SetModifyBefore(int32_t index, Operation operation)
{
    TakeChannel(index, operation, mBefore);
}

void UndoChangeCustomChannel::SetModifyAfter(int32_t index, Operation operation)
{
    TakeChannel(index, operation, mAfter);
}

Handle<Project> UndoChangeCustomChannel::TakeChannel(int32_t index, Operation operation, SavedData& saved)
{
    mOperation = operation;
    // Set before GetTarget, which tests mChannel rather than the argument.
    mChannel = index;
    Handle<Project> project = GetTarget();
    if (project.Valid()) {
        saved.definition = CopyChannelDef(project->GetChannel(index));
    }
    return project;
}

void UndoChangeCustomChannel::Undo()
{
    Apply(true);
}

void UndoChangeCustomChannel::Redo()
{
    Apply(false);
}

void UndoChangeCustomChannel::Apply(bool undo) const
{
    Handle<Project> project = GetTarget();
    if (!project.Valid()) {
        return;
    }
    switch (mOperation) {
    case kNameChanged:
    case kColorChanged:
        // The order stays untouched: these operations never saved one, and restoring it would
        // write an empty list.
        RestoreDefinition(*project, undo ? mBefore : mAfter);
        break;
    case kDeleted:
        if (undo) {
            // Active again with its name and colour, at its former place in the order.
            RestoreDefinition(*project, mBefore);
            RestoreOrder(*project, mBefore);
        } else {
            // No order is restored here, as a deletion records none for afterwards.
            project->DeleteChannel(mChannel);
        }
        break;
    case kCreated:
        if (undo) {
            project->DeleteChannel(mChannel);
        } else {
            project->AddChannelToIndex(mChannel);
        }
        // Comes last so the saved order and last index stand whatever the call above did to them.
        // If channel 9 was added to the order 3, 5 to give 3, 5, 9, undo writes back 3, 5 and redo
        // 3, 5, 9.
        RestoreOrder(*project, undo ? mBefore : mAfter);
        break;
    }
}

} // namespace KS
