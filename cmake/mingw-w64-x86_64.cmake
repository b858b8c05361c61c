# Cross-builds the Windows executable on Linux with mingw-w64; ctest runs the
# test executables under wine through scripts/wine-run.sh.
#   cmake -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VISOR_MINGW_TRIPLE x86_64-w64-mingw32)
# The -posix flavour: the win32-threads one lacks std::mutex and std::thread.
set(CMAKE_C_COMPILER ${VISOR_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VISOR_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VISOR_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${VISOR_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Static, so that the .exe needs no libgcc, libstdc++ or winpthread DLL.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

get_filename_component(VISOR_WINE_RUN ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-run.sh ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${VISOR_WINE_RUN})
