/*
 * Builds one shell command for the program, waits for it to end and reads its stderr back from a
 * file in the scratch directory. Another run with the same directory overwrites that file.
 */
#include "AppRun.h"

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace windowtest {
namespace {

std::string Quoted(const std::string& s) {
    // Nothing can be escaped inside single quotes, so a quote closes them, adds an escaped one and
    // opens them again: it's becomes 'it'\''s'.
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

std::vector<std::string> AppResult::OwnLines() const {
    std::vector<std::string> lines;
    std::istringstream in(stderrText);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("pillfall: ", 0) == 0 || line.rfind("warning: ", 0) == 0) lines.push_back(line);
    return lines;
}

AppResult RunApp(const std::string& environment, const std::vector<std::string>& args, const std::string& scratchDir) {
    const std::string errFile = scratchDir + "/stderr.txt";
    std::string command = environment + " " + Quoted(PILLFALL_BINARY);
    for (const std::string& a : args) command += " " + Quoted(a);
    command += " >/dev/null 2>" + Quoted(errFile) + " </dev/null";
    const int status = std::system(command.c_str());
    AppResult r;
    // -1 stands for a command that did not exit normally.
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream in(errFile);
    std::ostringstream text;
    text << in.rdbuf();
    r.stderrText = text.str();
    return r;
}

}  // namespace windowtest
