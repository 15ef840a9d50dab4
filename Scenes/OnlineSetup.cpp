/*
 * Turns the app's settings and shared resources into the online side of the start scene. The
 * settings become service options, the options become a configuration holding factories, and the
 * online manager is configured with that, so the services themselves are made later by the factory
 * it was given. The social login gets a function that builds its screen on demand; that screen
 * asks the running online manager for its sign-in providers and lays out its buttons to suit.
 * Button handlers hold weak references to the screen and do nothing once it is gone.
 */
#include "Scenes/OnlineSetup.h"

#include "Assets/SpriteNames.h"
#include "Scenes/StartSceneWidgets.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/UiBuild.h"

namespace Scenes {
namespace {

namespace Names = Assets::SpriteNames;
namespace ui = engine::ui;

constexpr float kPanelWidth = 480;
constexpr float kPanelHeight = 300;
// The sign-in providers' buttons, when there are several to choose from.
constexpr size_t kMaxProviderButtons = 4;
// A provider's button is 64 high, so a row of 80 leaves a gap of 16 below it.
constexpr float kProviderRowHeight = 80;
// Light on the dark panel and on the teal buttons, like every text of the menu.
const engine::Color kInk = engine::Color::Rgba8(250, 247, 255);

// Gives the endpoint in the text form the service options take: "off", an address, or "embedded".
// Embedded leaves the switch and reaches the last line, as would a mode outside the listed ones.
std::string EndpointText(const engine::CloudEndpoint& e) {
    switch (e.mode) {
        case engine::CloudMode::Off: return "off";
        case engine::CloudMode::Url: return e.url;
        case engine::CloudMode::Embedded: break;
    }
    return "embedded";
}

// Fills the parent and wraps; a caller that needs one line or other margins changes the returned
// text, as ButtonCaption does.
ui::Text& Label(engine::Engine& e, engine::GameObject& parent, std::string text, float fontSize, bool bold) {
    ui::Text& t = ui::AddText(ui::MakeFill(e, "Label", &parent), std::move(text), fontSize, kInk, bold);
    t.wrap = true;
    return t;
}

ui::Button& MakeButton(engine::Engine& e, engine::GameObject& parent, const char* name, float x, float y,
                       float w = 190) {
    engine::GameObject& o = ui::MakeNode(e, name, &parent, x, y, w, 64);
    auto& img = ui::AddPicture(o, Names::ButtonNormal, Assets::kButtonSlice);
    auto& b = o.AddComponent<ui::Button>();
    b.targetGraphic = &img;
    b.sprites.hovered = std::string(Names::ButtonHovered);
    b.sprites.pressed = std::string(Names::ButtonPressed);
    b.sprites.disabled = std::string(Names::ButtonDisabled);
    return b;
}

// A caption on the face of a button, clear of its sides and of its lip.
void ButtonCaption(engine::Engine& e, ui::Button& button, std::string text) {
    ui::Text& t = Label(e, button.gameObject(), std::move(text), 26, true);
    // The face has room for one line, so the wrapping Label turned on goes off again. On a button
    // of 190 by 64 the margins below leave the caption 158 by 57.
    t.wrap = false;
    t.gameObject().GetComponent<ui::RectTransform>()->Stretch(16, 0, 16, 7);
}

}  // namespace

services::CloudServicesOptions CloudOptionsFor(const engine::Settings& settings, const std::string& dataFolder) {
    services::CloudServicesOptions o;
    o.dataFolder = dataFolder;
    o.endpoint = EndpointText(settings.cloudEndpoint);
    return o;
}

// Collects what the manager needs into one value. The order counts: tune runs after the defaults
// are set, so it can override them, and before the options are copied into the factory, after
// which changes to them would have no effect.
CloudManager::Config OnlineConfigFor(const GameResources& resources,
                                        std::function<void(services::CloudServicesOptions&)> tune) {
    CloudManager::Config config;
    services::CloudServicesOptions options = CloudOptionsFor(resources.settings, resources.dataFolder);
    if (resources.servicesInline) {
        options.workerThreads = 0;
        // A headless run steps faster than the wall: its embedded board keeps the game's time, so that a
        // level it plays takes as long there as it would in the window.
        options.embeddedClockSeconds = [] {
            // Asks for the current engine at each call and keeps no pointer, so a call with no
            // engine about gives 0 seconds.
            const engine::Engine* e = engine::Engine::CurrentOrNull();
            return e ? e->realtime() : 0.0;
        };
    }
    options.embeddedVerifier = resources.embeddedVerifier;
    if (tune) tune(options);
    // Captures its own copy of the options, so the factory may be called after this function has
    // returned.
    config.makeServices = [options](engine::MainThreadQueue& queue) {
        return std::make_unique<services::CloudServices>(options, queue);
    };
    config.makeProbe = [settings = resources.settings](const services::CloudServices* cloud) {
        return MakeConnectivityProbe(settings, cloud);
    };
    // Only a plain pointer goes along: the files must be kept alive by their owner for as long as
    // the manager uses them.
    config.files = resources.files.get();
    config.dataFolder = resources.dataFolder;
    config.savePassword = resources.settings.savePassword;
    config.watchRuns = resources.watchRuns;
    return config;
}

CloudManager& CreateOnlineManager(engine::Engine& engine, const GameResources& resources) {
    return CreateOnlineManager(engine, OnlineConfigFor(resources));
}

CloudManager& CreateOnlineManager(engine::Engine& engine, CloudManager::Config config) {
    // The batch lasts until the function returns, so both the creation and the configuring fall
    // inside it.
    engine::Engine::Batch batch(engine);
    auto& manager = engine.CreateObject("CloudManager").AddComponent<CloudManager>();
    manager.Configure(std::move(config));
    // The start screen's own stand-in picture for a player without a photo.
    manager._userMissingPhotoSprite = Names::Virus(2, 0);
    return manager;
}

SocialManager& CreateSocialLogin(engine::Engine& engine) {
    auto& social = engine.CreateObject("SocialManager").AddComponent<SocialManager>();
    // The screen is built when a login asks for it, not with the scene.
    social.showLoginScreen = [](engine::Engine& e) { return BuildSocialLoginScreen(e); };
    return social;
}

ConnectionManager& CreateConnectionManager(engine::Engine& engine, const GameResources& resources) {
    engine::Engine::Batch batch(engine);
    auto& probe = engine.CreateObject("ConnectionManager").AddComponent<ConnectionManager>();
    probe.pingAddress = resources.settings.pingAddress;
    return probe;
}

// Builds the screen in one batch and returns its component. The provider list is read once, here,
// and decides the panel's height and which buttons are made.
SocialLoginScreen* BuildSocialLoginScreen(engine::Engine& e) {
    engine::Engine::Batch batch(e);
    engine::GameObject& root = e.CreateObject("SocialLoginScreen");
    root.AddComponent<ui::Canvas>().sortingOrder = kSocialLoginSortingOrder;
    auto& screen = root.AddComponent<SocialLoginScreen>();

    engine::GameObject& backdrop = e.CreateObject("Backdrop", &root);
    backdrop.AddComponent<ui::RectTransform>().Stretch();
    // The menu's dialog backdrop: the sign-in screen under it does not show through.
    backdrop.AddComponent<ui::Image>(std::string(Names::StartBackdrop)).color = menu::BackdropTint();

    // Several sign-in providers: a button for each, one above the other, and Cancel below them.
    std::vector<std::string> providers;
    // With no online manager, or with its services not made, the list stays empty and the plain
    // Continue button is used.
    if (CloudManager* online = CloudManager::_instance.get())
        if (services::CloudServices* cloud = online->Services()) providers = cloud->Social().ProviderNames();
    // A single provider leaves nothing to choose, so it is treated like none: one Continue button
    // that names nobody.
    if (providers.size() < 2) providers.clear();
    // Providers after the fourth get no button, which keeps the panel's height bounded.
    if (providers.size() > kMaxProviderButtons) providers.resize(kMaxProviderButtons);
    // Three providers add 3 * 80 = 240, for a panel 540 high. It is anchored by its middle, so it
    // grows up and down alike.
    const float extra = providers.empty() ? 0 : static_cast<float>(providers.size()) * kProviderRowHeight;

    engine::GameObject& panel = e.CreateObject("Panel", &root);
    panel.AddComponent<ui::RectTransform>().SetAnchored({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, kPanelWidth,
                                                        kPanelHeight + extra);
    panel.AddComponent<ui::Image>(std::string(Names::Panel)).sliceBorder = Assets::kPanelSlice;
    // The title style of every dialog of the menu.
    Label(e, ui::MakeNode(e, "Title", &panel, 30, 30, kPanelWidth - 60, 50), "Social sign-in", 34, true).color =
        menu::Gold();
    Label(e, ui::MakeNode(e, "Question", &panel, 40, 88, kPanelWidth - 80, 90),
          "Pillfall would like your public profile: your name and picture.", 24, false);

    for (size_t i = 0; i < providers.size(); ++i) {
        const std::string button = "ContinueWith_" + providers[i];
        // The rows start at 190, 270, 350 and 430; each button is 400 wide, 40 in from the panel's
        // sides.
        ui::Button& with = MakeButton(e, panel, button.c_str(), 40, 190 + static_cast<float>(i) * kProviderRowHeight,
                                      kPanelWidth - 80);
        ButtonCaption(e, with, "Continue with " + providers[i]);
        // The name is copied into the handler, because the provider list is gone once this
        // function returns.
        with.onClick.AddListener([ref = engine::Ref<SocialLoginScreen>(&screen), name = providers[i]] {
            if (SocialLoginScreen* s = ref.get()) s->ContinueWith(name);
        });
    }
    if (providers.empty()) {
        ui::Button& go = MakeButton(e, panel, "ContinueButton", 40, 200);
        ButtonCaption(e, go, "Continue");
        go.onClick.AddListener([ref = engine::Ref<SocialLoginScreen>(&screen)] {
            if (SocialLoginScreen* s = ref.get()) s->Continue();
        });
    }
    // Beside Continue, Cancel starts at 480 - 230 = 250, 20 after Continue's right edge. Under a
    // provider list it is centred at 145 and moves down with the list: with two providers it
    // starts at 360, and the last row ends at 334.
    ui::Button& cancel = providers.empty() ? MakeButton(e, panel, "CancelButton", kPanelWidth - 230, 200)
                                           : MakeButton(e, panel, "CancelButton", (kPanelWidth - 190) / 2, 200 + extra);
    ButtonCaption(e, cancel, "Cancel");
    cancel.onClick.AddListener([ref = engine::Ref<SocialLoginScreen>(&screen)] {
        if (SocialLoginScreen* s = ref.get()) s->Cancel();
    });
    return &screen;
}

}  // namespace Scenes
