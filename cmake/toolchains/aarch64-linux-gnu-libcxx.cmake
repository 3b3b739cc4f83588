# SPDX-License-Identifier: Apache-2.0
# Copyright 2026 The tresk_algo Authors
# Cross build for the device's pairing: clang with libc++ for 64-bit Arm. clang-14 targets aarch64-linux-gnu with
# the C library and binutils of Debian's aarch64-linux-gnu cross packages; libc++'s headers are those of
# libc++-14-dev (the same on every architecture), its arm64 libraries those scripts/install-deps unpacks into
# TRESK_LIBCXX_AARCH64_DIR. scripts/check-abi reads the libc++ interface of this build.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(TRESK_AARCH64_TRIPLE aarch64-linux-gnu)
set(CMAKE_C_COMPILER clang-14)
set(CMAKE_CXX_COMPILER clang++-14)
set(CMAKE_C_COMPILER_TARGET ${TRESK_AARCH64_TRIPLE})
set(CMAKE_CXX_COMPILER_TARGET ${TRESK_AARCH64_TRIPLE})

set(TRESK_AARCH64_SYSROOT /usr/aarch64-linux-gnu)
set(TRESK_LIBCXX_AARCH64_DIR /opt/tresk_algo/libcxx-arm64/lib CACHE PATH "libc++ and libc++abi built for aarch64")
set(CMAKE_CXX_FLAGS_INIT "-stdlib=libc++")
set(TRESK_LIBCXX_LINK "-stdlib=libc++ -L${TRESK_LIBCXX_AARCH64_DIR} -Wl,-rpath-link,${TRESK_LIBCXX_AARCH64_DIR}")
set(CMAKE_EXE_LINKER_FLAGS_INIT "${TRESK_LIBCXX_LINK}")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "${TRESK_LIBCXX_LINK}")

set(CMAKE_FIND_ROOT_PATH ${TRESK_AARCH64_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L ${TRESK_AARCH64_SYSROOT} -E LD_LIBRARY_PATH=${TRESK_LIBCXX_AARCH64_DIR})
