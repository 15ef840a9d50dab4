#pragma once
// How the online controller decides whether the game counts as online: first
// whether the platform can reach a network at all, then one web GET whose
// answer (not its body) says yes or no.
//
// The address is the "probeUrl" setting. Left at its built-in value it
// follows the cloud endpoint instead, so whatever the game talks to is what
// is probed: a server's health address, the embedded service itself (online
// whenever it opened), or nothing at all for "off" (always offline).
#include <memory>
#include <string>

#include "platform/engine/Settings.h"
#include "platform/engine/Task.h"

namespace services {
class CloudServices;
}

class ConnectivityProbe {
public:
    virtual ~ConnectivityProbe() = default;
    // False when no request could possibly get out (the cloud switched off).
    virtual bool InternetReachable() const = 0;
    // Succeeds when the address answered without an error status; fails
    // otherwise. Completes on the main loop through `queue`.
    virtual engine::Task<engine::Unit> Get(engine::MainThreadQueue& queue) = 0;
};

// An HTTP(S) GET of one address on a thread of its own, with the HTTP
// client's own time-outs. Anything but an http(s) address fails at once.
std::unique_ptr<ConnectivityProbe> MakeWebGetProbe(std::string address);
// Online exactly when the embedded service opened.
std::unique_ptr<ConnectivityProbe> MakeEmbeddedProbe(const services::CloudServices& cloud);
// Never reachable.
std::unique_ptr<ConnectivityProbe> MakeOfflineProbe();

// The probe the settings ask for; `cloud` may be null (then an embedded
// endpoint counts as offline).
std::unique_ptr<ConnectivityProbe> MakeConnectivityProbe(const engine::Settings& settings,
                                                         const services::CloudServices* cloud);

// The health address of a cloud server's base address.
std::string CloudHealthAddress(const std::string& baseUrl);
