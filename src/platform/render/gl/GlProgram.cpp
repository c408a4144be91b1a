/*
 * Turns a pair of GLSL sources into a linked GL program and reports trouble through a string.
 * buildProgram compiles both stages with compile, links them and leaves the program to the caller
 * to delete. A step that fails deletes what was made before it and returns 0, with GL's own log
 * from infoLog at the end of the error text.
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
    // GL counts the closing zero in the length and gives 0 when there is no log, so one zero byte
    // is kept at least and the string below still ends.
    std::vector<char> text(static_cast<std::size_t>(length > 1 ? length : 1), '\0');
    if (program)
        glGetProgramInfoLog(object, length, nullptr, text.data());
    else
        glGetShaderInfoLog(object, length, nullptr, text.data());
    std::string s(text.data());
    for (char& c : s)
        if (c == '\n') c = ' ';
    return s;
}

GLuint compile(GLenum type, const char* source, const char* name, std::string& error) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        error = std::string("The ") + name + (type == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                " shader does not compile: " + infoLog(shader, false);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}
}  // namespace

GLuint buildProgram(const char* vs, const char* fs, const char* name, std::string& error) {
    GLuint v = compile(GL_VERTEX_SHADER, vs, name, error);
    if (!v) return 0;
    GLuint f = compile(GL_FRAGMENT_SHADER, fs, name, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // GL only marks an attached shader for deletion, so both go when the program is deleted.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        error = std::string("The ") + name + " shader program does not link: " + infoLog(p, true);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

}  // namespace engine::gl
