// kestrine-new-project: writes the project file of a new project, its empty
// text database and on request an empty start scene beside it, with the
// engine's own writers, so sample and test projects are never written by
// hand. It never overwrites a scene or a text database, and a project file it
// replaces keeps every setting it was not asked to change.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "project/Project.h"
#include "core/Archive.h"
#include "core/AtomicFile.h"
#include "core/GenericStorage.h"
#include "core/ObjectTracker.h"
#include "core/StringObject.h"
#include "scene/Scene.h"

namespace {

void PrintUsage(FILE* out)
{
    std::fprintf(out,
                 "Usage: kestrine-new-project [--title TEXT] [--start-scene SCENE] [--force] PROJECT_FILE\n"
                 "\n"
                 "Writes PROJECT_FILE (a .ksp) holding the settings of a new project, with\n"
                 "the given game title, and an empty \"Text Database.txt\" beside it, making\n"
                 "its folder when that is not there yet. With\n"
                 "--start-scene, SCENE (a .sne path relative to the project's folder) becomes\n"
                 "the start scene, written empty when it does not exist; an existing scene or\n"
                 "text database is never overwritten. An existing project file is kept unless\n"
                 "--force is given; then it is read and only the title and start scene asked\n"
                 "for change (a project file that cannot be read is not replaced).\n");
}

// A path inside the project folder: relative, without "..".
bool IsInsideProject(const std::string& path)
{
    std::filesystem::path relative = std::filesystem::path(path).lexically_normal();
    return !relative.empty() && !relative.is_absolute() && *relative.begin() != "..";
}

// The engine's own file name of a project's first text database.
constexpr char kTextDatabaseName[] = "Text Database.txt";

bool WriteEmptyScene(const std::string& path, int32_t pool, const KS::Handle<KS::StorageInterface>& storage)
{
    KS::ObjectTracker* tracker = KS::ObjectTracker::GetInstance();
    KS::Handle<KS::Scene> scene(tracker->CreateObject<KS::Scene>(pool));
    KS::Handle<KS::Archive> archive = scene->Serialize(false);
    KS::ByteBuffer bytes;
    if (!archive->EncodeBuffer(bytes)) {
        return false;
    }
    bool saved = storage->Save(path.c_str(), bytes.Data(), bytes.Size());
    return saved;
}

} // namespace

int main(int argc, char** argv)
{
    std::string title;
    std::string startScene;
    std::string path;
    bool force = false;
    for (int index = 1; index < argc; ++index) {
        const char* argument = argv[index];
        if (std::strcmp(argument, "--help") == 0 || std::strcmp(argument, "-h") == 0) {
            PrintUsage(stdout);
            return 0;
        }
        if (std::strcmp(argument, "--force") == 0) {
            force = true;
        } else if (std::strcmp(argument, "--title") == 0 && index + 1 < argc) {
            title = argv[++index];
        } else if (std::strcmp(argument, "--start-scene") == 0 && index + 1 < argc) {
            startScene = argv[++index];
        } else if (argument[0] != '-' && path.empty()) {
            path = argument;
        } else {
            PrintUsage(stderr);
            return 2;
        }
    }
    if (path.empty()) {
        PrintUsage(stderr);
        return 2;
    }
    if (!startScene.empty() && !IsInsideProject(startScene)) {
        std::fprintf(stderr, "kestrine-new-project: the start scene %s lies outside the project folder\n",
                     startScene.c_str());
        return 2;
    }
    std::string scenePath;
    if (!startScene.empty()) {
        scenePath = (std::filesystem::path(path).parent_path() / startScene).string();
    }
    std::error_code error;
    const bool replacing = std::filesystem::exists(path, error);
    // A new project's folder is made when it is not there yet, as the editor's New Project makes it.
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    if (!replacing && !folder.empty() && !std::filesystem::is_directory(folder, error)) {
        if (!std::filesystem::create_directories(folder, error)) {
            std::fprintf(stderr, "kestrine-new-project: the folder %s cannot be made: %s\n", folder.c_str(),
                         error.message().c_str());
            return 1;
        }
        std::printf("Made %s\n", folder.c_str());
    }
    if (replacing && !force) {
        std::fprintf(stderr, "kestrine-new-project: %s exists; --force replaces it\n", path.c_str());
        return 1;
    }

    KS::ObjectTracker* tracker = KS::ObjectTracker::GetInstance();
    int32_t pool = tracker->CreatePool();
    KS::Handle<KS::Project> project(tracker->CreateObject<KS::Project>(pool));
    KS::Handle<KS::StorageInterface> storage(tracker->CreateObject<KS::GenericStorage>(pool));
    // What is replaced keeps its variables, lists, scenes and every other setting.
    if (replacing && !project->Load(path.c_str(), storage)) {
        std::fprintf(stderr, "kestrine-new-project: %s cannot be read as a project file; it is not replaced\n",
                     path.c_str());
        return 1;
    }
    if (!replacing || !title.empty()) {
        project->mTitle->Set(title.c_str());
    }
    if (!scenePath.empty()) {
        if (std::filesystem::exists(scenePath, error)) {
            std::printf("Kept %s\n", scenePath.c_str());
        } else if (WriteEmptyScene(scenePath, pool, storage)) {
            std::printf("Wrote %s\n", scenePath.c_str());
        } else {
            std::fprintf(stderr, "kestrine-new-project: %s was not written\n", scenePath.c_str());
            return 1;
        }
        project->mStartScenePath->Set(startScene.c_str());
    }
    const std::string texts = (std::filesystem::path(path).parent_path() / kTextDatabaseName).string();
    if (!std::filesystem::exists(texts, error)) {
        // Empty: the project has no texts yet. The storage refuses to save no bytes.
        if (!KS::AtomicFile::Replace(texts.c_str(), nullptr, 0)) {
            std::fprintf(stderr, "kestrine-new-project: %s was not written: %s\n", texts.c_str(),
                         std::strerror(errno));
            return 1;
        }
        std::printf("Wrote %s\n", texts.c_str());
    }
    if (!project->Save(path.c_str(), storage, 0)) {
        std::fprintf(stderr, "kestrine-new-project: %s was not written\n", path.c_str());
        return 1;
    }
    std::printf("Wrote %s\n", path.c_str());
    return 0;
}
