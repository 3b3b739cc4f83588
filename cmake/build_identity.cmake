# SPDX-License-Identifier: Apache-2.0
# Copyright 2026 The tresk_algo Authors
# Writes build_identity.h (from cmake/build_identity.h.in) with the commit of the source tree, and leaves the file
# untouched when nothing changed, so that only a new commit (or a tree that became dirty or clean) rebuilds the
# identity source. The build runs it before every build, as
#   cmake -DSOURCE_DIR=<tree> -DOUTPUT=<header> -P cmake/build_identity.cmake
# The commit is git's abbreviated HEAD (12 hex digits), "-dirty" with uncommitted changes to tracked files, and
# "unknown" without git or outside a checkout.
set(TRESK_BUILD_COMMIT unknown)
find_program(TRESK_GIT git)
if(TRESK_GIT)
    execute_process(COMMAND ${TRESK_GIT} -C ${SOURCE_DIR} rev-parse --short=12 HEAD RESULT_VARIABLE result
        OUTPUT_VARIABLE commit ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(result EQUAL 0 AND commit MATCHES "^[0-9a-f]+$")
        set(TRESK_BUILD_COMMIT ${commit})
        execute_process(COMMAND ${TRESK_GIT} -C ${SOURCE_DIR} diff --quiet HEAD -- RESULT_VARIABLE dirty
            OUTPUT_QUIET ERROR_QUIET)
        if(NOT dirty EQUAL 0)
            string(APPEND TRESK_BUILD_COMMIT "-dirty")
        endif()
    endif()
endif()
configure_file(${CMAKE_CURRENT_LIST_DIR}/build_identity.h.in ${OUTPUT}.new @ONLY)
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${OUTPUT}.new ${OUTPUT})
file(REMOVE ${OUTPUT}.new)
