# Installing the game: the binary, its data, its manual page and the desktop integration
# under a prefix, and a Debian package of the same (cpack -G DEB).
include(GNUInstallDirs)

# The binary goes to <prefix>/games, as Debian keeps games; it looks for its data at
# <prefix>/share/glasspunch, beside its own folder.
set(GP_INSTALL_GAMESDIR games CACHE STRING "Folder of the game's binary under the install prefix")
install(TARGETS glasspunch RUNTIME DESTINATION ${GP_INSTALL_GAMESDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/episodes DESTINATION ${CMAKE_INSTALL_DATADIR}/glasspunch)
# The desktop entry starts the binary where this install puts it (/usr/games/glasspunch
# in the Debian package): the prefix is known only when the install runs.
install(CODE "
  set(GP_GAME_PATH \"\${CMAKE_INSTALL_PREFIX}/${GP_INSTALL_GAMESDIR}/glasspunch\")
  configure_file(${PROJECT_SOURCE_DIR}/packaging/glasspunch.desktop.in
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/glasspunch.desktop\" @ONLY)
  message(STATUS \"Installing: \$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/applications/glasspunch.desktop\")")
install(FILES ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/glasspunch)

# The icon is the game's own art: the binary paints it at build time.
set(gp_icon ${CMAKE_CURRENT_BINARY_DIR}/glasspunch.png)
add_custom_command(OUTPUT ${gp_icon}
  COMMAND glasspunch --write-icon ${gp_icon}
  DEPENDS glasspunch
  COMMENT "Painting the game's icon")
add_custom_target(gp_icon ALL DEPENDS ${gp_icon})
install(FILES ${gp_icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)

# The changelog, compressed as Debian keeps it (no name or time stamp in the gzip header,
# so the package repeats byte for byte).
set(gp_changelog ${CMAKE_CURRENT_BINARY_DIR}/changelog.gz)
add_custom_command(OUTPUT ${gp_changelog}
  COMMAND gzip -9nc ${PROJECT_SOURCE_DIR}/packaging/changelog > ${gp_changelog}
  DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
  COMMENT "Compressing the changelog")
add_custom_target(gp_changelog ALL DEPENDS ${gp_changelog})
install(FILES ${gp_changelog} DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/glasspunch)

# The manual page is the --help text, laid out by help2man.
find_program(GP_HELP2MAN help2man)
if(GP_HELP2MAN)
  set(gp_man ${CMAKE_CURRENT_BINARY_DIR}/glasspunch.6.gz)
  add_custom_command(OUTPUT ${gp_man}
    COMMAND ${GP_HELP2MAN} --no-info --section 6 --name "portrait 3D runner with number gates and a column of glass"
            --output ${CMAKE_CURRENT_BINARY_DIR}/glasspunch.6 $<TARGET_FILE:glasspunch>
    COMMAND gzip -9nf ${CMAKE_CURRENT_BINARY_DIR}/glasspunch.6
    DEPENDS glasspunch
    COMMENT "Writing the manual page from --help")
  add_custom_target(gp_man ALL DEPENDS ${gp_man})
  install(FILES ${gp_man} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
else()
  message(STATUS "help2man not found: the install goes without the manual page (tools/deps.sh installs it)")
endif()

set(CPACK_PACKAGE_NAME glasspunch)
set(CPACK_PACKAGE_VENDOR "Glasspunch")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "portrait 3D runner with number gates, a punch and a column of glass")
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "The runner runs down the track by itself, and the player drags to steer\n"
  "it through arithmetic gates (+, -, X, ÷) that change its punch power,\n"
  "punches the enemies on the way for gold and, at the end of the track,\n"
  "punches a giant, rides it through a tap frenzy and launches it down a\n"
  "column of 19 glass panes: the more panes break, the bigger the level's\n"
  "gold multiplier. Gold buys upgrades, a harder punch and more gold per\n"
  "enemy.\n"
  "\n"
  "It plays in a window with the mouse or a touch screen, and runs headless\n"
  "for screenshots, bots and benchmarks.")
set(CPACK_PACKAGE_CONTACT "Glasspunch <games@glasspunch.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Library dependencies come from the binary itself; what it loads at run time is named:
# the font, the OpenGL and EGL libraries with Mesa's drivers (the window, and the
# offscreen pictures of a machine without a display), and notify-send for the reminders.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libgl1, libgl1-mesa-dri, libegl1, libegl-mesa0, libnotify-bin")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_STRIP_FILES ON)
include(CPack)
