#pragma once

#include <filesystem>

// The command line every scene writer takes: PROJECT_FOLDER, the folder it
// writes into. There is no default: a writer run by hand never writes into
// the source tree.
class SampleArguments {
public:
    // program and writes name the writer and what it writes, for --help.
    SampleArguments(int argc, char** argv, const char* program, const char* writes);

    // False when the writer should stop at once, with ExitStatus(): after
    // --help (0) or a bad command line (2), its text printed.
    bool Proceed() const { return mProceed; }
    int ExitStatus() const { return mStatus; }
    const std::filesystem::path& Folder() const { return mFolder; }

private:
    std::filesystem::path mFolder;
    bool mProceed = false;
    int mStatus = 0;
};
