# Cross-builds for 32-bit ARM Linux (printer hosts under a 32-bit Debian or
# Raspberry Pi OS) with Debian's armhf toolchain, whose code needs ARMv7
# (Raspberry Pi 2 and later). The emulator is held to a Cortex-A7, the Pi
# 2's processor, so that no newer instruction goes unnoticed.
#   cmake -B build-armhf -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/arm-linux-gnueabihf.cmake
set(CMAKE_SYSTEM_PROCESSOR arm)
set(VISOR_CROSS_TRIPLE arm-linux-gnueabihf)
set(VISOR_CROSS_EMULATOR qemu-arm -cpu cortex-a7)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
