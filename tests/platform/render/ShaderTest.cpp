// The renderer's shaders are one text for desktop GL and for browsers: each program must
// compile and link as GLSL 3.30 core (the window's context) and as GLSL ES 3.00 (an
// OpenGL ES 3.0 context, as WebGL2 offers).
#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <string>

#include "support/RenderFixture.h"
#include "platform/render/gl/GlProgram.h"
#include "platform/render/gl/Shaders.h"

using namespace engine;
using namespace engine::gl::shaders;

namespace {

// Builds every program in the current context; the reasons of those that fail.
std::string buildAll(Glsl glsl) {
    struct Program {
        const char *name, *vertex, *fragment;
    };
    // Three fragment shaders share kFlatVertex, so a change to its outputs has to suit each of
    // them. Linking the pairs here shows a mismatch between the stages.
    const Program programs[] = {{"mesh", kMeshVertex, kColorFragment},
                                {"instanced mesh", kInstancedMeshVertex, kInstancedColorFragment},
                                {"sprites", kFlatVertex, kSpriteFragment},
                                {"text", kFlatVertex, kTextFragment},
                                {"flat", kFlatVertex, kFlatFragment}};
    std::string errors;
    for (const Program& p : programs) {
        // The versioned texts are kept in named strings because buildProgram receives bare
        // pointers into them.
        const std::string vs = versioned(p.vertex, glsl), fs = versioned(p.fragment, glsl);
        std::string error;
        const GLuint program = gl::buildProgram(vs.c_str(), fs.c_str(), p.name, error);
        // Program 0 means the build failed and error holds the reason. Failures are collected
        // rather than ending the loop, so one run reports each broken program, and an empty result
        // means success.
        if (program) glDeleteProgram(program);
        else errors += error + "\n";
    }
    return errors;
}

TEST(Shaders, CompileAsGlsl330Core) {
    if (!rendertest::Gpu::get().window) GTEST_SKIP() << "no OpenGL context available";
    EXPECT_EQ(buildAll(Glsl::Core330), "");
}

TEST(Shaders, AProgramThatDoesNotBuildSaysWhichShaderAndWhy) {
    if (!rendertest::Gpu::get().window) GTEST_SKIP() << "no OpenGL context available";
    // This pair is complete: the vertex shader writes vUv and the fragment shader reads it. It
    // serves as the good half of the rows that break one stage.
    const char* vertex = "#version 330 core\nout vec2 vUv; void main() { vUv = vec2(0); gl_Position = vec4(0); }";
    const char* fragment = "#version 330 core\nin vec2 vUv; out vec4 c; void main() { c = vec4(vUv, 0, 1); }";
    const char* broken = "#version 330 core\nvoid main() { this is not glsl; }";
    // Compiles, but a program needs a main in each stage.
    const char* unmatched = "#version 330 core\nout vec4 c; void paint() { c = vec4(1); }";
    struct Case {
        const char *vertex, *fragment, *expected;
    };
    // Each failing row has one fault, so the message must name that stage, or the link when both
    // stages compile.
    const Case cases[] = {{vertex, fragment, ""},
                          {broken, fragment, "The test vertex shader does not compile: "},
                          {vertex, broken, "The test fragment shader does not compile: "},
                          {vertex, unmatched, "The test shader program does not link: "}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        // Started together and checked later, as the renderer does.
        const gl::StartedProgram started = gl::startProgram(c.vertex, c.fragment);
        std::string error;
        const GLuint program = gl::checkProgram(started, "test", error);
        // An empty expectation marks the row that must build. It is deleted here, and continue
        // skips the failure checks below.
        if (!*c.expected) {
            EXPECT_NE(program, 0u);
            EXPECT_EQ(error, "");
            glDeleteProgram(program);
            continue;
        }
        EXPECT_EQ(program, 0u);
        // rfind with position 0 matches at the start alone, so the message must begin with the
        // expected words. What follows is the driver's own text and differs between machines.
        EXPECT_EQ(error.rfind(c.expected, 0), 0u) << error;
        // started.program still holds the old number, so this shows that checkProgram deleted the
        // failed program instead of leaking it.
        EXPECT_FALSE(glIsProgram(started.program));
    }
}

TEST(Shaders, CompileAsGlslEs300) {
    if (!rendertest::Gpu::get().window) GTEST_SKIP() << "no OpenGL context available";
    // Remembered because creating the ES context makes it current, while other tests in this
    // process draw with the shared one.
    SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
    SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
    // SDL reads these attributes when it creates the window and the context, so they must be set
    // before both.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
    SDL_Window* window = SDL_CreateWindow("es", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    SDL_GLContext context = window ? SDL_GL_CreateContext(window) : nullptr;
    // Stays unchanged unless the programs are really built, and so doubles as the mark for
    // skipping the test at the end.
    std::string result = "no OpenGL ES 3.0 context";
    if (context) {
        SDL_GL_MakeCurrent(window, context);
        // A driver may hand out something other than what was asked for. epoxy counts versions as
        // ten times major plus minor, so 30 means 3.0.
        if (!epoxy_is_desktop_gl() && epoxy_gl_version() >= 30) result = buildAll(Glsl::Es300);
        // The earlier context is made current again first, so the ES context is not in use when it
        // is deleted.
        SDL_GL_MakeCurrent(previousWindow, previousContext);
        SDL_GL_DeleteContext(context);
    }
    if (window) SDL_DestroyWindow(window);
    // Also reached when no ES context was made, so both paths leave the earlier context current.
    SDL_GL_MakeCurrent(previousWindow, previousContext);
    if (result == "no OpenGL ES 3.0 context") GTEST_SKIP() << result;
    EXPECT_EQ(result, "");
}

}  // namespace
