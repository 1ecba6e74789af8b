/*
 * Accepts exactly one argument, the project folder, and otherwise prints the usage text and leaves
 * mProceed false.
 */
#include "SampleArguments.h"

#include <cstdio>
#include <cstring>

SampleArguments::SampleArguments(int argc, char** argv, const char* program, const char* writes)
{
    const bool help = argc == 2 && std::strcmp(argv[1], "--help") == 0;
    // The count is tested first, guarding argv[1]. --help starts with a dash, so it lands here
    // too.
    if (argc != 2 || argv[1][0] == '-' || argv[1][0] == '\0') {
        std::FILE* out = help ? stdout : stderr;
        std::fprintf(out,
                     "Usage: %s PROJECT_FOLDER\n\n"
                     "Writes %s into PROJECT_FOLDER\n"
                     "and nothing else; the build assembles the sample project this way.\n",
                     program, writes);
        mStatus = help ? 0 : 2;
        return;
    }
    mFolder = std::filesystem::absolute(argv[1]);
    mProceed = true;
}
