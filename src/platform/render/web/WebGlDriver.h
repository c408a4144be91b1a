#pragma once
// The browser build: the name of the GL driver under the page's WebGL2 (the browser's
// debug-renderer extension), since the page's own GL_RENDERER names only the browser.
// Empty where the browser does not tell.
#include <string>

namespace engine {

std::string webGlDriverName();

}  // namespace engine
