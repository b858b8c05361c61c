# The sending to printer hosts speaks HTTP through the system's own library:
# Debian's libcurl on Linux, loaded at run time (only a run that sends pays
# for it) but named in the package's Depends; WinHTTP on Windows (a system
# DLL: the static exe needs nothing more).
if(WIN32)
  set(VISOR_UPLOAD_LIBS winhttp)
else()
  find_package(CURL REQUIRED)
  set(VISOR_UPLOAD_INCLUDE_DIRS ${CURL_INCLUDE_DIRS})
  set(VISOR_UPLOAD_LIBS ${CMAKE_DL_LIBS})
  # The oldest libcurl with every option the sending sets (CURLOPT_PROTOCOLS_STR).
  set(VISOR_UPLOAD_DEBIAN_DEPENDS "libcurl4 (>= 7.85.0)")
endif()
