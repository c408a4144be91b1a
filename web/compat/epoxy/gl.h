// The browser build's GL: WebGL2 through emscripten's OpenGL ES 3.0 headers, under the
// name the renderer includes on the desktop (libepoxy). The renderer uses nothing of
// OpenGL 3.3 that OpenGL ES 3.0 lacks, so the version checks see the version it needs.
#pragma once
#include <GLES3/gl3.h>

#include <cstring>

inline bool epoxy_is_desktop_gl() { return true; }
inline int epoxy_gl_version() { return 33; }
inline bool epoxy_has_gl_extension(const char* name) {
    const auto* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!all || !name || !*name) return false;
    const std::size_t n = std::strlen(name);
    for (const char* p = std::strstr(all, name); p; p = std::strstr(p + 1, name))
        if ((p == all || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}
