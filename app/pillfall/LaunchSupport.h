#pragma once
// Small pieces the game's launch steps share: the refusal message, whole-file
// reads and writes, and the window's frame count.
#include <cstdint>
#include <string>

namespace launch {

// Prints "pillfall: MESSAGE" to standard error; returns kUsageError.
int Fail(const std::string& message);

// The file's text, or false with the reason in `error`.
bool ReadFile(const std::string& path, std::string& out, std::string& error);
bool WriteFile(const std::string& path, const std::string& text);
// A headless run's final state: to standard output, or to `stateOut` when one is named. 0, or the
// exit code of a file that cannot be written.
int PrintState(const std::string& stateOut, const std::string& state);

// "1920x1080": two whole numbers from kMinWindowSide to kMaxWindowSide, nothing else.
bool ParseWindowSize(const std::string& text, int& width, int& height);

// The window counts frames in an int; a larger count is as good as for ever, not cut to a small one.
int WindowFrames(int64_t frames);

}  // namespace launch
