#define PF_CURL_API_IMPLEMENTATION
#include "cloud/late/CurlApi.h"

namespace late::curl {
namespace {

bool Resolve(void* library, std::string& error);
LateLibrary g_library("libcurl.so.4", &Resolve);

// What a call answers when libcurl cannot be loaded: no handle, a failure.
template <class R>
R Failed() {
    if constexpr (std::is_same_v<R, CURLcode>) return CURLE_FAILED_INIT;
    else if constexpr (std::is_same_v<R, const char*>) return "libcurl could not be loaded";
    else if constexpr (!std::is_void_v<R>) return R{};
}

template <class F>
struct Ret;
template <class R, class... A>
struct Ret<R (*)(A...)> {
    using type = R;
};

CURLcode NoHandle(CURL*, CURLINFO, ...) { return CURLE_FAILED_INIT; }
CURLcode NoHandleSet(CURL*, CURLoption, ...) { return CURLE_FAILED_INIT; }

}  // namespace

#define PF_CURL_DEFINE(name) \
    Slot<decltype(&::name)> name{&StandIn<decltype(&::name)>::Call<g_library, name, &Failed<Ret<decltype(&::name)>::type>>};
PF_CURL_FUNCTIONS(PF_CURL_DEFINE)
#undef PF_CURL_DEFINE
Slot<decltype(&::curl_easy_setopt)> curl_easy_setopt{&NoHandleSet};
Slot<decltype(&::curl_easy_getinfo)> curl_easy_getinfo{&NoHandle};

namespace {
bool Resolve(void* library, std::string& error) {
    // Found into locals first and swapped in only when all are there: a
    // half-loaded table would call through some stand-ins and not others.
#define PF_CURL_FIND(name) \
    decltype(&::name) found_##name = nullptr; \
    if (!LateLibrary::Find(library, #name, found_##name, error)) return false;
    PF_CURL_FUNCTIONS(PF_CURL_FIND)
    PF_CURL_VARIADIC(PF_CURL_FIND)
#undef PF_CURL_FIND
#define PF_CURL_SET(name) name.fn.store(found_##name, std::memory_order_release);
    PF_CURL_FUNCTIONS(PF_CURL_SET)
    PF_CURL_VARIADIC(PF_CURL_SET)
#undef PF_CURL_SET
    return true;
}
}  // namespace

bool Load(std::string* error) { return g_library.Load(error); }

}  // namespace late::curl
