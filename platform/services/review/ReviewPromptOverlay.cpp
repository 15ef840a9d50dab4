/*
 * Builds the rating prompt as a small tree of UI objects, lights its stars and reports the outcome
 * through a handler. Show creates the root, the backdrop and the panel with its buttons; a click
 * on one of them calls Answer, which reports and then destroys the root. If the root goes some
 * other way, OnDestroy reports an empty answer instead. These paths share done_, which keeps the
 * handler to a single call.
 */
#include "platform/services/review/ReviewPromptOverlay.h"

#include <utility>

#include "platform/engine/Engine.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/Image.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/engine/ui/UiBuild.h"

namespace services {

namespace {

namespace ui = engine::ui;

// Several positions in Show and AddStars are fixed numbers that suit this panel size, so check
// them when changing it.
constexpr float kPanelWidth = 460;
constexpr float kPanelHeight = 400;
constexpr float kStarSize = 68;
constexpr float kStarGap = 8;
const engine::Color kPanelInk = engine::Color::Rgba8(246, 242, 255);  // on the dark panel
const engine::Color kStarInk = engine::Color::Rgba8(236, 170, 30);
// A star not chosen: quiet on the button, yet plain to see as a star.
const engine::Color kUnlitStarInk = engine::Color::Rgba8(150, 140, 170);
// The plain boxes of a look without sprites.
const engine::Color kPlainPanel = engine::Color::Rgba8(44, 48, 78);
const engine::Color kPlainButton = engine::Color::Rgba8(226, 230, 242);

ui::Text& Label(engine::Engine& e, engine::GameObject& parent, std::string text, float fontSize, bool bold,
                engine::Color ink) {
    ui::Text& t = ui::AddText(ui::MakeFill(e, "Label", &parent), std::move(text), fontSize, ink, bold);
    t.wrap = true;
    return t;
}

// The image is added first because the button needs it as its targetGraphic. Without a button
// sprite it is coloured as a plain box.
ui::Button& MakeButton(engine::Engine& e, const ReviewPromptLook& look, engine::GameObject& parent, const char* name,
                       float x, float y, float w, float h) {
    engine::GameObject& o = ui::MakeNode(e, name, &parent, x, y, w, h);
    auto& img = ui::AddPicture(o, look.button, look.buttonSlice);
    if (look.button.empty()) img.color = kPlainButton;
    auto& b = o.AddComponent<ui::Button>();
    b.targetGraphic = &img;
    b.sprites = look.buttonStates;
    return b;
}

void AddStars(engine::Engine& e, const ReviewPromptLook& look, engine::GameObject& panel, ReviewPromptOverlay& prompt) {
    // Five stars of 68 and four gaps of 8 make 372, which leaves (460 - 372) / 2 = 44 on each
    // side. The stars then start at 44, 120, 196, 272 and 348.
    const float row = ReviewAnswer::kMaxStars * kStarSize + (ReviewAnswer::kMaxStars - 1) * kStarGap;
    const float left = (kPanelWidth - row) / 2;
    for (int stars = 1; stars <= ReviewAnswer::kMaxStars; ++stars) {
        const float x = left + static_cast<float>(stars - 1) * (kStarSize + kStarGap);
        ui::Button& b = MakeButton(e, look, panel, "Star", x, 190, kStarSize, kStarSize);
        b.gameObject().name = "Star" + std::to_string(stars);
        ui::Text& ink = Label(e, b.gameObject(), "\u2605", 40, false, kUnlitStarInk);
        // AddStar takes the first free slot, so the stars have to be added in rising order for
        // slot and rating to match.
        prompt.AddStar(b, ink);
        // The Ref gives null once the prompt is gone, and a late click then does nothing. The
        // number is captured by value, so each button keeps its own rating.
        b.onClick.AddListener([ref = engine::Ref<ReviewPromptOverlay>(&prompt), stars] {
            if (ReviewPromptOverlay* p = ref.get()) p->Answer(ReviewAnswer::Rated(stars));
        });
    }
}

}  // namespace

ReviewPromptOverlay& ReviewPromptOverlay::Show(engine::Engine& e, const ReviewPromptLook& look, DoneHandler onDone) {
    engine::Engine::Batch batch(e);
    engine::GameObject& root = e.CreateObject(kObjectName);
    root.AddComponent<ui::Canvas>().sortingOrder = kSortingOrder;
    auto& prompt = root.AddComponent<ReviewPromptOverlay>();
    prompt.onDone_ = std::move(onDone);

    engine::GameObject& backdrop = e.CreateObject("Backdrop", &root);
    backdrop.AddComponent<ui::RectTransform>().Stretch();
    backdrop.AddComponent<ui::Image>(look.backdrop).color = look.backdropTint;

    engine::GameObject& panel = e.CreateObject("Panel", &root);
    panel.AddComponent<ui::RectTransform>().SetAnchored({0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, kPanelWidth, kPanelHeight);
    auto& panelImage = panel.AddComponent<ui::Image>(look.panel);
    panelImage.sliceBorder = look.panelSlice;
    if (look.panel.empty()) panelImage.color = kPlainPanel;

    Label(e, ui::MakeNode(e, "Title", &panel, 30, 34, kPanelWidth - 60, 50), "Enjoying Pillfall?", 34, true,
          look.titleInk);
    // The wording follows the device last used when the prompt opens and does not change
    // afterwards.
    Label(e, ui::MakeNode(e, "Question", &panel, 40, 94, kPanelWidth - 80, 80),
          ReviewPromptOverlay::Question(e.input().lastDevice()), 24, false, kPanelInk);
    AddStars(e, look, panel, prompt);

    // Centred in the panel: (460 - 220) / 2 = 120 on each side.
    ui::Button& later = MakeButton(e, look, panel, "NotNowButton", (kPanelWidth - 220) / 2, 296, 220, 64);
    Label(e, later.gameObject(), "Not now", 28, true, look.buttonInk);
    later.firstFocus = true;  // the keys arriving must not seem to choose a star
    later.onClick.AddListener([ref = engine::Ref<ReviewPromptOverlay>(&prompt)] {
        if (ReviewPromptOverlay* p = ref.get()) p->Answer(ReviewAnswer::Later());
    });
    return prompt;
}

// Picks the verb that fits the device. One that is neither touch, keyboard nor pad gets "click",
// as would a device added later.
std::string ReviewPromptOverlay::Question(engine::Input::Device device) {
    using Device = engine::Input::Device;
    const char* how = device == Device::Touch                           ? "tap"
                      : device == Device::Keyboard || device == Device::Pad ? "choose"
                                                                            : "click";
    return std::string("If you have a moment, ") + how + " a star to tell us how you like it.";
}

// The star and its text go to the same index, since Update pairs the two arrays by it. With no
// free slot the call does nothing.
void ReviewPromptOverlay::AddStar(ui::Selectable& star, ui::Text& ink) {
    for (size_t i = 0; i < stars_.size(); ++i) {
        if (stars_[i].get()) continue;
        stars_[i] = &star;
        starInk_[i] = &ink;
        return;
    }
}

// Lights the stars up to the one under the pointer or in focus: with the third hovered, lit is 3
// and slots 0 to 2 get the bright ink. If pointer and focus are on different stars, the higher one
// wins, as the loop keeps its last match.
void ReviewPromptOverlay::Update() {
    int lit = 0;
    for (size_t i = 0; i < stars_.size(); ++i) {
        const ui::Selectable* star = stars_[i].get();
        if (star && (star->isPointerInside() || star->hasFocus())) lit = static_cast<int>(i) + 1;
    }
    // The texts are recoloured only when the count has changed.
    if (lit == lit_) return;
    lit_ = lit;
    for (size_t i = 0; i < starInk_.size(); ++i)
        if (ui::Text* ink = starInk_[i].get()) ink->color = static_cast<int>(i) < lit ? kStarInk : kUnlitStarInk;
}

void ReviewPromptOverlay::Answer(const ReviewAnswer& answer) {
    // Ignores a second click that arrives before the object is gone.
    if (done_) return;
    // Has to come before Destroy: it sets done_, so OnDestroy does not report an empty answer on
    // top of this one.
    Finish(answer);
    engine().Destroy(&gameObject());
}

void ReviewPromptOverlay::OnDestroy() {
    // The object can go without an answer, with its scene for instance. The handler is still told,
    // so a task waiting on it does not stay open.
    if (!done_) Finish(std::nullopt);
}

void ReviewPromptOverlay::Finish(std::optional<ReviewAnswer> answer) {
    // Set before the handler runs, so a handler that leads back here, by destroying the prompt for
    // instance, causes no second report.
    done_ = true;
    if (onDone_) onDone_(std::move(answer));
}

}  // namespace services
