#pragma once
// SDL and SDL_ttf brought up for as long as this object lives. Open fails
// with one line that says what is missing and what to do.
#include <memory>
#include <string>

namespace sdl {

class SdlLibrary {
public:
    struct OpenResult {
        std::unique_ptr<SdlLibrary> library;  // null on failure
        std::string error;
    };
    // withVideo: the window and input (a front end); without: only what
    // drawing to memory needs (tests, benchmarks).
    static OpenResult Open(bool withVideo);

    ~SdlLibrary();
    SdlLibrary(const SdlLibrary&) = delete;
    SdlLibrary& operator=(const SdlLibrary&) = delete;

private:
    explicit SdlLibrary(unsigned flags) : flags_(flags) {}
    unsigned flags_;
};

}  // namespace sdl
