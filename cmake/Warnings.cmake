# Warnings are on for our own code; third-party headers come in as system
# includes, so their warnings stay out of our way.
#
# PF_WERROR makes them fatal. CI and `make test` turn it on; a player's or a
# packager's own build leaves it off, so that a new compiler's false positive
# is a warning there rather than a failed build.
option(PF_WERROR "Treat compiler warnings as errors" OFF)

function(pf_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
        -Wcast-align -Woverloaded-virtual -Wformat=2
        -Wimplicit-fallthrough)
    if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
        # Two false positives of GCC 12 at -O3, both inside libstdc++'s own
        # inlined string code (known compiler faults, mended in GCC 13):
        # -Wrestrict on every `"literal" + std::string`, and
        # -Wmaybe-uninitialized on the strings of a moved-from temporary
        # (`Settings{}`). A Release build meets them all over the tree.
        # -Wuninitialized stays on, and clang's fuzz build checks the same.
        target_compile_options(${target} PRIVATE -Wno-restrict -Wno-maybe-uninitialized)
    endif()
    if(PF_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
