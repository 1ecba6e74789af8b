#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "KSBuildPaths.h"
#include "../core/TempFolder.h"
#include "tools/ProgramRun.h"

namespace {

namespace fs = std::filesystem;

// The sample's title writer, built beside kestrine-run, pointed at another
// project's folder writes nothing there: no second project file, no scene.
TEST(SampleWritersTest, TheTitleWriterAddsNothingToAnotherProjectsFolder)
{
    TempFolder folder;
    fs::create_directory(folder / "Other");
    std::ofstream(folder / "Other/Other.ksp", std::ios::binary) << "another project";
    const std::string writer = (fs::path(KS_RUN_PROGRAM).parent_path() / "write-title-scene").string();
    ProgramRun run = ProgramRun::Run({writer, folder / "Other"}, {}, folder / "output.txt");
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("holds the project Other.ksp"), std::string::npos) << run.output;
    size_t files = 0;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder / "Other")) {
        files += entry.is_regular_file() ? 1 : 0;
    }
    EXPECT_EQ(files, 1u) << "only Other.ksp";
}

} // namespace
