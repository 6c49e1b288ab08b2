# 64-bit ARM (Debian's arm64), run under qemu-aarch64. See debian-multiarch.cmake.
set(BILLIARDS_CROSS_TRIPLET aarch64-linux-gnu)
set(BILLIARDS_CROSS_PROCESSOR aarch64)
set(BILLIARDS_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-multiarch.cmake)
