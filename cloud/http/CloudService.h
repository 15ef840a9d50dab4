#pragma once
// The whole service behind one call: routes a request to the account,
// social-provider, database or scoreboard handlers and turns every failure
// into an error answer. Thread-safe; the HTTP server calls it from many
// threads, the embedded client from its workers.
#include <array>
#include <map>
#include <memory>

#include "cloud/Clock.h"
#include "cloud/CloudOptions.h"
#include "cloud/ServiceContext.h"
#include "cloud/auth/AccountService.h"
#include "cloud/http/HttpMessage.h"
#include "cloud/mail/Mailer.h"
#include "cloud/sql/SqlDatabase.h"
#include "cloud/tree/DatabaseApi.h"
#include "cloud/versus/VersusHub.h"

namespace cloud {

class StaticFiles;
class MailQueue;
class RunService;
class VerifierPool;
namespace oidc {
class OidcSignIn;
}

class CloudService {
public:
    CloudService(std::unique_ptr<SqlDatabase> db, CloudOptions options, const Clock& clock);
    ~CloudService();

    HttpResponse Handle(const HttpRequest& req);
    // The answer to a cheap read that needs nothing this instance does not
    // already hold (a scoreboard read with a kept token and kept rows on a
    // board that has not moved), or none: then Handle answers it. Never
    // blocks, so the connection loop may call it itself.
    std::optional<HttpResponse> HandleKept(const HttpRequest& req);
    // The player an online match's hello names by its ID token, or nullopt
    // with why not. Blocks on the store: call it off the socket's thread.
    std::optional<versus::Player> VersusPlayer(const std::string& token, std::string& why);
    // Counts a finished online match for both players (once per match id);
    // their new ratings, by side. Blocks on the store.
    std::array<double, 2> RecordVersus(const std::string& matchId, const std::array<std::string, 2>& uids, int winner,
                                       const std::string& reason);

    SqlDatabase& database() { return *db_; }
    // Waits until the mails queued so far have gone out (or failed); at once
    // when mails are sent by the calls themselves.
    void FlushMail();
    // Whether the store answers now (blocks; the server's readiness probe calls it).
    bool StoreAnswers() { return db_->Probe(); }
    // False while this instance has verifier workers and none of them can run a verifier.
    bool VerifiersRun() const;
    // Sends the reads that may be a little stale to these replicas (set
    // before serving).
    void UseReadReplicas(std::unique_ptr<ReadReplicas> replicas);
    ReadReplicas* readReplicas() { return replicas_.get(); }
    RunService& runs() { return *runs_; }
    ScoreboardIndex& scoreboard() { return dbApi_->index(); }
    VerifierPool* verifiers() { return verifiers_.get(); }
    const CloudOptions& options() const { return options_; }
    const PasswordHasher& hasher() const { return ctx_->hasher; }
    // Where players reach this service (links in mails); set before serving,
    // once the listening port is known.
    void SetPublicUrl(std::string url) { options_.publicUrl = std::move(url); }

private:
    Reply Route(const HttpRequest& req);
    Reply Accounts(const std::string& action, const ApiRequest& api);
    Reply Social(const std::string& route, const HttpRequest& req, const std::string& query, ApiRequest& api);
    Reply Db(const HttpRequest& req, const std::string& rawPath, const std::string& query, ApiRequest& api);
    Reply ScoreboardRoute(const std::string& query, const ApiRequest& api);
    Reply VersusBoard(const std::map<std::string, std::string>& params, const ApiRequest& api);
    Reply Health();
    Reply Ready();
    Reply Runs(const HttpRequest& req, const std::string& path, const std::string& query, ApiRequest& api);
    std::optional<Reply> ParseBodyOrRespond(const HttpRequest& req, nlohmann::json& out, bool wantObject);

    std::unique_ptr<SqlDatabase> db_;
    std::unique_ptr<ReadReplicas> replicas_;
    CloudOptions options_;
    const Clock& clock_;
    std::unique_ptr<Mailer> mailer_;
    std::unique_ptr<MailQueue> mailQueue_;  // in front of mailer_ with options.mailInBackground
    std::unique_ptr<ServiceContext> ctx_;
    std::unique_ptr<AccountService> accounts_;
    std::unique_ptr<DatabaseApi> dbApi_;
    std::unique_ptr<StaticFiles> web_;  // none without options.webFolder
    std::unique_ptr<RunService> runs_;
    std::unique_ptr<VerifierPool> verifiers_;  // none without verifier workers
    std::unique_ptr<oidc::OidcSignIn> oidc_;
};

}  // namespace cloud
