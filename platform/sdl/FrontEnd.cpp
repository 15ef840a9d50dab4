#include "platform/sdl/FrontEnd.h"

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
    SDL_Event event;
    bool open = true;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_RENDER_TARGETS_RESET || event.type == SDL_RENDER_DEVICE_RESET) scene_->InvalidateCaches();
        if (input_.Handle(event, in, mapping)) open = false;
    }
    if (!open) engine.Quit();
    return open;
}

void FrontEnd::Draw(const engine::Engine& engine) { scene_->Draw(engine, window_->CurrentViewport()); }

void FrontEnd::Present() { SDL_RenderPresent(&window_->renderer()); }

bool FrontEnd::SaveScreenshot(const std::string& path, std::string* error) {
    const engine::Image image = window_->ReadPixels();
    if (image.empty()) {
        if (error) *error = std::string("cannot read the window's pixels (") + SDL_GetError() + ")";
        return false;
    }
    return WritePng(path, image, error);
}

}  // namespace sdl
