# The sending to printer hosts speaks HTTP through the system's own library:
# Debian's libcurl on Linux (so the package depends on it), WinHTTP on
# Windows (a system DLL: the static exe needs nothing more).
if(WIN32)
  set(VISOR_UPLOAD_LIBS winhttp)
else()
  find_package(CURL REQUIRED)
  set(VISOR_UPLOAD_LIBS CURL::libcurl)
endif()
