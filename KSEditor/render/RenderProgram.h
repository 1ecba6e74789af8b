#pragma once

#include <string>

#include "graphics/GfxTypes.h"
#include "render/ResourceManager.h"

namespace KS {

// A shader program named by a .prog file: XML whose first Program element
// holds a VertexShader and a FragmentShader element, each with a File
// attribute naming GLSL source under sShaderSearchDirectory. A file that is
// missing, malformed or lacks either element gives an invalid program.
class RenderProgram : public Resource {
public:
    struct shaderInfo_t {
        std::string name;  // as written in the .prog file
        gfx::ShaderHandle handle;
    };

    using Resource::Resource;
    ~RenderProgram() override;

    // Reads the .prog file the name gives and builds the program.
    void LoadResource() override;
    // False when the text is not a .prog document; the shaders load only when both elements exist.
    bool Parse(const char* text, size_t length);
    void LoadShader(const char* file, gfx::ShaderStage stage, shaderInfo_t& info);

    gfx::ProgramHandle GetHandle() const { return mProgram; }
    const shaderInfo_t& GetVertexShader() const { return mVertexShader; }
    const shaderInfo_t& GetFragmentShader() const { return mFragmentShader; }

    // Folder prefix of the shader files, ending in '/'.
    static const char* sShaderSearchDirectory;
    static TypedResourceManager<RenderProgram> mResourceManager;

private:
    shaderInfo_t mVertexShader;
    shaderInfo_t mFragmentShader;
    gfx::ProgramHandle mProgram;
};

} // namespace KS
