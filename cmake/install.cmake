# Install rules: the shared library with its SONAME links, the static host window library, the public headers under
# include/tresk_algo/interface/, a CMake package (find_package(tresk_algo) gives tresk_algo::tresk_algo and
# tresk_algo::tresk_host) and pkg-config files.
include(CMakePackageConfigHelpers)

set(TRESK_INCLUDE_ROOT ${CMAKE_INSTALL_INCLUDEDIR}/tresk_algo)
set(TRESK_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/tresk_algo)

# The headers a host compiles against; they include each other as "interface/...", so the include root is
# <prefix>/include/tresk_algo.
set(TRESK_PUBLIC_HEADERS
    interface/fov_param.h
    interface/tresk_algo_api.h
    interface/tresk_algo_version.h
    interface/tresk_matcher.h
)
set(TRESK_EXPORTED_TARGETS tresk_algo)
set(TRESK_PC_FILES tresk_algo)

# The host window library comes with its header; a static library's link dependencies travel with it, so the
# platform stand-ins go into the package too when it links them.
list(APPEND TRESK_PUBLIC_HEADERS interface/match_window.h)
list(APPEND TRESK_EXPORTED_TARGETS tresk_host)
list(APPEND TRESK_PC_FILES tresk_host)
set(TRESK_HOST_PC_LIBS "\${libdir}/libtresk_host.a")
get_target_property(TRESK_HOST_LINKS tresk_host LINK_LIBRARIES)
if(TRESK_HOST_LINKS AND "tresk_platform" IN_LIST TRESK_HOST_LINKS)
    list(APPEND TRESK_EXPORTED_TARGETS tresk_platform)
    string(APPEND TRESK_HOST_PC_LIBS " \${libdir}/libtresk_platform.a")
endif()
# In the tree the include root is the source folder; the installed one comes from INCLUDES DESTINATION below.
set_property(TARGET tresk_host PROPERTY INTERFACE_INCLUDE_DIRECTORIES
    $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}>)

install(TARGETS ${TRESK_EXPORTED_TARGETS} EXPORT tresk_algo_targets
    LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
    ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
    INCLUDES DESTINATION ${TRESK_INCLUDE_ROOT}
)
# The installed library is stripped; where the build has debug information, it is kept in a file beside it
# (cmake/strip_library.cmake.in).
set(TRESK_LIBRARY_FILE libtresk_algo.so.${PROJECT_VERSION})
set(TRESK_SPLIT_DEBUG OFF)
if(CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Debug)$")
    set(TRESK_SPLIT_DEBUG ON)
endif()
if(CMAKE_OBJCOPY AND CMAKE_STRIP)
    configure_file(${CMAKE_CURRENT_LIST_DIR}/strip_library.cmake.in ${CMAKE_CURRENT_BINARY_DIR}/strip_library.cmake
        @ONLY)
    install(SCRIPT ${CMAKE_CURRENT_BINARY_DIR}/strip_library.cmake)
endif()
install(FILES ${TRESK_PUBLIC_HEADERS} ${TRESK_GENERATED_INCLUDE_DIR}/interface/tresk_algo_stdlib.h
    DESTINATION ${TRESK_INCLUDE_ROOT}/interface)
install(EXPORT tresk_algo_targets NAMESPACE tresk_algo:: FILE tresk_algo-targets.cmake
    DESTINATION ${TRESK_PACKAGE_DIR})

# The packages name the tuning the library ships (TRESK_TUNING_NAME and _HASH, cmake/shipped_tuning.cmake). When it
# comes from a tuning file, they are known at build time only: configure writes the files with placeholders
# (".unfilled") and the build fills them in before it links the library.
set(TRESK_PACKAGE_STAGE "")
if(TRESK_TUNING_IDENTITY)
    set(TRESK_PACKAGE_STAGE ".unfilled")
endif()
set(TRESK_FILLED_FILES ${CMAKE_CURRENT_BINARY_DIR}/tresk_algo-config.cmake)
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/tresk_algo-config.cmake.in
    ${CMAKE_CURRENT_BINARY_DIR}/tresk_algo-config.cmake${TRESK_PACKAGE_STAGE} INSTALL_DESTINATION ${TRESK_PACKAGE_DIR})
# Records and behaviour may change with the major version only (the SONAME carries it), so any 1.x satisfies 1.0.
write_basic_package_version_file(${CMAKE_CURRENT_BINARY_DIR}/tresk_algo-config-version.cmake
    COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/tresk_algo-config.cmake
    ${CMAKE_CURRENT_BINARY_DIR}/tresk_algo-config-version.cmake DESTINATION ${TRESK_PACKAGE_DIR})
# The package probes the standard library of the project that finds it with the same code as this build did.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/standard_library.cmake DESTINATION ${TRESK_PACKAGE_DIR}
    RENAME tresk_algo-standard-library.cmake)

# The pkg-config files find the prefix from their own place, so an install with --prefix elsewhere stays usable.
file(RELATIVE_PATH TRESK_PC_TO_PREFIX /root/${CMAKE_INSTALL_LIBDIR}/pkgconfig /root)
string(REGEX REPLACE "/$" "" TRESK_PC_TO_PREFIX "${TRESK_PC_TO_PREFIX}")
foreach(pc ${TRESK_PC_FILES})
    configure_file(${CMAKE_CURRENT_LIST_DIR}/${pc}.pc.in ${CMAKE_CURRENT_BINARY_DIR}/${pc}.pc${TRESK_PACKAGE_STAGE}
        @ONLY)
    list(APPEND TRESK_FILLED_FILES ${CMAKE_CURRENT_BINARY_DIR}/${pc}.pc)
    install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${pc}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()
if(TRESK_TUNING_IDENTITY)
    set(TRESK_FILL_PAIRS "")
    set(TRESK_UNFILLED_FILES "")
    foreach(filled ${TRESK_FILLED_FILES})
        list(APPEND TRESK_FILL_PAIRS ${filled}${TRESK_PACKAGE_STAGE} ${filled})
        list(APPEND TRESK_UNFILLED_FILES ${filled}${TRESK_PACKAGE_STAGE})
    endforeach()
    # One argument holding the list: its semicolons escaped.
    string(REPLACE ";" "\\;" TRESK_FILL_ARGUMENT "${TRESK_FILL_PAIRS}")
    add_custom_command(OUTPUT ${TRESK_FILLED_FILES}
        COMMAND ${CMAKE_COMMAND} -DIDENTITY=${TRESK_TUNING_IDENTITY} -DFILES=${TRESK_FILL_ARGUMENT}
            -P ${CMAKE_CURRENT_LIST_DIR}/fill_tuning_identity.cmake
        DEPENDS ${TRESK_TUNING_IDENTITY} ${TRESK_UNFILLED_FILES} ${CMAKE_CURRENT_LIST_DIR}/fill_tuning_identity.cmake
        COMMENT "Package files name the tuning of ${TRESK_TUNING_FILE}" VERBATIM)
    add_custom_target(tresk_tuning_packages DEPENDS ${TRESK_FILLED_FILES})
    add_dependencies(tresk_algo tresk_tuning_packages)
endif()

# The licence and the change log with the compatibility policy travel with the package.
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/CHANGELOG.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
