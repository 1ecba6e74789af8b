/*
 * Loads shader programs two ways and checks which come out usable: the renderer's own through the
 * shared resource manager, and small hand-written .prog texts through a temporary project folder.
 * A written text goes once straight to Parse and once through a file and LoadResource, because a
 * text can parse and still give no program. The fixture supplies the OpenGL context that compiling
 * and linking need; where none can be made, its SetUp skips and the test bodies do not run.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

#include "KSBuildPaths.h"
#include "core/TempFolder.h"
#include "platform/FileSystem_Base.h"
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
        // LoadResource is followed by a cast and direct use, so a failed load shows in the handles
        // checked below. Vertex, fragment and linked handle are checked apart to tell which stage
        // failed.
        auto* program = static_cast<KS::RenderProgram*>(KS::RenderProgram::mResourceManager.LoadResource(name));
        EXPECT_TRUE(program->GetVertexShader().handle.Valid());
        EXPECT_TRUE(program->GetFragmentShader().handle.Valid());
        EXPECT_TRUE(program->GetHandle().Valid());
    }
}

// Each file goes through the path that builds programs, beside good files,
// so a broken file that were accepted would show as a usable program.
TEST_F(RenderProgramTest, ProgramFilesThatAreBrokenGiveInvalidPrograms)
{
    struct Case {
        const char* name;
        const char* text;
        bool parses;        // Parse takes it for a .prog document
        // The vertex shader can load although the program fails: a FragmentShader element with no
        // file, or a missing one, leaves it valid, while a document without that element loads
        // neither shader.
        bool vertexLoads;
        bool fragmentLoads;
        bool usable;        // a program comes out
    };
    const Case cases[] = {
        {"a good file", "<Program><VertexShader File=\"mesh.vert\"/><FragmentShader File=\"simple.frag\"/></Program>",
         true, true, true, true},
        {"a good file with more than is read",
         "<?xml version=\"1.0\"?><Program><VertexShader File=\"mesh.vert\"/><FragmentShader File=\"simple.frag\"/>"
         "<FragmentShader File=\"missing.frag\"/></Program><Program/>",
         true, true, true, true},
        {"no fragment element", "<Program><VertexShader File=\"mesh.vert\"/></Program>", true, false, false, false},
        {"not XML", "<Program><VertexShader File=", false, false, false, false},
        {"no Program element", "<Other><VertexShader File=\"mesh.vert\"/><FragmentShader File=\"simple.frag\"/></Other>",
         false, false, false, false},
        {"a missing shader file",
         "<Program><VertexShader File=\"mesh.vert\"/><FragmentShader File=\"missing.frag\"/></Program>", true, true,
         false, false},
        {"a shader element without its file",
         "<Program><VertexShader File=\"mesh.vert\"/><FragmentShader/></Program>", true, true, false, false},
        {"a shader that does not compile",
         "<Program><VertexShader File=\"mesh.vert\"/><FragmentShader File=\"../../simple.prog\"/></Program>", true,
         true, false, false},
    };
    TempFolder folder;
    ASSERT_TRUE(folder.Valid());
    KS::gFileSystem->SetSearchDirectory(KS_EDITOR_RESOURCE_DIR);
    // The case files are loaded by bare name, so the folder they are written to has to be the
    // project directory.
    KS::gFileSystem->SetProjectDirectory(folder.Path());
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KS::RenderProgram parsed("parsed.prog");
        EXPECT_EQ(parsed.Parse(c.text, strlen(c.text)), c.parses);

        // Names run case0.prog, case1.prog and so on, so no case reads the file of another.
        const std::string file = "case" + std::to_string(index++) + ".prog";
        // The unnamed stream closes at the end of this statement, which puts the text on disk
        // before LoadResource reads it.
        std::ofstream(folder / file) << c.text;
        KS::RenderProgram loaded(file);
        loaded.LoadResource();
        EXPECT_EQ(loaded.GetVertexShader().handle.Valid(), c.vertexLoads);
        EXPECT_EQ(loaded.GetFragmentShader().handle.Valid(), c.fragmentLoads);
        EXPECT_EQ(loaded.GetHandle().Valid(), c.usable);
    }
    // A name without a file still yields an object, and only its handle tells the failure.
    auto* missing =
        static_cast<KS::RenderProgram*>(KS::RenderProgram::mResourceManager.LoadResource("shaders/none.prog"));
    EXPECT_FALSE(missing->GetHandle().Valid());
}

} // namespace
