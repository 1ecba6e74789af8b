/*
 * Reads the sample folder afresh on each call and returns its files by extension as sorted paths
 * relative to it; the project lookup and the scene list are both built on that one scan.
 */
#include "sample/SampleProject.h"

#include "KSBuildPaths.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {

std::vector<std::filesystem::path> FilesWithExtension(const std::string& extension, bool recursive)
{
    const std::filesystem::path folder(KS_SAMPLE_PROJECT);
    std::vector<std::filesystem::path> found;
    // Opening a missing folder with an error code gives an end iterator instead of an exception,
    // so the result is then empty.
    std::error_code error;
    auto keep = [&](const std::filesystem::directory_entry& entry) {
        if (entry.is_regular_file(error) && entry.path().extension() == extension) {
            found.push_back(entry.path().lexically_relative(folder));
        }
    };
    if (recursive) {
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, error)) {
            keep(entry);
        }
    } else {
        for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
            keep(entry);
        }
    }
    // Directory iteration has no specified order; sorting makes the result repeatable from run to
    // run.
    std::sort(found.begin(), found.end());
    return found;
}

} // namespace

std::string SampleProject::ProjectFile()
{
    std::vector<std::filesystem::path> projects = FilesWithExtension(".ksp", false);
    // Two projects are as ambiguous as none, so both cases give the empty string.
    if (projects.size() != 1) {
        return std::string();
    }
    return (std::filesystem::path(KS_SAMPLE_PROJECT) / projects.front()).string();
}

std::vector<std::string> SampleProject::SceneFiles()
{
    std::vector<std::string> scenes;
    for (const std::filesystem::path& scene : FilesWithExtension(".sne", true)) {
        scenes.push_back(scene.string());
    }
    return scenes;
}
