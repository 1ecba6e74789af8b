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
    mOperation = kDeleted;
    mChannel = index;
    Handle<Project> project = GetProject();
    if (project.Valid() && IsChannelIndex(index)) {
        mBefore.definition = CopyChannelDef(project->GetChannel(index));
        SaveOrder(*project, mBefore);
    }
}

void UndoChangeCustomChannel::SetModifyBefore(int32_t index, Operation operation)
{
    mOperation = operation;
    mChannel = index;
    Handle<Project> project = GetProject();
    if (project.Valid() && IsChannelIndex(index)) {
        mBefore.definition = CopyChannelDef(project->GetChannel(index));
    }
}

void UndoChangeCustomChannel::SetModifyAfter(int32_t index, Operation operation)
{
    mOperation = operation;
    mChannel = index;
    Handle<Project> project = GetProject();
    if (project.Valid() && IsChannelIndex(index)) {
        mAfter.definition = CopyChannelDef(project->GetChannel(index));
    }
}

void UndoChangeCustomChannel::Undo()
{
    Handle<Project> project = GetTarget();
    if (!project.Valid()) {
        return;
    }
    switch (mOperation) {
    case kNameChanged:
    case kColorChanged:
        RestoreDefinition(*project, mBefore);
        break;
    case kDeleted:
        RestoreDefinition(*project, mBefore);
        RestoreOrder(*project, mBefore);
        break;
    case kCreated:
        project->DeleteChannel(mChannel);
        RestoreOrder(*project, mBefore);
        break;
    }
}

void UndoChangeCustomChannel::Redo()
{
    Handle<Project> project = GetTarget();
    if (!project.Valid()) {
        return;
    }
    switch (mOperation) {
    case kNameChanged:
    case kColorChanged:
        RestoreDefinition(*project, mAfter);
        break;
    case kCreated:
        project->AddChannelToIndex(mChannel);
        RestoreOrder(*project, mAfter);
        break;
    case kDeleted:
        project->DeleteChannel(mChannel);
        break;
    }
}

} // namespace KS
