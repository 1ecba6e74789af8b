// Shader program files (.prog), parsed as the render system reads one; with
// no graphics device no shader is compiled.
#include "render/RenderProgram.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    KS::RenderProgram program("fuzz.prog");
    program.Parse(reinterpret_cast<const char*>(data), size);
    return 0;
}
