// Libraries opened when first called: the stand-ins load, swap in the real
// functions and call them; a library or function that is missing is a
// clear error, and the calls answer as failures instead of crashing.
#include <gtest/gtest.h>

#include <cstring>

#include "cloud/late/CurlApi.h"
#include "cloud/late/LateLibrary.h"
#include "cloud/late/PqApi.h"

namespace {

using StrlenFn = size_t (*)(const char*);

bool ResolveStrlen(void* library, std::string& error);
late::LateLibrary g_libc("libc.so.6", &ResolveStrlen);
// The failure value: the largest size_t, which no real string length can reach.
size_t NoLength() { return static_cast<size_t>(-1); }
late::Slot<StrlenFn> g_strlen{&late::StandIn<StrlenFn>::Call<g_libc, g_strlen, &NoLength>};
bool ResolveStrlen(void* library, std::string& error) {
    StrlenFn found = nullptr;
    if (!late::LateLibrary::Find(library, "strlen", found, error)) return false;
    g_strlen.fn.store(found);
    return true;
}

// Finds into a local and fills no slot, as the lookup is meant to fail.
bool ResolveMissing(void* library, std::string& error) {
    StrlenFn found = nullptr;
    return late::LateLibrary::Find(library, "pf_no_such_function", found, error);
}
late::LateLibrary g_absent("libpf-no-such-library.so.0", &ResolveMissing);
late::Slot<StrlenFn> g_absentStrlen{&late::StandIn<StrlenFn>::Call<g_absent, g_absentStrlen, &NoLength>};

}  // namespace

TEST(LateLibrary, TheFirstCallLoadsAndLaterCallsGoStraightThrough) {
    EXPECT_EQ(g_strlen("four"), 4u);
    // The extra parentheses keep the macro from splitting its argument at the template's commas.
    EXPECT_NE(g_strlen.fn.load(), (&late::StandIn<StrlenFn>::Call<g_libc, g_strlen, &NoLength>));
    EXPECT_EQ(g_strlen(""), 0u);
}

TEST(LateLibrary, AMissingLibraryOrFunctionIsAnErrorAndCallsAnswerAsFailures) {
    std::string error;
    EXPECT_FALSE(g_absent.Load(&error));
    EXPECT_NE(error.find("cannot load libpf-no-such-library.so.0"), std::string::npos) << error;
    EXPECT_EQ(g_absentStrlen("four"), static_cast<size_t>(-1));
    std::string again;
    EXPECT_FALSE(g_absent.Load(&again));
    EXPECT_EQ(again, error);

    // The other way to fail: the library opens, but the function is not in it.
    late::LateLibrary noFunction("libc.so.6", &ResolveMissing);
    EXPECT_FALSE(noFunction.Load(&error));
    EXPECT_EQ(error, "no pf_no_such_function in the library");
}

TEST(LateLibrary, CurlAndPqLoadWithEveryFunctionTheServiceCalls) {
    std::string error;
    EXPECT_TRUE(late::curl::Load(&error)) << error;
    EXPECT_TRUE(late::pq::Load(&error)) << error;
    // Through the names the service's sources call.
    CURL* handle = curl_easy_init();
    ASSERT_NE(handle, nullptr);
    // The option is read as a long through variable arguments, so the L suffix is needed.
    EXPECT_EQ(curl_easy_setopt(handle, CURLOPT_TIMEOUT_MS, 1000L), CURLE_OK);
    curl_easy_cleanup(handle);
    // libpq answers CONNECTION_BAD for a null connection, so this reaches the real function
    // without a database.
    EXPECT_EQ(PQstatus(nullptr), CONNECTION_BAD);
}
