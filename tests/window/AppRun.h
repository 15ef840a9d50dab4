#pragma once
// Runs the pillfall program as a player would start it, and collects how it
// ended and what it said on stderr.
#include <string>
#include <vector>

namespace windowtest {

struct AppResult {
    int exitCode = -1;
    std::string stderrText;
    // The stderr lines the program itself wrote ("pillfall: ..." and "warning: ...").
    std::vector<std::string> OwnLines() const;
};

// `environment`: what goes before the program on a shell line
// ("SDL_AUDIODRIVER=none", "env -u DISPLAY"); `args` are quoted.
AppResult RunApp(const std::string& environment, const std::vector<std::string>& args, const std::string& scratchDir);

}  // namespace windowtest
