#pragma once
// libcurl, loaded when first called (see LateLibrary.h). The files that call
// it include this after <curl/curl.h>; a call to a function missing from the
// list below fails to link: add it here.
#include <curl/curl.h>

#include <string>

#include "cloud/late/LateLibrary.h"

#define PF_CURL_FUNCTIONS(X) \
    X(curl_easy_cleanup)     \
    X(curl_easy_init)        \
    X(curl_easy_perform)     \
    X(curl_easy_reset)       \
    X(curl_easy_strerror)    \
    X(curl_global_init)      \
    X(curl_slist_append)     \
    X(curl_slist_free_all)
// Variadic: they take a handle, which only a loaded library hands out.
#define PF_CURL_VARIADIC(X) \
    X(curl_easy_setopt)     \
    X(curl_easy_getinfo)

#undef curl_easy_setopt
#undef curl_easy_getinfo

namespace late::curl {
#define PF_CURL_DECLARE(name) extern Slot<decltype(&::name)> name;
PF_CURL_FUNCTIONS(PF_CURL_DECLARE)
PF_CURL_VARIADIC(PF_CURL_DECLARE)
#undef PF_CURL_DECLARE
// Loads libcurl now; false, with the reason, when it cannot.
bool Load(std::string* error = nullptr);
}  // namespace late::curl

#ifndef PF_CURL_API_IMPLEMENTATION
#define curl_easy_cleanup ::late::curl::curl_easy_cleanup
#define curl_easy_init ::late::curl::curl_easy_init
#define curl_easy_perform ::late::curl::curl_easy_perform
#define curl_easy_reset ::late::curl::curl_easy_reset
#define curl_easy_strerror ::late::curl::curl_easy_strerror
#define curl_global_init ::late::curl::curl_global_init
#define curl_slist_append ::late::curl::curl_slist_append
#define curl_slist_free_all ::late::curl::curl_slist_free_all
#define curl_easy_setopt ::late::curl::curl_easy_setopt
#define curl_easy_getinfo ::late::curl::curl_easy_getinfo
#endif
