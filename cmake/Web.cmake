# The browser build's libraries (configured with emcmake; tools/web.sh does it all).
# SDL2 and FreeType come from the WebAssembly prefix of tools/web-deps.sh; the header-only
# libraries are Debian's, seen through a folder of their own so that no other host
# header can reach the WebAssembly compile.
set(GP_WEB_PREFIX "$ENV{HOME}/.cache/glasspunch-web/prefix" CACHE PATH "Prefix of the WebAssembly SDL2 and FreeType")
if(DEFINED ENV{GP_WEB_PREFIX})
  set(GP_WEB_PREFIX "$ENV{GP_WEB_PREFIX}" CACHE PATH "" FORCE)
endif()
if(NOT EXISTS ${GP_WEB_PREFIX}/lib/libSDL2.a OR NOT EXISTS ${GP_WEB_PREFIX}/lib/libfreetype.a)
  message(FATAL_ERROR "No WebAssembly SDL2 and FreeType in ${GP_WEB_PREFIX}: run tools/web-deps.sh")
endif()
set(GP_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(GP_BUILD_BENCH OFF CACHE BOOL "" FORCE)
# -O2 rather than -O3: a page compiles each function as it is first called, and -O3's
# further inlining and unrolling gave the start more code to compile (its first frame
# some 7 ms later) and the frames of a run nothing measurable.
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG")
set(CMAKE_C_FLAGS_RELEASE "-O2 -DNDEBUG")

list(APPEND CMAKE_FIND_ROOT_PATH ${GP_WEB_PREFIX})
find_package(SDL2 REQUIRED CONFIG PATHS ${GP_WEB_PREFIX}/lib/cmake/SDL2 NO_DEFAULT_PATH)

add_library(PkgConfig::FREETYPE INTERFACE IMPORTED)
set_target_properties(PkgConfig::FREETYPE PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES ${GP_WEB_PREFIX}/include/freetype2
  INTERFACE_LINK_LIBRARIES ${GP_WEB_PREFIX}/lib/libfreetype.a)

# What the standard library of emscripten 3.1.6 (libc++ 13) lacks, and the GL headers
# under the desktop's name: web/compat, searched before the system headers.
set(GP_WEB_COMPAT ${PROJECT_SOURCE_DIR}/web/compat)
add_library(PkgConfig::EPOXY INTERFACE IMPORTED)
set_target_properties(PkgConfig::EPOXY PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${GP_WEB_COMPAT})

set(GP_WEB_HEADERS ${PROJECT_BINARY_DIR}/web-headers)
file(MAKE_DIRECTORY ${GP_WEB_HEADERS})
foreach(dir glm nlohmann CLI stb)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "/usr/include/${dir} is missing: run tools/deps.sh")
  endif()
  if(NOT EXISTS ${GP_WEB_HEADERS}/${dir})
    file(CREATE_LINK /usr/include/${dir} ${GP_WEB_HEADERS}/${dir} SYMBOLIC)
  endif()
endforeach()
foreach(target glm::glm nlohmann_json::nlohmann_json CLI11::CLI11)
  add_library(${target} INTERFACE IMPORTED)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${GP_WEB_HEADERS})
endforeach()
# No threads in the page (SharedArrayBuffer needs cross-origin isolation headers).
add_library(Threads::Threads INTERFACE IMPORTED)

# Every target: the compatibility headers first, C++ exceptions as WebAssembly's own.
# clang's warnings the desktop's gcc does not give: the coroutine support named as the
# standard does (web/compat/coroutine), and fields only some backends use.
add_compile_options("SHELL:-isystem ${GP_WEB_COMPAT}" -fwasm-exceptions)
target_compile_options(gp_options INTERFACE -Wno-deprecated-experimental-coroutine -Wno-unused-private-field)
add_link_options(-fwasm-exceptions)
