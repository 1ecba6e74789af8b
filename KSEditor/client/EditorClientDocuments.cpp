// The client's project and scene flows: saving that checks what the engine
// answered, the save question, quitting and the refusals that keep files whole.
#include <filesystem>

#include "api/HostInterface.h"
#include "api/PlayerCommands.h"
#include "api/ProjectCommands.h"
#include "api/UndoCommands.h"
#include "client/EditorClient_Linux.h"
#include "client/WindowTitle.h"

namespace KS {

namespace {

enum SaveAnswer { kSave = 0, kCancel = 1, kDontSave = 2 };

std::string FileNameOf(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

} // namespace

bool EditorClient_Linux::HasUnsavedChanges() const
{
    return IsProjectOpen() && GetDirtyIdentifier() != mSavedDirtyIdentifier;
}

void EditorClient_Linux::Tell(const std::string& message)
{
    if (mEditor.GetStaticPane(kAlertPane) != nullptr) {
        mEditor.ShowModalDialog(message.c_str(), "OK", nullptr);
    }
}

void EditorClient_Linux::RecordSaved()
{
    mSavedDirtyIdentifier = GetDirtyIdentifier();
    UpdateSceneDirty();
}

void EditorClient_Linux::AskToSaveThen(std::function<void()> then)
{
    if (!HasUnsavedChanges()) {
        then();
        return;
    }
    const std::string name = mScenePath.empty() ? WindowTitle::kUntitledScene : FileNameOf(mScenePath);
    const std::string message = "Save changes to \u201c" + name + "\u201d before closing?";
    mEditor.ShowModalDialog(message.c_str(), "Save", [this, then](const ModalDialog::ReturnValues& answer) {
        // The answer comes while the dialog draws: loads and quits wait for the frame's end.
        if (answer.button == kSave) {
            mEditor.Queue([this, then] {
                if (SaveScene()) {
                    then();
                }
            });
        } else if (answer.button == kDontSave) {
            mEditor.Queue(then);
        }
    });
    ModalDialog& dialog = mEditor.GetModalDialog();
    dialog.AddButton("Cancel");
    dialog.AddButton("Don't Save");
    dialog.SetSubMessage("If you don't save, your changes will be lost.");
}

void EditorClient_Linux::RequestQuit()
{
    if (IsPlayerRunning()) {
        // The edited scene is what "Save" saves: play stops after this frame, then the question.
        mEditor.Queue([this] {
            mEditor.Run_Stop();
            RequestQuit();
        });
        return;
    }
    AskToSaveThen([this] { mQuit = true; });
}

bool EditorClient_Linux::SaveScene()
{
    if (!IsProjectOpen() || IsPlayerRunning()) {
        return false;
    }
    if (mScenePath.empty()) {
        // No file yet: the save dialog chooses one.
        mEditor.File_SaveSceneAs(nullptr);
        return false;
    }
    if (!HasUnsavedChanges()) {
        return true;
    }
    if (!SaveProject(mProjectFile.c_str())) {
        Tell("The project \u201c" + FileNameOf(mProjectFile) + "\u201d could not be saved.");
        return false;
    }
    if (!::SaveScene(mScenePath.c_str(), false)) {
        Tell("The scene \u201c" + FileNameOf(mScenePath) + "\u201d could not be saved.");
        return false;
    }
    RecordSaved();
    return true;
}

bool EditorClient_Linux::SaveSceneAs(const std::string& path)
{
    if (!IsProjectOpen() || IsPlayerRunning() || path.empty()) {
        return false;
    }
    std::error_code error;
    const std::string absolute = std::filesystem::absolute(path, error).lexically_normal().string();
    if (error) {
        return false;
    }
    if (!SaveProject(mProjectFile.c_str())) {
        Tell("The project \u201c" + FileNameOf(mProjectFile) + "\u201d could not be saved.");
        return false;
    }
    if (!SaveSceneToPath(absolute.c_str())) {
        Tell("The scene \u201c" + FileNameOf(absolute) + "\u201d could not be saved.");
        return false;
    }
    mScenePath = absolute;
    RecordSaved();
    return true;
}

bool EditorClient_Linux::NewProjectInFolder(const std::string& folder)
{
    if (IsPlayerRunning()) {
        return false;
    }
    namespace fs = std::filesystem;
    std::error_code error;
    fs::path directory = fs::absolute(folder, error).lexically_normal();
    if (!directory.has_filename()) {
        directory = directory.parent_path();
    }
    const fs::path projectFile = directory / (directory.filename().string() + ".ksp");
    if (error || !fs::is_directory(directory, error)) {
        Tell("The folder \u201c" + directory.string() + "\u201d cannot hold a project.");
        return false;
    }
    // An empty project written over one that exists would lose it.
    if (fs::exists(projectFile, error)) {
        Tell("\u201c" + projectFile.filename().string() + "\u201d already exists in that folder; open it instead.");
        return false;
    }
    NewProject();
    if (!SaveProject(projectFile.c_str())) {
        Tell("The project \u201c" + projectFile.filename().string() + "\u201d could not be saved.");
        // The project in the engine was emptied for the new one: the open one comes back from its file.
        if (IsProjectOpen()) {
            LoadProjectWithPath(mProjectFile);
        }
        return false;
    }
    return LoadProjectWithPath(projectFile.string());
}

bool EditorClient_Linux::OpenSceneFile(const std::string& path)
{
    std::error_code error;
    const std::string absolute = std::filesystem::absolute(path, error).lexically_normal().string();
    if (error || !IsProjectOpen() || IsPlayerRunning()) {
        return false;
    }
    if (!LoadScene(absolute.c_str())) {
        Tell("The scene \u201c" + FileNameOf(absolute) + "\u201d could not be opened.");
        return false;
    }
    WaitForAssetLoads();
    mScenePath = absolute;
    RecordSaved();
    mEditor.SceneWasLoaded();
    return true;
}

} // namespace KS
