#pragma once

#include <string>
#include <vector>

// The sample project the tests play, found in its folder (KS_SAMPLE_PROJECT)
// rather than named file by file, so the tests follow the sample as it grows.
struct SampleProject {
    // The folder's one project file (*.ksp); empty when it holds none or several.
    static std::string ProjectFile();
    // Every scene file (*.sne) under the folder, as paths relative to it, sorted.
    static std::vector<std::string> SceneFiles();
};
