#pragma once
// The ping probe: pings the "pingAddress" setting once when created and
// notes whether the answer came within ten seconds of game time. Nothing in
// the game acts on the result; the online decisions use the online
// controller's own connectivity check.
#include <functional>
#include <memory>
#include <string>

#include "platform/engine/Component.h"
#include "platform/services/Ping.h"

class ConnectionManager : public engine::Component {
public:
    static constexpr float kTimeLimitSeconds = 10.0f;

    ConnectionManager() { needsUpdate_ = false; }

    bool _IsConnected = false;

    // Set by the scene before Awake.
    std::string pingAddress = "127.0.0.1";
    // Tests hand in their own ping; empty: a TCP ping.
    std::function<std::unique_ptr<services::Ping>(const std::string&)> startPing;

    // Creation: starts the probe.
    void Awake() override;

private:
    engine::Routine Probe();
};
