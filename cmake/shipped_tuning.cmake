# The tuning the library ships. Without TRESK_TUNING_FILE: the defaults (DEFAULT_TUNING), named "default" with the
# hash that base/tuning.h records. With it: tresk-tuning-header turns the file, at build time, into
# base/tuning_from_file.h of the generated headers, which the library (and the host's window library) compile in as
# SHIPPED_TUNING; its name and hash come from the file, for the packages (cmake/install.cmake) as well.
#
# Sets TRESK_TUNING_NAME and TRESK_TUNING_HASH to the name and hash when they are known at configure time, and to
# placeholders that cmake/fill_tuning_identity.cmake replaces at build time when they come from the file
# (TRESK_TUNING_IDENTITY names the script the generator writes).
file(STRINGS ${PROJECT_SOURCE_DIR}/base/tuning.h TRESK_DEFAULT_HASH_LINE
    REGEX "^#define TRESK_DEFAULT_TUNING_HASH \"[0-9a-f]+\"$")
string(REGEX MATCH "\"([0-9a-f]+)\"" TRESK_DEFAULT_HASH_MATCH "${TRESK_DEFAULT_HASH_LINE}")
if(NOT TRESK_DEFAULT_HASH_MATCH)
    message(FATAL_ERROR "base/tuning.h: no TRESK_DEFAULT_TUNING_HASH")
endif()
set(TRESK_DEFAULT_TUNING_HASH ${CMAKE_MATCH_1})

if(NOT TRESK_TUNING_FILE)
    set(TRESK_TUNING_NAME default)
    set(TRESK_TUNING_HASH ${TRESK_DEFAULT_TUNING_HASH})
    set(TRESK_TUNING_IDENTITY "")
    return()
endif()

get_filename_component(TRESK_TUNING_FILE_PATH "${TRESK_TUNING_FILE}" ABSOLUTE BASE_DIR ${CMAKE_BINARY_DIR})
if(NOT EXISTS "${TRESK_TUNING_FILE_PATH}" OR IS_DIRECTORY "${TRESK_TUNING_FILE_PATH}")
    message(FATAL_ERROR "TRESK_TUNING_FILE: ${TRESK_TUNING_FILE_PATH} is not a file")
endif()
if(TRESK_TUNING_GENERATOR)
    set(TRESK_TUNING_COMMAND ${TRESK_TUNING_GENERATOR})
    set(TRESK_TUNING_COMMAND_TARGET "")
elseif(TARGET tresk-tuning-header AND NOT CMAKE_CROSSCOMPILING)
    set(TRESK_TUNING_COMMAND $<TARGET_FILE:tresk-tuning-header>)
    set(TRESK_TUNING_COMMAND_TARGET tresk-tuning-header)
elseif(CMAKE_CROSSCOMPILING)
    message(FATAL_ERROR "TRESK_TUNING_FILE in a cross build needs TRESK_TUNING_GENERATOR: the tresk-tuning-header "
        "of a native build (cmake --build <native build> --target tresk-tuning-header)")
else()
    message(FATAL_ERROR "TRESK_TUNING_FILE needs yaml-cpp to read the tuning file (Debian: libyaml-cpp-dev) and "
        "GCC's standard library, libstdc++, which the distribution's yaml-cpp is built with; configure without "
        "TRESK_TUNING_FILE for the default tuning")
endif()

set(TRESK_TUNING_HEADER ${TRESK_GENERATED_INCLUDE_DIR}/base/tuning_from_file.h)
set(TRESK_TUNING_IDENTITY ${PROJECT_BINARY_DIR}/tuning_identity.cmake)
add_custom_command(OUTPUT ${TRESK_TUNING_HEADER} ${TRESK_TUNING_IDENTITY}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${TRESK_GENERATED_INCLUDE_DIR}/base
    COMMAND ${TRESK_TUNING_COMMAND} ${TRESK_TUNING_FILE_PATH} --header ${TRESK_TUNING_HEADER}
        --identity ${TRESK_TUNING_IDENTITY}
    DEPENDS ${TRESK_TUNING_FILE_PATH} ${TRESK_TUNING_COMMAND_TARGET}
    COMMENT "Shipped tuning from ${TRESK_TUNING_FILE_PATH}"
    VERBATIM)
add_custom_target(tresk_tuning_from_file DEPENDS ${TRESK_TUNING_HEADER} ${TRESK_TUNING_IDENTITY})

# Every user of the core sees the same SHIPPED_TUNING; the host's window library follows it too.
target_compile_definitions(tresk_algo_core PUBLIC TRESK_TUNING_FROM_FILE)
add_dependencies(tresk_algo_core tresk_tuning_from_file)
target_compile_definitions(tresk_host PRIVATE TRESK_TUNING_FROM_FILE)
target_include_directories(tresk_host PRIVATE ${TRESK_GENERATED_INCLUDE_DIR})
add_dependencies(tresk_host tresk_tuning_from_file)

set(TRESK_TUNING_NAME "@TRESK_TUNING_NAME@")
set(TRESK_TUNING_HASH "@TRESK_TUNING_HASH@")
message(STATUS "tresk_algo: ships the tuning of ${TRESK_TUNING_FILE_PATH}; the unit tests and the golden dump "
    "describe the defaults and pass only with a file equal to them")
