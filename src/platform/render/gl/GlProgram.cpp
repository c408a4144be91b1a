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

GLuint compile(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}
}  // namespace

GLuint startProgram(const char* vs, const char* fs) {
    GLuint p = glCreateProgram();
    // The shaders stay attached until the check, which reads their logs should the
    // program not link.
    glAttachShader(p, compile(GL_VERTEX_SHADER, vs));
    glAttachShader(p, compile(GL_FRAGMENT_SHADER, fs));
    glLinkProgram(p);
    return p;
}

GLuint checkProgram(GLuint p, const char* name, std::string& error) {
    if (!p) {
        error = std::string("The ") + name + " shader program cannot be made";
        return 0;
    }
    GLint linked = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &linked);
    GLuint shaders[2] = {0, 0};
    GLsizei count = 0;
    glGetAttachedShaders(p, 2, &count, shaders);
    if (!linked) {
        // A shader that does not compile says why; otherwise the link's log does.
        error.clear();
        for (GLsizei i = 0; i < count && error.empty(); ++i) {
            GLint compiled = 0, type = 0;
            glGetShaderiv(shaders[i], GL_COMPILE_STATUS, &compiled);
            glGetShaderiv(shaders[i], GL_SHADER_TYPE, &type);
            if (!compiled)
                error = std::string("The ") + name + (type == GL_VERTEX_SHADER ? " vertex" : " fragment") +
                        " shader does not compile: " + infoLog(shaders[i], false);
        }
        if (error.empty()) error = std::string("The ") + name + " shader program does not link: " + infoLog(p, true);
    }
    for (GLsizei i = 0; i < count; ++i) {
        glDetachShader(p, shaders[i]);
        glDeleteShader(shaders[i]);
    }
    if (!linked) {
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

GLuint buildProgram(const char* vs, const char* fs, const char* name, std::string& error) {
    return checkProgram(startProgram(vs, fs), name, error);
}

}  // namespace engine::gl
