# Installing the game: the binary, its data and the desktop integration under a prefix,
# and a Debian package of the same (cpack -G DEB).
include(GNUInstallDirs)

install(TARGETS glasspunch RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The binary looks for its data at <prefix>/share/glasspunch, beside its own bin/ folder.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/assets/episodes DESTINATION ${CMAKE_INSTALL_DATADIR}/glasspunch)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/glasspunch.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)

# The icon is the game's own art: the binary paints it at build time.
set(gp_icon ${CMAKE_CURRENT_BINARY_DIR}/glasspunch.png)
add_custom_command(OUTPUT ${gp_icon}
  COMMAND glasspunch --write-icon ${gp_icon}
  DEPENDS glasspunch
  COMMENT "Painting the game's icon")
add_custom_target(gp_icon ALL DEPENDS ${gp_icon})
install(FILES ${gp_icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/256x256/apps)

set(CPACK_PACKAGE_NAME glasspunch)
set(CPACK_PACKAGE_VENDOR "Glasspunch")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Portrait 3D runner: number gates, a punch, a giant and a column of glass")
set(CPACK_PACKAGE_CONTACT "Glasspunch <games@glasspunch.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Library dependencies come from the binary itself; the font and the OpenGL driver are
# loaded at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-dejavu-core, libgl1, libgl1-mesa-dri")
set(CPACK_STRIP_FILES ON)
include(CPack)
