# Renders the manual page as plain UTF-8 text, for the Windows zip.
#   cmake -DGROFF=groff -DPAGE=visor-gcode.1 -DTEXT=visor-gcode.txt -P render-manual.cmake
# -k reads the page's coding line; -rHY=0: no hyphenated words; -P-cbou:
# no overstrikes and no escapes, for any text editor.
execute_process(
  COMMAND ${GROFF} -k -t -mandoc -Tutf8 -rLL=78n -rHY=0 -P-cbou ${PAGE}
  OUTPUT_VARIABLE text
  ERROR_VARIABLE warnings
  RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "groff could not render ${PAGE} cleanly (${status}):\n${warnings}")
endif()
file(WRITE ${TEXT} "${text}")
