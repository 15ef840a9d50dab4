#define PF_PQ_API_IMPLEMENTATION
#include "cloud/late/PqApi.h"

namespace late::pq {
namespace {

bool Resolve(void* library, std::string& error);
LateLibrary g_library("libpq.so.5", &Resolve);

char g_notLoaded[] = "libpq could not be loaded";

// What a call answers when libpq cannot be loaded: no connection, a bad
// status, a failed result, the reason as the message.
template <class R>
R Failed() {
    if constexpr (std::is_same_v<R, ConnStatusType>) return CONNECTION_BAD;
    else if constexpr (std::is_same_v<R, ExecStatusType>) return PGRES_FATAL_ERROR;
    else if constexpr (std::is_same_v<R, char*>) return g_notLoaded;
    else if constexpr (std::is_same_v<R, int>) return -1;
    else if constexpr (!std::is_void_v<R>) return R{};
}

template <class F>
struct Ret;
template <class R, class... A>
struct Ret<R (*)(A...)> {
    using type = R;
};

}  // namespace

#define PF_PQ_DEFINE(name) \
    Slot<decltype(&::name)> name{&StandIn<decltype(&::name)>::Call<g_library, name, &Failed<Ret<decltype(&::name)>::type>>};
PF_PQ_FUNCTIONS(PF_PQ_DEFINE)
#undef PF_PQ_DEFINE

namespace {
bool Resolve(void* library, std::string& error) {
    // Found into locals first and swapped in only when all are there.
#define PF_PQ_FIND(name) \
    decltype(&::name) found_##name = nullptr; \
    if (!LateLibrary::Find(library, #name, found_##name, error)) return false;
    PF_PQ_FUNCTIONS(PF_PQ_FIND)
#undef PF_PQ_FIND
#define PF_PQ_SET(name) name.fn.store(found_##name, std::memory_order_release);
    PF_PQ_FUNCTIONS(PF_PQ_SET)
#undef PF_PQ_SET
    return true;
}
}  // namespace

bool Load(std::string* error) { return g_library.Load(error); }

}  // namespace late::pq
