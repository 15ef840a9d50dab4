# Runs CheckIncludeCircles.cmake on small made-up trees, so that a check that
# quietly passes everything (or blames the wrong files) is caught.
#
#   cmake -DCHECK=<CheckIncludeCircles.cmake> -DWORK=<scratch folder> -P CheckIncludeCirclesSelfTest.cmake
cmake_minimum_required(VERSION 3.25)

file(REMOVE_RECURSE "${WORK}")

function(put path text)
    file(WRITE "${WORK}/${path}" "${text}")
endfunction()
function(run_check root together out_result out_text)
    execute_process(COMMAND ${CMAKE_COMMAND} -DROOT=${root} "-DTOGETHER=${together}" -P ${CHECK}
                    RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
    set(${out_result} "${result}" PARENT_SCOPE)
    set(${out_text} "${out}${err}" PARENT_SCOPE)
endfunction()
set(failures "")
function(expect_named text)
    foreach(n IN LISTS ARGN)
        string(FIND "${text}" "${n}" at)
        if(at EQUAL -1)
            list(APPEND failures "not named: ${n}")
        endif()
    endforeach()
    set(failures ${failures} PARENT_SCOPE)
endfunction()
function(expect_unnamed text)
    foreach(n IN LISTS ARGN)
        string(FIND "${text}" "${n}" at)
        if(NOT at EQUAL -1)
            list(APPEND failures "named, but fine: ${n}")
        endif()
    endforeach()
    set(failures ${failures} PARENT_SCOPE)
endfunction()

# The save controller includes the online one only in a method file (whose
# first include is its own header), the online one includes the saves back
# in its source; Bridge sits between that circle and a second one (Ping <->
# Pong, headers only); Leaf and Top are in no circle. A commented-out include,
# an angled one and one of a header that is not there count as they should.
set(tree broken)
put(${tree}/Scripts/persistence/Saves.h "#pragma once\n#include \"Scripts/online/Leaf.h\"\n")
put(${tree}/Scripts/persistence/Saves.cpp "#include \"Scripts/persistence/Saves.h\"\n")
put(${tree}/Scripts/persistence/SavesCloud.cpp "#include \"Scripts/persistence/Saves.h\"\n\n#  include <Scripts/online/Online.h>\n")
put(${tree}/Scripts/online/Online.h "#pragma once\n// #include \"Scripts/online/Top.h\"\n#include \"Scripts/online/Gone.h\"\n")
put(${tree}/Scripts/online/Online.cpp "#include \"Scripts/online/Online.h\"\n#include \"Scripts/persistence/Saves.h\"\n#include \"Scripts/online/Bridge.h\"\n")
put(${tree}/Scripts/online/Bridge.h "#pragma once\n#include \"Scripts/online/Ping.h\"\n")
put(${tree}/Scripts/online/Ping.h "#pragma once\n#include \"Scripts/online/Pong.h\"\n")
put(${tree}/Scripts/online/Pong.h "#pragma once\n#include \"Scripts/online/Ping.h\"\n#include \"Scripts/online/Leaf.h\"\n")
put(${tree}/Scripts/online/Leaf.h "#pragma once\n#include <string>\n")
put(${tree}/Scripts/online/Top.h "#pragma once\n#include \"Scripts/online/Online.h\"\n")
put(${tree}/Scripts/online/Top.cpp "#include \"Scripts/online/Top.h\"\n#include \"Scripts/persistence/Saves.h\"\n")
run_check(${WORK}/${tree} "" result broken_text)
if(result EQUAL 0)
    list(APPEND failures "a tree with two circles passed")
endif()
expect_named("${broken_text}" "5 units;Scripts/persistence/Saves includes Scripts/online/Online (in Scripts/persistence/SavesCloud.cpp)"
             "Scripts/online/Online includes Scripts/persistence/Saves (in Scripts/online/Online.cpp)"
             "Scripts/online/Bridge includes;Scripts/online/Ping includes;Scripts/online/Pong includes")
expect_unnamed("${broken_text}" "Leaf includes;Top includes;Gone;SavesCloud includes")

# The same tree with Ping and Pong named as one piece: only the first circle is left.
run_check(${WORK}/${tree} "Scripts/online/Ping;Scripts/online/Pong" result together_text)
expect_named("${together_text}" "2 units;Scripts/persistence/Saves includes;Scripts/online/Online includes")
expect_unnamed("${together_text}" "Bridge includes;Ping includes;Pong includes")

# Clean: the online controller answers an interface below the saves instead.
put(clean/Scripts/persistence/SaveAsks.h "#pragma once\n")
put(clean/Scripts/persistence/Saves.h "#pragma once\n#include \"Scripts/persistence/SaveAsks.h\"\n")
put(clean/Scripts/persistence/Saves.cpp "#include \"Scripts/persistence/Saves.h\"\n")
put(clean/Scripts/online/Online.h "#pragma once\n#include \"Scripts/persistence/SaveAsks.h\"\n")
put(clean/Scripts/online/Online.cpp "#include \"Scripts/online/Online.h\"\n#include \"Scripts/persistence/Saves.h\"\n")
run_check(${WORK}/clean "" result clean_text)
if(NOT result EQUAL 0)
    list(APPEND failures "a clean tree failed: ${clean_text}")
endif()

# A tree without Scripts/ is a wrong ROOT, not a clean one.
file(MAKE_DIRECTORY ${WORK}/empty)
run_check(${WORK}/empty "" result empty_text)
if(result EQUAL 0)
    list(APPEND failures "a tree without Scripts/ passed")
endif()

if(failures)
    string(REPLACE ";" "\n  " lines "${failures}")
    message(FATAL_ERROR "the include circle check is wrong:\n  ${lines}\noutput on the broken tree:\n${broken_text}\n"
                        "with Ping and Pong together:\n${together_text}")
endif()
