/*
 * Turns a small XML file into a linked GPU program. LoadResource reads the file, Parse finds the
 * two shader file names in it, and LoadShader compiles each source into its handle. The handles
 * carry the outcome between these steps: a program is created only when both are valid. All of it
 * depends on sDevice, without which no shader or program is made.
 */
#include "render/RenderProgram.h"

#include <tinyxml2.h>

#include <vector>

#include "graphics/GraphicsDevice.h"
#include "platform/FileSystem_Base.h"

namespace KS {

namespace {

// Program files and shader sources are small; anything larger is not one.
constexpr size_t kMaxProgramFileBytes = 64 * 1024;
constexpr size_t kMaxShaderFileBytes = 1024 * 1024;

} // namespace

// Joined to the file name as it stands, so it has to end with a slash; null means the name is used
// alone.
const char* RenderProgram::sShaderSearchDirectory = "shaders/Compiled/glsl/";
TypedResourceManager<RenderProgram> RenderProgram::mResourceManager;

RenderProgram::~RenderProgram()
{
    // The program owns its shaders and destroys them with it.
    if (sDevice != nullptr && mProgram.Valid()) {
        sDevice->Destroy(mProgram);
    }
}

void RenderProgram::LoadResource()
{
    std::vector<char> text;
    if (!gFileSystem->ReadWhole(GetName().c_str(), kMaxProgramFileBytes, text)) {
        return;
    }
    // The length leaves out the buffer's last byte, so a successful read must return at least one,
    // or the subtraction would wrap round. Parse's result is not needed, since a failure leaves
    // the handles unset.
    Parse(text.data(), text.size() - 1);
    if (sDevice != nullptr && mVertexShader.handle.Valid() && mFragmentShader.handle.Valid()) {
        mProgram = sDevice->CreateProgram(mVertexShader.handle, mFragmentShader.handle, true);
    } else if (sDevice != nullptr) {
        // Without a pair no program owns them.
        sDevice->Destroy(mVertexShader.handle);
        sDevice->Destroy(mFragmentShader.handle);
    }
}

// False means malformed XML or no Program element. True does not promise shaders: a missing stage
// element or File attribute, or a failed load, still returns true.
bool RenderProgram::Parse(const char* text, size_t length)
{
    tinyxml2::XMLDocument document;
    if (document.Parse(text, length) != tinyxml2::XML_SUCCESS) {
        return false;
    }
    const tinyxml2::XMLElement* program = document.FirstChildElement("Program");
    if (program == nullptr) {
        return false;
    }
    const tinyxml2::XMLElement* vertex = program->FirstChildElement("VertexShader");
    const tinyxml2::XMLElement* fragment = program->FirstChildElement("FragmentShader");
    // Both elements are required before either shader is loaded, so a file with only one stage
    // creates nothing.
    if (vertex == nullptr || fragment == nullptr) {
        return true;
    }
    if (const char* file = vertex->Attribute("File")) {
        LoadShader(file, gfx::ShaderStage::Vertex, mVertexShader);
    }
    if (const char* file = fragment->Attribute("File")) {
        LoadShader(file, gfx::ShaderStage::Fragment, mFragmentShader);
    }
    return true;
}

void RenderProgram::LoadShader(const char* file, gfx::ShaderStage stage, shaderInfo_t& info)
{
    // Name and handle are set before anything can fail, so after a failed read the info still
    // tells which file was wanted and holds no stale handle.
    info.name = file;
    info.handle = gfx::ShaderHandle();
    std::string path = std::string(sShaderSearchDirectory != nullptr ? sShaderSearchDirectory : "") + file;
    std::vector<char> source;
    if (sDevice == nullptr || !gFileSystem->ReadWhole(path.c_str(), kMaxShaderFileBytes, source)) {
        return;
    }
    info.handle = sDevice->CreateShader(stage, source.data(), uint32_t(source.size()));
    sDevice->SetName(info.handle, file);
}

} // namespace KS
