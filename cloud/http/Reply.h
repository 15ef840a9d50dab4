#pragma once
// The answer to one API call, before it becomes HTTP: a status and a JSON body.
// Errors have the body {"error": {"code": N, "message": TEXT}} (wire/ErrorAnswer.h).
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <utility>
#include <vector>

#include "wire/ErrorAnswer.h"

namespace cloud {

struct Reply {
    int status = 200;
    nlohmann::json body = nlohmann::json::object();
    std::string contentType = "application/json";
    std::string raw;  // used instead of `body` for non-JSON answers (pictures)
    std::vector<std::pair<std::string, std::string>> headers;  // further answer headers (the reset page's policy)
    // Memory the answer holds against a budget, given back once its text is made.
    std::shared_ptr<void> hold;

    bool ok() const { return status < 400; }
};

inline Reply ErrorReply(int status, int code, std::string message) {
    Reply r;
    r.status = status;
    r.body = wire::error_answer::Body(code, std::move(message));
    return r;
}

inline Reply JsonReply(nlohmann::json body) {
    Reply r;
    r.body = std::move(body);
    return r;
}

}  // namespace cloud
