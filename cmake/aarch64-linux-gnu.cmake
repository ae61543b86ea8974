# Cross-compiling for 64-bit ARM Linux with Debian's cross compiler
# (g++-aarch64-linux-gnu), running what the build runs (the test discovery,
# ctest) under qemu-user. The target's libraries come from the cross
# toolchain's sysroot and from Debian's multiarch packages (libgmp-dev:arm64);
# GoogleTest is built for the target from its sources and found through
# CMAKE_PREFIX_PATH (.ci/steps/60-aarch64.sh does both).
#
#   cmake -S . -B build/aarch64 -G Ninja --toolchain cmake/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# The programs run on the target's loader and libraries of Debian's arm64
# multiarch packages (libc6:arm64, libstdc++6:arm64), where qemu-user finds
# them with no -L: the cross toolchain's own copies are of another release,
# and its loader with the multiarch C library hangs the first thread start.
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
set(BIGINTS_AARCH64_SYSROOT /usr/aarch64-linux-gnu)

# Programs are the build machine's; libraries, headers and packages the
# target's, from the sysroot, the multiarch directories (lib/aarch64-linux-gnu,
# include/aarch64-linux-gnu) or CMAKE_PREFIX_PATH.
set(CMAKE_FIND_ROOT_PATH ${BIGINTS_AARCH64_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
