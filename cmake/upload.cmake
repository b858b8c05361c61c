# The sending to printer hosts speaks HTTP through the system's own library:
# Debian's libcurl on Linux, loaded at run time (only a run that sends pays
# for it, and the package only recommends it: Debian policy 7.2); WinHTTP
# on Windows (a system DLL: the static exe needs nothing more).
if(WIN32)
  set(VISOR_UPLOAD_LIBS winhttp)
else()
  find_package(CURL REQUIRED)
  set(VISOR_UPLOAD_INCLUDE_DIRS ${CURL_INCLUDE_DIRS})
  set(VISOR_UPLOAD_LIBS ${CMAKE_DL_LIBS})
  # The package a machine without libcurl is told to install.
  set(VISOR_CURL_PACKAGE libcurl4)
  set_source_files_properties(src/upload/curl_exchange_posix.cpp PROPERTIES
    COMPILE_DEFINITIONS "VISOR_CURL_PACKAGE=\"${VISOR_CURL_PACKAGE}\"")
  # The oldest libcurl with every option the sending sets (CURLOPT_PROTOCOLS_STR).
  set(VISOR_UPLOAD_DEBIAN_RECOMMENDS "${VISOR_CURL_PACKAGE} (>= 7.85.0)")
endif()
