# 32-bit x86 (Debian's i386: i686 and x87 arithmetic), run under qemu-i386, as some kernels
# run no 32-bit programs. See debian-multiarch.cmake.
set(BILLIARDS_CROSS_TRIPLET i686-linux-gnu)
# Debian keeps i386 libraries under i386-linux-gnu, not under the compiler's triplet.
set(BILLIARDS_CROSS_MULTIARCH i386-linux-gnu)
set(BILLIARDS_CROSS_PROCESSOR i686)
set(BILLIARDS_CROSS_QEMU qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/debian-multiarch.cmake)
