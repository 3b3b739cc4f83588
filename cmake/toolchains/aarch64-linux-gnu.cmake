# SPDX-License-Identifier: Apache-2.0
# Copyright 2026 The tresk_algo Authors
# Cross build for the device's 64-bit Arm processor with Debian's aarch64-linux-gnu GCC. Binaries run on the build
# machine under qemu-aarch64 with the cross sysroot, so CTest and test discovery work unchanged.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

set(TRESK_AARCH64_SYSROOT /usr/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH ${TRESK_AARCH64_SYSROOT})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64 -L ${TRESK_AARCH64_SYSROOT})

# No packaged GoogleTest exists for the target: build it from the sources of Debian's googletest package.
set(TRESK_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources built inside this tree")
