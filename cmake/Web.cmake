# The game built with emscripten for the browser: the game's libraries, the
# desktop backend's drawing and input (SDL runs on a canvas there), the
# browser's own main loop and storage (platform/web), and the page files.
# No service, tests, benchmarks or tools: those stay native.
#
# Threads are on everywhere (-pthread): the game renders its music and makes
# its online requests on threads, as on the desktop. Exceptions are on: the
# flag parser and the JSON library throw.
set(PF_WEB_PREFIX "" CACHE PATH "The libraries built by tools/web/build-deps.sh")
list(PREPEND CMAKE_PREFIX_PATH ${PF_WEB_PREFIX})
list(PREPEND CMAKE_FIND_ROOT_PATH ${PF_WEB_PREFIX})
set(OPENSSL_ROOT_DIR ${PF_WEB_PREFIX})
set(OPENSSL_USE_STATIC_LIBS ON)

add_compile_options(-pthread -fexceptions)
# libc++ 13 has only the experimental coroutine header (see platform/engine/Coroutine.h),
# which clang 14 accepts with a notice on every co_await.
add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-Wno-deprecated-experimental-coroutine>)
add_link_options(-pthread -fexceptions)

set(THREADS_PREFER_PTHREAD_FLAG ON)
find_package(Threads REQUIRED)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
find_package(nlohmann_json REQUIRED)
# Found here, at the top, so every folder sees them; SDL2_ttf's static build names its target apart.
find_package(SDL2 REQUIRED)
find_package(SDL2_ttf REQUIRED)
if(NOT TARGET SDL2_ttf::SDL2_ttf)
    add_library(SDL2_ttf::SDL2_ttf ALIAS SDL2_ttf::SDL2_ttf-static)
endif()

foreach(dir
        wire
        platform/engine
        platform/services
        platform/services/review
        platform/sdl
        platform/web
        Assets
        Scripts
        Scenes
        runner
        app/pillfall)
    add_subdirectory(${dir})
endforeach()

# Where the page finds its pieces, and what the browser runtime must offer.
set(pf_web_fonts /usr/share/fonts/truetype/dejavu)
target_link_libraries(pillfall PRIVATE pf_web)
set_target_properties(pillfall PROPERTIES SUFFIX ".js")
target_link_options(pillfall PRIVATE
    # Growing memory with threads slows only the JavaScript that reads the heap
    # (the sound hand-over, fetch answers), a small part of a frame.
    -Wno-pthreads-mem-growth
    -sMODULARIZE=0
    -sALLOW_MEMORY_GROWTH=1
    # What the start screen needs, then 4 MB steps as the music is rendered:
    # the memory ends within 4 MB of what the game holds, where the default
    # 20% steps left up to a fifth of it unused.
    -sINITIAL_MEMORY=64MB
    -sMEMORY_GROWTH_LINEAR_STEP=4MB
    -sMAXIMUM_MEMORY=512MB
    -sPTHREAD_POOL_SIZE=12
    -sFETCH=1
    -sFORCE_FILESYSTEM=1
    -sEXIT_RUNTIME=0
    -lidbfs.js
    # A page and its workers only: no code for other hosts of the runtime.
    -sENVIRONMENT=web,worker
    # The renderer uses plain WebGL; enabling every extension the browser
    # offers cost the window's opening a quarter of its time.
    -sGL_SUPPORT_AUTOMATIC_ENABLE_EXTENSIONS=0
    # What the page, its storage glue and its tests call from outside.
    "-sEXPORTED_RUNTIME_METHODS=['FS','addRunDependency','removeRunDependency','ccall']"
    # SDL's sound in the browser calls these; a file, since a build tool would take the "$" for its own.
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_CURRENT_SOURCE_DIR}/platform/web/library-funcs.json
    "-sEXPORTED_FUNCTIONS=['_main','_malloc','_free']"
    "SHELL:--pre-js ${CMAKE_CURRENT_SOURCE_DIR}/platform/web/pre.js"
    "SHELL:--preload-file ${pf_web_fonts}/DejaVuSans.ttf@${pf_web_fonts}/DejaVuSans.ttf"
    "SHELL:--preload-file ${pf_web_fonts}/DejaVuSans-Bold.ttf@${pf_web_fonts}/DejaVuSans-Bold.ttf")
set_property(TARGET pillfall APPEND PROPERTY LINK_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/platform/web/pre.js)

# The page, its manifest and service worker, with the program, in the build
# folder's site/: that folder, and not the build tree around it, is what a
# server serves. The program's files
# go there under content-hashed names, with pre-compressed twins (.gz) for the
# server to send to browsers that take gzip (tools/web/stage.sh).
file(GLOB pf_web_page CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/app/pillfall/web/*)
add_custom_target(pillfall_web ALL
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/tools/web/stage.sh ${CMAKE_CURRENT_SOURCE_DIR}/app/pillfall/web
            $<TARGET_FILE_DIR:pillfall> ${CMAKE_BINARY_DIR}/site
    DEPENDS pillfall ${pf_web_page} ${CMAKE_CURRENT_SOURCE_DIR}/tools/web/stage.sh
    VERBATIM)
