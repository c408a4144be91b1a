# Shared compile options for every target of the project.
add_library(gp_options INTERFACE)
target_compile_options(gp_options INTERFACE -Wall -Wextra -Wno-unused-parameter)
option(GP_WERROR "Treat compiler warnings as errors (the test command builds this way)" OFF)
if(GP_WERROR)
  target_compile_options(gp_options INTERFACE -Werror)
endif()
target_include_directories(gp_options INTERFACE ${PROJECT_SOURCE_DIR}/src)
if(GP_SANITIZE)
  target_compile_options(gp_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(gp_options INTERFACE -fsanitize=address,undefined)
endif()

# gp_module(NAME [DEPS targets...])
# One static library per folder: every .cpp below the calling folder.
function(gp_module name)
  cmake_parse_arguments(M "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT srcs)
    # A module with headers only so far still makes a library.
    set(stub ${CMAKE_CURRENT_BINARY_DIR}/gp_${name}_empty.cpp)
    file(WRITE ${stub} "")
    set(srcs ${stub})
  endif()
  add_library(gp_${name} STATIC ${srcs})
  target_link_libraries(gp_${name} PUBLIC gp_options ${M_DEPS})
endfunction()

# gp_tests(NAME [DEPS targets...])
# One GoogleTest executable per tests/ folder, each test registered with CTest.
function(gp_tests name)
  cmake_parse_arguments(T "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(test_${name} ${srcs})
  target_link_libraries(test_${name} PRIVATE gp_options ${T_DEPS} GTest::gtest_main GTest::gmock)
  target_include_directories(test_${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  gtest_discover_tests(test_${name} DISCOVERY_MODE PRE_TEST NO_PRETTY_VALUES
    PROPERTIES ENVIRONMENT "SDL_VIDEODRIVER=offscreen;SDL_AUDIODRIVER=dummy;GP_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()
