#pragma once
// Online versus from the start screen: the Versus dialog's wait asks this for
// a match. It takes the server's address and a fresh token from the
// signed-in services (never from a flag), opens the match socket and reads it
// once a menu frame until the service pairs the player; the app then takes
// the session and plays the match in the menu's window.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "Scripts/start_screen/VersusMatchmaker.h"
#include "platform/engine/Task.h"
#include "platform/services/CloudServices.h"
#include "runner/OnlineSession.h"

namespace launch {

class MenuMatchmaker : public VersusMatchmaker {
public:
    struct Options {
        // The services of the signed-in player (the online controller's); null: none.
        std::function<services::CloudServices*()> services;
        // The fields' resources, made when a search starts.
        std::function<std::shared_ptr<const Scenes::GameResources>()> resources;
        double fps = 60;           // the pace the match plays at
        bool autoplay = false;     // tests: the built-in player plays the player's field
    };
    explicit MenuMatchmaker(Options options) : options_(std::move(options)) {}

    void Begin(const std::string& room) override;
    Status Poll() override;
    void Cancel() override;

    // The session of the match found (once), and the keys its field plays: the window sets them each frame.
    std::unique_ptr<runner::OnlineSession> TakeSession();
    const std::shared_ptr<uint8_t>& keys() const { return keys_; }
    double fps() const { return options_.fps; }

private:
    Options options_;
    std::string room_;
    std::optional<engine::Task<services::MatchTicket>> ticket_;
    std::unique_ptr<runner::OnlineSession> session_;
    std::shared_ptr<uint8_t> keys_ = std::make_shared<uint8_t>(0);
    Status status_;
};

}  // namespace launch
