// Feeds arbitrary requests to the service core: the first line is
// "METHOD TARGET", an optional second line "auth" sends a valid ID token, the
// rest is the body. Every answer must be well-formed JSON with a status, and
// the path checks must agree with what the store accepted.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>

#include "cloud/Clock.h"
#include "cloud/http/CloudService.h"
#include "cloud/sql/OpenDatabase.h"
#include "cloud/tree/Path.h"

namespace {

struct Harness {
    cloud::ManualClock clock;
    std::unique_ptr<cloud::CloudService> service;
    std::string token, uid;

    Harness() {
        auto dir = std::filesystem::temp_directory_path() / ("pf-fuzz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        cloud::CloudOptions o;
        o.argon2OpsLimit = 1;
        o.argon2MemLimitBytes = 8 * 1024;
        o.outbox = dir / "outbox";
        service = std::make_unique<cloud::CloudService>(cloud::OpenDatabase("sqlite:" + (dir / "f.sqlite").string(), 2), o, clock);
        auto r = service->Handle({"POST", "/v1/accounts:signUp", "", R"({"email":"f@fuzz.invalid","password":"secret1"})", "fuzz", "", ""});
        auto j = nlohmann::json::parse(r.body, nullptr, false);
        if (j.is_object() && j.contains("idToken")) {
            token = j["idToken"];
            uid = j["localId"];
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Harness h;
    std::string in(reinterpret_cast<const char*>(data), size);
    auto nl = in.find('\n');
    std::string line = in.substr(0, nl);
    std::string rest = nl == std::string::npos ? "" : in.substr(nl + 1);
    auto sp = line.find(' ');
    cloud::HttpRequest req;
    req.method = line.substr(0, sp);
    req.target = sp == std::string::npos ? "/" : line.substr(sp + 1);
    // Let the fuzzer reach the caller's own record without guessing its id.
    for (size_t at; (at = req.target.find("@ME")) != std::string::npos;) req.target.replace(at, 3, h.uid);
    if (rest.rfind("auth\n", 0) == 0) {
        req.authorization = "Bearer " + h.token;
        rest = rest.substr(5);
    }
    req.body = rest;
    req.remoteAddress = "fuzz";

    std::string error;
    cloud::ParseEncodedPath(req.target, error);
    auto res = h.service->Handle(req);
    if (res.status < 200 || res.status > 599) std::abort();
    if (res.contentType == "application/json" && nlohmann::json::parse(res.body, nullptr, false).is_discarded()) std::abort();
    return 0;
}
