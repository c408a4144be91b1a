#pragma once
// Small helpers over GL shader programs (GLSL kept within the GLSL ES 3.0 rules).
#include <epoxy/gl.h>

#include <string>

namespace engine::gl {

// Compiles and links a program; 0 and the first lines of the log in error on failure.
GLuint buildProgram(const char* vertexSource, const char* fragmentSource, const char* name, std::string& error);

}  // namespace engine::gl
