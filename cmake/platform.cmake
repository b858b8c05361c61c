# Chooses the operating-system layer: every file under src/platform (its
# rooms included) that ends in _posix.cpp or _win32.cpp belongs to exactly
# one system.
if(WIN32)
  set(VISOR_PLATFORM_SUFFIX win32)
else()
  set(VISOR_PLATFORM_SUFFIX posix)
endif()

file(GLOB_RECURSE VISOR_PLATFORM_PORTABLE CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/src/platform/*.cpp)
list(FILTER VISOR_PLATFORM_PORTABLE EXCLUDE REGEX "_(posix|win32)\\.cpp$")
list(FILTER VISOR_PLATFORM_PORTABLE EXCLUDE REGEX "_test\\.cpp$")
file(GLOB_RECURSE VISOR_PLATFORM_SPECIFIC CONFIGURE_DEPENDS
  ${CMAKE_CURRENT_SOURCE_DIR}/src/platform/*_${VISOR_PLATFORM_SUFFIX}.cpp)
list(FILTER VISOR_PLATFORM_SPECIFIC EXCLUDE REGEX "_test\\.cpp$")
set(VISOR_PLATFORM_SOURCES ${VISOR_PLATFORM_PORTABLE} ${VISOR_PLATFORM_SPECIFIC})

set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)
set(VISOR_PLATFORM_LIBS Threads::Threads)
if(NOT WIN32)
  # The form's terminal: the wide-character ncurses, for Latin-1 letters in
  # UTF-8 terminals.
  set(CURSES_NEED_WIDE TRUE)
  find_package(Curses REQUIRED)
  list(APPEND VISOR_PLATFORM_LIBS ${CURSES_LIBRARIES})
endif()
if(WIN32)
  # WaitOnAddress and WakeByAddressAll for the mailbox's slow path.
  list(APPEND VISOR_PLATFORM_LIBS synchronization)
  # CommandLineToArgvW, for the UTF-16 command line.
  list(APPEND VISOR_PLATFORM_LIBS shell32)
endif()
