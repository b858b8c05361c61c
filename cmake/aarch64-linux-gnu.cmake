# Cross-builds for 64-bit ARM Linux (printer hosts under a 64-bit Debian or
# Raspberry Pi OS) with Debian's aarch64 toolchain.
#   cmake -B build-arm64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(VISOR_CROSS_TRIPLE aarch64-linux-gnu)
set(VISOR_CROSS_EMULATOR qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
