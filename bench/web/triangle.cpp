// The smallest page the game's browser build can be held against: SDL2 opens a WebGL2
// context on the page's canvas and draws one triangle a frame on the browser's
// animation frame. Built against the same SDL2 prefix as the game.
#include <SDL.h>
#include <SDL_opengles2.h>
#include <emscripten.h>
#include <GLES3/gl3.h>

#include <cstdio>

namespace {

SDL_Window* window = nullptr;
GLuint program = 0;
int frames = 0;

GLuint compile(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

void frame() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    int w = 0, h = 0;
    // Asked anew each frame: with ALLOW_HIGHDPI the drawable may have more pixels than the 360 x
    // 640 window.
    SDL_GL_GetDrawableSize(window, &w, &h);
    glViewport(0, 0, w, h);
    // Green climbs from 0.2 to just under 0.5 over 120 frames, then drops back: count 60 gives
    // shade 0.5 and green 0.35.
    const float shade = static_cast<float>(frames++ % 120) / 120.0f;
    glClearColor(0.1f, 0.2f + 0.3f * shade, 0.4f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glUseProgram(program);
    // No vertex buffer is involved: the vertex shader picks its corner from a constant array by
    // gl_VertexID, 0 to 2.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    SDL_GL_SwapWindow(window);
}

}  // namespace

int main() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "triangle: %s\n", SDL_GetError());
        return 1;
    }
    // SDL reads these when it makes the window and context, so they are set first.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    window = SDL_CreateWindow("triangle", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 360, 640,
                              SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI);
    // The context's handle is not kept; SDL makes a new context current, and the GL calls here and
    // in frame() rely on that.
    if (!window || !SDL_GL_CreateContext(window)) {
        std::fprintf(stderr, "triangle: %s\n", SDL_GetError());
        return 1;
    }
    program = glCreateProgram();
    glAttachShader(program, compile(GL_VERTEX_SHADER,
                                    "#version 300 es\n"
                                    "const vec2 p[3] = vec2[3](vec2(-0.6, -0.5), vec2(0.6, -0.5), vec2(0.0, 0.6));\n"
                                    "void main() { gl_Position = vec4(p[gl_VertexID], 0.0, 1.0); }\n"));
    glAttachShader(program, compile(GL_FRAGMENT_SHADER,
                                    "#version 300 es\nprecision mediump float;\nout vec4 color;\n"
                                    "void main() { color = vec4(1.0, 0.6, 0.1, 1.0); }\n"));
    glLinkProgram(program);
    GLuint vao = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    // Rate 0 follows the browser's animation frame; the final 1 leaves main by a throw, so the
    // return below is not reached.
    emscripten_set_main_loop(frame, 0, 1);
    return 0;
}
