# 64-bit Windows, built with Debian's mingw-w64 (GCC, POSIX threads) and run under Wine.
# scripts/setup installs both. mingw's long double is the x87 format, as on x86-64 Linux, so the
# physics is the same to the bit.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(BILLIARDS_MINGW_TRIPLET x86_64-w64-mingw32)
# The -posix compilers: std::thread, std::mutex and the rest exist (the -win32 ones lack them).
set(CMAKE_C_COMPILER ${BILLIARDS_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BILLIARDS_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${BILLIARDS_MINGW_TRIPLET}-windres)

# Libraries and headers come from mingw's tree only; programs (windres, wine) from the machine.
set(CMAKE_FIND_ROOT_PATH /usr/${BILLIARDS_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libstdc++, libgcc and winpthread are linked in statically: the top CMakeLists.txt says so for
# every Windows build, whatever linker flags a builder gives.

# Every built program runs under Wine, in a prefix of its own inside the build folder (made on the
# first run): the tests, the test discovery, the icon writer.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/../wine-run.sh ${CMAKE_BINARY_DIR}/wine-prefix
    CACHE STRING "Runs the built programs")
