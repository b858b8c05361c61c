# What `cmake --install` puts under the prefix. On Linux: the program, its
# manual page (French, like the program) and the README. On Windows, for the
# zip: the program, the README and the manual as text, side by side.
include(GNUInstallDirs)

configure_file(doc/visor-gcode.1.in ${CMAKE_BINARY_DIR}/visor-gcode.1 @ONLY)

if(WIN32)
  install(TARGETS visor-gcode RUNTIME DESTINATION .)
  install(FILES README.md DESTINATION .)
  # Rendered on the building machine: a cross-build has groff at hand.
  find_program(VISOR_GROFF groff)
  if(VISOR_GROFF)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/visor-gcode.txt
      COMMAND ${CMAKE_COMMAND} -DGROFF=${VISOR_GROFF}
              -DPAGE=${CMAKE_BINARY_DIR}/visor-gcode.1
              -DTEXT=${CMAKE_BINARY_DIR}/visor-gcode.txt
              -P ${CMAKE_CURRENT_LIST_DIR}/render-manual.cmake
      DEPENDS ${CMAKE_BINARY_DIR}/visor-gcode.1 ${CMAKE_CURRENT_LIST_DIR}/render-manual.cmake
      VERBATIM)
    add_custom_target(visor-gcode-manual-text ALL DEPENDS ${CMAKE_BINARY_DIR}/visor-gcode.txt)
    install(FILES ${CMAKE_BINARY_DIR}/visor-gcode.txt DESTINATION .)
  else()
    message(STATUS "groff not found: the manual is not installed as text")
  endif()
else()
  install(TARGETS visor-gcode RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_BINARY_DIR}/visor-gcode.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
