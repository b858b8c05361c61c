# What `cmake --install` puts under the prefix. On Linux: the program, its
# manual page (French, like the program) and the users' README. On Windows,
# for the zip: the program, the users' LISEZMOI, the manual as text, the
# licence and the notices of the runtime libraries linked into the .exe,
# side by side, as Windows text (CRLF).
include(GNUInstallDirs)

configure_file(doc/visor-gcode.1.in ${CMAKE_BINARY_DIR}/visor-gcode.1 @ONLY)

if(WIN32)
  install(TARGETS visor-gcode RUNTIME DESTINATION .)
  set(windows_text ${CMAKE_CURRENT_LIST_DIR}/windows-text.cmake)
  # windows_text_file(OUTPUT BOM INPUT...): a text of the zip, built.
  function(windows_text_file output bom)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${output}
      COMMAND ${CMAKE_COMMAND} "-DINPUTS=${ARGN}" -DOUTPUT=${CMAKE_BINARY_DIR}/${output}
              -DBOM=${bom} -P ${windows_text}
      DEPENDS ${ARGN} ${windows_text}
      VERBATIM)
    string(MAKE_C_IDENTIFIER ${output} target)
    add_custom_target(visor-gcode-${target} ALL DEPENDS ${CMAKE_BINARY_DIR}/${output})
    install(FILES ${CMAKE_BINARY_DIR}/${output} DESTINATION .)
  endfunction()

  windows_text_file(LISEZMOI.txt ON ${PROJECT_SOURCE_DIR}/doc/user/LISEZMOI-windows.txt)
  windows_text_file(LICENCE.txt OFF ${PROJECT_SOURCE_DIR}/LICENSE)
  # The notices that the statically linked runtimes ask for, from the
  # copyright files of the mingw-w64 packages that built the program, and
  # that of the JSON library, whose headers are compiled into it.
  set(VISOR_RUNTIME_NOTICES
      /usr/share/doc/gcc-mingw-w64-base/copyright
      /usr/share/doc/mingw-w64-x86-64-dev/copyright
      /usr/share/doc/nlohmann-json3-dev/copyright
      CACHE STRING "Licence texts of the libraries compiled or linked into the .exe")
  foreach(notice ${VISOR_RUNTIME_NOTICES})
    if(NOT EXISTS ${notice})
      message(FATAL_ERROR "${notice} is missing: the zip must carry it (mingw-w64 and nlohmann-json3-dev packages)")
    endif()
  endforeach()
  windows_text_file(NOTICES.txt ON
    ${PROJECT_SOURCE_DIR}/packaging/windows/notices-header.txt ${VISOR_RUNTIME_NOTICES})

  # Rendered on the building machine: a cross-build has groff at hand.
  find_program(VISOR_GROFF groff)
  if(VISOR_GROFF)
    add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/visor-gcode.txt
      COMMAND ${CMAKE_COMMAND} -DGROFF=${VISOR_GROFF}
              -DPAGE=${CMAKE_BINARY_DIR}/visor-gcode.1
              -DTEXT=${CMAKE_BINARY_DIR}/visor-gcode.1.txt
              -P ${CMAKE_CURRENT_LIST_DIR}/render-manual.cmake
      COMMAND ${CMAKE_COMMAND} -DINPUTS=${CMAKE_BINARY_DIR}/visor-gcode.1.txt
              -DOUTPUT=${CMAKE_BINARY_DIR}/visor-gcode.txt -DBOM=ON -P ${windows_text}
      DEPENDS ${CMAKE_BINARY_DIR}/visor-gcode.1 ${CMAKE_CURRENT_LIST_DIR}/render-manual.cmake
              ${windows_text}
      VERBATIM)
    add_custom_target(visor-gcode-manual-text ALL DEPENDS ${CMAKE_BINARY_DIR}/visor-gcode.txt)
    install(FILES ${CMAKE_BINARY_DIR}/visor-gcode.txt DESTINATION .)
  else()
    message(STATUS "groff not found: the manual is not installed as text")
  endif()
else()
  install(TARGETS visor-gcode RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${CMAKE_BINARY_DIR}/visor-gcode.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES doc/user/README DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()
