# Warnings are on and fatal for our own code; third-party headers come in as
# system includes, so their warnings stay out of our way.
function(pf_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast
        -Wcast-align -Woverloaded-virtual -Wformat=2
        -Wimplicit-fallthrough -Werror)
endfunction()
