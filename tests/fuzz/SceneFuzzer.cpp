// Scene files, loaded into a freshly loaded project through the host
// interface and played for two frames, as kestrine-run shows a scene.
#include "FuzzProject.h"
#include "api/HostInterface.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const FuzzProject& project = FuzzProject::Get();
    project.Reload();
    const std::string path = project.WriteFile("Fuzz.sne", data, size);
    if (LoadScene(path.c_str())) {
        RunFrame();
        RunFrame();
    }
    project.Settle();
    return 0;
}
