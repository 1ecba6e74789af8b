// The client's project and scene flows: saving that checks what the engine
// answered, the save question, quitting and the refusals that keep files whole.
#include <filesystem>

#include "api/HostInterface.h"
#include "api/PlayerCommands.h"
#include "api/ProjectCommands.h"
#include "api/UndoCommands.h"
#include "client/EditorClient_Linux.h"
#include "client/FailureReason.h"
#include "client/WindowTitle.h"
#include "platform/FileSystem_Base.h"
#include "platform/UserFolder.h"

namespace KS {

namespace {

enum SaveAnswer { kSave = 0, kCancel = 1, kDontSave = 2 };

std::string FileNameOf(const std::string& path)
{
    return std::filesystem::path(path).filename().string();
}

std::string FolderOf(const std::string& path)
{
    return std::filesystem::path(path).parent_path().string();
}

// Where the project dialogs start: beside the open project, else the home folder.
std::string ProjectsFolder(const std::string& projectFile)
{
    if (!projectFile.empty()) {
        return FolderOf(FolderOf(projectFile));
    }
    return UserFolder::Home();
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
    // Typing on after a save is a step of its own, which marks the scene edited again.
    CloseUndoCheckpoint();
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
            mEditor.Queue([this, then] { SaveSceneThen(then); });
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

void EditorClient_Linux::SaveSceneThen(const std::function<void()>& then)
{
    if (mScenePath.empty() && IsProjectOpen() && !IsPlayerRunning()) {
        ShowSaveSceneDialog(then);
    } else if (SaveScene()) {
        then();
    }
}

bool EditorClient_Linux::SaveScene()
{
    if (!IsProjectOpen() || IsPlayerRunning()) {
        return false;
    }
    if (mScenePath.empty()) {
        // No file yet: the save dialog chooses one.
        ShowSaveSceneDialog();
        return false;
    }
    if (!HasUnsavedChanges()) {
        return true;
    }
    if (!SaveProjectFile()) {
        return false;
    }
    if (!::SaveScene(mScenePath.c_str(), false)) {
        Tell("The scene \u201c" + FileNameOf(mScenePath) + "\u201d could not be saved.");
        return false;
    }
    RecordSaved();
    return true;
}

bool EditorClient_Linux::SaveProjectFile()
{
    if (!IsProjectOpen()) {
        return false;
    }
    if (!SaveProject(mProjectFile.c_str())) {
        Tell("The project \u201c" + FileNameOf(mProjectFile) + "\u201d could not be saved.");
        return false;
    }
    return true;
}

bool EditorClient_Linux::SaveSceneAs(const std::string& path)
{
    if (!IsProjectOpen() || IsPlayerRunning() || path.empty()) {
        return false;
    }
    const std::string absolute = InsideProject(path);
    if (absolute.empty()) {
        return false;
    }
    if (!SaveProjectFile()) {
        return false;
    }
    if (!SaveSceneToPath(absolute.c_str())) {
        Tell("The scene \u201c" + FileNameOf(absolute) + "\u201d could not be saved.");
        return false;
    }
    SetScenePath(absolute);
    RecordSaved();
    // The watcher tells of a new file only at a later frame; whatever asks next for it (an agent's next call,
    // a start-scene choice) finds it now.
    if (mEditor.GetProjectListing().FindItem(mEditor.GetSceneFile().c_str()) == nullptr) {
        ListProject();
    }
    return true;
}

void EditorClient_Linux::SetScenePath(const std::string& path)
{
    mScenePath = path;
    // Right after a load or a save the scene asset carries its project-relative name.
    const char* relative = path.empty() ? nullptr : GetCurrentSceneFilePath();
    mEditor.SetSceneFile(relative != nullptr ? relative : "");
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
            LoadProjectWithPath(mProjectFile, false);
        }
        return false;
    }
    return LoadProjectWithPath(projectFile.string());
}

bool EditorClient_Linux::OpenSceneFile(const std::string& path)
{
    if (!IsProjectOpen() || IsPlayerRunning()) {
        return false;
    }
    const std::string absolute = InsideProject(path);
    if (absolute.empty()) {
        return false;
    }
    FailureReason::Start();
    if (!LoadScene(absolute.c_str())) {
        Tell(FailureReason::Explain("The scene \u201c" + FileNameOf(absolute) + "\u201d could not be opened"));
        return false;
    }
    WaitForAssetLoads();
    SetScenePath(absolute);
    RecordSaved();
    mEditor.SceneWasLoaded();
    return true;
}

std::string EditorClient_Linux::ProjectFolder() const
{
    return FolderOf(mProjectFile);
}

std::string EditorClient_Linux::InsideProject(const std::string& path)
{
    if (!IsProjectOpen()) {
        return {};
    }
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error).lexically_normal();
    const std::string landing = FileSystem_Base::LandingPlace(absolute.string());
    const std::string folder = FileSystem_Base::ResolvedPath(ProjectFolder());
    const std::string name = absolute.filename().string();
    if (error || landing.empty() || folder.empty()) {
        Tell("There is no folder for \u201c" + name + "\u201d.");
        return {};
    }
    // A scene's assets are named from the project folder: none lies outside it, links followed.
    if (!FileSystem_Base::IsInsideFolder(landing, folder)) {
        Tell("\u201c" + name + "\u201d lies outside the project folder \u201c" + FileNameOf(folder) + "\u201d.");
        return {};
    }
    const bool exists = !FileSystem_Base::ResolvedPath(absolute.string()).empty();
    return exists ? landing : landing + "/" + name;
}

void EditorClient_Linux::ShowOpenProjectDialog()
{
    FileDialog::Request request;
    request.mode = FileDialog::kChooseFolder;
    request.message = "Select project folder.";
    request.extension = "ksp";
    request.folder = ProjectsFolder(mProjectFile);
    mFileDialog.Open(request, [this](const std::string& folder) {
        // Chosen by hand, a folder without its project file is worth a word; a damaged file has its own.
        if (ProjectFileOf(folder).empty()) {
            Tell("\u201c" + FileNameOf(folder) + "\u201d holds no project file \u201c" + FileNameOf(folder) +
                 ".ksp\u201d.");
            return;
        }
        LoadProjectWithPath(folder);
    });
}

void EditorClient_Linux::ShowNewProjectDialog()
{
    if (IsPlayerRunning()) {
        return;
    }
    FileDialog::Request request;
    request.mode = FileDialog::kChooseFolder;
    request.message = "Choose project folder.";
    request.button = "Choose";
    request.createsFolders = true;
    request.folder = ProjectsFolder(mProjectFile);
    mFileDialog.Open(request, [this](const std::string& folder) { NewProjectInFolder(folder); });
}

FileDialog::Request EditorClient_Linux::SceneDialog(FileDialog::Mode mode, const char* message) const
{
    FileDialog::Request request;
    request.mode = mode;
    request.message = message;
    request.extension = "sne";
    request.createsFolders = mode == FileDialog::kSaveFile;
    request.folder = mScenePath.empty() ? ProjectFolder() : FolderOf(mScenePath);
    request.within = ProjectFolder();
    return request;
}

void EditorClient_Linux::ShowOpenSceneDialog(bool skipSavePrompt)
{
    mFileDialog.Open(SceneDialog(FileDialog::kOpenFile, "Open Scene"), [this, skipSavePrompt](const std::string& path) {
        // A game may have started while the dialog was open.
        if (IsPlayerRunning()) {
            return;
        }
        const auto open = [this, path] { OpenSceneFile(path); };
        skipSavePrompt ? open() : AskToSaveThen(open);
    });
}

void EditorClient_Linux::ShowNewFileDialog(const char* extension, const char* defaultName,
                                           void (*chosen)(const char* path))
{
    if (!IsProjectOpen() || IsPlayerRunning()) {
        return;
    }
    FileDialog::Request request;
    request.mode = FileDialog::kSaveFile;
    request.message = "Save new file";
    request.extension = extension;
    request.createsFolders = true;
    request.folder = ProjectFolder();
    request.name = std::string(defaultName) + "." + extension;
    request.within = ProjectFolder();
    mFileDialog.Open(request, [chosen](const std::string& path) { chosen(path.c_str()); });
}

void EditorClient_Linux::ShowSaveSceneDialog(std::function<void()> then)
{
    if (!IsProjectOpen() || IsPlayerRunning()) {
        return;
    }
    mFileDialog.Open(SceneDialog(FileDialog::kSaveFile, "Save scene"), [this, then](const std::string& path) {
        if (SaveSceneAs(path) && then) {
            then();
        }
    });
}

} // namespace KS
