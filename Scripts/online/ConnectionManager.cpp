#include "Scripts/online/ConnectionManager.h"

#include "platform/engine/Engine.h"

void ConnectionManager::Awake() {
    _IsConnected = false;
    StartRoutine(Probe());
}

// Counts game time, so a paused game (time scale 0) never runs out the limit.
engine::Routine ConnectionManager::Probe() {
    std::unique_ptr<services::Ping> ping = startPing ? startPing(pingAddress) : services::StartPing(pingAddress);
    float elapsed = 0;
    while (ping && !ping->isDone()) {
        elapsed += engine().deltaTime();
        if (elapsed >= kTimeLimitSeconds) break;
        co_await engine::NextFrame();
    }
    _IsConnected = ping && ping->isDone();
}
