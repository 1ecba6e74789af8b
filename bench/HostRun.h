// What the benchmarks running whole kestrine-run processes share: a project
// folder holding the sample's project file and scenes of plain objects, each
// written from a child process of its own, and one undrawn run of a scene
// measured from outside as a user's start is.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "KSBuildPaths.h"
#include "app/AppRoot.h"
#include "core/Archive.h"
#include "core/AtomicFile.h"
#include "core/ByteBuffer.h"
#include "core/ObjectTracker.h"
#include "project/Project.h"
#include "scene/GameObject.h"
#include "scene/Scene.h"
#include "support/TestRootBuilder.h"

namespace KSBench {

// Writes a scene file of count plain objects; false when it cannot. With a
// family size, every family's first object is the parent of the others.
inline bool WritePlainScene(const std::filesystem::path& path, int32_t count, int32_t familySize = 0)
{
    TestRootBuilder builder(KS::AppRoot::kModePlayer);
    builder.Add<KS::Project>();
    KS::ObjectTracker* tracker = KS::ObjectTracker::GetInstance();
    KS::Handle<KS::Scene> scene(tracker->CreateObject<KS::Scene>(builder.Pool()));
    KS::Handle<KS::GameObject> parent;
    for (int32_t i = 0; i < count; ++i) {
        KS::Handle<KS::GameObject> object(tracker->CreateObject<KS::GameObject>(builder.Pool()));
        if (familySize > 0 && i % familySize == 0) {
            parent = object;
        } else if (familySize > 0) {
            object->SetParent(parent, -1);
        }
        scene->AddObject(object);
    }
    KS::ByteBuffer bytes;
    return scene->Serialize(false)->EncodeBuffer(bytes) && KS::AtomicFile::Replace(path.c_str(), bytes.Data(), bytes.Size());
}

// Writes the scene from a child process of its own. A run's peak is read from
// its rusage, which keeps the high-water mark its process had before the exec:
// a run forked from this process after it made 100,000 objects would start
// at this process's resident size, and so would the empty scene's floor.
inline bool WritePlainSceneApart(const std::filesystem::path& path, int32_t count, int32_t familySize = 0)
{
    const pid_t child = fork();
    if (child == 0) {
        _exit(WritePlainScene(path, count, familySize) ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A temporary project folder with the sample's project file as "Run.ksp";
// removed with the object. Empty() when it could not be made.
class RunFolder {
public:
    RunFolder()
    {
        char pattern[] = "/tmp/ks-host-run-XXXXXX";
        if (mkdtemp(pattern) == nullptr) {
            return;
        }
        std::error_code error;
        std::filesystem::copy_file(KS_SAMPLE_PROJECT "/Sample.ksp", std::filesystem::path(pattern) / "Run.ksp", error);
        mFolder = pattern;
        mMade = !error;
    }
    ~RunFolder()
    {
        std::error_code error;
        if (!mFolder.empty()) {
            std::filesystem::remove_all(mFolder, error);
        }
    }
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    bool Empty() const { return !mMade; }
    const std::filesystem::path& Path() const { return mFolder; }

private:
    std::filesystem::path mFolder;
    bool mMade = false;
};

// One run, seen from outside.
struct HostRunFigures {
    bool succeeded = false;
    double sceneLineSeconds = 0.0;  // wall time from the fork to the line naming the loaded scene
    double wallSeconds = 0.0;       // from the fork to the exit
    double cpuSeconds = 0.0;        // user and system time of the whole process, every thread
    long peakKilobytes = 0;         // the resident high-water mark
    long pageFaults = 0;            // pages the system had to map in, none read from disk
};

// Runs the scene of the folder's project for frames undrawn frames, without
// a display, the engine's log read from a pipe and thrown away.
inline HostRunFigures RunHostScene(const std::filesystem::path& folder, const char* scene, int frames)
{
    using Clock = std::chrono::steady_clock;
    const std::string project = (folder / "Run.ksp").string();
    const std::string log = (folder / "debug").string();
    const std::string frameText = std::to_string(frames);
    int output[2];
    if (pipe(output) != 0) {
        return {};
    }
    const Clock::time_point start = Clock::now();
    const pid_t child = fork();
    if (child == 0) {
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(output[1], STDOUT_FILENO);
        dup2(quiet, STDERR_FILENO);
        close(output[0]);
        execl(KS_RUN_PROGRAM, KS_RUN_PROGRAM, "--frames", frameText.c_str(), "--scene", scene, "--debug-log",
              log.c_str(), project.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(output[1]);
    HostRunFigures figures;
    // The run prints "Scene <path>: <n> objects" once the scene has loaded.
    std::string pending;
    char buffer[4096];
    for (ssize_t got; (got = read(output[0], buffer, sizeof(buffer))) != 0;) {
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if (figures.sceneLineSeconds == 0.0) {
            pending.append(buffer, size_t(got));
            if (pending.find("\nScene ") != std::string::npos || pending.rfind("Scene ", 0) == 0) {
                figures.sceneLineSeconds = std::chrono::duration<double>(Clock::now() - start).count();
                pending.clear();
            }
        }
    }
    close(output[0]);
    int status = 0;
    rusage usage{};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return {};
    }
    figures.wallSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    figures.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    figures.peakKilobytes = usage.ru_maxrss;
    figures.pageFaults = usage.ru_minflt;
    figures.succeeded = figures.sceneLineSeconds > 0.0;
    return figures;
}

} // namespace KSBench
