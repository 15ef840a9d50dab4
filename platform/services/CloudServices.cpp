/*
 * Builds the hosted services from one endpoint setting and owns them together. The setting picks a
 * transport, the transport goes into a single client, and the sign-in, database and social objects
 * share that client and one request runner. The runner is also what carries a match ticket
 * request, which asks the client for an ID token. Teardown depends on order: the runner goes
 * before everything its requests use.
 */
#include "platform/services/CloudServices.h"

#include <exception>

#include "platform/services/AuthError.h"
#include "platform/services/client/CloudAuthService.h"
#include "platform/services/client/CloudDatabase.h"
#include "platform/services/client/CloudSocialKit.h"
#include "platform/services/client/LinkedTransports.h"
#include "platform/services/client/OfflineTransport.h"
#include "platform/services/client/RequestRunner.h"
#include "platform/services/client/ServiceClient.h"

namespace services {
namespace {

// Hands back a transport for each setting handled here. "off" leaves startupError empty because
// offline was asked for, while an unknown word gives the same kind of transport with the error
// set.
std::unique_ptr<Transport> MakeTransport(const CloudServicesOptions& o, std::string& startupError) {
    if (o.endpoint == "off") return std::make_unique<OfflineTransport>("the cloud is switched off");
    // rfind with position 0 can match only at the start, so this is a prefix test, and a
    // case-sensitive one.
    if (o.endpoint.rfind("http://", 0) == 0 || o.endpoint.rfind("https://", 0) == 0)
        return MakeHttpTransport(o.endpoint);
    if (o.endpoint != "embedded") {
        startupError = "unknown cloud endpoint (use embedded, off or an http(s) URL)";
        return std::make_unique<OfflineTransport>(startupError);
    }
    return MakeEmbeddedTransport(o, startupError);
}

}  // namespace

// Members are destroyed from the bottom up, so faults and client, declared first, outlive the
// services and the runner that were given references to them.
struct CloudServices::Parts {
    std::string startupError;
    std::string endpoint;  // the server's URL, when the services are a server's
    FaultInjector faults;
    std::unique_ptr<ServiceClient> client;
    std::unique_ptr<CloudAuthService> auth;
    std::unique_ptr<CloudDatabase> db;
    std::unique_ptr<CloudSocialKit> social;
    std::unique_ptr<RequestRunner> runner;
};

CloudServices::CloudServices(const CloudServicesOptions& o, engine::MainThreadQueue& queue)
    : parts_(std::make_unique<Parts>()) {
    auto& p = *parts_;
    auto transport = MakeTransport(o, p.startupError);
    // Read before the transport is moved into the client; the session file is given this endpoint
    // along with its path.
    std::string endpoint = transport->Endpoint();
    // Stays empty for embedded and off, which is how Ticket() knows that there is no server to
    // play through.
    if (o.endpoint.rfind("http://", 0) == 0 || o.endpoint.rfind("https://", 0) == 0) p.endpoint = o.endpoint;
    p.client = std::make_unique<ServiceClient>(std::move(transport), p.faults,
                                               SessionFile(o.dataFolder / "cloud-session.json", endpoint));
    p.runner = std::make_unique<RequestRunner>(queue, p.faults, o.workerThreads);
    p.auth = std::make_unique<CloudAuthService>(*p.client, *p.runner);
    p.db = std::make_unique<CloudDatabase>(*p.client, *p.runner);
    p.social = std::make_unique<CloudSocialKit>(*p.client, *p.runner, o.socialAccount, o.socialDisplayName,
                                                o.socialProvider, o.openUrl);
}

CloudServices::~CloudServices() {
    // Stop the workers before the clients they call into.
    parts_->runner.reset();
}

AuthService& CloudServices::Auth() { return *parts_->auth; }
Database& CloudServices::Db() { return *parts_->db; }
SocialKit& CloudServices::Social() { return *parts_->social; }
FaultInjector& CloudServices::Faults() { return parts_->faults; }
// The request captures the client pointer and a copy of the URL, not this object. The pointer
// stays good because the destructor ends the runner while the client still exists.
engine::Task<MatchTicket> CloudServices::Ticket() {
    ServiceClient* client = parts_->client.get();
    const std::string url = parts_->endpoint;
    return parts_->runner->Run<MatchTicket>("match-ticket", [client, url]() -> Completion<MatchTicket> {
        if (url.empty())
            return Completion<MatchTicket>::Fail({0, "Online versus plays through a server: start the game with --cloud URL."});
        WireResponse failure;
        std::optional<std::string> token = client->IdToken(failure);
        // Without a token, a failure that parses as an error is passed on as it is; otherwise the
        // cause is taken to be that no user is signed in.
        if (!token || token->empty()) {
            const Answer answer = ServiceClient::Parse(failure);
            if (const auto* e = std::get_if<engine::TaskError>(&answer)) return Completion<MatchTicket>::Fail(*e);
            return Completion<MatchTicket>::Fail({auth_error::kNoSignedInUser, "No user is signed in."});
        }
        return Completion<MatchTicket>::Ok(MatchTicket{url, std::move(*token)});
    });
}

const std::string& CloudServices::StartupError() const { return parts_->startupError; }

}  // namespace services
