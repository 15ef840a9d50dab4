// pillfall-save: a support tool for the game's save files.
//
//   pillfall-save decrypt < file        save text -> plain text
//   pillfall-save encrypt < plain       plain text -> save text
//   pillfall-save show FILE             a save or user data file as JSON
//
// The password comes from --password, else from the settings (--settings
// FILE or the default settings file), else the built-in default. Any failure
// is one line on stderr and exit code 1.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string>

#include "SaveTool.h"
#include "platform/engine/DataFolder.h"
#include "platform/engine/Files.h"
#include "platform/engine/Settings.h"

namespace {

int Fail(const std::string& line) {
    std::cerr << "pillfall-save: " << line << "\n";
    return 1;
}

std::optional<std::string> SettingsFile(const std::string& flag, const engine::Files& files) {
    if (!flag.empty()) return flag;
    const auto fallback = engine::Settings::DefaultFile(engine::DataFolder::SystemEnvironment());
    if (fallback && files.Exists(*fallback)) return fallback;
    return std::nullopt;
}

std::optional<std::string> ReadStandardInput() {
    std::string all;
    char buffer[1 << 14];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) all.append(buffer, n);
    if (std::ferror(stdin)) return std::nullopt;
    return all;
}

int Emit(const ToolResult& result) {
    if (!result.ok) return Fail(result.error);
    std::fwrite(result.output.data(), 1, result.output.size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : Fail("cannot write to standard output");
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Decrypt, encrypt and inspect Pillfall save files."};
    app.require_subcommand(1);
    app.fallthrough();  // --password and --settings also after the command
    std::optional<std::string> password;
    std::string settingsFile;
    app.add_option("--password", password, "password of the save texts (default: the settings' savePassword)");
    app.add_option("--settings", settingsFile, "settings file to take the password from");

    CLI::App* encrypt = app.add_subcommand("encrypt", "standard input (plain text) to standard output (save text)");
    app.add_subcommand("decrypt", "standard input (save text) to standard output (plain text)");
    CLI::App* show = app.add_subcommand("show", "print a save file or user data file as JSON");
    std::string file;
    show->add_option("FILE", file, "the file to show")->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return app.exit(e);
    } catch (const CLI::ParseError& e) {
        return Fail(e.what());
    }

    // Tool errors are reported by us, one line; the library stays quiet.
    engine::Files files(engine::SilentLogSink());
    const auto settings = engine::Settings::Load(SettingsFile(settingsFile, files));
    if (!settings) return Fail(settings.error);
    const SaveTool tool(password.value_or(settings.settings->savePassword));

    if (*show) {
        const std::optional<std::string> text = files.Exists(file) ? files.ReadAllText(file) : std::nullopt;
        if (!text) return Fail("cannot read " + file);
        return Emit(tool.Show(*text));
    }
    const std::optional<std::string> input = ReadStandardInput();
    if (!input) return Fail("cannot read standard input");
    return Emit(*encrypt ? tool.Encrypt(*input) : tool.Decrypt(*input));
}
