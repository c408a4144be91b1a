#pragma once
// Small helpers over GL shader programs (GLSL kept within the GLSL ES 3.0 rules).
#include <epoxy/gl.h>

#include <string>

namespace engine::gl {

// Compiling and linking in two steps: startProgram hands the sources to the driver and
// returns the program at once, checkProgram waits for the driver and says whether it
// linked. Started together and checked later, several programs compile while the
// caller does other work (a browser compiles them in its GPU process meanwhile).
struct StartedProgram {
    GLuint program = 0, vertexShader = 0, fragmentShader = 0;  // the shaders until the check
};
StartedProgram startProgram(const char* vertexSource, const char* fragmentSource);
// The program, or 0 (and the program deleted) with the first lines of the log in error.
// Either way the shaders are deleted.
GLuint checkProgram(const StartedProgram& started, const char* name, std::string& error);

// Both at once.
GLuint buildProgram(const char* vertexSource, const char* fragmentSource, const char* name, std::string& error);

}  // namespace engine::gl
