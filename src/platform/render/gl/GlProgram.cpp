/*
 * Turns a pair of GLSL sources into a linked program, without asking the driver for any result
 * until the check. startProgram only issues calls, so a failure, even a zero name, travels on in
 * StartedProgram. checkProgram asks for the link status and looks into the shaders only when that
 * is false. A StartedProgram is good for one check, as the check deletes its shaders.
 */
#include "platform/render/gl/GlProgram.h"

#include <vector>

namespace engine::gl {

namespace {
std::string infoLog(GLuint object, bool program) {
    GLint length = 0;
    if (program)
        glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
    else
        glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
    // GL's length counts the closing zero, so 0 or 1 means an empty log; one zero byte is kept
    // even then, which ends the string made below.
    std::vector<char> text(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
    if (program)
        glGetProgramInfoLog(object, length, nullptr, text.data());
    else
        glGetShaderInfoLog(object, length, nullptr, text.data());
    std::string s(text.data());
    // Line breaks become spaces, so the log fits into a one-line message.
    for (char& c : s)
        if (c == '\n') c = ' ';
    return s;
}

GLuint compile(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}
}  // namespace

StartedProgram startProgram(const char* vs, const char* fs) {
    StartedProgram s;
    s.program = glCreateProgram();
    s.vertexShader = compile(GL_VERTEX_SHADER, vs);
    s.fragmentShader = compile(GL_FRAGMENT_SHADER, fs);
    // The shaders stay until the check, which reads their logs should the program not
    // link.
    glAttachShader(s.program, s.vertexShader);
    glAttachShader(s.program, s.fragmentShader);
    glLinkProgram(s.program);
    return s;
}

GLuint checkProgram(const StartedProgram& s, const char* name, std::string& error) {
    const GLuint p = s.program;
    GLint linked = 0;
    // Without a program linked stays 0, and the branch below finds the reason.
    if (p) glGetProgramiv(p, GL_LINK_STATUS, &linked);
    if (!linked) {
        // A shader that does not compile says why; otherwise the link's log does.
        error.clear();
        for (const GLuint shader : {s.vertexShader, s.fragmentShader}) {
            GLint compiled = 0;
            if (shader) glGetShaderiv(shader, GL_COMPILE_STATUS, &compiled);
            // The vertex shader is looked at first, so its log is the one told when both fail.
            if (!compiled && error.empty())
                error = std::string("The ") + name + (shader == s.vertexShader ? " vertex" : " fragment") +
                        " shader does not compile: " + (shader ? infoLog(shader, false) : std::string("no shader"));
        }
        if (error.empty())
            error = std::string("The ") + name + " shader program does not link: " +
                    (p ? infoLog(p, true) : std::string("no program"));
    }
    for (const GLuint shader : {s.vertexShader, s.fragmentShader}) {
        // A shader still attached would only be marked for deletion; detached, it can go at once.
        if (p && shader) glDetachShader(p, shader);
        if (shader) glDeleteShader(shader);
    }
    if (!linked) {
        if (p) glDeleteProgram(p);
        return 0;
    }
    return p;
}

GLuint buildProgram(const char* vs, const char* fs, const char* name, std::string& error) {
    return checkProgram(startProgram(vs, fs), name, error);
}

}  // namespace engine::gl
