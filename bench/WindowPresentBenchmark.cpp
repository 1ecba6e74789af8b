// Frames shown in a 1280 x 720 window: the moving-image scene of
// ImageSceneBenchmark (1,000 images by default) drawn through the render
// system and presented, beside the same quads drawn by the graphics layer
// with one call and presented the same way (the harness's one-draw floor),
// beside a plain SDL window on OpenGL drawing the same quads with one call
// straight into its back buffer and swapping. The floor does the path's
// work by the plainest means: the same sprite, quads, blending and swap.
// Needs a display: DISPLAY's, else an Xvfb of its own; without one it skips.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#define GL_GLEXT_PROTOTYPES 1
#include <GL/glcorearb.h>
#include <SDL.h>

#include "HeadlessStage.h"
#include "MovingImageScene.h"

#include "platform/SDLWindowContext.h"
#include "render/SceneRenderer.h"
#include "tools/VirtualDisplay.h"

namespace {

using KSBench::HeadlessStage;
using KSBench::kSpriteHeight;
using KSBench::kSpriteWidth;
using KSBench::kStageHeight;
using KSBench::kStageWidth;
using Clock = std::chrono::steady_clock;

// The display the windows open on: the one the environment names, else an
// Xvfb started for the run (named in DISPLAY while the program runs).
class Display {
public:
    static bool Ready(std::string& error)
    {
        const char* named = std::getenv("DISPLAY");
        if (named != nullptr && named[0] != '\0') {
            return true;
        }
        static VirtualDisplay server;
        if (server.Name().empty()) {
            error = "no DISPLAY and no Xvfb started";
            return false;
        }
        setenv("DISPLAY", server.Name().c_str(), 1);
        return true;
    }
};

constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 a_position;
layout(location = 1) in vec2 a_texcoord0;
layout(location = 2) in vec4 a_color0;
uniform vec2 u_size;
out vec2 v_texcoord0;
out vec4 v_color0;
void main()
{
    gl_Position = vec4(a_position / u_size * 2.0 - 1.0, 0.0, 1.0);
    v_texcoord0 = a_texcoord0;
    v_color0 = a_color0;
}
)";

constexpr const char* kFragmentShader = R"(#version 330 core
uniform sampler2D s_tex;
in vec2 v_texcoord0;
in vec4 v_color0;
out vec4 o_color;
void main()
{
    o_color = texture(s_tex, v_texcoord0) * v_color0;
}
)";

// A plain SDL window with an OpenGL 3.3 core context asked for as the
// engine's window asks for its own: one program, one texture, one vertex
// buffer refilled each frame and drawn with one call into the back buffer.
class PlainWindow {
public:
    bool Open(std::string& error)
    {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            error = SDL_GetError();
            return false;
        }
        mVideo = true;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        mWindow = SDL_CreateWindow("plain", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, int(kStageWidth),
                                   int(kStageHeight), SDL_WINDOW_OPENGL);
        mContext = mWindow != nullptr ? SDL_GL_CreateContext(mWindow) : nullptr;
        if (mContext == nullptr) {
            error = SDL_GetError();
            return false;
        }
        SDL_GL_SetSwapInterval(1);
        mProgram = glCreateProgram();
        for (auto [kind, source] : {std::pair{GL_VERTEX_SHADER, kVertexShader}, {GL_FRAGMENT_SHADER, kFragmentShader}}) {
            const GLuint shader = glCreateShader(kind);
            glShaderSource(shader, 1, &source, nullptr);
            glCompileShader(shader);
            glAttachShader(mProgram, shader);
            glDeleteShader(shader);
        }
        glLinkProgram(mProgram);
        GLint linked = 0;
        glGetProgramiv(mProgram, GL_LINK_STATUS, &linked);
        if (linked == 0) {
            error = "the plain window's program did not link";
            return false;
        }
        glUseProgram(mProgram);
        glUniform2f(glGetUniformLocation(mProgram, "u_size"), kStageWidth, kStageHeight);
        glUniform1i(glGetUniformLocation(mProgram, "s_tex"), 0);
        std::unique_ptr<uint8_t[]> pixels(KSBench::MakeSpritePixels());
        glGenTextures(1, &mTexture);
        glBindTexture(GL_TEXTURE_2D, mTexture);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSpriteWidth, kSpriteHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     pixels.get());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glGenVertexArrays(1, &mArray);
        glBindVertexArray(mArray);
        glGenBuffers(1, &mBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, mBuffer);
        const GLsizei stride = sizeof(KS::RenderContext::Vertex);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(2 * sizeof(float)));
        glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(4 * sizeof(float)));
        for (GLuint attribute = 0; attribute < 3; ++attribute) {
            glEnableVertexAttribArray(attribute);
        }
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glClearColor(0, 0, 0, 1);
        return true;
    }

    ~PlainWindow()
    {
        if (mContext != nullptr) {
            SDL_GL_MakeCurrent(mWindow, mContext);
            glDeleteBuffers(1, &mBuffer);
            glDeleteVertexArrays(1, &mArray);
            glDeleteTextures(1, &mTexture);
            glDeleteProgram(mProgram);
            SDL_GL_DeleteContext(mContext);
        }
        if (mWindow != nullptr) {
            SDL_DestroyWindow(mWindow);
        }
        if (mVideo) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO);
        }
    }

    // Frame t of count quads, then the swap.
    void Frame(int32_t count, int32_t t)
    {
        SDL_GL_MakeCurrent(mWindow, mContext);
        mVertices.resize(size_t(count) * 6);
        KS::RenderContext::Vertex* out = mVertices.data();
        for (int32_t i = 0; i < count; ++i) {
            float x, y;
            KSBench::PlaceOf(i, t, x, y);
            x += kStageWidth / 2;
            y += kStageHeight / 2;
            for (const KS::RenderContext::Vertex& corner : HeadlessStage::kQuad) {
                *out = corner;
                out->x = corner.x * float(kSpriteWidth) + x;
                out->y = corner.y * float(kSpriteHeight) + y;
                ++out;
            }
        }
        glViewport(0, 0, int(kStageWidth), int(kStageHeight));
        glClear(GL_COLOR_BUFFER_BIT);
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(mVertices.size() * sizeof(mVertices[0])), mVertices.data(),
                     GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(mVertices.size()));
        SDL_GL_SwapWindow(mWindow);
    }

private:
    bool mVideo = false;
    SDL_Window* mWindow = nullptr;
    SDL_GLContext mContext = nullptr;
    GLuint mProgram = 0, mTexture = 0, mArray = 0, mBuffer = 0;
    std::vector<KS::RenderContext::Vertex> mVertices;
};

// The scene in the engine's window and the plain window beside it; frames
// run by turns, each kind first as often as the others.
void BM_WindowPresentBesidePlainWindow(benchmark::State& state)
{
    std::string error;
    if (!Display::Ready(error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::unique_ptr<KS::SDLWindowContext> window =
        KS::SDLWindowContext::Create("engine", int(kStageWidth), int(kStageHeight), error);
    std::unique_ptr<KS::SceneRenderer> renderer =
        window != nullptr ? KS::SceneRenderer::Create(std::move(window), int(kStageWidth), int(kStageHeight), error)
                          : nullptr;
    if (renderer == nullptr) {
        state.SkipWithError(("no window: " + error).c_str());
        return;
    }
    KS::SceneRenderer* engine = renderer.get();
    std::unique_ptr<HeadlessStage> stage = HeadlessStage::InWindow(std::move(renderer));
    PlainWindow plain;
    if (!plain.Open(error)) {
        state.SkipWithError(("no plain window: " + error).c_str());
        return;
    }
    engine->GetContext().MakeCurrent();
    const int32_t count = int32_t(state.range(0));
    KSBench::ImageScene scene(count, true);
    KS::PushCurrentPool(scene.Pool());
    if (!scene.Valid() || !stage->Attach(scene.Pool())) {
        KS::PopCurrentPool();
        state.SkipWithError("no current scene or player image");
        return;
    }
    int32_t pathFrame = 0, floorFrame = 0, plainFrame = 0;
    auto runPath = [&] {
        stage->BeginFrame();
        scene.RunFrame(pathFrame++);
        stage->EndFrame();
        return true;
    };
    runPath();
    const int32_t texture = scene.SpriteTexture();
    auto runFloor = [&] { return KSBench::DrawFloorFrame(*stage, count, texture, floorFrame++); };
    auto runPlain = [&] {
        plain.Frame(count, plainFrame++);
        // The engine's device draws only on its own context.
        engine->GetContext().MakeCurrent();
        return true;
    };
    constexpr int kKinds = 3;
    const std::function<bool()> frames[kKinds] = {runPath, runFloor, runPlain};
    for (int warm = 0; warm < 3; ++warm) {
        for (const std::function<bool()>& frame : frames) {
            if (!frame()) {
                KS::PopCurrentPool();
                state.SkipWithError("no transient room for the floor's quads");
                return;
            }
        }
    }
    double seconds[kKinds] = {};
    int first = 0;
    for (auto _ : state) {
        double turn[kKinds] = {};
        for (int step = 0; step < kKinds; ++step) {
            const int kind = (first + step) % kKinds;
            const Clock::time_point start = Clock::now();
            frames[kind]();
            turn[kind] = std::chrono::duration<double>(Clock::now() - start).count();
            seconds[kind] += turn[kind];
        }
        first = (first + 1) % kKinds;
        state.SetIterationTime(turn[0]);
    }
    KS::PopCurrentPool();
    const double iterations = double(state.iterations());
    state.counters["path_ms"] = seconds[0] / iterations * 1000.0;
    state.counters["one_draw_ms"] = seconds[1] / iterations * 1000.0;
    state.counters["plain_ms"] = seconds[2] / iterations * 1000.0;
    state.counters["ratio"] = seconds[2] > 0.0 ? seconds[0] / seconds[2] : 0.0;
    state.counters["one_draw_ratio"] = seconds[2] > 0.0 ? seconds[1] / seconds[2] : 0.0;
}
BENCHMARK(BM_WindowPresentBesidePlainWindow)
    ->Arg(1000)
    ->ArgName("images")
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0)
    ->UseManualTime();

} // namespace
