/*
 * Keeps the project settings before and after a change as owned strings plus a plain record of the
 * other values. Save splits a ProjectInfo into those two parts, and Apply joins them again and
 * hands the result to the project found through the step's pool. Without a project, undo and redo
 * do nothing.
 */
#include "editor/UndoChangeProjectInfo.h"

#include <cstring>

#include "core/RootServices.h"
#include "project/Project.h"

namespace KS {

namespace {

const char* TextOf(const Handle<StringObject>& text)
{
    return text.Valid() ? text->CString() : nullptr;
}

} // namespace

void UndoChangeProjectInfo::Undo()
{
    Apply(mBefore);
}

void UndoChangeProjectInfo::Redo()
{
    Apply(mAfter);
}

UndoChangeProjectInfo::Operation UndoChangeProjectInfo::OperationForChange(const ProjectInfo& before,
                                                                           const ProjectInfo& after)
{
    // The first difference decides: if title and company both changed, the result is kTitle and
    // the company is not looked at.
    if (StringChanged(before.title, after.title)) {
        return kTitle;
    }
    if (StringChanged(before.company, after.company)) {
        return kCompany;
    }
    if (StringChanged(before.copyright, after.copyright)) {
        return kCopyright;
    }
    if (StringChanged(before.firstScene, after.firstScene) || before.originLocation != after.originLocation ||
        before.resizeBehavior != after.resizeBehavior || before.rulerUnits != after.rulerUnits ||
        before.gridUnits != after.gridUnits || before.antiAliasing != after.antiAliasing ||
        before.analyticsEnabled != after.analyticsEnabled) {
        return kOther;
    }
    return kNone;
}

const char* UndoChangeProjectInfo::OperationName(int32_t operation)
{
    switch (operation) {
    case kTitle:
        return "Change Title";
    case kCompany:
        return "Change Company";
    case kCopyright:
        return "Change Copyright";
    // Serves kOther, and also kNone or any unknown value.
    default:
        return "Change Project Settings";
    }
}

bool UndoChangeProjectInfo::StringChanged(const char* a, const char* b)
{
    return std::strcmp(a != nullptr ? a : "", b != nullptr ? b : "") != 0;
}

void UndoChangeProjectInfo::Save(SavedInfo& saved, const ProjectInfo& info) const
{
    SaveString(saved.title, info.title);
    SaveString(saved.company, info.company);
    SaveString(saved.copyright, info.copyright);
    SaveString(saved.firstScene, info.firstScene);
    saved.values = info;
    // The record copy above also took the caller's text pointers, which may not outlive the call;
    // the texts are already kept in the strings.
    saved.values.title = saved.values.company = saved.values.copyright = saved.values.firstScene = nullptr;
}

void UndoChangeProjectInfo::SaveString(Handle<StringObject>& saved, const char* text) const
{
    if (text == nullptr) {
        // Null is kept apart from an empty text, so Apply hands back null where the record had
        // null.
        saved.Clear();
    } else if (saved.Valid()) {
        // Reuses the string when the same side is saved again, as when a merged edit replaces its
        // after state.
        saved->Set(text);
    } else {
        saved = StringObject::CreateFromCString(text, GetPool());
    }
}

void UndoChangeProjectInfo::Apply(const SavedInfo& saved) const
{
    Handle<Project> project = RootServices(GetPool()).Get<Project>();
    if (!project.Valid()) {
        return;
    }
    ProjectInfo info = saved.values;
    // These pointers borrow from the step's strings, which stay alive throughout the SetInfo call.
    info.title = TextOf(saved.title);
    info.company = TextOf(saved.company);
    info.copyright = TextOf(saved.copyright);
    info.firstScene = TextOf(saved.firstScene);
    project->SetInfo(info);
}

} // namespace KS
