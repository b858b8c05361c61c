# Writes a text file for Windows users: the INPUTS one after the other, with
# CRLF line ends, and a UTF-8 byte-order mark when BOM is on, so that
# Notepad shows the accents whatever its version.
#   cmake -DINPUTS="a;b" -DOUTPUT=out.txt -DBOM=ON -P windows-text.cmake
set(text "")
foreach(input ${INPUTS})
  if(NOT EXISTS ${input})
    message(FATAL_ERROR "windows-text: no ${input}")
  endif()
  file(READ ${input} part)
  if(NOT text STREQUAL "")
    string(APPEND text "\n")
  endif()
  string(APPEND text "${part}")
endforeach()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
if(BOM)
  string(ASCII 239 187 191 byte_order_mark)
  string(PREPEND text "${byte_order_mark}")
endif()
file(WRITE ${OUTPUT} "${text}")
