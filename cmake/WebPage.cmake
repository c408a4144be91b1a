# The browser build's page: glasspunch as index.html + index.js + index.wasm + index.data
# in GP_WEB_OUTPUT (tools/web.sh: build-web/ in the source tree), with the page's script,
# its manifest and icons, and the service worker that keeps the build for offline starts.
set(GP_WEB_OUTPUT ${PROJECT_BINARY_DIR}/page CACHE PATH "Folder of the built page")
set(GP_WEB_PAGE ${PROJECT_SOURCE_DIR}/web/page)
file(MAKE_DIRECTORY ${GP_WEB_OUTPUT})

# The fonts, cut down to the characters the game draws (web/fonts.py).
set(gp_fonts ${PROJECT_BINARY_DIR}/web-fonts)
file(GLOB_RECURSE gp_glyph_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*.cpp ${PROJECT_SOURCE_DIR}/src/*.h
  ${PROJECT_SOURCE_DIR}/assets/*.json)
add_custom_command(OUTPUT ${gp_fonts}/DejaVuSans.ttf ${gp_fonts}/DejaVuSans-Bold.ttf
  COMMAND /usr/bin/python3 ${PROJECT_SOURCE_DIR}/web/fonts.py ${PROJECT_SOURCE_DIR} ${gp_fonts}
  DEPENDS ${PROJECT_SOURCE_DIR}/web/fonts.py ${gp_glyph_sources}
  COMMENT "Cutting the fonts down to the game's characters")
add_custom_target(gp_web_fonts DEPENDS ${gp_fonts}/DejaVuSans.ttf ${gp_fonts}/DejaVuSans-Bold.ttf)

# Options with '$' or repeated flags go through a response file: CMake would mangle the
# one and merge the other. The game asks for no WebGL extension, so none is switched on
# unasked (switching on all of them held the start back some 15 ms). A function with one
# caller is merged into it only when small: a large one stays a function of its own,
# which the browser compiles when it is first called rather than with its caller (the
# start compiled code it does not run until later, or never).
set(gp_link_rsp ${PROJECT_BINARY_DIR}/web-link.rsp)
file(WRITE ${gp_link_rsp} "\
-sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 \
-sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0 \
-sBINARYEN_EXTRA_PASSES=--one-caller-inline-max-function-size=40 \
-sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864 \
-sFORCE_FILESYSTEM=1 -lidbfs.js \
-sEXPORTED_FUNCTIONS=[_main,_malloc,_free,_gp_state_json,_gp_bot_finished,_gp_check_progress,_gp_progress_path] \
-sEXPORTED_RUNTIME_METHODS=[FS,IDBFS,HEAPU8,ccall,cwrap,UTF8ToString,addRunDependency,removeRunDependency] \
-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=[$autoResumeAudioContext,$dynCall] \
-sMINIFY_HTML=0 \
--preload-file ${gp_fonts}/DejaVuSans.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf \
--preload-file ${gp_fonts}/DejaVuSans-Bold.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf \
--preload-file ${PROJECT_SOURCE_DIR}/assets/episodes@/assets/episodes \
--shell-file ${GP_WEB_PAGE}/shell.html\n")

add_executable(glasspunch ${PROJECT_SOURCE_DIR}/src/app/web/WebMain.cpp)
target_link_libraries(glasspunch PRIVATE gp_app)
target_link_options(glasspunch PRIVATE "@${gp_link_rsp}")
set_target_properties(glasspunch PROPERTIES OUTPUT_NAME index SUFFIX .html
  RUNTIME_OUTPUT_DIRECTORY ${GP_WEB_OUTPUT}
  LINK_DEPENDS "${gp_link_rsp};${GP_WEB_PAGE}/shell.html")
add_dependencies(glasspunch gp_web_fonts)
file(GLOB gp_episodes CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/assets/episodes/*.json)
set_property(TARGET glasspunch APPEND PROPERTY LINK_DEPENDS ${gp_episodes})

# The icon is the game's own art, painted at build time by the game's code run in node.
add_executable(glasspunch_icon ${PROJECT_SOURCE_DIR}/src/app/web/WebIcon.cpp)
target_link_libraries(glasspunch_icon PRIVATE gp_game)
# One file: node 20 has a fetch() that cannot read the wasm beside the script.
target_link_options(glasspunch_icon PRIVATE -sENVIRONMENT=node -sNODERAWFS=1 -sALLOW_MEMORY_GROWTH=1 -sSINGLE_FILE=1)
set_target_properties(glasspunch_icon PROPERTIES SUFFIX .js)
add_custom_command(OUTPUT ${GP_WEB_OUTPUT}/icon-192.png ${GP_WEB_OUTPUT}/icon-512.png
  COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs node $<TARGET_FILE:glasspunch_icon>
          ${GP_WEB_OUTPUT}/icon-192.png 192 ${GP_WEB_OUTPUT}/icon-512.png 512
  DEPENDS glasspunch_icon
  COMMENT "Painting the game's icon")

# The page's own files, and the service worker stamped with what this build holds.
set(gp_page_files page.js page.css manifest.webmanifest)
set(gp_page_outputs)
foreach(f ${gp_page_files})
  add_custom_command(OUTPUT ${GP_WEB_OUTPUT}/${f}
    COMMAND ${CMAKE_COMMAND} -E copy ${GP_WEB_PAGE}/${f} ${GP_WEB_OUTPUT}/${f}
    DEPENDS ${GP_WEB_PAGE}/${f})
  list(APPEND gp_page_outputs ${GP_WEB_OUTPUT}/${f})
endforeach()
add_custom_command(OUTPUT ${GP_WEB_OUTPUT}/sw.js
  COMMAND ${CMAKE_COMMAND} -DOUT=${GP_WEB_OUTPUT} -DTEMPLATE=${GP_WEB_PAGE}/sw.js
          -P ${PROJECT_SOURCE_DIR}/web/StampWorker.cmake
  DEPENDS glasspunch ${GP_WEB_PAGE}/sw.js ${PROJECT_SOURCE_DIR}/web/StampWorker.cmake ${gp_page_outputs}
          ${GP_WEB_OUTPUT}/icon-192.png ${GP_WEB_OUTPUT}/icon-512.png $<TARGET_FILE:glasspunch>
  COMMENT "Stamping the service worker with this build")
add_custom_target(gp_web_page ALL DEPENDS ${gp_page_outputs} ${GP_WEB_OUTPUT}/sw.js
  ${GP_WEB_OUTPUT}/icon-192.png ${GP_WEB_OUTPUT}/icon-512.png)

# What web/compat stands in for is checked on every build, in node.
add_executable(glasspunch_compat_check ${PROJECT_SOURCE_DIR}/web/compat/CompatCheck.cpp)
target_link_libraries(glasspunch_compat_check PRIVATE gp_options)
target_link_options(glasspunch_compat_check PRIVATE -sENVIRONMENT=node -sSINGLE_FILE=1)
set_target_properties(glasspunch_compat_check PROPERTIES SUFFIX .js)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/compat-checked.stamp
  COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs node $<TARGET_FILE:glasspunch_compat_check>
  COMMAND ${CMAKE_COMMAND} -E touch ${PROJECT_BINARY_DIR}/compat-checked.stamp
  DEPENDS glasspunch_compat_check
  COMMENT "Checking the standard library stand-ins of web/compat")
add_custom_target(gp_web_compat_check ALL DEPENDS ${PROJECT_BINARY_DIR}/compat-checked.stamp)
