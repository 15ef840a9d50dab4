#include "platform/sdl/FrontEnd.h"

#include <cstdio>

#include "platform/engine/Engine.h"
#include "platform/sdl/PngFile.h"

namespace sdl {

FrontEnd::OpenResult FrontEnd::Open(const WindowOptions& options) {
    std::unique_ptr<FrontEnd> fe(new FrontEnd());
    auto lib = SdlLibrary::Open(true);
    if (!lib.library) return {nullptr, lib.error};
    fe->library_ = std::move(lib.library);
    auto win = Window::Open(options);
    if (!win.window) return {nullptr, win.error};
    fe->window_ = std::move(win.window);
    const engine::SpriteAtlas* atlas = options.atlas;
    if (!atlas) {
        fe->ownAtlas_ = std::make_unique<engine::SpriteAtlas>();
        atlas = fe->ownAtlas_.get();
    }
    auto scene = SceneRenderer::Open(fe->window_->renderer(), *atlas, options.fontPath, options.boldFontPath);
    if (!scene.renderer) return {nullptr, scene.error};
    fe->scene_ = std::move(scene.renderer);
    for (const engine::ImageEffect& effect : options.imageEffects) fe->scene_->effects().Register(effect);
    if (options.extraSprites) fe->scene_->sprites().SetFallback(options.extraSprites);
    fe->fullscreen_ = options.fullscreen;
    fe->fullscreenChanged_ = options.fullscreenChanged;
    SDL_StartTextInput();
    return {std::move(fe), {}};
}

FrontEnd::~FrontEnd() {
    // Textures go before the renderer, the renderer before the window, all before SDL itself.
    scene_.reset();
    window_.reset();
}

bool FrontEnd::PollEvents(engine::Engine& engine) {
    engine::Input& in = engine.input();
    input_.BeginFrame(in);
    const InputTranslator::Mapping mapping{window_->CurrentViewport(), window_->PointScale()};
    if (const engine::ui::Rect area = mapping.viewport.VisibleCanvas(); area.width > 0 && area.height > 0)
        engine.SetViewArea(area);
    SDL_Event event;
    bool open = true;
    if (!adoptedFullscreen_) {
        // A window opened filling the screen tells the engine so; one opened as a window
        // follows what the engine already asks for.
        if (fullscreen_) engine.SetFullscreen(true);
        adoptedFullscreen_ = true;
    }
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_RENDER_TARGETS_RESET || event.type == SDL_RENDER_DEVICE_RESET) scene_->InvalidateCaches();
        // Shown again, uncovered, resized: what the window holds is no longer known to be the last frame.
        if (event.type == SDL_WINDOWEVENT) {
            scene_->ForgetShownFrame();
            focus_.Handle(event, engine);
        }
        if (IsFullscreenKey(event)) {
            if (event.type == SDL_KEYDOWN && !event.key.repeat) engine.SetFullscreen(!engine.fullscreen());
            continue;
        }
        if (input_.Handle(event, in, mapping)) open = false;
    }
    FollowFullscreen(engine);
    if (!open) engine.Quit();
    return open;
}

bool FrontEnd::IsFullscreenKey(const SDL_Event& event) const {
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP) return false;
    const SDL_Keycode key = event.key.keysym.sym;
    if (key == SDLK_F11) return true;
    // Only the press of Alt+Enter: a release of Return must still reach the
    // game, or a Return held before Alt would stay held.
    return event.type == SDL_KEYDOWN && (key == SDLK_RETURN || key == SDLK_KP_ENTER) &&
           (event.key.keysym.mod & KMOD_ALT) != 0;
}

void FrontEnd::FollowFullscreen(engine::Engine& engine) {
    const bool want = engine.fullscreen();
    if (want == fullscreen_) return;
    if (!window_->SetFullscreen(want)) {
        // The display refused (some window managers do): stay as we are, and say so once per try.
        std::fprintf(stderr, "pillfall: cannot %s full screen (%s)\n", want ? "go" : "leave", SDL_GetError());
        engine.SetFullscreen(fullscreen_);
        return;
    }
    fullscreen_ = want;
    if (fullscreenChanged_) fullscreenChanged_(want);
}

void FrontEnd::Draw(const engine::Engine& engine) { scene_->Draw(engine, window_->CurrentViewport()); }

bool FrontEnd::DrawIfChanged(const engine::Engine& engine) {
    return scene_->DrawIfChanged(engine, window_->CurrentViewport());
}

void FrontEnd::Present() { SDL_RenderPresent(&window_->renderer()); }

bool FrontEnd::SaveScreenshot(const std::string& path, std::string* error) {
    const engine::Image image = window_->ReadPixels();
    if (image.empty()) {
        if (error) *error = std::string("cannot read the window's pixels (") + SDL_GetError() + ")";
        return false;
    }
    // The screen is opaque: no alpha channel to write, a quarter less to deflate.
    return WritePng(path, image, error, {.alpha = false});
}

}  // namespace sdl
