# Packages through CPack: a Debian package (DEB) on Linux, for the machine's
# own architecture or the cross-build's, and a zip on Windows.
#   cpack --config build/CPackConfig.cmake    (scripts/package.sh runs it)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "visor-gcode")
set(CPACK_PACKAGE_CONTACT "visor-gcode maintainers <maintainers@visor-gcode.example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "G-code writer for a 3D-printed face-shield visor")
set(CPACK_PACKAGE_DESCRIPTION
"visor-gcode writes rodeza0.g, the ready-to-print G-code file of one object,
a face-shield visor, for a Magis 3D printer. Three values decide every byte
of the file: the bed calibration, the nozzle temperature and the print speed.

They are typed into a French full-screen form in the terminal, or given as
options on the command line, for scripts and printer hosts.")
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-win64)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION misc)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # libcurl is loaded at run time, so dpkg-shlibdeps cannot see it; only the
  # sending needs it.
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "${VISOR_UPLOAD_DEBIAN_RECOMMENDS}")
  set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
  set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
  if(CMAKE_CROSSCOMPILING)
    # dpkg's own name for the target (aarch64-linux-gnu: arm64).
    execute_process(
      COMMAND dpkg-architecture -t ${CMAKE_LIBRARY_ARCHITECTURE} -qDEB_HOST_ARCH
      OUTPUT_VARIABLE CPACK_DEBIAN_PACKAGE_ARCHITECTURE
      OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  endif()

  # The version is the project's; the changelog records each one, so its
  # newest entry must be this version.
  set(VISOR_DEBIAN_DIR ${CMAKE_CURRENT_SOURCE_DIR}/packaging/debian)
  file(STRINGS ${VISOR_DEBIAN_DIR}/changelog changelog_top LIMIT_COUNT 1)
  if(NOT changelog_top MATCHES "^${PROJECT_NAME} \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/debian/changelog starts with \"${changelog_top}\": "
                        "add an entry for ${PROJECT_VERSION}")
  endif()
  # Debian wants the copyright file, the changelog and the manual page in
  # its own form; this happens in the package only, not in `cmake --install`.
  set(CPACK_VISOR_DEBIAN_DIR ${VISOR_DEBIAN_DIR})
  set(CPACK_VISOR_DOCDIR ${CMAKE_INSTALL_DOCDIR})
  set(CPACK_VISOR_MANDIR ${CMAKE_INSTALL_MANDIR})
  set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/debian-staging.cmake)
endif()

include(CPack)
