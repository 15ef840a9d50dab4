// The browser build has SDL inside the program: nothing to load.
#ifndef __EMSCRIPTEN__
#define PF_SDL_API_IMPLEMENTATION
#ifndef PF_SDL_LOADED_LATE
#define PF_SDL_LOADED_LATE
#endif
#include "platform/sdl/SdlApi.h"

#include <dlfcn.h>

#include <cstring>
#include <mutex>
#include <type_traits>

namespace sdl::api {
namespace {

// Until loaded, each pointer holds a stand-in of the same signature that
// loads the libraries and then makes the call it stands for.
template <class F>
struct StandIn;

template <class R, class... A>
struct StandIn<R (*)(A...)> {
    template <R (**slot)(A...)>
    static R Call(A... args) {
        if (!Load()) {
            if constexpr (!std::is_void_v<R>) return R{};
            else return;
        }
        return (*slot)(args...);
    }
};

}  // namespace

#define PF_SDL_DEFINE(name) decltype(&::name) name = &StandIn<decltype(&::name)>::Call<&name>;
PF_SDL_FUNCTIONS(PF_SDL_DEFINE)
PF_TTF_FUNCTIONS(PF_SDL_DEFINE)
#undef PF_SDL_DEFINE

namespace {

std::string g_error;

template <class F>
bool Find(void* library, const char* name, F& slot) {
    void* symbol = ::dlsym(library, name);
    if (!symbol) {
        g_error = std::string("no ") + name + " in the SDL libraries";
        return false;
    }
    std::memcpy(&slot, &symbol, sizeof slot);
    return true;
}

bool LoadAll() {
    // Global, so that libraries SDL itself opens later find the same copy.
    void* core = ::dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_GLOBAL);
    if (!core) {
        g_error = std::string("cannot load SDL (libSDL2-2.0.so.0): ") + ::dlerror();
        return false;
    }
    void* ttf = ::dlopen("libSDL2_ttf-2.0.so.0", RTLD_NOW | RTLD_GLOBAL);
    if (!ttf) {
        g_error = std::string("cannot load SDL_ttf (libSDL2_ttf-2.0.so.0): ") + ::dlerror();
        return false;
    }
    // Resolved into stand-ins first and swapped in only when all are found:
    // a half-loaded table would call through some and not others.
#define PF_SDL_FIND(name) decltype(&::name) found_##name = nullptr; if (!Find(core, #name, found_##name)) return false;
#define PF_TTF_FIND(name) decltype(&::name) found_##name = nullptr; if (!Find(ttf, #name, found_##name)) return false;
    PF_SDL_FUNCTIONS(PF_SDL_FIND)
    PF_TTF_FUNCTIONS(PF_TTF_FIND)
#undef PF_SDL_FIND
#undef PF_TTF_FIND
#define PF_SDL_SET(name) name = found_##name;
    PF_SDL_FUNCTIONS(PF_SDL_SET)
    PF_TTF_FUNCTIONS(PF_SDL_SET)
#undef PF_SDL_SET
    return true;
}

}  // namespace

bool Load(std::string* error) {
    static std::once_flag once;
    static bool loaded = false;
    std::call_once(once, [] { loaded = LoadAll(); });
    if (!loaded && error) *error = g_error;
    return loaded;
}

}  // namespace sdl::api
#endif
