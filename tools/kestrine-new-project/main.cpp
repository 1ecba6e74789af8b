// kestrine-new-project: writes the project file of a new project with the
// engine's own writer, so sample and test projects are never written by hand.

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "assets/Project.h"
#include "core/GenericStorage.h"
#include "core/ObjectTracker.h"
#include "data/StringObject.h"

namespace {

void PrintUsage(FILE* out)
{
    std::fprintf(out,
                 "Usage: kestrine-new-project [--title TEXT] [--force] PROJECT_FILE\n"
                 "\n"
                 "Writes PROJECT_FILE (a .ksp) holding the settings of a new project, with\n"
                 "the given game title. An existing file is kept unless --force is given.\n");
}

} // namespace

int main(int argc, char** argv)
{
    std::string title;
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
    std::error_code error;
    if (!force && std::filesystem::exists(path, error)) {
        std::fprintf(stderr, "kestrine-new-project: %s exists; --force replaces it\n", path.c_str());
        return 1;
    }

    KS::ObjectTracker* tracker = KS::ObjectTracker::GetInstance();
    int32_t pool = tracker->CreatePool();
    KS::Handle<KS::Project> project(tracker->CreateObject<KS::Project>(pool));
    project->mTitle->Set(title.c_str());
    KS::Handle<KS::StorageInterface> storage(tracker->CreateObject<KS::GenericStorage>(pool));
    if (!project->Save(path.c_str(), storage, 0)) {
        std::fprintf(stderr, "kestrine-new-project: %s was not written\n", path.c_str());
        return 1;
    }
    std::printf("Wrote %s\n", path.c_str());
    return 0;
}
