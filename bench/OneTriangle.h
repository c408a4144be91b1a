#pragma once
// The smallest drawing a GL 3.3 core context does, the floor the game's window is held
// against: one flat triangle through the smallest shader program. Made and freed with
// the context current.
#include <epoxy/gl.h>

#include <utility>

namespace bench {

class OneTriangle {
public:
    OneTriangle() {
        const char* vs = "#version 330 core\nlayout(location = 0) in vec2 p;\nvoid main() { gl_Position = vec4(p, 0, 1); }\n";
        const char* fs = "#version 330 core\nout vec4 o;\nvoid main() { o = vec4(1, 0.5, 0, 1); }\n";
        program_ = glCreateProgram();
        for (auto [type, source] : {std::pair{GL_VERTEX_SHADER, vs}, std::pair{GL_FRAGMENT_SHADER, fs}}) {
            GLuint shader = glCreateShader(type);
            glShaderSource(shader, 1, &source, nullptr);
            glCompileShader(shader);
            glAttachShader(program_, shader);
            glDeleteShader(shader);
        }
        glLinkProgram(program_);
        const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.0f, 0.5f};
        glGenVertexArrays(1, &vao_);
        glBindVertexArray(vao_);
        glGenBuffers(1, &vbo_);
        glBindBuffer(GL_ARRAY_BUFFER, vbo_);
        glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    }
    ~OneTriangle() {
        glDeleteBuffers(1, &vbo_);
        glDeleteVertexArrays(1, &vao_);
        glDeleteProgram(program_);
    }
    OneTriangle(const OneTriangle&) = delete;
    OneTriangle& operator=(const OneTriangle&) = delete;

    // Clears the frame and draws the triangle.
    void draw() const {
        glClearColor(0.3f, 0.6f, 0.9f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glUseProgram(program_);
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }

private:
    GLuint program_ = 0, vao_ = 0, vbo_ = 0;
};

}  // namespace bench
