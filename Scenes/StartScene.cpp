/*
 * Builds the start scene in one pass: camera and event system, the controllers, three canvases,
 * and the UIManagerScript that runs the screens on them. A builder that lives only for this pass
 * makes the menu and dialogs one by one and stores in the controller's fields what it must show,
 * hide or read; presses go straight to handlers of the controller or another component. The order
 * counts: a SocialManager must exist before the screens that look for it, and the controller's
 * preferences must be set before the builder passes them on. CloudManager is looked up at each
 * use, so it may be absent.
 */
#include "Scenes/StartScene.h"

#include <string>

#include "Assets/SpriteAtlas.h"
#include "Assets/SpriteNames.h"
#include "Scenes/AudioSetup.h"
#include "Scenes/GameLevelScene.h"
#include "Scenes/LevelScreen.h"
#include "Scenes/OnlineSetup.h"
#include "Scenes/ReviewSetup.h"
#include "Scenes/SaveSetup.h"
#include "Scenes/StartSceneWidgets.h"
#include "Scenes/VersusDialogBuilder.h"
#include "Scripts/level_screen/LoadingTextAnimation.h"
#include "Scripts/online/CloudManager.h"
#include "Scripts/online/ScoreElement.h"
#include "Scenes/ControlsScreenBuilder.h"
#include "Scripts/playfield/ControlPreferences.h"
#include "Scripts/playfield/LevelSettingsManager.h"
#include "Scripts/review/RManager.h"
#include "Scripts/online/SocialManager.h"
#include "Scripts/start_screen/BusySpinner.h"
#include "Scripts/start_screen/HowToPlayControls.h"
#include "Scripts/start_screen/HowToPlayUIManager.h"
#include "Scripts/start_screen/RowStack.h"
#include "Scripts/start_screen/TitleAmbience.h"
#include "Scripts/start_screen/UIManagerScript.h"
#include "platform/engine/Camera.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/Canvas.h"
#include "platform/engine/ui/EventSystem.h"
#include "platform/engine/ui/ToggleGroup.h"
#include "platform/services/review/ReviewPromptOverlay.h"

namespace Scenes {
namespace {

namespace N = Assets::SpriteNames;
namespace ui = engine::ui;
using engine::Color;
using engine::GameObject;
using menu::ButtonStyle;
using menu::Kit;
using menu::kButtonHeight;
using menu::kSmallButtonHeight;

constexpr float kLoadingDotsSeconds = 0.45f;
// Above the social network's own screen, which a call may follow.
constexpr int kBusySortingOrder = kSocialLoginSortingOrder + 10;
constexpr float kRowHeight = 44;
// With the row height this gives a step of 48 from one row to the next.
constexpr float kRowSpacing = 4;

// Builds one screen or dialog after another onto the controller.
class StartSceneBuilder {
public:
    // Keeps a reference to the controller, whose fields it fills. The builder itself may go once
    // the scene is built, so handlers must capture the controller or other components and never
    // the builder.
    StartSceneBuilder(engine::Engine& e, UIManagerScript& controller) : kit_(e), ui_(controller) {}

    void Build(GameObject& canvas, GameObject& loadingCanvas);
    // The spinner of the player's online calls, on a canvas of its own.
    void WorkInProgress(GameObject& canvas);

private:
    // Ties a press to a member function. With no target the handler runs on the controller, which
    // is what T stands for unless the caller says otherwise.
    template <class T = UIManagerScript>
    ui::Button& Button(std::string name, GameObject* parent, const std::string& label, float x, float y, float w,
                       float h, void (T::*handler)(), ButtonStyle style = ButtonStyle::Primary, T* target = nullptr) {
        T& t = target ? *target : ui_;
        return kit_.Button(std::move(name), parent, label, x, y, w, h, ui::Bind(t, handler), style);
    }
    // An OK button at the foot of a result dialog.
    void OkButton(std::string name, GameObject* panel, float panelHeight, void (UIManagerScript::*handler)()) {
        // Centred in a dialog 476 wide: 118 + 240 + 118. It stands 28 above the foot whatever the
        // height, and is marked as the cancel button, since OK is the only way on from such a
        // dialog.
        Button(std::move(name), panel, "OK", 118, panelHeight - kButtonHeight - 28, 240, kButtonHeight, handler).cancel =
            true;
    }
    // A message dialog with a fixed text.
    engine::ObjectRef Message(const std::string& name, GameObject& canvas, const std::string& title,
                              const std::string& text, const std::string& okName,
                              void (UIManagerScript::*handler)());
    // A dialog whose text the controller sets.
    engine::ObjectRef Warning(const std::string& name, GameObject& canvas, const std::string& textName,
                              engine::Ref<ui::Text>& text, const std::string& okName,
                              void (UIManagerScript::*handler)());

    void Backdrop(GameObject& canvas);
    void MainMenu(GameObject& canvas);
    void Profile(GameObject& menu);
    void Loading(GameObject& canvas);
    void StageSettings(GameObject& canvas);
    void Settings(GameObject& canvas);
    void AudioRow(GameObject& panel, float y, bool music);
    void SignIn(GameObject& canvas);
    void LoginDialog(GameObject& panel);
    void RegisterDialog(GameObject& panel);
    void Scoreboard(GameObject& canvas);
    void Credits(GameObject& canvas);
    void HowToPlay(GameObject& canvas);
    void AccountSettings(GameObject& canvas);
    void ChangeDialogs(GameObject& canvas);
    engine::ObjectRef ChangeDialog(const std::string& name, GameObject& canvas, const std::string& title,
                                   const std::string& newName, const std::string& newHint,
                                   engine::Ref<ui::InputField>& newField, const std::string& confirmName,
                                   const std::string& confirmHint, engine::Ref<ui::InputField>& confirmField,
                                   bool password, const std::string& okName, void (UIManagerScript::*ok)(),
                                   const std::string& cancelName, void (UIManagerScript::*cancel)());
    void ResultDialogs(GameObject& canvas);
    void FieldLimits();
    void Ambience(GameObject& menu);

    Kit kit_;
    UIManagerScript& ui_;
    // Null until the menu has been built; Build needs it afterwards to list what covers the menu.
    TitleAmbience* ambience_ = nullptr;
};

// Makes the parts in drawing order, the backdrop first and the dialogs after the menu they cover.
// Two steps must stay at the end: the field limits need the controller's field references, and the
// list of covering screens needs the canvas to have all its children.
void StartSceneBuilder::Build(GameObject& canvas, GameObject& loadingCanvas) {
    Backdrop(canvas);
    MainMenu(canvas);
    StageSettings(canvas);
    // Takes the preferences from the controller, so they must have been set there before Build is
    // called.
    ui_.VersusUI = &BuildVersusDialog(kit_.engine(), canvas, ui_.preferences).gameObject();
    Settings(canvas);
    SignIn(canvas);
    // A screen of its own in the controller's set; nothing opens it yet.
    GameObject& userData = kit_.Stretched("UserDataUI", &canvas);
    userData.SetActive(false);
    ui_.UserDataUI = &userData;
    Scoreboard(canvas);
    Credits(canvas);
    HowToPlay(canvas);
    AccountSettings(canvas);
    ChangeDialogs(canvas);
    ResultDialogs(canvas);
    Loading(loadingCanvas);
    FieldLimits();
    // Every screen but the menu and the backdrop is drawn over the menu.
    if (ambience_) {
        for (GameObject* screen : canvas.transform().children())
            if (screen != ui_.StartUI.get() && screen->name != "Backdrop") ambience_->coveredBy.emplace_back(screen);
        // The loading overlay is on another canvas, so the loop over this one's children does not
        // meet it and it is added by hand.
        ambience_->coveredBy.push_back(ui_.LoadingUI);
        // The review prompt is listed by its object name and not by a reference, so it need not
        // exist at this point.
        ambience_->overlays.emplace_back(services::ReviewPromptOverlay::kObjectName);
    }
}

// Each entry takes what a person may type there and what the service then
// accepts whole: an address up to the 254 bytes mail allows (the service takes
// ASCII addresses only, so a code point is a byte), a password that fits the
// service's 4096 bytes at four bytes a code point, a user name that fits its
// 256 bytes likewise, and the mail's code with room for stray spaces.
void StartSceneBuilder::FieldLimits() {
    // Each entry points at one of the controller's references, not at the field itself, so a field
    // that was never built shows as an empty reference and is skipped. This has to run after the
    // dialogs are made; earlier, the references would be empty and no limit would be set. A new
    // input field needs its own entry here.
    const std::pair<engine::Ref<ui::InputField>*, int> limits[] = {
        {&ui_.emailLoginField, kEmailFieldLimit},        {&ui_.emailRegisterField, kEmailFieldLimit},
        {&ui_.newemailField, kEmailFieldLimit},          {&ui_.confirmemailField, kEmailFieldLimit},
        {&ui_.passwordLoginField, kPasswordFieldLimit},  {&ui_.passwordRegisterField, kPasswordFieldLimit},
        {&ui_.passwordRegisterVerifyField, kPasswordFieldLimit},
        {&ui_.newPasswordField, kPasswordFieldLimit},    {&ui_.confirmPasswordField, kPasswordFieldLimit},
        {&ui_.resetPasswordField, kPasswordFieldLimit},  {&ui_.resetPasswordVerifyField, kPasswordFieldLimit},
        {&ui_.usernameRegisterField, kUserNameFieldLimit}, {&ui_.newUserNameField, kUserNameFieldLimit},
        {&ui_.confirmUsernameField, kUserNameFieldLimit}, {&ui_.resetCodeField, kResetCodeFieldLimit},
    };
    for (const auto& [field, limit] : limits)
        if (*field) (*field)->characterLimit = limit;
}

// Over every dialog and the social network's screen while a call the player
// started runs; hidden otherwise.
void StartSceneBuilder::WorkInProgress(GameObject& canvas) {
    // The component sits on the canvas and not on the cover, which starts hidden: what decides
    // when to show the cover must not be switched off with it.
    auto& spinner = canvas.AddComponent<BusySpinner>();
    GameObject& cover = kit_.Stretched("WorkInProgress", &canvas);
    auto& veil = kit_.Picture(cover, "");
    veil.color = Color::Rgba8(10, 5, 25, 110);  // takes the pointer: no second press
    GameObject& panel = kit_.Node("Panel", &cover, 130, 400, 280, 150);
    kit_.Picture(panel, N::Panel, Assets::kPanelSlice);
    // Centred in the panel: 108 + 64 + 108 = 280.
    auto& wheel = kit_.Sprite("Spinner", &panel, N::Spinner(0), 108, 20, 64, 64);
    kit_.Label("Caption", &panel, "Please wait", 0, 92, 280, 40, 24, ui::HorizontalAlign::Center, true);
    // Inactive ones count too. Without a SocialManager there is no login to cancel, so no cancel
    // panel is made and the spinner's _social stays null.
    auto* social = kit_.engine().FindObjectOfType<SocialManager>(true);
    if (social) {
        // Under the spinner's panel, in a panel of its own: shown only while the login waits on the browser.
        GameObject& cancelPanel = kit_.Node("CancelPanel", &cover, 130, 562, 280, 96);
        kit_.Picture(cancelPanel, N::Panel, Assets::kPanelSlice);
        kit_.Button("CancelSignIn", &cancelPanel, "Cancel", 30, 16, 220, kSmallButtonHeight,
                    ui::Bind(*social, &SocialManager::CancelLogin), ButtonStyle::Secondary);
        // Hidden separately from the cover, so that the cover can be up without it.
        cancelPanel.SetActive(false);
        spinner._cancel = &cancelPanel;
    }
    cover.SetActive(false);
    spinner._cover = &cover;
    spinner._spinner = &wheel;
    spinner._veil = &veil;
    // The names go in frame by frame, beginning with the one the wheel already shows, so the
    // list's order is the animation's order.
    for (int f = 0; f < Assets::kSpinnerFrames; ++f) spinner._frames.push_back(N::Spinner(f));
    spinner._social = social;
}

void StartSceneBuilder::Backdrop(GameObject& canvas) {
    auto& back = kit_.Picture(kit_.Stretched("Backdrop", &canvas), N::StartBackdrop);
    // The backdrop is only a picture; with this off it does not take the pointer. The loading
    // overlay uses the same picture and leaves it on.
    back.raycastTarget = false;
}

void StartSceneBuilder::MainMenu(GameObject& canvas) {
    GameObject& menu = kit_.Stretched("StartUI", &canvas);
    ui_.StartUI = &menu;
    menu.SetActive(false);  // the loading overlay gives way to it
    kit_.Sprite("TitleLogo", &menu, N::TitleLogo, 30, 56, 480, 150);
    Profile(menu);

    // A hidden button takes no row, so the column never shows a hole. Resume
    // comes in under Play when the resume check finds a saved game, which is
    // mostly while the loading overlay still covers the menu; Scoreboard comes
    // last, at the column's foot, where nothing below it moves.
    GameObject& column = kit_.Node("MainButtons", &menu, 90, 372, 360, 560);
    // The stack gives the buttons their places, which is why they are all made at 0, 0 and only
    // their sizes count. With all seven showing, the column needs 88 + 6 * 66 + 6 * 12 = 556 of
    // its 560 units, so one more button would not fit.
    column.AddComponent<RowStack>().spacing = 12;
    const float w = 360, h = 66;
    auto& play = Button("OpenStageSettingsUI", &column, "Play", 0, 0, w, 88, &UIManagerScript::OpenStageSettingsUI);
    play.firstFocus = true;
    ui_.PlayButton = &play.gameObject();
    auto& resume = Button("Resume", &column, "Resume", 0, 0, w, h, &UIManagerScript::Resume);
    ui_.ResumeButton = &resume.gameObject();
    // It comes into view through ShowResumeButton, which the save controller's showResume calls
    // when it has an answer.
    resume.gameObject().SetActive(false);
    // The dialog is built after the menu, so that it draws over it.
    auto& versus = kit_.Button("OpenVersusUI", &column, "Versus", 0, 0, w, h,
                               [&controller = ui_] {
                                   // VersusUI is still empty while the menu is being built, so the
                                   // dialog is looked up at the press. The capture refers to the
                                   // controller itself, not to the builder's member, and so stays
                                   // good after the builder has gone. With no dialog, or an object
                                   // without the component, a press does nothing.
                                   engine::GameObject* dialog = controller.VersusUI.get();
                                   if (VersusDialog* d = dialog ? dialog->GetComponent<VersusDialog>() : nullptr) d->Open();
                               },
                               ButtonStyle::Secondary);
#ifdef __EMSCRIPTEN__
    // The page's frame loop cannot lend its canvas to a match yet: no entry that would start nothing.
    versus.gameObject().SetActive(false);
#else
    (void)versus;
#endif
    Button("OpenHowToPlayUI", &column, "How to play", 0, 0, w, h, &UIManagerScript::OpenHowToPlayUI,
           ButtonStyle::Secondary);
    Button("OpenSettingsUI", &column, "Settings", 0, 0, w, h, &UIManagerScript::OpenSettingsUI, ButtonStyle::Secondary);
    Button("OpenCreditsUI", &column, "Credits", 0, 0, w, h, &UIManagerScript::OpenCreditsUI, ButtonStyle::Secondary);
    // Last, so that its empty row while nobody is signed in is only the column's foot.
    auto& board = Button("ScoreboardScreen", &column, "Scoreboard", 0, 0, w, h, &UIManagerScript::ScoreboardScreen,
                         ButtonStyle::Secondary);
    // The reference is kept so that the button can be shown later; it starts out hidden, like
    // Resume.
    ui_.ScoreboardButton = &board.gameObject();
    board.gameObject().SetActive(false);
    Ambience(menu);
}

// Pills drift up the margins beside the buttons and viruses sit at the edges.
// Part of the menu, so they move only while it shows, and in front of the rest
// of it: the still menu behind them is then drawn as one kept picture and a
// step redraws little more than the pieces. The margins keep them off the buttons.
void StartSceneBuilder::Ambience(GameObject& menu) {
    GameObject& layer = kit_.Stretched("TitleAmbience", &menu);
    auto& ambience = layer.AddComponent<TitleAmbience>();
    // Remembered so that Build can add the covering screens later, when they exist.
    ambience_ = &ambience;
    ambience.preferences = ui_.preferences;
    // One drifting pill: x and y are its place on the canvas, left and right pick the picture of
    // its two halves, and the movement values are passed on to the piece unchanged.
    struct Pill {
        float x, y, rise, sway, period;
        int left, right;
        float alpha;
    };
    // The pills are 48 wide, so those on the left end at 62 and 66 and those on the right start at
    // 478 and 480. The buttons' column runs from 90 to 450, which leaves at least 24 units between
    // them for the sway of 6 to 8. A pill moved inward or given a wider sway must still keep clear
    // of the column.
    const Pill pills[] = {
        {14, 900, 14, 8, 7, 1, 2, 0.6f}, {478, 640, 11, 8, 9, 2, 3, 0.6f}, {18, 420, 9, 6, 11, 3, 1, 0.55f},
        {480, 120, 13, 7, 8, 1, 1, 0.55f},
    };
    for (const Pill& p : pills) {
        auto& img = kit_.Sprite("DriftingPill", &layer, N::WholePill(p.left, p.right), p.x, p.y, 48, 24);
        img.color.a = p.alpha;
        TitleAmbience::Piece piece;
        // Only the drifting pieces are given a rect and movement values; the viruses further down
        // get frames instead.
        piece.rect = img.gameObject().GetComponent<ui::RectTransform>();
        piece.image = &img;
        piece.x = p.x;
        piece.y = p.y;
        piece.rise = p.rise;
        piece.sway = p.sway;
        piece.swayPeriod = p.period;
        ambience.pieces.push_back(std::move(piece));
    }
    struct Germ {
        float x, y;
        int colour, blinkSteps, blinkPhase;
    };
    // Each virus has its own blinkSteps and blinkPhase, so that the four do not blink in step.
    const Germ germs[] = {{6, 250, 1, 36, 0}, {486, 300, 2, 44, 13}, {16, 760, 3, 52, 29}, {480, 860, 5, 40, 7}};
    for (const Germ& g : germs) {
        auto& img = kit_.Sprite("BlinkingVirus", &layer, N::Virus(g.colour, 0), g.x, g.y, 48, 48);
        img.color.a = 0.7f;
        // No rect is set, since these pieces stay where they are. The image starts on frame 0,
        // which is also the first name in the list of frames.
        TitleAmbience::Piece piece;
        piece.image = &img;
        for (int f = 0; f < Assets::kVirusFrames; ++f) piece.frames.push_back(N::Virus(g.colour, f));
        piece.blinkSteps = g.blinkSteps;
        piece.blinkPhase = g.blinkPhase;
        ambience.pieces.push_back(std::move(piece));
    }
}

// Makes two panels in the very same place, 480 by 124 at (30, 222): one for a player who is signed
// out, one for a signed-in player. Only the first is active at the start, and whoever switches
// them must hide one when showing the other, or they are drawn on top of each other.
void StartSceneBuilder::Profile(GameObject& menu) {
    GameObject& signedOut = kit_.Node("ButtonsWhenSignedOutUI", &menu, 30, 222, 480, 124);
    ui_.ButtonsWhenSignedOutUI = &signedOut;
    kit_.Picture(signedOut, N::Panel, Assets::kPanelSlice);
    kit_.Label("Hint", &signedOut, "Keep your best score and saved game", 0, 12, 480, 36, 21).color = menu::SoftInk();
    // The Settings screen has a button with the same handler. The suffix keeps the two object
    // names apart, so that a search by name finds the one that was meant.
    Button("OpenRegisterEmailUIScreen_2", &signedOut, "Sign in", 100, 50, 280, kSmallButtonHeight,
           &UIManagerScript::OpenRegisterEmailUIScreen, ButtonStyle::Secondary);

    GameObject& signedIn = kit_.Node("UserDataWhenSignedInUI", &menu, 30, 222, 480, 124);
    ui_.UserDataWhenSignedInUI = &signedIn;
    signedIn.SetActive(false);
    kit_.Picture(signedIn, N::Panel, Assets::kPanelSlice);
    // Shows the same virus picture that the online manager is given for a player without a photo,
    // so the place is filled before a photo arrives.
    auto& photo = kit_.Sprite("userPhoto", &signedIn, N::Virus(2, 0), 18, 18, 88, 88);
    ui_.userPhoto = &photo;
    auto& name = kit_.Label("usernameField", &signedIn, "", 122, 16, 186, 44, 28, ui::HorizontalAlign::Left, true);
    // The name's box ends at 122 + 186 = 308 and the buttons start at 318; clipping keeps a long
    // name from running under them.
    name.clipToRect = true;
    ui_.usernameField = &name;
    kit_.Label("BestLabel", &signedIn, "BEST", 122, 66, 70, 40, 20, ui::HorizontalAlign::Left, true).color =
        menu::SoftInk();
    auto& best = kit_.Label("highScoreField", &signedIn, "0", 186, 64, 124, 44, 30, ui::HorizontalAlign::Left, true);
    best.color = menu::Gold();
    ui_.highScoreField = &best;
    // Empty until there is something to tell. Its line ends at 98 + 22 = 120, just inside the
    // panel's 124.
    auto& versus = kit_.Label("versusField", &signedIn, "", 122, 98, 190, 22, 15, ui::HorizontalAlign::Left);
    versus.color = menu::SoftInk();
    ui_.versusField = &versus;
    auto& account = Button("OpenAccountSettingsUI", &signedIn, "Account", 318, 14, 148, 46,
                           &UIManagerScript::OpenAccountSettingsUI);
    ui_.AccSettingsButton = &account.gameObject();
    Button("SignOutButton", &signedIn, "Sign out", 318, 66, 148, 46, &UIManagerScript::SignOutButton,
           ButtonStyle::Secondary);
}

// Unlike the screens on the main canvas, this one is left active, so the scene opens with it on
// view while the menu is still hidden.
void StartSceneBuilder::Loading(GameObject& canvas) {
    GameObject& loading = kit_.Stretched("LoadingUI", &canvas);
    ui_.LoadingUI = &loading;
    kit_.Picture(loading, N::StartBackdrop);  // takes the pointer: nothing behind it can be pressed
    kit_.Sprite("TitleLogo", &loading, N::TitleLogo, 30, 300, 480, 150);
    // Aligned to the left so that the word stays where it is when the number of dots after it
    // changes; centred text would shift with each one.
    auto& caption = kit_.Label("LoadingText", &loading, "Loading.", 200, 500, 200, 50, 32, ui::HorizontalAlign::Left,
                               true);
    caption.gameObject().AddComponent<LoadingTextAnimation>()._amimationSpeed = kLoadingDotsSeconds;
    // The three stand at 186, 250 and 314. The last ends at 354, so the row is centred on 270, the
    // middle of the canvas.
    for (int c = 1; c <= 3; ++c)
        kit_.Sprite("Virus", &loading, N::Virus(c, 0), 186 + static_cast<float>(c - 1) * 64, 580, 40, 40);
}

// Builds the new-game dialog: the virus level with its two digits, the speed, the six-colour
// switch, and Back and Start. Starting values are set without raising events, so the controller's
// handlers run only on later changes and not during the build.
void StartSceneBuilder::StageSettings(GameObject& canvas) {
    const float height = 664;
    const menu::Frame f = kit_.Dialog("StageSettingsUI", &canvas, "New game", height);
    ui_.StageSettingsUI = f.root;
    f.root->SetActive(false);
    GameObject& panel = *f.panel;
    const float w = 476;

    kit_.Label("VirusLevelLabel", &panel, "VIRUS LEVEL", 0, 86, w, 32, 22, ui::HorizontalAlign::Center, true).color =
        menu::SoftInk();
    // The box runs from 172 to 304 and the digits from 192 to 234 and from 242 to 284, so both are
    // centred on 238, the middle of the panel. The box gives up its picture's proportions to fill
    // 132 by 88.
    kit_.Sprite("DigitsBox", &panel, N::PreviewBox, w / 2 - 66, 122, 132, 88).preserveAspect = false;
    auto& tens = kit_.Sprite("_firstVirusLevelNumber", &panel, N::HudDigit(0), w / 2 - 46, 132, 42, 69);
    auto& units = kit_.Sprite("_secondVirusLevelNumber", &panel, N::HudDigit(0), w / 2 + 4, 132, 42, 69);
    ui_._firstVirusLevelNumber = &tens;
    ui_._secondVirusLevelNumber = &units;
    // The level goes from 0 to 20, so two digits are enough to show it. A range past 99 would need
    // a third picture.
    auto& level = kit_.Slider("VirusLevelBar", &panel, 36, 222, w - 72, 0, 20, true);
    level.onValueChanged.AddListener(ui::Bind(ui_, &UIManagerScript::ChangeVirusLevelNumbers));
    ui_.VirusLevelBar = &level;

    kit_.Label("SpeedLabel", &panel, "SPEED", 0, 292, w, 32, 22, ui::HorizontalAlign::Center, true).color =
        menu::SoftInk();
    // Has no size because it draws nothing: it only carries the group. The toggles are children of
    // the panel and join the group by reference.
    GameObject& group = kit_.Node("SpeedGroup", &panel, 0, 0, 0, 0);
    auto& speeds = group.AddComponent<ui::ToggleGroup>();
    const char* names[] = {"_lowSpeedToggle", "_midSpeedToggle", "_highSpeedToggle"};
    const char* labels[] = {"Low", "Medium", "High"};
    // The three arrays are read with the same index, so name, label and controller field must stay
    // in the same order. The pointers let the loop fill the controller's references.
    engine::Ref<ui::Toggle>* fields[] = {&ui_._lowSpeedToggle, &ui_._midSpeedToggle, &ui_._highSpeedToggle};
    for (int i = 0; i < 3; ++i) {
        // The choices start at 30, 173 and 316, and the last ends at 446, which leaves 30 at the
        // right as at the left.
        auto& t = kit_.Choice(names[i], &panel, labels[i], 30 + static_cast<float>(i) * 143, 330, 130, 64);
        t.SetGroup(&speeds);
        // Index 1 makes Medium the starting speed. It is set silently and before the listener is
        // added, so OnSpeedChange does not run for it.
        t.SetIsOnWithoutNotify(i == 1);
        t.onValueChanged.AddListener(ui::Bind(ui_, &UIManagerScript::OnSpeedChange));
        *fields[i] = &t;
    }

    kit_.Label("SixColoursLabel", &panel, "SIX COLOURS", 36, 426, 240, 48, 22, ui::HorizontalAlign::Left, true).color =
        menu::SoftInk();
    // Its right edge stands 36 in from the panel's, the same margin the label has on the left: 476
    // - 36 - 96 = 344, and 344 + 96 = 440.
    auto& six = kit_.Switch("_6TypesEnabler", &panel, w - 36 - 96, 426, false);
    six.onValueChanged.AddListener(ui::Bind(ui_, &UIManagerScript::Change6TypesSprite));
    ui_._6TypesEnabler = &six;
    // The controller gets both picture names because the switch has one image, which has to be
    // exchanged when its state changes.
    ui_._6TypesOnSprite = std::string(N::ToggleOn);
    ui_._6TypesOffSprite = std::string(N::ToggleOff);
    for (int c = 1; c <= 6; ++c)
        kit_.Sprite("Virus", &panel, N::Virus(c, 0), 62 + static_cast<float>(c - 1) * 60, 492, 44, 44);

    Button("CloseStageSettingsUI", &panel, "Back", 28, height - kButtonHeight - 30, 170, kButtonHeight,
           &UIManagerScript::CloseStageSettingsUI, ButtonStyle::Secondary).cancel = true;
    Button("GetSettingsAndLoadLevel", &panel, "Start", 214, height - kButtonHeight - 30, 234, kButtonHeight,
           &UIManagerScript::GetSettingsAndLoadLevel);

    // The controller has a field for each digit instead of a list, so each is filled by its own
    // line. Both digit pictures above start on 0, in agreement with the bar's low end.
    ui_.Number0 = N::HudDigit(0);
    ui_.Number1 = N::HudDigit(1);
    ui_.Number2 = N::HudDigit(2);
    ui_.Number3 = N::HudDigit(3);
    ui_.Number4 = N::HudDigit(4);
    ui_.Number5 = N::HudDigit(5);
    ui_.Number6 = N::HudDigit(6);
    ui_.Number7 = N::HudDigit(7);
    ui_.Number8 = N::HudDigit(8);
    ui_.Number9 = N::HudDigit(9);
}

// Builds the settings screen: an audio row each for music and sound, the account button, the links
// to other screens, and the two switches for full screen and reduced motion. The controls screen
// is made here too, because the two hand the view to each other.
void StartSceneBuilder::Settings(GameObject& canvas) {
    const menu::Frame f = kit_.Screen("SettingstUI", &canvas, "Settings", 130, 790);
    ui_.SettingstUI = f.root;
    f.root->SetActive(false);
    GameObject& panel = *f.panel;
    ui_._musicSoundsOnSprite = std::string(N::ToggleOn);
    ui_._musicSoundsOffSprite = std::string(N::ToggleOff);
    AudioRow(panel, 20, true);
    AudioRow(panel, 150, false);
    ui_.SettingsSignInButton = &Button("OpenRegisterEmailUIScreen", &panel, "Sign in or register", 40, 290, 412,
                                       kButtonHeight, &UIManagerScript::OpenRegisterEmailUIScreen)
                                    .gameObject();
    // Takes the same place as the sign-in button above. It starts hidden to match a player who is
    // signed out; the two must never be active together, or the one on top would take the presses
    // for both.
    ui_.SettingsAccountButton = &Button("OpenAccountSettingsUI_2", &panel, "Account settings", 40, 290, 412,
                                        kButtonHeight, &UIManagerScript::OpenAccountSettingsUI)
                                     .gameObject();
    ui_.SettingsAccountButton->SetActive(false);
    // Controls opens over Settings and gives it back.
    ControlsScreen& controls = BuildControlsScreen(kit_.engine(), canvas, ui_.preferences);
    const engine::ObjectRef settings(f.root);
    // Held by a reference that can turn empty, so closing Controls after Settings has been
    // destroyed does nothing.
    controls.onClosed = [settings] {
        if (GameObject* s = settings.get()) s->SetActive(true);
    };
    kit_.Button("OpenControlsUI", &panel, "Controls", 40, 382, 136, kSmallButtonHeight,
                [settings, screen = engine::Ref<ControlsScreen>(&controls)] {
                    // Settings is hidden before Controls opens, and onClosed above brings it back.
                    // Both sides are checked, as either may be gone by the time of the press.
                    if (GameObject* s = settings.get()) s->SetActive(false);
                    if (ControlsScreen* c = screen.get()) c->Open();
                },
                ButtonStyle::Secondary);
    Button("OpenCreditsUI_2", &panel, "Credits", 186, 382, 130, kSmallButtonHeight, &UIManagerScript::OpenCreditsUI,
           ButtonStyle::Secondary);
    Button("PrivacyPolicyButton", &panel, "Privacy", 326, 382, 126, kSmallButtonHeight,
           &UIManagerScript::PrivacyPolicyButton, ButtonStyle::Secondary);
    kit_.Label("FullscreenLabel", &panel, "Full screen", 40, 446, 300, 54, 30, ui::HorizontalAlign::Left, true);
    // Built in the off state; the listener is added afterwards, so building it does not ask for a
    // change of the window.
    auto& full = kit_.Switch("_fullscreenEnabler", &panel, 368, 449, false);
    full.onValueChanged.AddListener(ui::Bind(ui_, &UIManagerScript::ChangeFullscreenSetting));
    ui_._fullscreenEnabler = &full;
    kit_.Label("ReduceMotionLabel", &panel, "Reduce motion", 40, 502, 300, 54, 30, ui::HorizontalAlign::Left, true);
    auto& still = kit_.Switch("_reduceMotionEnabler", &panel, 368, 505, false);
    still.onValueChanged.AddListener(ui::Bind(ui_, &UIManagerScript::ChangeReduceMotionSetting));
    ui_._reduceMotionEnabler = &still;
    Button("CloseSettingsUI", &panel, "Back", 90, 660 - kButtonHeight - 18, 312, kButtonHeight,
           &UIManagerScript::CloseSettingsUI, ButtonStyle::Secondary)
        .cancel = true;
}

// Builds one row for either music or sound: icon, label and switch on one line, the slider 76
// below. The flag picks names, pictures, handlers and the controller's fields, so each choice on
// it must name the matching pair. The rows are called for at 20 and 150, so their sliders land at
// 96 and 226.
void StartSceneBuilder::AudioRow(GameObject& panel, float y, bool music) {
    kit_.Sprite(music ? "MusicIcon" : "SoundIcon", &panel, music ? N::MusicOn : N::SoundOn, 28, y, 60, 60);
    kit_.Label(music ? "MusicLabel" : "SoundLabel", &panel, music ? "Music" : "Sound", 104, y, 200, 60, 30,
               ui::HorizontalAlign::Left, true);
    auto& toggle = kit_.Switch(music ? "_musicEnabler" : "_soundsEnabler", &panel, 368, y + 6, true);
    // Both handlers have the same signature, so the flag can choose between them before the
    // binding is made.
    toggle.onValueChanged.AddListener(
        ui::Bind(ui_, music ? &UIManagerScript::ChangeMusicSetting : &UIManagerScript::ChangeSoundSetting));
    auto& slider = kit_.Slider(music ? "_musicVolSlider" : "_SoundsVolSlider", &panel, 100, y + 76, 364,
                               UIManagerScript::kMutedSliderValue, 1, false);
    // Full volume to begin with, set silently: a change event here would report a volume the
    // player never chose. The low end of the range is the controller's own muted value, so the two
    // cannot drift apart.
    slider.SetValueWithoutNotify(1);
    slider.onValueChanged.AddListener(
        ui::Bind(ui_, music ? &UIManagerScript::MusicVolumeChange : &UIManagerScript::SoundsVolumeChange));
    (music ? ui_._musicEnabler : ui_._soundsEnabler) = &toggle;
    (music ? ui_._musicVolSlider : ui_._SoundsVolSlider) = &slider;
}

// One screen with two forms laid over each other on the same panel: signing in, which shows first,
// and registering, which starts hidden. Their own buttons switch between them.
void StartSceneBuilder::SignIn(GameObject& canvas) {
    const menu::Frame f = kit_.Screen("RegisterEmailUI", &canvas, "Your account", 130, 760);
    ui_.RegisterEmailUI = f.root;
    f.root->SetActive(false);
    LoginDialog(*f.panel);
    RegisterDialog(*f.panel);
    // Belongs to the screen's root and not to either form, so it stays in view whichever of them
    // is showing.
    Button("CloseRegisterEmailUIScreen", f.root, "Back", 114, 790, 312, kButtonHeight,
           &UIManagerScript::CloseRegisterEmailUIScreen, ButtonStyle::Secondary).cancel = true;
}

// The parts have fixed places, so leaving one out does not move the others. The controller reads
// the address and the password through the two references set here.
void StartSceneBuilder::LoginDialog(GameObject& panel) {
    GameObject& d = kit_.Stretched("LoginDialogUI", &panel);
    ui_.LoginDialogUI = &d;
    kit_.Label("Heading", &d, "Sign in with e-mail", 0, 26, 492, 44, 28, ui::HorizontalAlign::Center, true);
    ui_.emailLoginField = &kit_.Field("emailLoginField", &d, "E-mail", 32, 90, 428, false);
    ui_.passwordLoginField = &kit_.Field("passwordLoginField", &d, "Password", 32, 170, 428, true);
    Button("LoginButton", &d, "Sign in", 32, 260, 428, kButtonHeight, &UIManagerScript::LoginButton).formDefault = true;
    Button("OpenResetPasswordUI", &d, "Forgot your password?", 32, 352, 428, kSmallButtonHeight,
           &UIManagerScript::OpenResetPasswordUI, ButtonStyle::Secondary);
    // The social network's sign-in lives with the scene's social kit component.
    if (auto* social = kit_.engine().FindObjectOfType<SocialManager>(true)) {
        // Bound to the SocialManager directly, without going through the controller. The manager
        // must exist by now: one made later would get no button, and the space between 428 and 500
        // would stay empty.
        kit_.Button("SocialSignIn", &d, "Sign in with a social account", 32, 428, 428, kSmallButtonHeight,
                    ui::Bind(*social, &SocialManager::SocialSignIn), ButtonStyle::Secondary);
    }
    kit_.Label("NewHere", &d, "New here?", 0, 500, 492, 36, 22).color = menu::SoftInk();
    Button("OpenRegisterDialog", &d, "Create an account", 32, 540, 428, kSmallButtonHeight,
           &UIManagerScript::OpenRegisterDialog, ButtonStyle::Secondary);
}

// Four fields in steps of 76, from 84 to 312, against steps of 80 for the two on the sign-in form,
// so that the extra fields and both buttons fit the same panel.
void StartSceneBuilder::RegisterDialog(GameObject& panel) {
    GameObject& d = kit_.Stretched("RegisterDialogUI", &panel);
    ui_.RegisterDialogUI = &d;
    d.SetActive(false);
    kit_.Label("Heading", &d, "Create an account", 0, 26, 492, 44, 28, ui::HorizontalAlign::Center, true);
    ui_.usernameRegisterField = &kit_.Field("usernameRegisterField", &d, "User name", 32, 84, 428, false);
    ui_.emailRegisterField = &kit_.Field("emailRegisterField", &d, "E-mail", 32, 160, 428, false);
    ui_.passwordRegisterField = &kit_.Field("passwordRegisterField", &d, "Password", 32, 236, 428, true);
    ui_.passwordRegisterVerifyField =
        &kit_.Field("passwordRegisterVerifyField", &d, "Repeat password", 32, 312, 428, true);
    Button("RegisterButton", &d, "Create account", 32, 398, 428, kButtonHeight, &UIManagerScript::RegisterButton).formDefault = true;
    Button("ReturnFromRegisterToLoginDialog", &d, "I already have an account", 32, 490, 428, kSmallButtonHeight,
           &UIManagerScript::ReturnFromRegisterToLoginDialog, ButtonStyle::Secondary);
}

// Each row of the board is a copy of this template. Thirteen rows (ten
// players, a gap, the player's own row and the closing gap) fit the list.
engine::TemplateRef ScoreRowTemplate() {
    // The function captures nothing and makes its own kit from the root's engine, so it can run
    // when the builder that asked for the template has gone.
    return engine::MakeTemplate("ScoreElement", [](GameObject& root) {
        Kit kit(root.engine());
        // As wide as the list on the scoreboard, 460, so the columns below can be measured from
        // the list's left edge.
        root.AddComponent<ui::RectTransform>().SetTopLeft(0, 0, 460, kRowHeight);
        auto& row = root.AddComponent<ScoreElement>();
        // The online manager is looked up at the press, so a row holds no pointer to it and a
        // press without one does nothing.
        row.watchRun = [](const std::string& uid) {
            if (CloudManager* online = CloudManager::_instance.get()) online->WatchBestRun(uid);
        };
        // Holds what any ranked player's row needs: background, rank and photo. The gap's ellipsis
        // is its sibling and not its child, so one can be hidden while the other shows.
        GameObject& player = kit.Stretched("PlayerLook", &root);
        auto& back = kit.Picture(player, "");
        back.color = Color::Rgba8(255, 255, 255, 22);
        back.raycastTarget = false;
        auto& number = kit.Label("numberText", &player, "", 6, 0, 62, kRowHeight, 22, ui::HorizontalAlign::Right, true);
        number.color = menu::Gold();
        // A square of 44 - 8 = 36, with 4 free above and below.
        GameObject& portrait = kit.Node("portraitField", &player, 80, 4, kRowHeight - 8, kRowHeight - 8);
        kit.Picture(portrait, N::Virus(2, 0)).raycastTarget = false;
        // The row has two layouts for name and score, this one and the Watch layout below. Here
        // the name runs from 134 to 334 and the score from there to 448. Only one layout may be
        // active at a time, since they overlap; a new row starts with this one.
        GameObject& plain = kit.Stretched("PlainLook", &player);
        auto& name = kit.Label("usernameText", &plain, "", 134, 0, 200, kRowHeight, 22, ui::HorizontalAlign::Left);
        name.clipToRect = true;
        auto& score = kit.Label("HighScoreText", &plain, "", 334, 0, 114, kRowHeight, 22, ui::HorizontalAlign::Right,
                                true);
        // A verified board's row: the Watch button takes the right end, name and score move up to it.
        GameObject& watch = kit.Stretched("WatchLook", &player);
        auto& watchName = kit.Label("watchUsernameText", &watch, "", 134, 0, 138, kRowHeight, 22, ui::HorizontalAlign::Left);
        // The name has 138 units here instead of 200, so it is cut sooner than in the plain
        // layout.
        watchName.clipToRect = true;
        auto& watchScore = kit.Label("watchScoreText", &watch, "", 272, 0, 96, kRowHeight, 22, ui::HorizontalAlign::Right,
                                     true);
        // The score's box ends at 272 + 96 = 368 and the button starts at 374; clipping keeps a
        // very long number off both the name and the button.
        watchScore.clipToRect = true;
        kit.Button("WatchButton", &watch, "Watch", 374, 5, 84, kRowHeight - 10, ui::Bind(row, &ScoreElement::Watch),
                   menu::ButtonStyle::Secondary);
        watch.SetActive(false);
        // A gap in the ranking: only a quiet ellipsis, no photo, no score.
        auto& gap = kit.Label("PlaceholderLook", &root, "\xE2\x80\xA6", 0, 0, 460, kRowHeight, 26);
        gap.color = menu::SoftInk();
        gap.gameObject().SetActive(false);
        row.numberText = &number;
        row.portraitField = &portrait;
        row.usernameText = &name;
        row.HighScoreText = &score;
        row.playerLook = &player;
        row.placeholderLook = &gap.gameObject();
        row.plainLook = &plain;
        row.watchLook = &watch;
        row.watchUsernameText = &watchName;
        row.watchScoreText = &watchScore;
    });
}

// Builds the board: column headers, an empty list, a template for its rows, and two notices that
// can lie over the list's area. The controller gets references to all of these, since the rows and
// texts are filled in after the scene is built.
void StartSceneBuilder::Scoreboard(GameObject& canvas) {
    const menu::Frame f = kit_.Screen("ScoreboardUI", &canvas, "Scoreboard", 124, 840);
    ui_.ScoreboardUI = f.root;
    f.root->SetActive(false);
    GameObject& panel = *f.panel;
    // All headers share one line, size and colour; a caller gives only the name, text, place and
    // alignment.
    const auto header = [&](const char* name, const char* text, float x, float w, ui::HorizontalAlign align) -> ui::Text& {
        auto& label = kit_.Label(name, &panel, text, x, 18, w, 36, 20, align, true);
        label.color = menu::SoftInk();
        return label;
    };
    // The headers are measured from the panel and the rows from the list, which starts at 16. The
    // rank's right edge is therefore 22 + 62 = 84 here and 6 + 62 = 68 in a row. In the same way
    // PLAYER starts at 150, over the names at 134. A column moved in the row template has to be
    // moved here too.
    header("RankHeader", "#", 22, 62, ui::HorizontalAlign::Right);
    header("PlayerHeader", "PLAYER", 150, 200, ui::HorizontalAlign::Left);
    // Ends at 350 + 114 = 464, over the plain scores that end at 448 in the list. The Watch header
    // ends at 384, over scores that end at 368.
    ui_.bestHeader = &header("BestHeader", "BEST", 350, 114, ui::HorizontalAlign::Right).gameObject();
    // Over the scores of rows that offer Watch, which stand left of the button.
    ui_.watchBestHeader = &header("WatchBestHeader", "BEST", 274, 110, ui::HorizontalAlign::Right).gameObject();
    // The list starts with the plain header. The two overlap, so they have to be swapped, not
    // shown together.
    ui_.watchBestHeader->SetActive(false);
    GameObject& content = kit_.Node("scoreboardContent", &panel, 16, 62, 460, 640);
    // Thirteen rows need 13 * 44 + 12 * 4 = 620 of the list's 640 units.
    content.AddComponent<RowStack>().spacing = kRowSpacing;
    ui_.scoreboardContent = &content;
    // Only the template is stored here; the list has no rows until the controller makes some from
    // it.
    ui_.scoreElement = ScoreRowTemplate();
    // Where the rows would be while there are none: on its way, or could not be loaded.
    GameObject& notice = kit_.Node("scoreboardNotice", &panel, 16, 200, 460, 300);
    // Starts with the loading text, so the board has something to say if it is opened before any
    // answer has come. The retry button under it stays hidden until there is something to try
    // again.
    ui_.scoreboardNoticeText = &kit_.Paragraph("scoreboardNoticeText", &notice, UIManagerScript::kScoreboardLoadingText,
                                               20, 0, 420, 130, 26);
    ui_.scoreboardNoticeText->horizontalAlign = ui::HorizontalAlign::Center;
    auto& retry = Button("RetryScoreboard", &notice, "Try again", 80, 150, 300, kButtonHeight, &UIManagerScript::RetryScoreboard);
    retry.firstFocus = true;  // when it shows, before Back; never a row's Watch
    ui_.RetryScoreboardButton = &retry.gameObject();
    ui_.RetryScoreboardButton->SetActive(false);
    // A game asked to be watched: on its way, or why it cannot be. It stands
    // where the longest list has only its closing gap.
    GameObject& watchNotice = kit_.Node("watchNotice", &panel, 16, 644, 460, 58);
    // The notice starts at 644. With the list at 62 and steps of 48, the twelfth row ends at 62 +
    // 11 * 48 + 44 = 634 and the thirteenth starts at 638, so only the thirteenth is covered.
    kit_.Picture(watchNotice, "").color = Color::Rgba8(20, 16, 40, 230);
    ui_.watchNoticeText = &kit_.Paragraph("watchNoticeText", &watchNotice, "", 10, 6, 440, 50, 20);
    ui_.watchNoticeText->horizontalAlign = ui::HorizontalAlign::Center;
    ui_.watchNoticeText->color = menu::Gold();
    ui_.watchNotice = &watchNotice;
    watchNotice.SetActive(false);
    auto& back = Button("CloseScoreboardUI", f.root, "Back", 114, 862, 312, kButtonHeight, &UIManagerScript::CloseScoreboardUI,
                        ButtonStyle::Secondary);
    back.cancel = true;
    back.firstFocus = true;  // not the first row's Watch (Try again, when it shows, comes first)
}

void StartSceneBuilder::Credits(GameObject& canvas) {
    const menu::Frame f = kit_.Screen("CreditsUI", &canvas, "Credits", 130, 760);
    ui_.CreditsUI = f.root;
    f.root->SetActive(false);
    // Centred on the panel: 66 + 360 + 66 = 492.
    kit_.Sprite("TitleLogo", f.panel, N::TitleLogo, 66, 30, 360, 112);
    kit_.Paragraph("CreditsText", f.panel,
                   "A falling-pill puzzle for everyone who likes to tidy up.\n\n"
                   "Design, code, pictures and music: the Pillfall team.\n\n"
                   "Every picture is painted and every tune is played by the game itself, "
                   "on a small engine of our own.\n\n"
                   "Thank you for playing!",
                   36, 170, 420, 420, 25);
    Button("CloseCreditsUI", f.root, "Back", 114, 790, 312, kButtonHeight, &UIManagerScript::CloseCreditsUI,
           ButtonStyle::Secondary).cancel = true;
}

namespace {
// Where page four's picture has its chain badge.
constexpr float kChainBadgeX = 336, kChainBadgeY = 70;
}  // namespace

// Builds five pages on top of each other with one active, and a pager component that holds them
// together with the arrows and the done button. The loop makes what the pages share; page-specific
// extras are added after it, through the pager's references, so they must come later than the
// loop.
void StartSceneBuilder::HowToPlay(GameObject& canvas) {
    const menu::Frame f = kit_.Screen("HowToPlayUI", &canvas, "How to play", 124, 790);
    ui_.HowToPlayUI = f.root;
    f.root->SetActive(false);
    GameObject& panel = *f.panel;
    auto& pager = panel.AddComponent<HowToPlayUIManager>();
    const char* captions[] = {
        "Pills fall from the top. Slide them left and right, drop them faster and turn them.",
        "Line up four or more of one colour in a row or a column and they clear.",
        "A virus in a cleared line is gone. Clear every virus to finish the level.",
        ("Halves left hanging fall down and can clear more lines: a chain! Its badge counts the viruses it "
         "cleared, and multiplies your points."),
        "With six colours, a half also clears the mixed viruses:",
    };
    // The captions and page references are read at p - 1, so both arrays must have kPages entries.
    // Raising the count without extending them would read past their ends.
    constexpr int kPages = HowToPlayUIManager::kPages;
    engine::ObjectRef* pages[] = {&pager._page1, &pager._page2, &pager._page3, &pager._page4, &pager._page5};
    for (int p = 1; p <= kPages; ++p) {
        GameObject& page = kit_.Stretched("_page" + std::to_string(p), &panel);
        // The picture's corner is at (46, 28), and whatever is drawn over it adds that offset. The
        // chain word does so: the badge's 336 becomes 382 on the page, which is the middle of a
        // label 120 wide starting at 322.
        kit_.Sprite("Illustration", &page, N::HowToPlayPage(p), 46, 28, 400, 300);
        // The last page's caption sits 12 higher, to leave more room for the three rule lines that
        // start at 420.
        kit_.Paragraph("Caption", &page, captions[p - 1], 34, p == kPages ? 340 : 352, 424, 200, 27);
        kit_.Label("PageNumber", &page, std::to_string(p) + " / " + std::to_string(kPages), 166, 560, 160, 64, 26,
                   ui::HorizontalAlign::Center, true)
            .color = menu::SoftInk();
        // Agrees with the left arrow being hidden at the start.
        page.SetActive(p == 1);
        *pages[p - 1] = &page;
    }
    // The six-colour rule, a line for each row of the picture, each in its half's colour.
    const struct {
        const char* text;
        Color ink;
    } rules[] = {
        {"Red: also purple and orange", Color::Rgba8(255, 150, 150)},
        {"Blue: also purple and green", Color::Rgba8(150, 200, 255)},
        {"Yellow: also orange and green", Color::Rgba8(255, 228, 130)},
    };
    // The lines start at 420, 460 and 500. The last ends at 538, above the page number at 560.
    for (int r = 0; r < 3; ++r)
        kit_.Label("Rule" + std::to_string(r + 1), pager._page5.get(), rules[r].text, 34,
                   420 + 40 * static_cast<float>(r), 424, 38, 25, ui::HorizontalAlign::Center, true)
            .color = rules[r].ink;
    // Over the picture's chain badge, the word the level puts over it.
    kit_.Label("ChainWord", pager._page4.get(), "CHAIN", 46 + kChainBadgeX - 60, 28 + kChainBadgeY - 66, 120, 40, 24,
               ui::HorizontalAlign::Center, true)
        .color = menu::Gold();
    // Under the turning pill, the controls of the device in use.
    GameObject& page1 = *pager._page1.get();
    // The key text and the row of touch pads share one area of the page, so only one of them
    // should show. The component has references to both; the text is the one active at the start.
    auto& controls = page1.AddComponent<HowToPlayControls>();
    auto& keys = kit_.Paragraph("ControlsText", &page1, "", 46, 186, 400, 140, 21);
    keys.horizontalAlign = ui::HorizontalAlign::Center;
    keys.color = menu::Gold();
    controls.text = &keys;
    GameObject& touch = kit_.Node("TouchPad", &page1, 46, 212, 400, 80);
    // The pads start at 42, 122, 202 and 282, and the last ends at 358, which leaves 42 at both
    // ends of the 400. Each object takes its sprite's name.
    for (int k = 0; k < 4; ++k) {
        const std::string_view pads[] = {N::PadLeft, N::PadRight, N::PadDown, N::PadRotate};
        kit_.Sprite(std::string(pads[k]), &touch, pads[k], 42 + 80.0f * static_cast<float>(k), 2, 76, 76);
    }
    touch.SetActive(false);
    controls.touchPad = &touch;
    // An arrow is a button with one picture and no caption, bound to the pager instead of the
    // controller. Placed at 40 and 372 and 80 wide, the two are equally far from the panel's
    // edges: 372 + 80 = 452, and 492 - 452 = 40.
    const auto arrow = [&](const char* name, std::string_view sprite, float x,
                           void (HowToPlayUIManager::*handler)()) -> GameObject& {
        GameObject& o = kit_.Node(name, &panel, x, 552, 80, 80);
        auto& img = kit_.Picture(o, sprite);
        img.preserveAspect = true;
        auto& b = o.AddComponent<ui::Button>();
        b.targetGraphic = &img;
        b.onClick.AddListener(ui::Bind(pager, handler));
        return o;
    };
    pager._leftArrow = &arrow("LeftArrowClick", N::ArrowLeft, 40, &HowToPlayUIManager::LeftArrowClick);
    pager._rightArrow = &arrow("RightArrowClick", N::ArrowRight, 372, &HowToPlayUIManager::RightArrowClick);
    // The first page has nothing before it.
    pager._leftArrow->SetActive(false);
    // Closing is the controller's work, so the button calls the controller; the pager gets a
    // reference to it as well.
    auto& done = Button("CloseHowToPlayUI", f.root, "Got it!", 114, 820, 312, kButtonHeight,
                        &UIManagerScript::CloseHowToPlayUI);
    done.cancel = true;
    pager._doneButton = &done.gameObject();
}

// Stacks the account buttons in a column that closes up when some are hidden, with the panel's
// height following it. Settings and Close hang from the panel's lower edge, so they move along
// with it.
void StartSceneBuilder::AccountSettings(GameObject& canvas) {
    const menu::Frame f = kit_.Screen("AccountSettingsUI", &canvas, "Account settings", 130, 572);
    ui_.AccountSettingsUI = f.root;
    f.root->SetActive(false);
    GameObject& column = kit_.Node("AccountButtons", f.panel, 40, 36, 412, 500);
    // The panel fits the buttons the player has (a social account has fewer),
    // and Settings and Close stay below it.
    auto& stack = column.AddComponent<RowStack>();
    stack.spacing = 18;
    stack.fit = f.panel;
    stack.fitBottom = 48;
    const float w = 412;
    // This button, the password one and the social link are kept by the controller, so that they
    // can be hidden for accounts they do not suit; the stack then closes the gap.
    ui_.ButtonChangeEmail = &Button("OpenChangeEmailSettings", &column, "Change e-mail", 0, 0, w, kButtonHeight,
                                    &UIManagerScript::OpenChangeEmailSettings)
                                 .gameObject();
    ui_.ButtonChangePassword = &Button("OpenChangePasswordSettings", &column, "Change password", 0, 0, w,
                                       kButtonHeight, &UIManagerScript::OpenChangePasswordSettings)
                                    .gameObject();
    // No reference is kept for this one, nor for Delete account, so the controller has no field
    // through which to hide them.
    Button("OpenChangeUsernameSettings", &column, "Change user name", 0, 0, w, kButtonHeight,
           &UIManagerScript::OpenChangeUsernameSettings);
#ifndef __EMSCRIPTEN__
    // The browser game leaves its page for the provider's and comes back as a
    // new start, which signs in: linking is the window game's.
    if (auto* social = kit_.engine().FindObjectOfType<SocialManager>(true))
        ui_.ButtonLinkSocial = &kit_.Button("LinkSocialSignIn", &column, "Link a social sign-in", 0, 0, w,
                                            kButtonHeight, ui::Bind(*social, &SocialManager::SocialLink))
                                    .gameObject();
#endif
    Button("OpenDeleteAccountSettings", &column, "Delete account", 0, 0, w, kButtonHeight,
           &UIManagerScript::OpenDeleteAccountSettings, ButtonStyle::Danger);
    // Anchors a button's top left corner to the panel's bottom left, 32 below it. x is given on
    // the canvas, and taking off the panel's inset turns it into a place on the panel. At 40 and
    // 280, with a width of 220, the two leave 40 at the canvas's sides and 20 between them.
    const auto below = [&](ui::Button& b, float x) {
        b.gameObject().GetComponent<ui::RectTransform>()->SetAnchored({0, 1}, {0, 0}, {x - menu::kPanelInset, 32}, 220,
                                                                     kButtonHeight);
        return &b;
    };
    below(Button("ReturnFromAccountToMainSettingsUI", f.panel, "Settings", 0, 0, 220, kButtonHeight,
                 &UIManagerScript::ReturnFromAccountToMainSettingsUI, ButtonStyle::Secondary),
          40);
    below(Button("CloseAccountSettingsUI", f.panel, "Close", 0, 0, 220, kButtonHeight,
                 &UIManagerScript::CloseAccountSettingsUI, ButtonStyle::Secondary),
          280)
        ->cancel = true;
}

// Builds a dialog with a new value and its repetition, for the e-mail, password and user name
// changes alike. The two field references belong to the controller and are set here, while the
// dialog's root is returned for the caller to store. The password flag goes to both fields, so
// they are always of the same kind.
engine::ObjectRef StartSceneBuilder::ChangeDialog(const std::string& name, GameObject& canvas,
                                                  const std::string& title, const std::string& newName,
                                                  const std::string& newHint, engine::Ref<ui::InputField>& newField,
                                                  const std::string& confirmName, const std::string& confirmHint,
                                                  engine::Ref<ui::InputField>& confirmField, bool password,
                                                  const std::string& okName, void (UIManagerScript::*ok)(),
                                                  const std::string& cancelName,
                                                  void (UIManagerScript::*cancel)()) {
    const float height = 400;
    const menu::Frame f = kit_.Dialog(name, &canvas, title, height);
    f.root->SetActive(false);
    newField = &kit_.Field(newName, f.panel, newHint, 28, 92, 420, password);
    confirmField = &kit_.Field(confirmName, f.panel, confirmHint, 28, 170, 420, password);
    // Cancel runs from 28 to 218 and Change from 234 to 448, so a dialog 476 wide has equal
    // margins of 28 and a gap of 16. The other two-button dialogs below use the same measures.
    Button(cancelName, f.panel, "Cancel", 28, height - kButtonHeight - 30, 190, kButtonHeight, cancel,
           ButtonStyle::Secondary)
        .cancel = true;
    Button(okName, f.panel, "Change", 234, height - kButtonHeight - 30, 214, kButtonHeight, ok).formDefault = true;
    return f.root;
}

// Builds the dialogs that change an account: three from the shared pattern, then deletion and the
// two steps of a password reset, which need texts and buttons of their own. All of them start
// hidden.
void StartSceneBuilder::ChangeDialogs(GameObject& canvas) {
    ui_.ChangeEmailDialogUI = ChangeDialog(
        "ChangeEmailDialogUI", canvas, "Change e-mail", "newemailField", "New e-mail", ui_.newemailField,
        "confirmemailField", "Repeat new e-mail", ui_.confirmemailField, false, "ChangeEmailButton",
        &UIManagerScript::ChangeEmailButton, "ReturnFromChangeEmailToAcoountSettings",
        &UIManagerScript::ReturnFromChangeEmailToAcoountSettings);
    ui_.ChangePasswordDialogUI = ChangeDialog(
        "ChangePasswordDialogUI", canvas, "Change password", "newPasswordField", "New password", ui_.newPasswordField,
        "confirmPasswordField", "Repeat new password", ui_.confirmPasswordField, true, "ChangePasswordButton",
        &UIManagerScript::ChangePasswordButton, "ReturnFromChangePasswordToAcoountSettings",
        &UIManagerScript::ReturnFromChangePasswordToAcoountSettings);
    ui_.ChangeUsernameDialogUI = ChangeDialog(
        "ChangeUsernameDialogUI", canvas, "Change user name", "newUserNameField", "New user name",
        ui_.newUserNameField, "confirmUsernameField", "Repeat new user name", ui_.confirmUsernameField, false,
        "ChangeUsernameButton", &UIManagerScript::ChangeUsernameButton, "ReturnFromChangeUsernameToAcoountSettings",
        &UIManagerScript::ReturnFromChangeUsernameToAcoountSettings);

    // Used for both the delete and the reset dialog; their buttons are measured up from it, so a
    // change moves them in both.
    const float height = 420;
    const menu::Frame del = kit_.Dialog("DeleteAccountDialogUI", &canvas, "Delete account?", height);
    del.root->SetActive(false);
    ui_.DeleteAccountDialogUI = del.root;
    kit_.Paragraph("Text", del.panel,
                   "Your profile, best score and saved game go for good. This cannot be undone.", 32, 90, 412, 150,
                   26);
    // Keeping the account is the cancel action, so backing out of the dialog never deletes
    // anything.
    Button("DeleteAccountNOButton", del.panel, "Keep it", 28, height - kButtonHeight - 30, 190, kButtonHeight,
           &UIManagerScript::DeleteAccountNOButton, ButtonStyle::Secondary).cancel = true;
    Button("DeleteAccountYesButton", del.panel, "Delete", 234, height - kButtonHeight - 30, 214, kButtonHeight,
           &UIManagerScript::DeleteAccountYesButton, ButtonStyle::Danger);

    const menu::Frame reset = kit_.Dialog("ResetPasswordUI", &canvas, "Reset password", height);
    reset.root->SetActive(false);
    ui_.ResetPasswordUI = reset.root;
    kit_.Paragraph("Text", reset.panel,
                   "We will send a code to reset your password to the e-mail address you entered on the sign-in "
                   "screen.",
                   32, 90, 412, 140, 26);
    Button("ReturnFromResetPasswordToLogin", reset.panel, "Back", 28, height - kButtonHeight - 30, 190,
           kButtonHeight, &UIManagerScript::ReturnFromResetPasswordToLogin, ButtonStyle::Secondary).cancel = true;
    Button("SendEmailYesButton", reset.panel, "Send", 234, height - kButtonHeight - 30, 214, kButtonHeight,
           &UIManagerScript::SendEmailYesButton);
    // Ends 10 units above the Back and Send buttons. It leads to the code dialog without sending
    // another mail, for a player who already has a code.
    Button("OpenResetCodeUI", reset.panel, "Enter the code from the mail", 28, height - kButtonHeight - 40 -
           kSmallButtonHeight, 420, kSmallButtonHeight, &UIManagerScript::OpenResetCodeUI, ButtonStyle::Secondary);

    // Taller than the dialogs above, to hold three fields at steps of 80: 84, 164 and 244.
    const float codeHeight = 470;
    const menu::Frame code = kit_.Dialog("ResetCodeUI", &canvas, "New password", codeHeight);
    code.root->SetActive(false);
    ui_.ResetCodeUI = code.root;
    ui_.resetCodeField = &kit_.Field("resetCodeField", code.panel, "Code from the mail", 32, 84, 412, false);
    ui_.resetPasswordField = &kit_.Field("resetPasswordField", code.panel, "New password", 32, 164, 412, true);
    ui_.resetPasswordVerifyField =
        &kit_.Field("resetPasswordVerifyField", code.panel, "Repeat new password", 32, 244, 412, true);
    Button("ReturnFromResetCodeToResetPassword", code.panel, "Back", 28, codeHeight - kButtonHeight - 30, 190,
           kButtonHeight, &UIManagerScript::ReturnFromResetCodeToResetPassword, ButtonStyle::Secondary);
    Button("ResetWithCodeButton", code.panel, "Change", 234, codeHeight - kButtonHeight - 30, 214, kButtonHeight,
           &UIManagerScript::ResetWithCodeButton);
}

// Builds a hidden dialog with a title, a fixed text and one OK button, and returns its root.
// Nothing refers to the text afterwards, so a message that has to change belongs in Warning
// instead.
engine::ObjectRef StartSceneBuilder::Message(const std::string& name, GameObject& canvas, const std::string& title,
                                             const std::string& text, const std::string& okName,
                                             void (UIManagerScript::*handler)()) {
    const float height = 330;
    const menu::Frame f = kit_.Dialog(name, &canvas, title, height);
    f.root->SetActive(false);
    kit_.Paragraph("Text", f.panel, text, 32, 92, 412, 120, 26);
    OkButton(okName, f.panel, height, handler);
    return f.root;
}

// Like Message, but the text starts empty and its reference is handed back through the text
// parameter, so the controller can fill it in before showing the dialog. The box is 160 high
// against 120, since the length of the text is not known here.
engine::ObjectRef StartSceneBuilder::Warning(const std::string& name, GameObject& canvas,
                                             const std::string& textName, engine::Ref<ui::Text>& text,
                                             const std::string& okName, void (UIManagerScript::*handler)()) {
    const float height = 380;
    const menu::Frame f = kit_.Dialog(name, &canvas, "Oops!", height);
    f.root->SetActive(false);
    text = &kit_.Paragraph(textName, f.panel, "", 32, 92, 412, 160, 26);
    OkButton(okName, f.panel, height, handler);
    return f.root;
}

void StartSceneBuilder::ResultDialogs(GameObject& canvas) {
    // Has to come first: the registration text below is placed in this dialog's panel, which it
    // finds through warningLoginText.
    ui_.WarningUI = Warning("WarningUI", canvas, "warningLoginText", ui_.warningLoginText, "CloseWarningUI",
                            &UIManagerScript::CloseWarningUI);
    // The registration text shares the sign-in text's place; one of them is always empty.
    ui_.warningRegisterText = &kit_.Paragraph("warningRegisterText", ui_.warningLoginText->gameObject().transform().parent(),
                                              "", 32, 92, 412, 160, 26);
    ui_.SuccessUI = Message("SuccessUI", canvas, "Welcome!", "You are signed in. Your best score and saved game "
                            "now follow you.", "ReturnFromRegisterEmailToSettings",
                            &UIManagerScript::ReturnFromRegisterEmailToSettings);
    ui_.SocialWarningUI = Warning("SocialWarningUI", canvas, "SocialWarningLoginText", ui_.SocialWarningLoginText, "CloseSocialWarningUI",
                              &UIManagerScript::CloseSocialWarningUI);
    ui_.SocialSuccessUI = Message("SocialSuccessUI", canvas, "Welcome!", "You are signed in with your social account.",
                              "CloseSocialSuccessUI", &UIManagerScript::CloseSocialSuccessUI);
    ui_.AccSetWarningUI = Warning("AccSetWarningUI", canvas, "warningAccSetText", ui_.warningAccSetText,
                                  "CloseAccSetWarningUI", &UIManagerScript::CloseAccSetWarningUI);
    ui_.AccSetSuccessUI = Message("AccSetSuccessUI", canvas, "Done!", "Your account is up to date.",
                                  "CloseAccSetSuccessUI", &UIManagerScript::CloseAccSetSuccessUI);
    // OK here runs the same handler as Back in the reset dialog. The _2 keeps the two buttons'
    // names apart.
    ui_.SuccessfulEmailUI = Message("SuccessfulEmailUI", canvas, "Check your inbox",
                                    "If an account has this address, a code to reset its password is on its way. "
                                    "Open the mail's link, or choose \"Enter the code from the mail\".",
                                    "ReturnFromResetPasswordToLogin_2",
                                    &UIManagerScript::ReturnFromResetPasswordToLogin);
    ui_.ConfirmEmailUI = Message("ConfirmEmailUI", canvas, "Check your inbox",
                                 "Check your mail to confirm the new address. Until then your account keeps its "
                                 "old one.", "CloseConfirmEmailUI", &UIManagerScript::CloseConfirmEmailUI);
    ui_.PasswordChangedUI = Message("PasswordChangedUI", canvas, "Password changed",
                                    "Sign in with your new password.", "ClosePasswordChangedUI",
                                    &UIManagerScript::ClosePasswordChangedUI);
    ui_.SuccessfullDeleteDialog = Message("SuccessfullDeleteDialog", canvas, "Account deleted",
                                          "Your account is gone. You can keep playing without one.",
                                          "CloseSuccessfullDeleteDialog",
                                          &UIManagerScript::CloseSuccessfullDeleteDialog);
}

// Makes the components that work behind the screens, before any screen exists. Online parts come
// from the hook or from the standard makers, and the review prompt is added last and only when
// there is somewhere to keep its data.
void BuildControllers(engine::Engine& e, const GameResources& resources, const StartSceneHooks& hooks) {
    GameObject& holder = e.CreateObject("LevelSettingsManager");
    holder.SetTag("LevelSettingsManager");
    auto& settings = holder.AddComponent<LevelSettingsManager>();
    // Without a preference store nothing is loaded, and the settings and the input keep the state
    // they were made with.
    if (resources.preferences) ControlPreferences::Load(*resources.preferences, settings, e.input());
    CreateAudioManager(e, resources);
    // The hook replaces all three online makers together. One that makes no SocialManager gives a
    // scene without the social sign-in, link and cancel buttons.
    if (hooks.createOnline) {
        hooks.createOnline(e, resources);
    } else {
        CreateOnlineManager(e, resources);
        CreateSocialLogin(e);
        CreateConnectionManager(e, resources);
    }
    // The app's first scene: the curtain opens by itself and covers nothing;
    // on a return from a level the kept one stays and this copy goes.
    BuildCurtain(e, CurtainStart::Open);
    CreateSaveManager(e, resources);
    // The prompt needs both the preference store and the files, even when a hook supplies the
    // service. It must stay the last step here, since this return would skip whatever came after
    // it.
    if (!resources.preferences || !resources.files) return;
    RManager& prompt = hooks.reviewService
                           ? CreateReviewPrompt(e, *resources.preferences, hooks.reviewService)
                           : CreateReviewPrompt(e, *resources.preferences, *resources.files, resources.dataFolder);
    // The prompt goes up over the menu itself, never over the loading overlay
    // or a level the player has gone into meanwhile.
    prompt.readyToAsk = [](engine::Engine&) {
        // Looked up afresh at each question, because the prompt is kept for the whole run while
        // the menu comes and goes with its scene. The function captures nothing, so it cannot be
        // left holding a menu that is gone.
        const UIManagerScript* menu = UIManagerScript::_instance.get();
        if (!menu) return false;
        const engine::GameObject* loading = menu->LoadingUI.get();
        const engine::GameObject* start = menu->StartUI.get();
        // The menu must be on view and the loading overlay must not: with both active the answer
        // is no. A missing overlay counts as not covering.
        return start && start->activeInHierarchy() && !(loading && loading->activeInHierarchy());
    };
}

}  // namespace

void ConnectStartScreen(UIManagerScript& screen) {
    // Asked for at each use, so the screen keeps no pointer to the online manager and gets null
    // when there is none.
    screen.accounts = []() -> AccountServices* { return CloudManager::_instance.get(); };
}

// Puts the scene together. The controllers come first, because the screens look for the
// SocialManager while being built, and the controller is fully set up before the builder starts.
// The resources are only borrowed: files and preferences are passed on as plain pointers, so their
// owner must outlive the scene.
void BuildStartScene(engine::Engine& e, const GameResources& resources, const StartSceneHooks& hooks) {
    GameObject& cam = e.CreateObject("Main Camera");
    cam.SetTag("MainCamera");
    auto& camera = cam.AddComponent<engine::Camera>();
    camera.orthographicSize = 12;
    camera.backgroundColor = Color::Rgba8(38, 18, 70);
    e.CreateObject("EventSystem").AddComponent<ui::EventSystem>().navigation = ui::Navigation::Always;
    BuildControllers(e, resources, hooks);

    GameObject& canvas = e.CreateObject("Canvas");
    canvas.AddComponent<ui::Canvas>().sortingOrder = 0;
    GameObject& loadingCanvas = e.CreateObject("LoadingCanvas");
    loadingCanvas.AddComponent<ui::Canvas>().sortingOrder = 50;
    GameObject& busyCanvas = e.CreateObject("BusyCanvas");
    // The three canvases draw in the order 0, 50 and 210 + 10 = 220: the screens, the loading
    // overlay over them, and the busy cover over both.
    busyCanvas.AddComponent<ui::Canvas>().sortingOrder = kBusySortingOrder;

    auto& controller = e.CreateObject("UIManagerScript").AddComponent<UIManagerScript>();
    ConnectStartScreen(controller);
    controller.files = resources.files.get();
    controller.dataFolder = resources.dataFolder;
    // Must be set before Build, which hands this pointer to the versus dialog, the controls screen
    // and the title's ambience. It may be null, when the app has no preference store.
    controller.preferences = resources.preferences.get();
    controller.privacyPolicyUrl = resources.settings.privacyUrl;
    // The hook stands in for the usual way of opening a page; without one the controller keeps the
    // WebPage it was made with.
    if (hooks.openWebPage) controller.webPage = engine::WebPage(hooks.openWebPage, engine::DebugLogSink());
    // Lives only until this function returns. What it made belongs to the engine, and the
    // references it filled belong to the controller.
    StartSceneBuilder builder(e, controller);
    builder.Build(canvas, loadingCanvas);
    builder.WorkInProgress(busyCanvas);
}

}  // namespace Scenes
