# Runs CheckLayers.cmake on a small made-up tree, once broken and once clean,
# so that a check that quietly passes everything is caught.
#
#   cmake -DCHECK=<CheckLayers.cmake> -DWORK=<scratch folder> -P CheckLayersSelfTest.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")

function(put path text)
    file(WRITE "${WORK}/${path}" "${text}")
endfunction()
function(run_check root links out_result out_text)
    execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} -DLINKS=${links} -P ${CHECK}
                    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
    set(${out_result} "${result}" PARENT_SCOPE)
    set(${out_text} "${out}${err}" PARENT_SCOPE)
endfunction()
set(failures "")

# Broken: five ways to reach the game, two lookalikes that are fine, one bad link.
put(broken/platform/sdl/Quoted.cpp "#include \"platform/engine/Image.h\"\n#include \"Assets/Curtain.h\"\n")
put(broken/platform/sdl/Angled.h "#pragma once\n#  include <Scripts/playfield/Pill.h>\n")
put(broken/platform/engine/Relative.cpp "#include \"../../Scenes/LevelScreen.h\"\n")
put(broken/platform/services/FromTheApp.h "\t#include \"app/pillfall/LevelLaunch.h\"\n")
put(broken/platform/services/FromTheRunner.h "#include \"runner/LevelLayout.h\"\n")
put(broken/platform/engine/Fine.h "// Sprites come from Assets/ through the atlas.\n#include \"platform/engine/MyAssets/x.h\"\n")
put(broken/Scenes/Above.cpp "#include \"Scenes/LevelScreen.h\"\n")
put(broken/links.cmake [[
set(PF_PLATFORM_TARGETS pf_a pf_b)
set(PF_LINKS_pf_a pf_engine SDL2::SDL2)
set(PF_LINKS_pf_b pf_engine "$<LINK_ONLY:pf_assets>")
set(PF_GAME_TARGETS pf_assets pf_scenes)
]])
run_check(${WORK}/broken ${WORK}/broken/links.cmake result broken_text)
if(result EQUAL 0)
    list(APPEND failures "a broken tree passed")
endif()
foreach(named "platform/sdl/Quoted.cpp" "platform/sdl/Angled.h" "platform/engine/Relative.cpp"
              "platform/services/FromTheApp.h" "platform/services/FromTheRunner.h" "pf_b (built from platform/) links the game's pf_assets")
    string(FIND "${broken_text}" "${named}" at)
    if(at EQUAL -1)
        list(APPEND failures "not named: ${named}")
    endif()
endforeach()
foreach(unnamed "Fine.h" "Above.cpp" "pf_a ")
    string(FIND "${broken_text}" "${unnamed}" at)
    if(NOT at EQUAL -1)
        list(APPEND failures "named, but fine: ${unnamed}")
    endif()
endforeach()

# Clean: the same tree with the offenders gone.
put(clean/platform/engine/Fine.h "#include \"platform/engine/Image.h\"\n#include <vector>\n")
put(clean/links.cmake "set(PF_PLATFORM_TARGETS pf_a)\nset(PF_LINKS_pf_a pf_engine)\nset(PF_GAME_TARGETS pf_assets)\n")
run_check(${WORK}/clean ${WORK}/clean/links.cmake result clean_text)
if(NOT result EQUAL 0)
    list(APPEND failures "a clean tree failed: ${clean_text}")
endif()

if(failures)
    string(REPLACE ";" "\n  " lines "${failures}")
    message(FATAL_ERROR "the layer check is wrong:\n  ${lines}\noutput on the broken tree:\n${broken_text}")
endif()
