// The browser build's match socket: not there yet (the page's own WebSocket
// will carry it); an online match there reports that it cannot connect.
#include "platform/services/client/MatchSocket.h"

namespace services {

std::unique_ptr<MatchSocket> MatchSocket::Open(const std::string&, std::string& error) {
    error = "online versus is not in the browser yet";
    return nullptr;
}

}  // namespace services
