#include "client/StandaloneBuild.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "api/ExportCommands.h"
#include "api/HostInterface.h"
#include "core/EngineUtilities.h"
#include "platform/ClientCommon_Linux.h"

namespace KS {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTemplateFolder = "../libexec/kestrine";
constexpr const char* kTemplateName = "kestrine-player";

std::string Reason(const std::error_code& error)
{
    return error ? error.message() : "unknown error";
}

// A name being written beside its final one, so that the final name holds a whole file or nothing.
fs::path PartialOf(const fs::path& path)
{
    return path.parent_path() / ("." + path.filename().string() + ".partial");
}

// A file copied with its mode, the destination getting it whole or not at all.
bool CopyWhole(const fs::path& from, const fs::path& to, std::error_code& error)
{
    const fs::path partial = PartialOf(to);
    error.clear();
    fs::remove_all(partial, error);
    fs::copy_file(from, partial, error);
    if (!error) {
        fs::permissions(partial, fs::status(from).permissions(), error);
    }
    if (!error) {
        fs::rename(partial, to, error);
    }
    if (error) {
        std::error_code ignored;
        fs::remove(partial, ignored);
        return false;
    }
    return true;
}

// A file moved, across file systems too; the destination gets it whole or not at all.
bool MoveFile(const fs::path& from, const fs::path& to, std::error_code& error)
{
    error.clear();
    fs::rename(from, to, error);
    if (error != std::errc::cross_device_link) {
        return !error;
    }
    if (!CopyWhole(from, to, error)) {
        return false;
    }
    fs::remove(from, error);
    return true;
}

// The stage folder in the temporary folder, the user's own: /tmp is shared,
// and a folder or link another user put there under the stage's name must
// not receive the game or lead its removals elsewhere.
bool PrivateStageFolder(const std::string& temporary, std::string& reason)
{
    const std::string folder = (fs::path(temporary) / StandaloneBuild::kStageFolder).string();
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        reason = std::strerror(errno);
        return false;
    }
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0) {
        reason = std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::geteuid() || (status.st_mode & 0077) != 0) {
        reason = folder + " is not a folder of the user's own";
        return false;
    }
    return true;
}

} // namespace

std::string StandaloneBuild::GameFileName(const std::string& title)
{
    const std::string name = SanitizeFileName(title.c_str());
    // The game may not take the package's place beside it.
    const std::string package = kPackageName;
    if (name == package || name == package + GpgSigning::kSignatureSuffix) {
        return SanitizeFileName("");
    }
    return name;
}

std::string StandaloneBuild::TemplateBeside(const std::string& programFolder)
{
    return (fs::path(programFolder) / kTemplateFolder / kTemplateName).lexically_normal().string();
}

StandaloneBuild::Target StandaloneBuild::TargetOf(uint64_t targetID)
{
    Target target;
    const char* platform = GetExportTargetPlatform(targetID);
    target.platform = platform != nullptr ? platform : "";
    ProjectInfo info{};
    if (GetProjectInfo(&info) != nullptr && info.title != nullptr) {
        target.title = info.title;
    }
    target.sign = GetExportTargetSignEnabled(targetID);
    const char* identity = GetExportTargetSigningIdentity(targetID);
    target.identity = identity != nullptr ? identity : "";
    return target;
}

bool StandaloneBuild::CopyTemplate(const std::string& folder, const std::string& name) const
{
    const fs::path destination = fs::path(folder) / name;
    std::error_code error;
    // Links are removed, never followed: nothing outside the folder is touched.
    fs::remove_all(destination, error);
    if (!CopyWhole(mTemplate, destination, error)) {
        ClientCommon_Linux::Log_Error("Failed to copy %s into the export folder: %s",
                                      fs::path(mTemplate).filename().c_str(), Reason(error).c_str());
        return false;
    }
    return true;
}

bool StandaloneBuild::Build(const std::string& packagePath, const Target& target) const
{
    const std::string exportFolder = fs::path(packagePath).parent_path().string();
    if (FindExportTargetType(target.platform.c_str()) != FindExportTargetType(kNativePlatform)) {
        ClientCommon_Linux::Log_Error("No player is available for the \"%s\" target platform.",
                                      target.platform.c_str());
        return false;
    }
    const std::string name = GameFileName(target.title);
    if (!target.sign) {
        // The package stays where the engine wrote it, beside the game.
        return CopyTemplate(exportFolder, name);
    }
    std::string reason;
    if (!PrivateStageFolder(mTemporary, reason)) {
        ClientCommon_Linux::Log_Error("Could not prepare the game bundle for signing: %s", reason.c_str());
        return false;
    }
    const std::string stage = (fs::path(mTemporary) / kStageFolder / name).string();
    std::error_code error;
    fs::remove_all(stage, error);
    error.clear();
    fs::create_directory(stage, error);
    if (error) {
        ClientCommon_Linux::Log_Error("Could not prepare the game bundle for signing: %s", Reason(error).c_str());
        return false;
    }
    if (!CopyTemplate(stage, name)) {
        return false;
    }
    if (!MoveFile(packagePath, fs::path(stage) / kPackageName, error)) {
        ClientCommon_Linux::Log_Error("Could not move the game data into the app bundle: %s", Reason(error).c_str());
        return false;
    }
    return SignStaged(stage, name, exportFolder, target);
}

bool StandaloneBuild::SignStaged(const std::string& stage, const std::string& name, const std::string& exportFolder,
                                 const Target& target) const
{
    const std::vector<std::string> files = {(fs::path(stage) / name).string(),
                                            (fs::path(stage) / kPackageName).string()};
    if (!mSigning.Sign(target.identity, files) || !mSigning.Verify(files)) {
        return false;
    }
    // The game itself last: once it stands in E, all it needs is beside it.
    const std::string signature = GpgSigning::kSignatureSuffix;
    for (const std::string& file :
         {std::string(kPackageName) + signature, std::string(kPackageName), name + signature, name}) {
        const fs::path destination = fs::path(exportFolder) / file;
        std::error_code error;
        fs::remove_all(destination, error);
        if (!MoveFile(fs::path(stage) / file, destination, error)) {
            ClientCommon_Linux::Log_Error("Could not move the finished game into the export folder: %s",
                                          Reason(error).c_str());
            return false;
        }
    }
    std::error_code ignored;
    fs::remove_all(stage, ignored);
    return true;
}

} // namespace KS
