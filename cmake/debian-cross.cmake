# What the Debian cross-builds for Linux share; a toolchain file sets
# VISOR_CROSS_TRIPLE, CMAKE_SYSTEM_PROCESSOR and VISOR_CROSS_EMULATOR (the
# qemu-user command for its processor) and includes this. Debian's own
# libraries of the target (multiarch, libncurses-dev:ARCH) are linked as on
# the target, so the package depends on them. ctest runs the test
# executables under qemu-user.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${VISOR_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${VISOR_CROSS_TRIPLE}-g++)
# The multiarch directories, /usr/lib/TRIPLE: searched before the plain
# ones, which hold no libraries of the target.
set(CMAKE_LIBRARY_ARCHITECTURE ${VISOR_CROSS_TRIPLE})
# pkg-config (FindCurses asks it for compile flags) must describe the target.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${VISOR_CROSS_TRIPLE}/pkgconfig:/usr/share/pkgconfig)

# Run with Debian's runtime of the target (multiarch: its loader under /lib
# and the libraries under /usr/lib/TRIPLE), the same as on the target. Not
# the cross toolchain's sysroot: its loader finds the multiarch libc.so.6
# too, and a loader and libc of two builds hang in pthread_create.
set(CMAKE_CROSSCOMPILING_EMULATOR ${VISOR_CROSS_EMULATOR} -L /)
