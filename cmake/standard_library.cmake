# SPDX-License-Identifier: Apache-2.0
# Copyright 2026 The tresk_algo Authors
# Which C++ standard library the C++ compiler of this project uses (with its CMAKE_CXX_FLAGS), for the build of the
# library and, installed with the package, for the projects that use it: the matcher crosses the interface as a
# std::function, so the library and its host must use the same one.
include_guard(GLOBAL)
include(CheckCXXSourceCompiles)

# Sets <prefix>_NAME ("libstdc++", "libc++" or "unknown"), <prefix>_ID (the TRESK_ALGO_STDLIB_* identifier of
# interface/tresk_algo_stdlib.h.in, or 0) and <prefix>_LIBCXX_ABI (libc++'s _LIBCPP_ABI_VERSION, 1 or 2; else 0).
function(tresk_cxx_standard_library prefix)
    # Only the preprocessor matters: compile, do not link (also right for cross builds).
    set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
    set(CMAKE_REQUIRED_QUIET ON)
    set(probe "#include <cstddef>\nint main() { return 0; }\n")
    # Probed afresh at every configure: a changed compiler or -stdlib flag must not meet a cached answer.
    unset(${prefix}_IS_LIBSTDCXX CACHE)
    unset(${prefix}_IS_LIBCXX CACHE)
    check_cxx_source_compiles("${probe}#ifndef __GLIBCXX__\n#error\n#endif\n" ${prefix}_IS_LIBSTDCXX)
    check_cxx_source_compiles("${probe}#ifndef _LIBCPP_VERSION\n#error\n#endif\n" ${prefix}_IS_LIBCXX)
    set(name unknown)
    set(id 0)
    set(abi 0)
    if(${prefix}_IS_LIBSTDCXX)
        set(name libstdc++)
        set(id TRESK_ALGO_STDLIB_LIBSTDCXX)
    elseif(${prefix}_IS_LIBCXX)
        set(name libc++)
        set(id TRESK_ALGO_STDLIB_LIBCXX)
        foreach(version 1 2)
            unset(${prefix}_LIBCXX_ABI_${version} CACHE)
            check_cxx_source_compiles("${probe}#if _LIBCPP_ABI_VERSION != ${version}\n#error\n#endif\n"
                ${prefix}_LIBCXX_ABI_${version})
            if(${prefix}_LIBCXX_ABI_${version})
                set(abi ${version})
            endif()
        endforeach()
    endif()
    set(${prefix}_NAME ${name} PARENT_SCOPE)
    set(${prefix}_ID ${id} PARENT_SCOPE)
    set(${prefix}_LIBCXX_ABI ${abi} PARENT_SCOPE)
endfunction()
