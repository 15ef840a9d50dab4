# `make play` builds only what playing needs. Two things can break that: the
# Makefile's play recipe building more than the targets it names (the whole
# tree), or one of those targets linking a library of the tests, benchmarks,
# fuzz targets or tools, which then gets built on the way to the window.
# Fails naming each.
#
#   cmake -DROOT=<source tree> -DMAKE=<make> -DTARGETS=<file> -P CheckPlayTargets.cmake
#
# TARGETS is CMake code written at configure time: PF_PLAY_ROOTS, the
# Makefile's PLAY_TARGETS, and PF_PLAY_CLOSURE, "target=folder" for each
# target they reach.
cmake_minimum_required(VERSION 3.25)

foreach(var ROOT MAKE TARGETS)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "CheckPlayTargets: pass -D${var}=...")
    endif()
endforeach()
include(${TARGETS})
set(broken "")

if(NOT "pillfall" IN_LIST PF_PLAY_ROOTS)
    string(APPEND broken "\n  PLAY_TARGETS (${PF_PLAY_ROOTS}) does not name the game")
endif()

# What the play recipe runs, printed without running it.
execute_process(COMMAND ${MAKE} -n -s -C ${ROOT} play BUILD=/nonexistent/play-check PLAYARGS=
    OUTPUT_VARIABLE recipe ERROR_VARIABLE recipe_err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "make -n play failed (${rc}): ${recipe_err}")
endif()
string(REPLACE "\n" ";" lines "${recipe}")
set(builds 0)
list(JOIN PF_PLAY_ROOTS " " wanted)
foreach(line IN LISTS lines)
    if(line MATCHES "cmake --build")
        math(EXPR builds "${builds} + 1")
        if(NOT line MATCHES "--target ${wanted}$")
            string(APPEND broken "\n  the play recipe builds more than ${wanted}: ${line}")
        endif()
    endif()
endforeach()
if(builds EQUAL 0)
    string(APPEND broken "\n  the play recipe builds nothing:\n${recipe}")
endif()

foreach(entry IN LISTS PF_PLAY_CLOSURE)
    string(REPLACE "=" ";" pair "${entry}")
    list(GET pair 0 target)
    list(GET pair 1 dir)
    if(dir MATCHES "^(tests|bench|fuzz|tools)(/|$)" OR target MATCHES "([Gg][Tt]est|[Gg]mock|benchmark)")
        string(APPEND broken "\n  ${target} (${dir}) is built for play")
    endif()
endforeach()

if(broken)
    message(FATAL_ERROR "make play builds what playing does not need:${broken}")
endif()
list(LENGTH PF_PLAY_CLOSURE n)
message(STATUS "make play builds ${wanted}: ${n} targets, none of the tests, benchmarks or tools")
