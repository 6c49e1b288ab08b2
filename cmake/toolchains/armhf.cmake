# 32-bit ARM with hardware floating point (Debian's armhf), run under qemu-arm.
# See debian-multiarch.cmake.
set(BILLIARDS_CROSS_TRIPLET arm-linux-gnueabihf)
set(BILLIARDS_CROSS_PROCESSOR arm)
set(BILLIARDS_CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-multiarch.cmake)
