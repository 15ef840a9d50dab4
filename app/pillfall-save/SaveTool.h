#pragma once
// The work behind pillfall-save's commands, apart from flag parsing and the
// process's streams so that tests can drive it.
#include <string>
#include <string_view>

struct ToolResult {
    bool ok = false;
    std::string output;  // for stdout, when ok
    std::string error;   // one line for stderr, when not ok
};

class SaveTool {
public:
    explicit SaveTool(std::string password) : password_(std::move(password)) {}

    // Input text loses one trailing line break (what a shell pipe or an
    // editor adds); output ends with one.
    ToolResult Encrypt(std::string_view input) const;
    ToolResult Decrypt(std::string_view input) const;
    // A save file or user data file, decrypted and shown as indented JSON;
    // a save's Score is shown decrypted as well.
    ToolResult Show(std::string_view fileText) const;

private:
    std::string password_;
};
