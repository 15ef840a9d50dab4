#pragma once
// A failed call's answer body, the same for every API of the service:
// {"error": {"code": N, "message": TEXT}}. The service writes it, the client
// reads it and writes it for the failures it makes up itself (no session).
#include <nlohmann/json.hpp>
#include <string>
#include <utility>

namespace wire::error_answer {

inline constexpr const char* kError = "error";
inline constexpr const char* kCode = "code";
inline constexpr const char* kMessage = "message";

inline nlohmann::json Body(int code, std::string message) {
    return {{kError, {{kCode, code}, {kMessage, std::move(message)}}}};
}

}  // namespace wire::error_answer
