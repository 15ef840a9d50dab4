#pragma once
// Which of SDL's renderers draws the window. Where GL runs on a GPU it is the
// fastest; where GL is itself drawn by the CPU (a virtual machine, a remote
// desktop, a bare X server, a machine without its graphics drivers) SDL's
// software renderer into the window's surface draws the same pictures for a
// fraction of the cost: a software GL rasterizer loads a large driver, starts
// a thread per core, holds close to a hundred megabytes and runs its shaders
// for every pixel of every frame.
#include <string_view>

struct SDL_Renderer;

namespace sdl {

enum class RendererKind {
    Automatic,  // GL where there is a GPU behind it, the software renderer elsewhere
    Software,   // always SDL's software renderer
    Gpu,        // always GL (or whatever accelerated renderer SDL offers), even a software one
};

// "auto", "software" or "gpu"; false (out unchanged) for anything else.
bool ParseRendererKind(std::string_view text, RendererKind& out);

// Before any GL is loaded: the environment asks for software GL, or the X
// server offers no direct rendering (then GL could only be drawn by the CPU).
// False when it cannot tell (other video drivers): the GL renderer's own
// name is checked once it is made.
bool DisplayLacksGpu();

// True when a GL renderer's GL names itself a software rasterizer.
bool DrawnBySoftwareGl(SDL_Renderer& renderer);
// The same test on a GL_RENDERER string.
bool NamesSoftwareRasterizer(std::string_view glRenderer);

// Before GL loads, where GL was chosen: should it turn out to be a software
// rasterizer after all, it starts a few threads, not one per core. The
// user's own setting stays.
void LimitSoftwareGlThreads();

}  // namespace sdl
