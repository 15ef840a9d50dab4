#pragma once
// What the run keeper asks of the game's online side, and nothing more: who
// is signed in, whether the game is connected and to which kind of board, and
// the service client that hands out the seeds and takes the proofs. The
// online controller answers it; the scene that makes the run keeper tells it
// where to ask, so the run keeper knows neither the controller nor the saves.
#include <string_view>

namespace services {
class CloudServices;
}

class RunServices {
public:
    virtual ~RunServices() = default;
    // Whether a player is signed in, and their id (empty when nobody is).
    virtual bool SignedIn() const = 0;
    virtual std::string_view SignedInUserId() const = 0;
    // Whether the game counts as connected to its service.
    virtual bool Connected() const = 0;
    // The service's board takes only scores it replayed from runs' proofs.
    virtual bool VerifiedScores() const = 0;
    // The client; null before start-up or when the service is unavailable.
    virtual services::CloudServices* Services() const = 0;
};
