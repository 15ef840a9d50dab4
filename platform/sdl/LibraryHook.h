#pragma once
// Installs a handler in a system library that SDL loads at run time (the
// sound and display libraries), without linking against it: loading it again
// gives the same copy SDL uses, so the handler holds for SDL's calls too.
#include <dlfcn.h>

#include <cstring>

namespace sdl {

// Calls `setterName(handler)` in the shared library `file`. False when the
// library or the setter is not there (nothing is changed then). The library
// is never closed: the handler must outlive every call into it.
template <typename Setter, typename Handler>
bool SetLibraryHandler(const char* file, const char* setterName, Handler handler) {
    void* library = ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!library) return false;
    void* symbol = ::dlsym(library, setterName);
    if (!symbol) return false;
    Setter set = nullptr;
    std::memcpy(&set, &symbol, sizeof set);
    set(handler);
    return true;
}

}  // namespace sdl
