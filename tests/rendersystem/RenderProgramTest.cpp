#include <gtest/gtest.h>

#include <cstring>

#include "render/RenderProgram.h"
#include "rendersystem/RenderSystemFixture.h"

namespace {

class RenderProgramTest : public RenderSystemFixture {};

TEST_F(RenderProgramTest, EveryProgramOfTheRendererCompilesAndLinks)
{
    const char* programs[] = {"shaders/simple.prog", "shaders/simple_aa.prog", "shaders/font.prog",
                              "shaders/masked.prog", "shaders/particle.prog",  "shaders/color_blit.prog",
                              "shaders/clip_blit.prog"};
    for (const char* name : programs) {
        SCOPED_TRACE(name);
        auto* program = static_cast<KS::RenderProgram*>(KS::RenderProgram::mResourceManager.LoadResource(name));
        EXPECT_TRUE(program->GetVertexShader().handle.Valid());
        EXPECT_TRUE(program->GetFragmentShader().handle.Valid());
        EXPECT_TRUE(program->GetHandle().Valid());
    }
}

TEST_F(RenderProgramTest, ProgramFilesThatAreBrokenGiveInvalidPrograms)
{
    struct Case {
        const char* name;
        const char* text;
        bool vertexLoads;
    };
    const Case cases[] = {
        {"no fragment element", "<Program><VertexShader File=\"mesh.vert\"/></Program>", false},
        {"not XML", "<Program><VertexShader File=", false},
        {"no Program element", "<Other><VertexShader File=\"mesh.vert\"/><FragmentShader File=\"simple.frag\"/></Other>",
         false},
        {"a missing shader file",
         "<Program><VertexShader File=\"mesh.vert\"/><FragmentShader File=\"missing.frag\"/></Program>", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KS::RenderProgram program("test.prog");
        program.Parse(c.text, strlen(c.text));
        EXPECT_EQ(program.GetVertexShader().handle.Valid(), c.vertexLoads);
        EXPECT_FALSE(program.GetFragmentShader().handle.Valid());
        EXPECT_FALSE(program.GetHandle().Valid());
    }
    auto* missing =
        static_cast<KS::RenderProgram*>(KS::RenderProgram::mResourceManager.LoadResource("shaders/none.prog"));
    EXPECT_FALSE(missing->GetHandle().Valid());
}

} // namespace
