// Creation, the scene lookups, the life across loads and the three displays.
#include "Scripts/level_screen/InGameUIManager.h"

#include "Scripts/audio/AudioManager.h"
#include "Scripts/level_screen/CurtainsController.h"
#include "Scripts/playfield/LevelSettingsManager.h"
#include "platform/engine/DigitSprite.h"
#include "platform/engine/NumberText.h"
#include "platform/engine/ui/Image.h"

namespace {

constexpr std::string_view kGameLevel = "GameLevel";

// A null parent gives null, so lookups chain without checks: with no "Canvas" in the scene, the
// dialogs and whatever is looked up under them simply come out empty.
engine::GameObject* Child(engine::GameObject* parent, std::string_view name) {
    return parent ? parent->transform().Find(name) : nullptr;
}

// A reference whose object was not found is skipped, so callers may pass any lookup result.
void SetShown(const engine::ObjectRef& obj, bool shown) {
    if (engine::GameObject* o = obj.get()) o->SetActive(shown);
}

// A float's shortest text that reads back as the same value: a whole level
// prints without a decimal point ("0" to "20"), 5.5 as "5.5".
std::string DefaultText(float value) { return engine::ShortestText(value); }

}  // namespace

void InGameUIManager::Awake() {
    // The lookups come first because the steps further down work on what they find: the colour
    // counters are shown or hidden through these references.
    FindSceneObjects();
    engine::ClaimPersistentInstance(*this);
    engine::DestroyUninitializedDuplicates<InGameUIManager>(engine());
    // Raised only after the duplicate sweep, so this object still carries a false flag while the
    // sweep runs. Nothing returns early after the claim, so the rest of Awake runs for a reloaded
    // scene's copy too.
    _initialized = true;
    if (engine::GameObject* holder = engine().FindWithTag("LevelSettingsManager"))
        LevelSettingsManager = holder->GetComponent<::LevelSettingsManager>();
    // Must follow the settings lookup above. SixColours reads that reference and answers false
    // while it is empty, which would hide purple, green and orange.
    ShowSixColourCounters();
    SetUpAudioControls();
    FindCurtains();
}

void InGameUIManager::FindSceneObjects() {
    engine::Engine& e = engine();
    ControlsUI = e.FindWithTag("Controls");
    engine::GameObject* score = e.FindWithTag("ScoreNumbersBlock");
    _scoreNumbersBlock = score;
    _firstScoreNumber = Child(score, "1Number");
    _secondScoreNumber = Child(score, "2Number");
    _thirdScoreNumber = Child(score, "3Number");
    _forthScoreNumber = Child(score, "4Number");
    _fifthScoreNumber = Child(score, "5Number");
    _sixthScoreNumber = Child(score, "6Number");

    engine::GameObject* canvas = e.Find("Canvas");
    SettingsUI = Child(canvas, "SettingsUI");
    LevelCompleteUI = Child(canvas, "LevelCompleteUI");
    LevelFailedUI = Child(canvas, "LevelFailedUI");
    // Searched under the failed dialog, not the canvas. The digit names "1Number" to "6Number" are
    // the same as in the in-level score block, so the parent is what tells the two sets apart.
    engine::GameObject* failedScore = Child(LevelFailedUI.get(), "LevelFailedScoreBlock");
    _failedScoreNumbersBlock = failedScore;
    _firstLevelFailedScoreNumber = Child(failedScore, "1Number");
    _secondLevelFailedScoreNumber = Child(failedScore, "2Number");
    _thirdLevelFailedScoreNumber = Child(failedScore, "3Number");
    _forthLevelFailedScoreNumber = Child(failedScore, "4Number");
    _fifthLevelFailedScoreNumber = Child(failedScore, "5Number");
    _sixthLevelFailedScoreNumber = Child(failedScore, "6Number");
    _newRecordObject = Child(failedScore, "NewRecordObject");

    engine::GameObject* pack = e.FindWithTag("VirusPack");
    _virusPack = pack;
    // One row per colour: the name prefix and the three members to fill. The members are held by
    // pointer so that the loop below writes straight into this object.
    struct Counter {
        const char* big;
        engine::ObjectRef *icon, *first, *second;
    };
    const Counter counters[] = {
        {"Red", &_redBig, &_redFirstNumber, &_redSecondNumber},
        {"Yellow", &_yellowBig, &_yellowFirstNumber, &_yellowSecondNumber},
        {"Blue", &_blueBig, &_blueFirstNumber, &_blueSecondNumber},
        {"Purple", &_purpleBig, &_purpleFirstNumber, &_purpleSecondNumber},
        {"Green", &_greenBig, &_greenFirstNumber, &_greenSecondNumber},
        {"Orange", &_orangeBig, &_orangeFirstNumber, &_orangeSecondNumber},
    };
    for (const Counter& c : counters) {
        // The scene names are built from the prefix: "Red" finds "RedBig" under the pack, then
        // "RedFirstNumber" and "RedSecondNumber" under that icon. Renaming a scene object without
        // its prefix leaves the reference empty.
        const std::string colour = c.big;
        engine::GameObject* icon = Child(pack, colour + "Big");
        *c.icon = icon;
        *c.first = Child(icon, colour + "FirstNumber");
        *c.second = Child(icon, colour + "SecondNumber");
    }

    engine::GameObject* level = e.FindWithTag("VirusLevelBlock");
    _virusLevelBlock = level;
    engine::GameObject* speed = e.FindWithTag("SpeedBlock");
    _speedBlock = speed;
    // The level's tens and ones digits are the children named "3Number" and "4Number" of their own
    // block.
    _firstVirusLevelNumber = Child(level, "3Number");
    _secondVirusLevelNumber = Child(level, "4Number");
    _lowText = Child(speed, "LowText");
    _medText = Child(speed, "MedText");
    _highText = Child(speed, "HighText");
    // Both buttons are children of the dialogs, so these lines have to stay below the two dialog
    // lookups.
    _NextLevelButton = Child(LevelCompleteUI.get(), "NextLevelButton");
    _RestartButton = Child(LevelFailedUI.get(), "RestartButton");
}

// The tagged object wins; the curtain's own instance is asked only when the tag finds nothing. If
// both fail, the reference stays empty and Start skips the opening.
void InGameUIManager::FindCurtains() {
    _curtains = engine().FindWithTag("Curtains");
    if (_curtains) return;
    // A level started with the curtain already open (run on its own, without
    // a scene change) still needs it for next level, restart and the menu.
    if (CurtainsController* kept = CurtainsController::_instance.get()) _curtains = &kept->gameObject();
}

// Sets the state both ways, so the three extra counters are hidden in a three-colour level as well
// as shown in a six-colour one.
void InGameUIManager::ShowSixColourCounters() {
    const bool six = SixColours();
    SetShown(_purpleBig, six);
    SetShown(_greenBig, six);
    SetShown(_orangeBig, six);
}

bool InGameUIManager::SixColours() const {
    const ::LevelSettingsManager* s = LevelSettingsManager.get();
    return s && s->_is6TypesEnabled;
}

void InGameUIManager::Start() {
    if (engine::GameObject* c = _curtains.get())
        if (auto* curtain = c->GetComponent<CurtainsController>()) curtain->OpenCurtains();
    // Start opens the curtain itself for the level it begins in; loads reported after this
    // subscription go through OnSceneLoaded, which opens it again.
    engine().SubscribeSceneLoaded(*this, [this](const std::string& scene) { OnSceneLoaded(scene); });
    if (AudioManager* audio = AudioManager::_instance.get()) audio->PlayRandomMusic();
    if (const ::LevelSettingsManager* s = LevelSettingsManager.get())
        SetVirusLevelAndSpeed(s->_virusLevel, s->_speedLevel);
}

void InGameUIManager::OnSceneLoaded(const std::string& scene) {
    // Other scenes are ignored, so the curtain and controls references change only when a level
    // loads.
    if (scene != kGameLevel) return;
    _curtains = engine().FindWithTag("Curtains");
    if (engine::GameObject* c = _curtains.get()) {
        if (auto* curtain = c->GetComponent<CurtainsController>()) curtain->OpenCurtains();
    } else {
        // The fallback only stores the kept curtain for later use; it does not open it, unlike the
        // branch above.
        FindCurtains();
    }
    // The pause panel hides and restores the controls through this reference, so it has to point
    // at the newly loaded scene's object.
    ControlsUI = engine().FindWithTag("Controls");
}

// The dialogs and the panel outlive a reload, so one that was open when the player pressed restart
// would otherwise still cover the new level. This runs whatever scene was loaded.
void InGameUIManager::OnLevelWasLoaded(const std::string&) {
    SetShown(LevelCompleteUI, false);
    SetShown(LevelFailedUI, false);
    SetShown(SettingsUI, false);
}

void InGameUIManager::PlaySound(std::string_view name) const {
    if (AudioManager* audio = AudioManager::_instance.get()) audio->PlaySound(name);
}

// ---- displays ----

std::array<engine::SpriteId, 10> InGameUIManager::Digits() const {
    // The index is the digit's value, which is why Number0 comes first here although it is
    // declared last. DigitOf turns an index back into a character and depends on this order.
    return {Number0, Number1, Number2, Number3, Number4, Number5, Number6, Number7, Number8, Number9};
}

// For digits drawn by a UI image. The counter digits use a sprite renderer and need
// SetVirusNumber; an element without the expected component is left unchanged.
void InGameUIManager::SetNumber(engine::GameObject* _numberElement, std::string_view number) const {
    if (!_numberElement) return;
    if (auto* image = _numberElement->GetComponent<engine::ui::Image>()) engine::ShowDigit(number, Digits(), image->sprite);
}

void InGameUIManager::SetVirusNumber(engine::GameObject* _numberElement, std::string_view number) const {
    if (!_numberElement) return;
    if (auto* sprite = _numberElement->GetComponent<engine::SpriteRenderer>())
        engine::ShowDigit(number, Digits(), sprite->sprite);
}

void InGameUIManager::UpdateScoreText(int Score) {
    const std::string t = std::to_string(Score);
    const size_t n = t.size();
    if (n < 1 || n > 6) return;  // six digits at most: a longer score leaves the display as it was
    const engine::ObjectRef* digits[] = {&_firstScoreNumber, &_secondScoreNumber, &_thirdScoreNumber,
                                         &_forthScoreNumber,  &_fifthScoreNumber,  &_sixthScoreNumber};
    // Leading places are filled with zeros. For 1250, n is 4 and pad is 2, so places 0 and 1 show
    // "0" and place 2 starts at t[0], giving 001250.
    const size_t pad = 6 - n;
    for (size_t i = 0; i < 6; ++i)
        SetNumber(digits[i]->get(), i < pad ? std::string_view("0") : std::string_view(&t[i - pad], 1));
}

// An unknown colour code changes nothing. Two digits fill both places, so 42 shows as 4 and 2,
// while 7 takes the lower branch and shows as 07.
void InGameUIManager::SetVirusesCount(int _type, int _count) {
    const auto objects = ObjectsOf(_type);
    if (!objects) return;
    const std::string t = std::to_string(_count);
    if (t.size() == 2) {
        SetVirusNumber(objects->first, std::string_view(&t[0], 1));
        SetVirusNumber(objects->second, std::string_view(&t[1], 1));
        return;
    }
    SetVirusNumber(objects->first, "0");
    SetVirusNumber(objects->second, std::string_view(&t[0], 1));
}

void InGameUIManager::SetVirusLevelAndSpeed(float virusLevel, int _speedLevel) {
    const std::string t = DefaultText(virusLevel);
    // Only a two-character text is split over both digits: 15 shows as 15 and 7 as 07.
    if (t.size() == 2) {
        SetNumber(_firstVirusLevelNumber.get(), std::string_view(&t[0], 1));
        SetNumber(_secondVirusLevelNumber.get(), std::string_view(&t[1], 1));
    } else if (!t.empty()) {
        SetNumber(_firstVirusLevelNumber.get(), "0");
        SetNumber(_secondVirusLevelNumber.get(), std::string_view(&t[0], 1));
    }
    // The level digits are already drawn by now, so a speed outside 1 to 3 still updates the level
    // and just leaves the labels as they were.
    if (_speedLevel < 1 || _speedLevel > 3) return;
    SetShown(_lowText, _speedLevel == 1);
    SetShown(_medText, _speedLevel == 2);
    SetShown(_highText, _speedLevel == 3);
}

// This switch defines the colour codes, and its order differs from the lookup table: blue is 2 and
// yellow 3, orange is 5 and green 6. A known code can still carry null pointers for objects that
// were not found, so callers check each one.
std::optional<InGameUIManager::ColourObjects> InGameUIManager::ObjectsOf(int code) const {
    switch (code) {
        case 1: return ColourObjects{_redBig.get(), _redFirstNumber.get(), _redSecondNumber.get()};
        case 2: return ColourObjects{_blueBig.get(), _blueFirstNumber.get(), _blueSecondNumber.get()};
        case 3: return ColourObjects{_yellowBig.get(), _yellowFirstNumber.get(), _yellowSecondNumber.get()};
        case 4: return ColourObjects{_purpleBig.get(), _purpleFirstNumber.get(), _purpleSecondNumber.get()};
        case 5: return ColourObjects{_orangeBig.get(), _orangeFirstNumber.get(), _orangeSecondNumber.get()};
        case 6: return ColourObjects{_greenBig.get(), _greenFirstNumber.get(), _greenSecondNumber.get()};
        default: return std::nullopt;
    }
}

// ---- read back ----

char InGameUIManager::DigitOf(const engine::SpriteId& sprite) const {
    const auto digits = Digits();
    // Digit sprites that were not assigned are skipped; otherwise an element with an empty sprite
    // would match one and read as a digit.
    for (size_t d = 0; d < digits.size(); ++d)
        if (!digits[d].empty() && sprite == digits[d]) return static_cast<char>('0' + d);
    return '?';
}

namespace {
// The result points into the live component, so use it at once and do not keep it. Null means the
// object or its graphic is missing, which the readers turn into '?'.
template <class Graphic>
const engine::SpriteId* SpriteOf(const engine::ObjectRef& obj) {
    const engine::GameObject* o = obj.get();
    const Graphic* g = o ? o->GetComponent<Graphic>() : nullptr;
    return g ? &g->sprite : nullptr;
}

int AsNumber(const std::string& text) {
    // One unreadable digit spoils the whole number: "0?" gives -1, while "001250" gives 1250. The
    // empty check also covers a bad colour code and keeps std::stoi from throwing.
    if (text.empty() || text.find('?') != std::string::npos) return -1;
    return std::stoi(text);
}
}  // namespace

std::string InGameUIManager::shownScoreText() const {
    std::string out;
    for (const engine::ObjectRef* d : {&_firstScoreNumber, &_secondScoreNumber, &_thirdScoreNumber, &_forthScoreNumber,
                                       &_fifthScoreNumber, &_sixthScoreNumber}) {
        const engine::SpriteId* s = SpriteOf<engine::ui::Image>(*d);
        out += s ? DigitOf(*s) : '?';
    }
    return out;
}

std::string InGameUIManager::failedScoreText() const {
    std::string out;
    for (const engine::ObjectRef* d : {&_firstLevelFailedScoreNumber, &_secondLevelFailedScoreNumber,
                                       &_thirdLevelFailedScoreNumber, &_forthLevelFailedScoreNumber,
                                       &_fifthLevelFailedScoreNumber, &_sixthLevelFailedScoreNumber}) {
        const engine::SpriteId* s = SpriteOf<engine::ui::Image>(*d);
        out += s ? DigitOf(*s) : '?';
    }
    return out;
}

std::string InGameUIManager::shownCountText(int code) const {
    const auto objects = ObjectsOf(code);
    if (!objects) return {};
    std::string out;
    for (engine::GameObject* o : {objects->first, objects->second}) {
        const engine::SpriteRenderer* r = o ? o->GetComponent<engine::SpriteRenderer>() : nullptr;
        out += r ? DigitOf(r->sprite) : '?';
    }
    return out;
}

std::string InGameUIManager::shownLevelText() const {
    std::string out;
    for (const engine::ObjectRef* d : {&_firstVirusLevelNumber, &_secondVirusLevelNumber}) {
        const engine::SpriteId* s = SpriteOf<engine::ui::Image>(*d);
        out += s ? DigitOf(*s) : '?';
    }
    return out;
}

std::string InGameUIManager::shownSpeed() const {
    auto shown = [](const engine::ObjectRef& o) { return o && o->activeSelf(); };
    const bool low = shown(_lowText), med = shown(_medText), high = shown(_highText);
    // The three flags add up as 0 or 1 each, so no label and two labels at once both read as
    // "none".
    if (low + med + high != 1) return "none";
    return low ? "low" : med ? "medium" : "high";
}

std::string InGameUIManager::counterLook(int code) const {
    if (!ObjectsOf(code)) return {};
    const engine::Animator* anim = IconAnimator(code);
    if (!anim) return "idle";
    // Hit is tested first, so it wins when both flags are set. A valid code without an animator
    // reads as "idle".
    if (anim->GetBool("IsInHitState")) return "hit";
    return anim->GetBool("IsAllKilled") ? "cleared" : "idle";
}

int InGameUIManager::shownScore() const { return AsNumber(shownScoreText()); }
int InGameUIManager::shownCount(int code) const { return AsNumber(shownCountText(code)); }
bool InGameUIManager::clearedLook(int code) const { return counterLook(code) == "cleared"; }
bool InGameUIManager::newRecordShown() const { return _newRecordObject && _newRecordObject->activeSelf(); }
