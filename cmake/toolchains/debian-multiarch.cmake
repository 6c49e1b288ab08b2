# Shared part of the cross toolchains: Debian's cross compiler for one processor, that
# processor's libraries installed beside the machine's own (multiarch), and qemu's user mode to
# run what is built (tests, test discovery, the icon writer). The file naming the processor sets
# BILLIARDS_CROSS_TRIPLET, BILLIARDS_CROSS_PROCESSOR and BILLIARDS_CROSS_QEMU (and
# BILLIARDS_CROSS_MULTIARCH where Debian's folder name differs from the compiler's triplet, as
# i386-linux-gnu does from i686-linux-gnu), then includes this one. scripts/setup installs all of it.

set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${BILLIARDS_CROSS_PROCESSOR})
set(CMAKE_C_COMPILER ${BILLIARDS_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${BILLIARDS_CROSS_TRIPLET}-g++)
# The libraries and their CMake packages are found in /usr/lib/MULTIARCH: the compiler tells CMake
# the triplet, and the root stays the machine's own.
if(NOT BILLIARDS_CROSS_MULTIARCH)
  set(BILLIARDS_CROSS_MULTIARCH ${BILLIARDS_CROSS_TRIPLET})
endif()
set(CMAKE_LIBRARY_ARCHITECTURE ${BILLIARDS_CROSS_MULTIARCH})

# Debian 12 has no TRIPLET-pkg-config: the plain one, pointed at the processor's .pc files only
# (an amd64 .pc file found first would link the wrong library).
set(ENV{PKG_CONFIG_LIBDIR} "/usr/lib/${BILLIARDS_CROSS_MULTIARCH}/pkgconfig:/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# Qt's build tools (moc, uic, rcc) run on this machine: the amd64 ones.
set(QT_HOST_PATH /usr CACHE PATH "Where Qt's host tools are")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "Qt's host tools' CMake files")

# qemu loads the program's libraries through the processor's dynamic loader under / (multiarch
# puts it and the libraries there). -E marks the process as emulated: a test that needs what qemu
# cannot do (start a child process) skips itself on that mark alone, so nothing on a real machine
# can take the skip by accident.
set(CMAKE_CROSSCOMPILING_EMULATOR ${BILLIARDS_CROSS_QEMU} -L / -E BILLIARDS_EMULATOR=${BILLIARDS_CROSS_QEMU}
    CACHE STRING "Runs the built programs")
