# Shared compile options for every target of the project.
add_library(gp_options INTERFACE)
target_compile_options(gp_options INTERFACE -Wall -Wextra -Wno-unused-parameter)
option(GP_WERROR "Treat compiler warnings as errors (the test command builds this way)" OFF)
if(GP_WERROR)
  target_compile_options(gp_options INTERFACE -Werror)
endif()

# The engine libraries see only the engine: their include folder holds nothing but a
# link to src/platform, so a game header cannot be found from there. The game and the
# app see all of src/ (gp_game adds it).
set(GP_ENGINE_INCLUDE ${PROJECT_BINARY_DIR}/engine-include)
file(MAKE_DIRECTORY ${GP_ENGINE_INCLUDE})
if(NOT EXISTS ${GP_ENGINE_INCLUDE}/platform)
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/platform ${GP_ENGINE_INCLUDE}/platform SYMBOLIC)
endif()
# And a check on every build that no file under src/platform names a game header.
add_custom_target(gp_layer_check ALL
  COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -P ${PROJECT_SOURCE_DIR}/cmake/CheckLayers.cmake
  COMMENT "Checking that the engine layer includes no game header" VERBATIM)
if(GP_SANITIZE)
  target_compile_options(gp_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(gp_options INTERFACE -fsanitize=address,undefined)
endif()
if(GP_SANITIZE_THREAD)
  target_compile_options(gp_options INTERFACE -fsanitize=thread)
  target_link_options(gp_options INTERFACE -fsanitize=thread)
endif()

# gp_module(NAME [DEPS targets...] [NATIVE_ONLY files...])
# One static library per folder: every .cpp below the calling folder. Files in a web/
# folder are the browser build's backends (only there); NATIVE_ONLY files are left out
# of the browser build.
function(gp_module name)
  cmake_parse_arguments(M "" "" "DEPS;NATIVE_ONLY" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(EMSCRIPTEN)
    foreach(file ${M_NATIVE_ONLY})
      list(REMOVE_ITEM srcs ${CMAKE_CURRENT_SOURCE_DIR}/${file})
    endforeach()
  else()
    list(FILTER srcs EXCLUDE REGEX "/web/[^/]*\\.cpp$")
  endif()
  if(NOT srcs)
    message(FATAL_ERROR "the module ${name} has no .cpp file in ${CMAKE_CURRENT_SOURCE_DIR}")
  endif()
  add_library(gp_${name} STATIC ${srcs})
  target_include_directories(gp_${name} PUBLIC ${GP_ENGINE_INCLUDE})
  target_link_libraries(gp_${name} PUBLIC gp_options ${M_DEPS})
  add_dependencies(gp_${name} gp_layer_check)
endfunction()

# gp_tests(NAME [DEPS targets...])
# One GoogleTest executable per tests/ folder, each test registered with CTest.
function(gp_tests name)
  cmake_parse_arguments(T "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(test_${name} ${srcs})
  target_link_libraries(test_${name} PRIVATE gp_options ${T_DEPS} GTest::gtest_main GTest::gmock)
  target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  gtest_discover_tests(test_${name} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES TEST_LIST test_${name}_tests)
  # The tests' environment, set once they are discovered (given to gtest_discover_tests,
  # a list would reach them as its first entry only).
  set(env_file ${CMAKE_CURRENT_BINARY_DIR}/test_${name}_environment.cmake)
  file(WRITE ${env_file} "if(test_${name}_tests)\n  set_tests_properties(\${test_${name}_tests} PROPERTIES ENVIRONMENT \"SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;GP_SOURCE_DIR=${PROJECT_SOURCE_DIR}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${env_file})
endfunction()
