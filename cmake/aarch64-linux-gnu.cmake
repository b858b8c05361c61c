# Cross-builds for 64-bit ARM Linux (printer hosts) with Debian's aarch64
# toolchain; Debian's own arm64 libraries (multiarch, libncurses-dev:arm64)
# are linked as on the target, so the package depends on them. ctest runs the
# test executables under qemu-user.
#   cmake -B build-arm64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(VISOR_CROSS_TRIPLE aarch64-linux-gnu)
set(CMAKE_C_COMPILER ${VISOR_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${VISOR_CROSS_TRIPLE}-g++)
# The multiarch directories, /usr/lib/aarch64-linux-gnu: searched before the
# plain ones, which hold no arm64 libraries.
set(CMAKE_LIBRARY_ARCHITECTURE ${VISOR_CROSS_TRIPLE})
# pkg-config (FindCurses asks it for compile flags) must describe arm64.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${VISOR_CROSS_TRIPLE}/pkgconfig:/usr/share/pkgconfig)

# Run with Debian's arm64 runtime (multiarch: /lib/ld-linux-aarch64.so.1 and
# the libraries under /usr/lib/aarch64-linux-gnu), the same as on the target.
# Not the cross toolchain's sysroot: its loader finds the multiarch libc.so.6
# too, and a loader and libc of two builds hang in pthread_create.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L /)
