#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "assets/Asset.h"
#include "assets/AssetDatabase.h"
#include "core/Handle.h"

// The project a fuzz target reads its input through: a folder of its own
// under the temporary directory with a project file written by the engine,
// loaded through the host interface as kestrine-run loads a project. An
// input becomes a file of that project and is read back the way a load of
// the project reads it. Engine log lines are dropped unless KS_FUZZ_LOG is set.
class FuzzProject {
public:
    // The one project of this process, made and loaded on first use.
    static FuzzProject& Get();

    // Writes the input as the project-relative file and returns its absolute path.
    std::string WriteFile(const char* relativePath, const uint8_t* data, size_t size) const;

    // Builds the editor root again from the project file: what one input
    // loaded is gone, and the next one starts from a fresh load.
    void Reload() const;
    // Loads and selects an empty scene written by the engine, for inputs placed in a scene.
    void LoadEmptyScene() const;

    // The input written as the project-relative file, loaded (blocking) through
    // the root's asset database as the kind its extension names.
    template <typename T>
    KS::Handle<T> LoadAsset(const char* relativePath, const uint8_t* data, size_t size) const
    {
        WriteFile(relativePath, data, size);
        return Assets().LoadAsset<T>(relativePath, true);
    }
    // Frees the asset's content and forgets every asset no one holds, so the
    // next input reads its file again; then settles.
    void Release(KS::Handle<KS::Asset> asset) const;
    // Runs frames until the background loads the input started are done (a
    // few seconds at most), which also delivers the events it queued: no
    // worker is still busy with one input when the next starts or the leak
    // check looks, and events do not pile up over a fuzzing run.
    void Settle() const;

    KS::AssetDatabase& Assets() const;
    int32_t Pool() const;
    const std::string& Folder() const { return mFolder; }
    const std::string& ProjectFile() const { return mProjectFile; }

private:
    FuzzProject();
    std::string EmptyScenePath() const;

    std::string mFolder;       // absolute, ending in '/'
    std::string mProjectFile;  // absolute path of the .ksp in mFolder
};
