// Project files, loaded through the host interface as kestrine-run loads one,
// with one frame run in the root they build.
#include "FuzzProject.h"
#include "api/HostInterface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzProject& project = FuzzProject::Get();
    const std::string path = project.WriteFile("Input.ksp", data, size);
    if (LoadProject(path.c_str())) {
        ProjectInfo info;
        GetProjectInfo(&info);
        project.Settle();
    }
    return 0;
}
