#include "platform/sdl/InputTranslator.h"

#include <cmath>
#include <optional>

namespace sdl {
namespace {

constexpr float kStickDeadZone = 0.35f;
// The stick must lean further to move a menu's focus than to move the pill,
// so a loose stick does not wander through a menu.
constexpr float kNavThreshold = 0.6f;
constexpr Uint64 kNavRepeatDelayMs = 400;
constexpr Uint64 kNavRepeatIntervalMs = 120;
constexpr std::array<const char*, 4> kNavButtons{"NavUp", "NavDown", "NavLeft", "NavRight"};
// SDL marks mouse events it makes up from touches with this id; touches come in on their own.
constexpr Uint32 kTouchMouseId = 0xFFFFFFFFu;

std::optional<engine::Key> KeyOf(SDL_Keycode code) {
    switch (code) {
        case SDLK_LEFT: return engine::Key::Left;
        case SDLK_RIGHT: return engine::Key::Right;
        case SDLK_UP: return engine::Key::Up;
        case SDLK_DOWN: return engine::Key::Down;
        case SDLK_SPACE: return engine::Key::Space;
        case SDLK_ESCAPE:
        case SDLK_AC_BACK: return engine::Key::Escape;
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return engine::Key::Return;
        case SDLK_BACKSPACE: return engine::Key::Backspace;
        case SDLK_DELETE: return engine::Key::Delete;
        case SDLK_TAB: return engine::Key::Tab;
        case SDLK_HOME: return engine::Key::Home;
        case SDLK_END: return engine::Key::End;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT: return engine::Key::Shift;
        default: return std::nullopt;
    }
}

engine::Vector2 WindowToCanvas(float x, float y, const InputTranslator::Mapping& m) {
    return m.viewport.ToCanvas(x * m.pointScale, y * m.pointScale);
}

float StickValue(Sint16 raw) {
    const float v = static_cast<float>(raw) / 32767.0f;
    return std::fabs(v) < kStickDeadZone ? 0.0f : std::fmax(-1.0f, std::fmin(1.0f, v));
}

}  // namespace

void InputTranslator::BeginFrame(engine::Input& input) {
    if (clearPointer_) {
        input.ClearPointer();
        clearPointer_ = false;
    }
    RepeatPadNavigation(input);
}

void InputTranslator::RepeatPadNavigation(engine::Input& input) {
    const Uint64 now = SDL_GetTicks64();
    for (size_t i = 0; i < kNavButtons.size(); ++i) {
        if (!navHeld_[i] || now < navRepeatAt_[i]) continue;
        input.PressButton(kNavButtons[i]);
        navRepeatAt_[i] = now + kNavRepeatIntervalMs;
    }
}

bool InputTranslator::Handle(const SDL_Event& event, engine::Input& input, const Mapping& mapping) {
    switch (event.type) {
        case SDL_QUIT: return true;
        case SDL_KEYDOWN:
        case SDL_KEYUP: HandleKey(event.key, input); break;
        case SDL_TEXTINPUT: input.AddText(event.text.text); break;
        case SDL_MOUSEMOTION:
            if (event.motion.which == kTouchMouseId || fingerDown_) break;
            {
                const auto p = WindowToCanvas(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y),
                                              mapping);
                input.SetPointer(p.x, p.y, mouseDown_);
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == kTouchMouseId || event.button.button != SDL_BUTTON_LEFT || fingerDown_) break;
            {
                mouseDown_ = event.type == SDL_MOUSEBUTTONDOWN;
                const auto p = WindowToCanvas(static_cast<float>(event.button.x), static_cast<float>(event.button.y),
                                              mapping);
                input.SetPointer(p.x, p.y, mouseDown_);
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            const SDL_TouchFingerEvent& f = event.tfinger;
            if (event.type == SDL_FINGERDOWN) input.SetLastDevice(engine::Input::Device::Touch);
            if (event.type == SDL_FINGERDOWN && !fingerDown_) {
                fingerDown_ = true;
                finger_ = f.fingerId;
            } else if (!fingerDown_ || f.fingerId != finger_) {
                break;
            }
            const bool down = event.type != SDL_FINGERUP;
            const auto p = mapping.viewport.ToCanvas(f.x * static_cast<float>(mapping.viewport.pixelWidth),
                                                     f.y * static_cast<float>(mapping.viewport.pixelHeight));
            input.SetPointer(p.x, p.y, down);
            if (!down) {
                fingerDown_ = false;
                clearPointer_ = true;  // a lifted finger hovers nothing
            }
            break;
        }
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                input.Reset();
                mouseDown_ = fingerDown_ = false;
                lastHorizontal_ = lastVertical_ = 0;
                padEscape_ = false;
                navHeld_.fill(false);
                actionKeyHeld_.fill(false);
                actionHeld_.fill(false);
                for (auto& [id, pad] : pads_) pad = Pad{std::move(pad.controller)};
            } else if (event.window.event == SDL_WINDOWEVENT_LEAVE && !mouseDown_ && !fingerDown_) {
                input.ClearPointer();
            }
            break;
        default: HandleController(event, input); break;
    }
    return false;
}

void InputTranslator::RefreshBindings(const engine::ControlBindings& bindings, engine::Input& input) {
    if (bindings.version() == bindingsVersion_) return;
    bindingsVersion_ = bindings.version();
    bool released = false;
    for (size_t i = 0; i < engine::kGameActionCount; ++i) {
        const auto& b = bindings.Of(static_cast<engine::GameAction>(i));
        const SDL_Keycode key = b.key.empty() ? SDLK_UNKNOWN : SDL_GetKeyFromName(b.key.c_str());
        // A key held through a rebind would never see its release reach the action: let go now.
        if (key != actionKeys_[i] && actionKeyHeld_[i]) {
            actionKeyHeld_[i] = false;
            released = true;
        }
        actionKeys_[i] = key;
        actionPads_[i] = b.pad.empty() ? SDL_CONTROLLER_BUTTON_INVALID : SDL_GameControllerGetButtonFromString(b.pad.c_str());
    }
    if (released) UpdateActions(input);
}

// An action is held while its key or its button on any pad is.
void InputTranslator::UpdateActions(engine::Input& input) {
    for (size_t i = 0; i < engine::kGameActionCount; ++i) {
        bool held = actionKeyHeld_[i];
        const SDL_GameControllerButton b = actionPads_[i];
        if (b != SDL_CONTROLLER_BUTTON_INVALID)
            for (const auto& [id, pad] : pads_) held = held || pad.buttons[static_cast<size_t>(b)];
        if (held == actionHeld_[i]) continue;
        actionHeld_[i] = held;
        input.SetAction(static_cast<engine::GameAction>(i), held);
    }
}

void InputTranslator::HandleKey(const SDL_KeyboardEvent& e, engine::Input& input) {
    const bool down = e.type == SDL_KEYDOWN;
    if (down && !e.repeat) {
        input.SetLastDevice(engine::Input::Device::Keyboard);
        if (e.keysym.sym != SDLK_UNKNOWN) input.NoteKeyPress(SDL_GetKeyName(e.keysym.sym));
    }
    if (!e.repeat) {
        RefreshBindings(input.bindings(), input);
        bool bound = false;
        for (size_t i = 0; i < engine::kGameActionCount; ++i) {
            if (actionKeys_[i] != e.keysym.sym || actionKeys_[i] == SDLK_UNKNOWN) continue;
            actionKeyHeld_[i] = down;
            bound = true;
        }
        if (bound) UpdateActions(input);
    }
    const auto key = KeyOf(e.keysym.sym);
    if (!key) return;
    if (down && e.repeat) {
        input.RepeatKey(*key);
        return;
    }
    input.SetKey(*key, down);
}

void InputTranslator::HandleController(const SDL_Event& event, engine::Input& input) {
    switch (event.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            ControllerPtr c(SDL_GameControllerOpen(event.cdevice.which));
            if (!c) return;
            const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c.get()));
            pads_[id].controller = std::move(c);
            return;
        }
        case SDL_CONTROLLERDEVICEREMOVED:
            pads_.erase(event.cdevice.which);
            UpdateActions(input);
            UpdatePadAxes(input);
            UpdatePadEscape(input);
            return;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            auto it = pads_.find(event.cbutton.which);
            if (it == pads_.end() || event.cbutton.button >= SDL_CONTROLLER_BUTTON_MAX) return;
            Pad& pad = it->second;
            const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
            if (down) {
                input.SetLastDevice(engine::Input::Device::Pad);
                if (const char* name = SDL_GameControllerGetStringForButton(
                        static_cast<SDL_GameControllerButton>(event.cbutton.button)))
                    input.NotePadPress(name);
            }
            pad.buttons[event.cbutton.button] = down;
            RefreshBindings(input.bindings(), input);
            UpdateActions(input);
            switch (event.cbutton.button) {
                case SDL_CONTROLLER_BUTTON_DPAD_LEFT: pad.left = down; break;
                case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: pad.right = down; break;
                case SDL_CONTROLLER_BUTTON_DPAD_UP: pad.up = down; break;
                case SDL_CONTROLLER_BUTTON_DPAD_DOWN: pad.down = down; break;
                case SDL_CONTROLLER_BUTTON_A: input.SetButton("Submit", down); return;
                case SDL_CONTROLLER_BUTTON_START: pad.start = down; UpdatePadEscape(input); return;
                case SDL_CONTROLLER_BUTTON_B: pad.east = down; UpdatePadEscape(input); return;
                default: return;
            }
            UpdatePadAxes(input);
            return;
        }
        case SDL_CONTROLLERAXISMOTION: {
            auto it = pads_.find(event.caxis.which);
            if (it == pads_.end()) return;
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) it->second.stickX = StickValue(event.caxis.value);
            if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) it->second.stickY = StickValue(event.caxis.value);
            if (it->second.stickX != 0 || it->second.stickY != 0) input.SetLastDevice(engine::Input::Device::Pad);
            UpdatePadAxes(input);
            return;
        }
        default: return;
    }
}

void InputTranslator::UpdatePadAxes(engine::Input& input) {
    // The stick moves and drops the pill; the d-pad does what its bindings
    // say, and both move a menu's focus.
    float h = 0, v = 0, navH = 0, navV = 0;
    for (const auto& [id, pad] : pads_) {
        const float dh = static_cast<float>(pad.right) - static_cast<float>(pad.left);
        const float dv = static_cast<float>(pad.up) - static_cast<float>(pad.down);
        if (h == 0) h = pad.stickX;
        if (v == 0) v = -pad.stickY;  // the stick reads down as positive
        if (navH == 0) navH = dh != 0 ? dh : pad.stickX;
        if (navV == 0) navV = dv != 0 ? dv : -pad.stickY;
    }
    // Written only on a change, so the touch pad's axes are not overwritten every event.
    if (h != lastHorizontal_) input.SetAxis("Horizontal", h);
    if (v != lastVertical_) input.SetAxis("Vertical", v);
    lastHorizontal_ = h;
    lastVertical_ = v;
    UpdatePadNavigation(input, navH, navV);
}

void InputTranslator::UpdatePadNavigation(engine::Input& input, float horizontal, float vertical) {
    const std::array<bool, 4> held{vertical > kNavThreshold, vertical < -kNavThreshold, horizontal < -kNavThreshold,
                                   horizontal > kNavThreshold};
    const Uint64 now = SDL_GetTicks64();
    for (size_t i = 0; i < held.size(); ++i) {
        if (held[i] == navHeld_[i]) continue;
        navHeld_[i] = held[i];
        input.SetButton(kNavButtons[i], held[i]);
        navRepeatAt_[i] = now + kNavRepeatDelayMs;
    }
}

// Either pad's start or east button holds Escape; written only on a change, so the keyboard's Escape is left alone.
void InputTranslator::UpdatePadEscape(engine::Input& input) {
    bool held = false;
    for (const auto& [id, pad] : pads_) held = held || pad.start || pad.east;
    if (held != padEscape_) input.SetKey(engine::Key::Escape, held);
    padEscape_ = held;
}

}  // namespace sdl
