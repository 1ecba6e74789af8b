// The client's export: the File menu's three destinations after the save
// question, and the engine's hooks that assemble and sign a standalone game.
#include <filesystem>
#include <system_error>

#include "api/ExportCommands.h"
#include "api/HostInterface.h"
#include "client/EditorClient_Linux.h"
#include "client/StandaloneBuild.h"
#include "platform/ClientCommon_Linux.h"
#include "platform/UserFolder.h"

namespace KS {

namespace {

// The hooks are plain captureless lambdas and reach the client through this pointer, set while the
// export hooks are installed.
EditorClient_Linux* sExporter = nullptr;

// The identities last the whole run, as the Project Settings list shows them.
GpgSigning& Signing()
{
    // Built at the first call and then shared by the build and the identity callbacks, so both
    // work from the same list.
    static GpgSigning signing;
    return signing;
}

// Follows the kernel's link to the running executable, so the result does not depend on the
// working directory; empty when the link cannot be read.
std::string ProgramFolder()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : program.parent_path().string();
}

// Empty without project info or a title; the package dialog then proposes "Untitled.kpk".
std::string ProjectTitle()
{
    ProjectInfo info{};
    return GetProjectInfo(&info) != nullptr && info.title != nullptr ? info.title : "";
}

bool BuildStandaloneGame(const char* packagePath, uint64_t targetID)
{
    if (packagePath == nullptr) {
        return false;
    }
    const StandaloneBuild build(StandaloneBuild::TemplateBeside(ProgramFolder()), UserFolder::Temporary(), Signing());
    return build.Build(packagePath, StandaloneBuild::TargetOf(targetID));
}

} // namespace

void EditorClient_Linux::InstallExportHooks()
{
    sExporter = this;
    EditorUIHooks& hooks = mEditor.Hooks();
    hooks.exportPackage = [](uint64_t targetID) {
        sExporter->ExportWhenSceneSaved([targetID] { sExporter->DoPackageExport(targetID); });
    };
    hooks.exportFolder = [](uint64_t targetID) {
        sExporter->ExportWhenSceneSaved([targetID] { sExporter->DoFolderExport(targetID); });
    };
    hooks.exportStaging = [](uint64_t targetID) {
        sExporter->ExportWhenSceneSaved([targetID] { sExporter->DoStagingExport(targetID); });
    };
    SetStandaloneBuildCallback(BuildStandaloneGame);
    SetSigningIdentityCallbacks([] { return Signing().IdentityCount(); },
                                [](int index) { return Signing().IdentityName(index); });
    // No notarization here: the engine tells a target that asks for it so.
    SetNotarizeCallback(nullptr);
}

// Shutdown calls this before it disposes of the engine, so the engine holds no callback into this
// client by then.
void EditorClient_Linux::UninstallExportHooks()
{
    SetStandaloneBuildCallback(nullptr);
    SetSigningIdentityCallbacks(nullptr, nullptr);
    sExporter = nullptr;
}

// The export runs at once when nothing is unsaved, and otherwise after a successful save or "Don't
// Save". Cancel or a failed save drops it.
void EditorClient_Linux::ExportWhenSceneSaved(std::function<void()> then)
{
    AskToSaveThen(std::move(then));
}

void EditorClient_Linux::DoPackageExport(uint64_t targetID)
{
    const std::string title = ProjectTitle();
    FileDialog::Request request;
    request.mode = FileDialog::kSaveFile;
    request.message = "Export package";
    request.extension = "kpk";
    request.createsFolders = true;
    request.folder = ExportDialogFolder();
    request.name = (title.empty() ? "Untitled" : title) + ".kpk";
    mFileDialog.Open(request, [this, targetID](const std::string& path) { StartExport(path, targetID); });
}

void EditorClient_Linux::DoFolderExport(uint64_t targetID)
{
    FileDialog::Request request;
    request.mode = FileDialog::kChooseFolder;
    request.message = "Choose where to create the game folder";
    request.button = "Export";
    request.createsFolders = true;
    request.folder = ExportDialogFolder();
    mFileDialog.Open(request,
                     [this, targetID](const std::string& folder) { ExportIntoGameFolder(folder, targetID); });
}

// Asks for no destination: the package goes to the user's temporary folder.
void EditorClient_Linux::DoStagingExport(uint64_t targetID)
{
    StartExport(UserFolder::Temporary(), targetID);
}

bool EditorClient_Linux::ExportIntoGameFolder(const std::string& chosenFolder, uint64_t targetID)
{
    // One path part: the sanitized title holds no "/" and is never "." or "..".
    const std::filesystem::path folder =
        std::filesystem::path(chosenFolder) / StandaloneBuild::GameFileName(ProjectTitle());
    std::error_code error;
    // A folder that already exists is no error here, so exporting again under the same title goes
    // into the same folder.
    std::filesystem::create_directories(folder, error);
    if (error || !std::filesystem::is_directory(folder)) {
        const std::string message =
            "Could not create the export folder: " + (error ? error.message() : std::string("unknown error"));
        ClientCommon_Linux::Log_Error("%s", message.c_str());
        Tell(message);
        return false;
    }
    StartExport(folder.string(), targetID);
    return true;
}

void EditorClient_Linux::StartExport(const std::string& destination, uint64_t targetID)
{
    // Must be read before BeginExport, while the dirty identifier still speaks for the user's
    // edits. UpdateSceneDirty uses it after the export's walk through the scenes: a scene that was
    // clean is taken as saved again, while one left unsaved by "Don't Save" stays marked as
    // edited.
    mExportReopensSaved = !HasUnsavedChanges();
    BeginExport(destination.c_str(), targetID);
}

// For "/work/Game/Game.ksp" the dialog starts in "/work".
std::string EditorClient_Linux::ExportDialogFolder() const
{
    // Beside the project folder: an export inside it would be listed as the project's own files.
    return IsProjectOpen() ? std::filesystem::path(mProjectFile).parent_path().parent_path().string()
                           : UserFolder::Home();
}

} // namespace KS
