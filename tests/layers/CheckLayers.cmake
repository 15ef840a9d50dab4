# The layers point down: nothing under platform/ includes a header of the game
# (Assets/, Scripts/, Scenes/, runner/) or of the programs on top of it (app/), and no
# library built from platform/ links one of theirs. Fails naming every file
# and library that breaks the rule.
#
#   cmake -DROOT=<source tree> [-DLINKS=<file>] -P CheckLayers.cmake
#
# LINKS is CMake code written at configure time: PF_PLATFORM_TARGETS, each
# target's PF_LINKS_<target>, and PF_GAME_TARGETS, the libraries of the game.
cmake_minimum_required(VERSION 3.25)

if(NOT DEFINED ROOT)
    message(FATAL_ERROR "CheckLayers: pass -DROOT=<source tree>")
endif()

set(above "Assets|Scripts|Scenes|runner|app")
set(broken "")

file(GLOB_RECURSE files LIST_DIRECTORIES false "${ROOT}/platform/*")
list(SORT files)
foreach(f IN LISTS files)
    file(STRINGS "${f}" includes REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS includes)
        # "Assets/x.h", <Scenes/x.h>, "../../Scripts/x.h"
        if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*[<\"](\\.\\.?/)*(${above})/")
            file(RELATIVE_PATH rel "${ROOT}" "${f}")
            string(STRIP "${line}" line)
            list(APPEND broken "${rel} includes the game: ${line}")
        endif()
    endforeach()
endforeach()

if(DEFINED LINKS)
    if(NOT EXISTS "${LINKS}")
        message(FATAL_ERROR "CheckLayers: no link list at ${LINKS}; re-run cmake")
    endif()
    include("${LINKS}")
    foreach(target IN LISTS PF_PLATFORM_TARGETS)
        foreach(lib IN LISTS PF_LINKS_${target})
            # PRIVATE links of a static library show as $<LINK_ONLY:name>.
            string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" lib "${lib}")
            if(lib IN_LIST PF_GAME_TARGETS)
                list(APPEND broken "${target} (built from platform/) links the game's ${lib}")
            endif()
        endforeach()
    endforeach()
endif()

if(broken)
    list(REMOVE_DUPLICATES broken)
    list(LENGTH broken n)
    string(REPLACE ";" "\n  " lines "${broken}")
    message(FATAL_ERROR "platform/ must not depend on the game above it (${n} found):\n  ${lines}\n"
                        "Pass what the platform needs in from Scenes/ or app/ instead.")
endif()
message(STATUS "platform/ depends on nothing above it")
