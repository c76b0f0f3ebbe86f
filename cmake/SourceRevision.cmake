# Writes OUTPUT, a header that names the first seven hex digits of the
# source's commit, or "0000000" when the source is no git checkout of its own
# or git is missing. Run at every build (cmake -P); the header is rewritten
# only when its text changes, so nothing recompiles otherwise.
#
#   cmake -DSOURCE_DIR=<source> -DOUTPUT=<header> -P SourceRevision.cmake

set(revision "0000000")

find_program(GIT_PROGRAM git)

if(GIT_PROGRAM)
    execute_process(COMMAND "${GIT_PROGRAM}" -C "${SOURCE_DIR}" rev-parse --show-toplevel
                    RESULT_VARIABLE topResult OUTPUT_VARIABLE topLevel ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)

    # A source unpacked somewhere inside another repository is no checkout.
    file(REAL_PATH "${SOURCE_DIR}" sourceReal)

    if(topResult EQUAL 0 AND EXISTS "${topLevel}")
        file(REAL_PATH "${topLevel}" topReal)
    else()
        set(topReal "")
    endif()

    if(topReal STREQUAL sourceReal)
        execute_process(COMMAND "${GIT_PROGRAM}" -C "${SOURCE_DIR}" rev-parse HEAD
                        RESULT_VARIABLE headResult OUTPUT_VARIABLE head ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)

        if(headResult EQUAL 0 AND head MATCHES "^[0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f][0-9a-f]")
            string(SUBSTRING "${head}" 0 7 revision)
        endif()
    endif()
endif()

set(text "// Written by cmake/SourceRevision.cmake at build time.\n#pragma once\n#define TARVOLIN_SOURCE_REVISION \"${revision}\"\n")

if(EXISTS "${OUTPUT}")
    file(READ "${OUTPUT}" previous)
else()
    set(previous "")
endif()

if(NOT previous STREQUAL text)
    file(WRITE "${OUTPUT}" "${text}")
endif()
