/*
 * Turns keyboard, controller and focus events into the input of one or two sides. An event watch,
 * registered for the object's whole life, passes each event to Handle, which finds the side
 * through its key table or the pad's seat and updates what is held, what was pressed and where the
 * stick stands. Feed copies that state into a side's engine input without spending it. NextFrame
 * therefore has to come after Feed and the press queries in each frame, or one press would count
 * again.
 */
#include "app/pillfall/VersusControls.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace runner {
namespace {

using engine::GameAction;

// Compared after scaling, so raw 11468 (0.34998) reads as 0 while 11469 passes as about 0.35;
// values beyond the zone are not stretched.
constexpr float kStickDeadZone = 0.35f;

float StickValue(Sint16 raw) {
    const float v = static_cast<float>(raw) / 32767.0f;
    // The clamp matters at one end: raw -32768 divides to slightly below -1.
    return std::fabs(v) < kStickDeadZone ? 0.0f : std::clamp(v, -1.0f, 1.0f);
}

// Held for as long as the key or button is: moving and the soft drop.
bool Holds(GameAction a) { return a == GameAction::MoveLeft || a == GameAction::MoveRight || a == GameAction::SoftDrop; }

}  // namespace

VersusControls::VersusControls(const std::array<engine::ControlBindings, 2>& tables, int players)
    : players_(std::clamp(players, 1, 2)) {
    for (size_t s = 0; s < 2; ++s) {
        for (size_t i = 0; i < kActions; ++i) {
            const auto& b = tables[s].Of(static_cast<GameAction>(i));
            // An empty or unknown name ends as SDLK_UNKNOWN or the invalid button, which OnKey and
            // OnPadButton turn away, so an unbound action never fires.
            sides_[s].keys[i] = b.key.empty() ? SDLK_UNKNOWN : SDL_GetKeyFromName(b.key.c_str());
            sides_[s].pads[i] = b.pad.empty() ? SDL_CONTROLLER_BUTTON_INVALID
                                              : SDL_GameControllerGetButtonFromString(b.pad.c_str());
        }
    }
    // Pads already connected take their seats in the order the system lists them.
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) {
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_IsGameController(i)) Seat(SDL_JoystickGetDeviceInstanceID(i));
    }
    // Registered last, once the tables and seats are filled. The watch keeps this raw pointer, so
    // the object must stay in place until the destructor removes it.
    SDL_AddEventWatch(&VersusControls::Watch, this);
}

VersusControls::~VersusControls() { SDL_DelEventWatch(&VersusControls::Watch, this); }

int VersusControls::Watch(void* self, SDL_Event* event) {
    static_cast<VersusControls*>(self)->Handle(*event);
    // SDL ignores a watch's result: the event still reaches the queue for the window's own
    // handling.
    return 0;
}

void VersusControls::Seat(SDL_JoystickID pad) {
    // A pad can be met twice, in the constructor's scan and in its added event; without this check
    // it would take both seats.
    if (pad < 0 || SideOf(pad) >= 0) return;
    for (SDL_JoystickID& seat : seats_) {
        if (seat >= 0) continue;
        seat = pad;
        return;
    }
}

void VersusControls::Unseat(SDL_JoystickID pad) {
    for (size_t s = 0; s < 2; ++s) {
        if (seats_[s] != pad) continue;
        // The other pad keeps its side instead of moving up; the next pad added fills the gap.
        seats_[s] = -1;
        sides_[s].padHeld.fill(false);
        sides_[s].stickX = sides_[s].stickY = 0;
    }
}

int VersusControls::SideOf(SDL_JoystickID pad) const {
    for (size_t s = 0; s < 2; ++s)
        if (seats_[s] == pad && pad >= 0) return players_ == 1 ? 0 : static_cast<int>(s);
    return -1;
}

void VersusControls::Handle(const SDL_Event& e) {
    switch (e.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            // Auto-repeat is dropped, or holding a turn key would count as a new press each time.
            if (!e.key.repeat) OnKey(e.key.keysym.sym, e.type == SDL_KEYDOWN);
            return;
        // Here the event carries a device index, while the other controller events carry the
        // instance id that seats are kept by.
        case SDL_CONTROLLERDEVICEADDED: Seat(SDL_JoystickGetDeviceInstanceID(e.cdevice.which)); return;
        case SDL_CONTROLLERDEVICEREMOVED: Unseat(e.cdevice.which); return;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            OnPadButton(e.cbutton.which, e.cbutton.button, e.type == SDL_CONTROLLERBUTTONDOWN);
            return;
        case SDL_CONTROLLERAXISMOTION: {
            const int s = SideOf(e.caxis.which);
            if (s < 0) return;
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) sides_[static_cast<size_t>(s)].stickX = StickValue(e.caxis.value);
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) sides_[static_cast<size_t>(s)].stickY = StickValue(e.caxis.value);
            return;
        }
        case SDL_WINDOWEVENT:
            // The release of a held key may go to another window, which would leave a piece moving
            // by itself.
            if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) Release();
            return;
        default: return;
    }
}

void VersusControls::OnKey(SDL_Keycode key, bool down) {
    if (key == SDLK_UNKNOWN) return;
    // Noted before the tables are searched, so KeyPressed also answers for keys bound to no
    // action.
    if (down) keysPressed_.push_back(key);
    for (int s = 0; s < players_; ++s) {
        Side& side = sides_[static_cast<size_t>(s)];
        for (size_t i = 0; i < kActions; ++i) {
            if (side.keys[i] != key) continue;
            side.keyHeld[i] = down;
            // Stays set through the release: a key that goes down and up within one frame leaves
            // keyHeld false but pressed true, and Feed still moves the piece.
            side.pressed[i] = side.pressed[i] || down;
        }
    }
}

void VersusControls::OnPadButton(SDL_JoystickID pad, int button, bool down) {
    const int s = SideOf(pad);
    if (s < 0 || button < 0 || button >= SDL_CONTROLLER_BUTTON_MAX) return;
    if (down) padPressed_.push_back(button);
    Side& side = sides_[static_cast<size_t>(s)];
    for (size_t i = 0; i < kActions; ++i) {
        if (side.pads[i] != button) continue;
        side.padHeld[i] = down;
        side.pressed[i] = side.pressed[i] || down;
    }
}

void VersusControls::Feed(int s, engine::Input& in) const {
    const Side& side = sides_[static_cast<size_t>(s & 1)];
    for (size_t i = 0; i < kActions; ++i) {
        const auto a = static_cast<GameAction>(i);
        if (a == GameAction::Pause) continue;  // the window's: it pauses both
        if (Holds(a)) {
            in.SetAction(a, side.keyHeld[i] || side.padHeld[i] || side.pressed[i]);
        } else if (side.pressed[i]) {
            // Sent once per frame however long the button is held; two presses within a frame
            // count as one.
            in.PressButton(std::string(engine::ActionButton(a)));
        }
    }
    // Set every frame: a level reads no other axis source in a match.
    in.SetAxis("Horizontal", side.stickX);
    in.SetAxis("Vertical", -side.stickY);  // the stick reads down as positive
}

bool VersusControls::ActionPressed(GameAction a) const {
    const size_t i = static_cast<size_t>(a);
    // With one player side two's flags stay false, since keys and pads all go to side one.
    return sides_[0].pressed[i] || sides_[1].pressed[i];
}

bool VersusControls::KeyPressed(SDL_Keycode key) const {
    return std::find(keysPressed_.begin(), keysPressed_.end(), key) != keysPressed_.end();
}

bool VersusControls::PadPressed(SDL_GameControllerButton button) const {
    return std::find(padPressed_.begin(), padPressed_.end(), static_cast<int>(button)) != padPressed_.end();
}

void VersusControls::NextFrame() {
    // Held states stay, so a key kept down goes on moving in the next frame.
    for (Side& side : sides_) side.pressed.fill(false);
    keysPressed_.clear();
    padPressed_.clear();
}

void VersusControls::Release() {
    for (Side& side : sides_) {
        side.keyHeld.fill(false);
        side.padHeld.fill(false);
        side.stickX = side.stickY = 0;
    }
}

}  // namespace runner
