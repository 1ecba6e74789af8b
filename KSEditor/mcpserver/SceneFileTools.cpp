/*
 * Opens, saves and starts scenes and opens projects on behalf of tool calls, through the editor
 * object that ServerThread provides. Each handler that acts follows the same path: it checks the
 * mode, checks or completes the name, then calls the editor and turns a false result into an error
 * with a reason and a remedy. Scenes to be opened must be in the project listing, whereas a save
 * target may be a new file and is checked by its spelling. RequireProjectScene is shared with
 * other tools that take a scene name.
 */
#include "mcpserver/SceneFileTools.h"

#include <algorithm>

#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "mcp/mcp_exception.h"
#include "mcpserver/ProjectArguments.h"
#include "mcpserver/ServerThread.h"
#include "mcpserver/ToolErrors.h"
#include "mcpserver/ToolResults.h"
#include "platform/FileDescription.h"
#include "shell/EditorUI.h"

namespace KS {

namespace {

constexpr const char* kSceneFileReason = "A scene is saved to a project-local .sne file.";
constexpr const char* kSceneFileRemedy =
    "Pass 'filename' as a project-local path ending in .sne, e.g. \"Scenes/Intro.sne\".";

// Reaches the editor only after the thread requirement has been checked, so handlers should use
// this instead of asking ServerThread for the pointer themselves.
EditorUI& Editor()
{
    ServerThread::Require("The scene and project tools");
    return *ServerThread::Editor();
}

// The required "filename": the plain text the dispatch gives its category.
std::string RequiredFilename(const mcp::json& arguments)
{
    // Arguments that are not an object are treated like a missing key, and both end in the same
    // error as an empty name. Callers can therefore rely on a name with at least one character.
    const auto found = arguments.is_object() ? arguments.find("filename") : arguments.end();
    const std::string name = found == arguments.end() ? std::string() : found->get<std::string>();
    if (name.empty()) {
        throw mcp::mcp_exception(mcp::error_code::invalid_params, "Missing 'filename' parameter");
    }
    RequireNoNul(name, "filename");
    return name;
}

// Any ".." component could climb out of the project folder before links are even looked at.
bool LeavesProject(const std::string& name)
{
    if (name[0] == '/') {
        return true;
    }
    // Walks the components between slashes. For "a/../b" it looks at "a", then at "..", and
    // returns true; "a..b" is one component and passes. When no slash is left, min turns npos into
    // the size, so start becomes size + 1 and the loop ends.
    for (size_t start = 0; start <= name.size();) {
        const size_t end = std::min(name.find('/', start), name.size());
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) {
            return true;
        }
        start = end + 1;
    }
    return false;
}

// Both slash forms count when a project folder is worked out, unlike in LeavesProject, which
// splits at '/' only.
bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// The project folder a name gives: a ".ksp" file's folder, trailing separators dropped.
std::string ProjectFolderOf(const std::string& name)
{
    std::string folder = name;
    // At least five characters means something stands before ".ksp". "/p/Game/Game.ksp" gives
    // "/p/Game", while a name without a separator is kept whole. "/Game.ksp" gives an empty
    // folder, which open_project_handler refuses because it does not begin with '/'.
    if (name.size() >= 5 && strcasecmp(name.c_str() + name.size() - 4, ".ksp") == 0) {
        const size_t separator = name.find_last_of("/\\");
        folder = separator == std::string::npos ? name : name.substr(0, separator);
    }
    // Stopping at one character keeps "/" itself from being trimmed to nothing.
    while (folder.size() >= 2 && IsSeparator(folder.back())) {
        folder.pop_back();
    }
    return folder;
}

// A readable regular file. Opened without blocking, so a FIFO in its place
// cannot hold the main thread until a writer comes.
bool IsReadableFile(const std::string& path)
{
    // O_CLOEXEC keeps the descriptor from being inherited by a program the editor starts.
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        return false;
    }
    struct stat status = {};
    // Asking the open descriptor, not the path, describes the very file that was opened, even if
    // the path is replaced meanwhile. Directories and devices fail the regular-file test.
    const bool regular = ::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
    ::close(descriptor);
    return regular;
}

} // namespace

void RequireProjectScene(const std::string& name)
{
    DirectoryItem* item = Editor().GetProjectListing().FindItem(name.c_str());
    // The kind has to be tested before the cast, because the listing returns folders through the
    // same base type and a static_cast checks nothing at run time.
    const FileDescription* file = item != nullptr && item->kind == DirectoryItem::kFile
                                      ? static_cast<const FileDescription*>(item)
                                      : nullptr;
    // A NUL would end the lookup early, so such a name is never a scene.
    if (file != nullptr && file->extension == "sne" && name.find('\0') == std::string::npos) {
        return;
    }
    ThrowMcpError(McpErrorCategory::kUserError, "'" + name + "' is not a scene in this project.",
                  "Scenes are .sne files, given as project-local paths.",
                  "Pass a scene path from get_project_files, e.g. \"Scenes/Title.sne\".");
}

mcp::json open_scene_handler(const mcp::json& arguments, const std::string&)
{
    RequireEditMode("open_scene");
    const std::string name = RequiredFilename(arguments);
    RequireProjectScene(name);
    EditorUI& editor = Editor();
    // The lookup is not null here, as RequireProjectScene has just found the same name in the same
    // listing. The path is copied into a string of its own, so it does not depend on the listing
    // while the scene is opened.
    const std::string path = editor.GetProjectListing().FindItem(name.c_str())->fullPath;
    if (!editor.OpenScene(path.c_str(), true)) {
        ThrowMcpError(McpErrorCategory::kUserError, "The scene '" + name + "' was not opened.",
                      "The file could not be loaded, or it leads outside the project folder; the current scene "
                      "is unchanged.",
                      "Check the file, or open another scene from get_project_files.");
    }
    return TextResult("OK");
}

mcp::json save_scene_handler(const mcp::json& arguments, const std::string&)
{
    EditorUI& editor = Editor();
    // Tested here and not through RequireEditMode, so that the error can explain what a save in
    // play mode would overwrite.
    if (editor.IsPlaying()) {
        ThrowMcpError(McpErrorCategory::kStateError, "Saving the scene is disabled in play mode.",
                      "Play-mode changes are ephemeral (the running player's state), so a save would overwrite "
                      "your real scene with temporary state.",
                      "Stop play mode (play_stop) first, then save.");
    }
    const auto found = arguments.is_object() ? arguments.find("filename") : arguments.end();
    const std::string given = found == arguments.end() ? std::string() : found->get<std::string>();
    RequireNoNul(given, "filename");
    // A missing or empty filename means the scene's current file. For a scene never saved that is
    // empty too, and the extension test below then refuses it with its own message.
    const std::string name = given.empty() ? editor.GetSceneFile() : given;
    // The length test must come first: with fewer than four characters, size() - 4 would wrap
    // around and point outside the string. The case of the extension is ignored, so "Intro.SNE" is
    // accepted.
    if (name.size() < 4 || strcasecmp(name.c_str() + name.size() - 4, ".sne") != 0) {
        ThrowMcpError(McpErrorCategory::kUserError,
                      given.empty() ? "This scene has never been saved, so it has no file yet."
                                    : "'" + given + "' does not end in .sne.",
                      kSceneFileReason, kSceneFileRemedy);
    }
    if (LeavesProject(name)) {
        ThrowMcpError(McpErrorCategory::kUserError, "'" + name + "' is outside the project folder.",
                      kSceneFileReason, kSceneFileRemedy);
    }
    // The name is appended with no separator in between, so this relies on the listing's fullPath
    // ending in one.
    if (!editor.File_SaveSceneAs((editor.GetProjectListing().fullPath + name).c_str())) {
        ThrowMcpError(McpErrorCategory::kUserError, "The scene was not saved to '" + name + "'.",
                      "The file could not be written there (no open project, a missing or read-only folder, or a "
                      "folder leading out of the project); the scene keeps its former file.",
                      "Save into an existing, writable folder of the project.");
    }
    return TextResult("OK");
}

mcp::json get_scene_path_handler(const mcp::json&, const std::string&)
{
    const std::string& file = Editor().GetSceneFile();
    // Having no file is answered as ordinary text, not as an error, so callers have to tell this
    // sentence from a path.
    return TextResult(file.empty() ? "No scene open" : file);
}

mcp::json new_scene_handler(const mcp::json&, const std::string&)
{
    RequireEditMode("new_scene");
    if (!Editor().StartNewScene(true)) {
        ThrowMcpError(McpErrorCategory::kStateError, "No project is open, so no scene can be started.", "",
                      "Open a project with open_project first.");
    }
    return TextResult("OK");
}

mcp::json open_project_handler(const mcp::json& arguments, const std::string&)
{
    RequireEditMode("open_project");
    const std::string folder = ProjectFolderOf(RequiredFilename(arguments));
    const size_t separator = folder.find_last_of("/\\");
    // "/p/Game" gives "Game", so the file looked for is "/p/Game/Game.ksp". Since the folder alone
    // decides, passing "/p/Game/Other.ksp" also leads to Game.ksp.
    const std::string folderName = separator == std::string::npos ? folder : folder.substr(separator + 1);
    // A relative name would be read against the editor's working folder.
    if (folder[0] != '/' || !IsReadableFile(folder + "/" + folderName + ".ksp")) {
        ThrowMcpError(McpErrorCategory::kUserError, "'" + folder + "' is not a Kestrine project folder.",
                      "A project folder holds a .ksp file with the folder's own name.",
                      "Pass the absolute path of the project folder, or of the .ksp file inside it.");
    }
    if (!Editor().OpenProject(folder.c_str(), true)) {
        ThrowMcpError(McpErrorCategory::kUserError, "The project in '" + folder + "' was not opened.",
                      "Its project file could not be loaded, or it leads outside its folder; the editor's alert says "
                      "which.",
                      "Check the project file, or open another project.");
    }
    return TextResult("OK");
}

} // namespace KS
