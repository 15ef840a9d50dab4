#pragma once
// The browser game's end of a provider sign-in: the page itself goes to the
// provider and comes back to its own address with the code in the query. What
// the return must match (state, verifier, nonce) waits in the tab's session
// storage meanwhile; the game's own state is in its saves, which the reload
// reads as any start does. Main thread only. Off the browser: nothing.
#include <string>

namespace services {

bool PageRedirectAvailable();
// The page's address without query or fragment: where the provider sends the page back.
std::string PageAddress();
// Keeps `pending` for the page's return, then leaves the page for `url`.
void LeavePageFor(const std::string& url, const std::string& pending);
// What LeavePageFor kept (and forgets it), and the query the page came back
// with (and takes it off the address bar); empty when there is none.
std::string TakePendingSignIn();
std::string TakePageQuery();

}  // namespace services
