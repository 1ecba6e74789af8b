#include "SampleArguments.h"

#include "KSBuildPaths.h"

#include <cstdio>
#include <cstring>

SampleArguments::SampleArguments(int argc, char** argv, const char* program, const char* writes)
{
    const bool help = argc == 2 && std::strcmp(argv[1], "--help") == 0;
    if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
        std::FILE* out = help ? stdout : stderr;
        std::fprintf(out,
                     "Usage: %s [PROJECT_FOLDER]\n\n"
                     "Writes %s into PROJECT_FOLDER,\n"
                     "by default the repository's sample project:\n  %s\n",
                     program, writes, KS_SAMPLE_SOURCE_FOLDER);
        mStatus = help ? 0 : 2;
        return;
    }
    mFolder = std::filesystem::absolute(argc == 2 ? argv[1] : KS_SAMPLE_SOURCE_FOLDER);
    mProceed = true;
}
