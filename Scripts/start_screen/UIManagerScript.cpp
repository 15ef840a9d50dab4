#include "Scripts/start_screen/UIManagerScript.h"

#include "Scripts/audio/AudioManager.h"
#include "Scripts/level_screen/CurtainsController.h"
#include "Scripts/persistence/SaveFileNames.h"
#include "Scripts/start_screen/RowStack.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/EventSystem.h"

namespace {

void SetShown(const engine::ObjectRef& obj, bool shown) {
    if (obj) obj->SetActive(shown);
}

// A menu button that comes or goes closes up its column at once, before the
// focus looks for it in this frame.
void ShowInColumn(const engine::ObjectRef& button, bool shown) {
    SetShown(button, shown);
    engine::GameObject* column = button ? button->transform().parent() : nullptr;
    if (auto* rows = column ? column->GetComponent<RowStack>() : nullptr) rows->Layout();
}

bool IsShown(const engine::ObjectRef& obj) { return obj && obj->activeSelf(); }

}  // namespace

void UIManagerScript::Awake() {
    if (_instance && _instance.get() != this) {
        // A second controller in one scene stands aside; its object stays.
        enabled = false;
        return;
    }
    _instance = this;
    FirstRunCheck();
    FindCurtainAtCreation();
}

void UIManagerScript::Start() {
    if (_instance.get() != this) return;
    SetUpAudioControls();
    StartRoutine(LoadingFallback());
}

// The controller is made with its scene, so the load that made it is the
// only one it hears: at the app's first start the curtain is still hidden
// (the lookup sees active objects only), after a level it is the kept,
// closed curtain.
void UIManagerScript::OnLevelWasLoaded(const std::string& scene) {
    if (_instance.get() != this || scene != "StartScene") return;
    engine::GameObject* curtain = engine().FindWithTag("Curtains");
    if (!curtain) return;
    _curtains = curtain;
    if (auto* c = curtain->GetComponent<CurtainsController>()) c->OpenCurtains();
}

void UIManagerScript::FirstRunCheck() {
    // Without a data folder the marker's name would point at the root of the
    // file system; such a run (a test, a tool) simply counts as not the first.
    if (!files || dataFolder.empty()) return;
    const std::string marker = SaveFileNames::FirstRun(dataFolder);
    if (files->Exists(marker)) return;
    SetShown(HowToPlayUI, true);
    if (!files->WriteAllText(marker, SaveFileNames::kFirstRunContent))
        engine::Debug::LogWarning("start screen: the first-run marker could not be written");
}

void UIManagerScript::FindCurtainAtCreation() {
    if (auto* c = engine().FindObjectOfType<CurtainsController>(true)) _curtains = &c->gameObject();
}

engine::Routine UIManagerScript::LoadingFallback() {
    co_await engine::WaitForSeconds(kLoadingFallbackSeconds);
    if (UIManagerScript* current = _instance.get()) current->EndLoading();
}

void UIManagerScript::EndLoading() {
    if (!IsShown(LoadingUI)) return;
    SetShown(LoadingUI, false);
    SetShown(StartUI, true);
    FocusMenu();
}

// A player on the keys or a pad starts on the menu's main button; a dialog
// the first run opens over it takes the focus and gives it back when it closes.
void UIManagerScript::FocusMenu() {
    engine::ui::EventSystem* events = engine::ui::EventSystem::current.get();
    engine::GameObject* first = FirstMenuButton();
    if (!events || !events->NavigationActive() || !first) return;
    events->SetFocused(first->GetComponent<engine::ui::Button>());
}

engine::GameObject* UIManagerScript::FirstMenuButton() const {
    return IsShown(ResumeButton) ? ResumeButton.get() : PlayButton.get();
}

void UIManagerScript::ShowResumeButton(bool show) {
    _resumeShown = show;
    ShowInColumn(ResumeButton, show);
    for (const engine::ObjectRef* button : {&PlayButton, &ResumeButton})
        if (auto* b = *button ? (*button)->GetComponent<engine::ui::Button>() : nullptr)
            b->firstFocus = button->get() == FirstMenuButton();
    // Resume coming or going under a focus still on its first place moves the focus with it.
    const engine::ui::EventSystem* events = engine::ui::EventSystem::current.get();
    const engine::ui::Selectable* focused = events ? events->focused() : nullptr;
    if (focused && (&focused->gameObject() == PlayButton.get() || &focused->gameObject() == ResumeButton.get()))
        FocusMenu();
}

bool UIManagerScript::resumeShown() const { return _resumeShown; }

void UIManagerScript::ShowScoreboardButton() {
    if (!ScoreboardButton) return;
    const AccountServices* online = Accounts();
    ShowInColumn(ScoreboardButton, online && online->SignedIn() && online->Connected());
}

void UIManagerScript::DisableScoreboardButton() { ShowInColumn(ScoreboardButton, false); }

void UIManagerScript::HideButtonsWhenNotConnected() {
    if (UIManagerScript* current = _instance.get()) current->ShowScoreboardButton();
    SetShown(AccSettingsButton, false);
}

void UIManagerScript::Click() const {
    if (AudioManager* audio = AudioManager::_instance.get()) audio->PlaySound("ButtonClick");
}

void UIManagerScript::OptionsClick() const {
    if (AudioManager* audio = AudioManager::_instance.get()) audio->PlaySound("OptionsClick");
}

std::vector<std::pair<std::string_view, const engine::ObjectRef*>> UIManagerScript::Screens() const {
    return {
        {"StartUI", &StartUI},
        {"LoadingUI", &LoadingUI},
        {"SettingstUI", &SettingstUI},
        {"RegisterEmailUI", &RegisterEmailUI},
        {"UserDataUI", &UserDataUI},
        {"ScoreboardUI", &ScoreboardUI},
        {"CreditsUI", &CreditsUI},
        {"HowToPlayUI", &HowToPlayUI},
        {"AccountSettingsUI", &AccountSettingsUI},
        {"StageSettingsUI", &StageSettingsUI},
        {"VersusUI", &VersusUI},
        {"LoginDialogUI", &LoginDialogUI},
        {"RegisterDialogUI", &RegisterDialogUI},
        {"WarningUI", &WarningUI},
        {"SuccessUI", &SuccessUI},
        {"SocialWarningUI", &SocialWarningUI},
        {"SocialSuccessUI", &SocialSuccessUI},
        {"ChangeEmailDialogUI", &ChangeEmailDialogUI},
        {"ChangePasswordDialogUI", &ChangePasswordDialogUI},
        {"ChangeUsernameDialogUI", &ChangeUsernameDialogUI},
        {"DeleteAccountDialogUI", &DeleteAccountDialogUI},
        {"SuccessfullDeleteDialog", &SuccessfullDeleteDialog},
        {"AccSetWarningUI", &AccSetWarningUI},
        {"AccSetSuccessUI", &AccSetSuccessUI},
        {"ResetPasswordUI", &ResetPasswordUI},
        {"SuccessfulEmailUI", &SuccessfulEmailUI},
        {"ResetCodeUI", &ResetCodeUI},
        {"PasswordChangedUI", &PasswordChangedUI},
        {"ConfirmEmailUI", &ConfirmEmailUI},
    };
}

std::vector<std::string> UIManagerScript::ShownScreens() const {
    std::vector<std::string> shown;
    for (const auto& [name, ref] : Screens())
        if (*ref && (*ref)->activeInHierarchy()) shown.emplace_back(name);
    return shown;
}

std::vector<std::pair<std::string, std::string>> UIManagerScript::Texts() const {
    const std::pair<const char*, const engine::Ref<engine::ui::Text>*> fields[] = {
        {"warningLoginText", &warningLoginText},   {"warningRegisterText", &warningRegisterText},
        {"SocialWarningLoginText", &SocialWarningLoginText}, {"warningAccSetText", &warningAccSetText},
        {"usernameField", &usernameField},         {"highScoreField", &highScoreField},
        {"scoreboardNoticeText", &scoreboardNoticeText},
    };
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [name, ref] : fields)
        if (*ref) out.emplace_back(name, (*ref)->text);
    return out;
}
