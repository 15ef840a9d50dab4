#pragma once
// A shared library opened the first time one of its functions is called,
// not when the program starts: the game's headless runs and tools reach the
// network and the database only when asked, and loading libcurl and libpq
// with the thirty-odd libraries under them cost a short run more than its
// play. Each function is a pointer that starts at a stand-in of the same
// signature; the stand-in loads the library, swaps every pointer to the real
// function and makes its call.
#include <dlfcn.h>

#include <atomic>
#include <cstring>
#include <utility>
#include <mutex>
#include <string>
#include <type_traits>

namespace late {

// Opens `soname` once, and `resolve(library, error)` fills the pointers;
// false (with `error`) when the library or one of its functions is missing.
class LateLibrary {
public:
    LateLibrary(const char* soname, bool (*resolve)(void* library, std::string& error))
        : soname_(soname), resolve_(resolve) {}

    bool Load(std::string* error = nullptr) {
        std::call_once(once_, [this] {
            void* library = ::dlopen(soname_, RTLD_NOW | RTLD_LOCAL);
            if (!library) {
                const char* why = ::dlerror();
                error_ = std::string("cannot load ") + soname_ + ": " + (why ? why : "not found");
                return;
            }
            loaded_ = resolve_(library, error_);
        });
        if (!loaded_ && error) *error = error_;
        return loaded_;
    }

    // Looks `name` up into `slot`.
    template <class F>
    static bool Find(void* library, const char* name, F& slot, std::string& error) {
        void* symbol = ::dlsym(library, name);
        if (!symbol) {
            error = std::string("no ") + name + " in the library";
            return false;
        }
        std::memcpy(&slot, &symbol, sizeof slot);
        return true;
    }

private:
    const char* soname_;
    bool (*resolve_)(void*, std::string&);
    std::once_flag once_;
    bool loaded_ = false;
    std::string error_;
};

// One function of the library: called like the function itself. Workers
// call it from their own threads while another may be loading: the pointer
// is atomic.
template <class F>
struct Slot {
    std::atomic<F> fn;
    template <class... T>
    decltype(auto) operator()(T&&... args) const {
        return fn.load(std::memory_order_acquire)(std::forward<T>(args)...);
    }
};

// The stand-in for `slot` of library `lib`: loads, then calls the real
// function; when the library cannot be loaded, `Failed` answers.
template <class F>
struct StandIn;

template <class R, class... A>
struct StandIn<R (*)(A...)> {
    template <LateLibrary& lib, Slot<R (*)(A...)>& slot, R (*Failed)()>
    static R Call(A... args) {
        if (!lib.Load()) return Failed();
        return slot.fn.load(std::memory_order_acquire)(args...);
    }
};

}  // namespace late
