/*
 * Builds the service's parts around one store and turns each HTTP request into a call on one of
 * them. Handle tries the static files, then Route, which picks a handler by path and method; the
 * handlers check parameters and bodies before they pass an ApiRequest on, and Handle turns the
 * Reply, or an exception, into the response. HandleKept is a shortcut for score board reads that
 * may decline, after which the request has to go through Handle. The parts share the
 * ServiceContext, which borrows the database, options, clock and mailer owned here, so the order
 * of construction matters.
 */
#include "cloud/http/CloudService.h"

#include <charconv>
#include <cstdio>

#include "cloud/auth/AuthErrors.h"
#include "cloud/auth/Authenticator.h"
#include "cloud/http/QueryString.h"
#include "cloud/http/EmailCodePage.h"
#include "cloud/http/ResetPage.h"
#include "cloud/http/StaticFiles.h"
#include "cloud/mail/MailQueue.h"
#include "cloud/mail/OutboxMailer.h"
#include "cloud/mail/SmtpMailer.h"
#include "cloud/oidc/OidcSignIn.h"
#include "cloud/runs/RunService.h"
#include "cloud/runs/VerifierPool.h"
#include "cloud/social/AvatarImage.h"
#include "cloud/sql/SqlError.h"
#include "cloud/tree/DbErrors.h"
#include "cloud/tree/ValueRules.h"
#include "cloud/versus/RatingStore.h"
#include "wire/RunFields.h"
#include "wire/SocialPictures.h"

namespace cloud {
namespace {

// ParseBodyOrRespond measures the depth on the raw text, so a body nested deeper than this is
// refused before a JSON tree is built from it.
constexpr size_t kMaxJsonNesting = 64;
// HandleKept, ScoreboardRoute and VersusBoard all test against this, and two error texts spell the
// number out, so they change together.
constexpr size_t kMaxScoreboardTop = 100;
constexpr size_t kMaxSocialAccountBytes = 128;

// The scheme matches in any letter case and the rest is returned untouched: "BEARER abc" gives
// "abc". A missing header and another scheme both give "", so callers cannot tell them apart.
std::string BearerToken(const std::string& header) {
    if (header.size() < 7) return "";
    std::string scheme = header.substr(0, 7);
    for (auto& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme == "bearer " ? header.substr(7) : "";
}

Reply NotFound() { return ErrorReply(404, db_error::kFailure, db_error::kNotFoundText); }
Reply WrongMethod() { return ErrorReply(405, 1, "Method not allowed"); }

// A missing parameter gives the fallback, while one that is present but unreadable gives nullopt,
// so a typing error is not quietly served as the default. The whole value must be a number that
// fits: "", "10x" and an overflowing value all fail.
std::optional<long> IntParam(const std::map<std::string, std::string>& q, const char* name, long fallback) {
    auto it = q.find(name);
    if (it == q.end()) return fallback;
    long v = 0;
    auto [p, ec] = std::from_chars(it->second.data(), it->second.data() + it->second.size(), v);
    if (ec != std::errc() || p != it->second.data() + it->second.size()) return std::nullopt;
    return v;
}

// orderBy="HighScore": the value is a JSON string, quotes included.
std::optional<std::string> OrderByParam(const std::string& raw) {
    // Parsing with exceptions off gives a discarded value for broken text. That is not a string
    // either, so one test covers both broken JSON and an unquoted number.
    auto j = nlohmann::json::parse(raw, nullptr, false);
    if (!j.is_string()) return std::nullopt;
    auto key = j.get<std::string>();
    if (KeyProblem(key)) return std::nullopt;
    return key;
}

}  // namespace

CloudService::CloudService(std::unique_ptr<SqlDatabase> db, CloudOptions options, const Clock& clock)
    : db_(std::move(db)), options_(std::move(options)), clock_(clock) {
    // The real mailer has to exist before the queue that wraps it, and both before the context,
    // which keeps whichever one the services are to send through.
    if (options_.smtp.url.empty()) mailer_ = std::make_unique<OutboxMailer>(options_.outbox, clock_);
    else mailer_ = std::make_unique<SmtpMailer>(options_.smtp, clock_);
    if (options_.mailInBackground) mailQueue_ = std::make_unique<MailQueue>(*mailer_);
    // The context comes before every service below, since each is built on a reference to it. The
    // cast gives both arms of the conditional the common type Mailer.
    ctx_ = std::make_unique<ServiceContext>(*db_, options_, clock_,
                                            mailQueue_ ? static_cast<Mailer&>(*mailQueue_) : *mailer_);
    accounts_ = std::make_unique<AccountService>(*ctx_);
    dbApi_ = std::make_unique<DatabaseApi>(*ctx_);
    if (!options_.webFolder.empty()) web_ = std::make_unique<StaticFiles>(options_.webFolder);
    // Runs work on the index that dbApi_ owns, so dbApi_ must be built first.
    runs_ = std::make_unique<RunService>(*ctx_, dbApi_->index());
    // With open scores, or with no workers configured, there is no pool; verifiers_ then stays
    // null and VerifiersRun counts that as fine.
    if (options_.scores == ScoreMode::Verified && options_.verifier.workers > 0) {
        verifiers_ = std::make_unique<VerifierPool>(*runs_, options_.verifier);
        // The callback reaches the pool through `this`, so it must not fire once the destructor
        // has reset verifiers_.
        runs_->OnQueued([this] { verifiers_->Wake(); });
    }
    // Only a service with providers has their tables: one without keeps its store as it was.
    oidc_ = std::make_unique<oidc::OidcSignIn>(*ctx_, options_.oidcProviders);
    // A provider that reports a problem at start is only logged; the service still comes up.
    for (const std::string& problem : oidc_->Start()) std::fprintf(stderr, "pillfall-cloud: %s\n", problem.c_str());
    // Deleting an account also clears what other parts hold for that uid. The hook works on the
    // connection it is handed instead of acquiring its own, and it skips Forget when no provider
    // is set up, because the tables are then absent.
    accounts_->OnDelete([this](SqlConnection& conn, const std::string& uid) {
        dbApi_->RemoveRecord(conn, uid);
        if (oidc_->Any()) oidc::OidcSignIn::Forget(conn, uid);
    });
}

// The workers go first: they use the store and the run service.
CloudService::~CloudService() { verifiers_.reset(); }

// Without a background queue there is nothing held back to flush, so the call does nothing.
void CloudService::FlushMail() {
    if (mailQueue_) mailQueue_->Flush();
}

void CloudService::UseReadReplicas(std::unique_ptr<ReadReplicas> replicas) {
    // The context holds only a plain pointer to the replicas owned here. The assignment frees any
    // earlier set before that pointer is moved on, so no request may be running during this call.
    replicas_ = std::move(replicas);
    ctx_->replicas = replicas_.get();
}

// Looks up who holds an ID token for an online match. It does not throw standard exceptions: a bad
// token or a failing store gives nullopt, with the reason for the player in `why`.
std::optional<versus::Player> CloudService::VersusPlayer(const std::string& token, std::string& why) {
    try {
        auto conn = db_->Acquire();
        TokenOwner owner;
        switch (ctx_->tokens.CheckIdToken(*conn, token, clock_.NowMs(), owner)) {
            case TokenCheck::Valid: break;
            case TokenCheck::Expired: why = auth_error::kTokenExpiredText; return std::nullopt;
            case TokenCheck::Unknown: why = auth_error::kInvalidTokenText; return std::nullopt;
        }
        versus::Player p;
        p.uid = owner.uid;
        p.name = accounts_->DisplayNameOf(*conn, owner.uid);
        p.rating = versus::LoadRecord(*conn, owner.uid).rating.rating;
        return p;
    } catch (const std::exception&) {
        why = "the store does not answer";
        return std::nullopt;
    }
}

std::array<double, 2> CloudService::RecordVersus(const std::string& matchId, const std::array<std::string, 2>& uids,
                                                 int winner, const std::string& reason) {
    // The rating change is made inside RecordMatch; only the two new rating numbers are passed on,
    // in the order of the records it returns.
    const auto after = versus::RecordMatch(*db_, matchId, uids, winner, reason, clock_.NowMs());
    return {after[0].rating.rating, after[1].rating.rating};
}

HttpResponse CloudService::Handle(const HttpRequest& req) {
    // The browser game's files, when this service serves them; everything else is the API.
    if (web_) {
        // An empty result means the request is not for a file, and it goes on to the API.
        if (std::optional<HttpResponse> file = web_->Serve(req)) return std::move(*file);
    }
    Reply reply;
    try {
        // Handlers may throw from any depth. The reply is assigned only when Route returns, so a
        // failed handler leaves nothing half-filled behind.
        reply = Route(req);
    } catch (const SqlError& e) {
        // SqlError has its own handler because its kind can say Unavailable while Lost() is still
        // false. The log line cuts the target at '?', which keeps query values out of the log.
        std::fprintf(stderr, "pillfall-cloud: %s %s failed: %s\n", req.method.c_str(),
                     req.target.substr(0, req.target.find('?')).c_str(), e.what());
        // The store out of reach (a restart, a failover) is a moment's
        // trouble a client may retry, not a fault of the request.
        const bool away = db_->Lost() || e.kind() == SqlError::Kind::Unavailable;
        reply = away ? ErrorReply(503, 1, "Store unavailable") : ErrorReply(500, 1, "Internal error");
    } catch (const std::exception& e) {
        // Storage messages name tables and keys, never tokens or passwords (only
        // their hashes reach SQL), so they are safe for the operator's log.
        std::fprintf(stderr, "pillfall-cloud: %s %s failed: %s\n", req.method.c_str(),
                     req.target.substr(0, req.target.find('?')).c_str(), e.what());
        reply = db_->Lost() ? ErrorReply(503, 1, "Store unavailable") : ErrorReply(500, 1, "Internal error");
    }
    HttpResponse out;
    out.status = reply.status;
    out.contentType = reply.contentType;
    out.headers = std::move(reply.headers);
    // Every API answer but the two probes carries a token, a private record
    // or an answer that depends on who asks: no cache on the way may keep it.
    const std::string path = req.target.substr(0, req.target.find('?'));
    // The path is compared without its query, so "/v1/health?x=1" still counts as a probe. The
    // pages outside /v1/ get no header here.
    if (path.rfind("/v1/", 0) == 0 && path != "/v1/health" && path != "/v1/ready")
        out.headers.emplace_back("Cache-Control", "no-store");
    // A filled `raw`, such as a JPEG or ready-made JSON text, goes out as it is; otherwise `body`
    // is dumped. The replace handler matters because dump would otherwise throw on invalid UTF-8,
    // and this line lies outside the try block above.
    out.body = reply.raw.empty() ? reply.body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)
                                 : std::move(reply.raw);
    return out;
}

// Answers a score board read from what dbApi_ already keeps. Nullopt is not an error: it tells the
// caller to run Handle, which repeats the checks and words the refusal.
std::optional<HttpResponse> CloudService::HandleKept(const HttpRequest& req) {
    if (req.method != "GET") return std::nullopt;
    const auto q = req.target.find('?');
    // The path is compared undecoded and a '?' is required, so a percent-encoded spelling or a
    // request with no query simply takes the full path.
    if (q == std::string::npos || req.target.compare(0, q, "/v1/scoreboard") != 0) return std::nullopt;
    // Anything out of the ordinary (a bad query, the versus board) is the full path's to answer.
    auto params = ParseQueryString(std::string_view(req.target).substr(q + 1));
    if (!params || params->count("board")) return std::nullopt;
    // These defaults and limits mirror ScoreboardRoute. If the two drift apart, the same request
    // gets different answers depending on which path served it.
    auto orderBy = params->count("orderBy") ? OrderByParam(params->at("orderBy")) : std::optional<std::string>("HighScore");
    auto top = IntParam(*params, "top", 10);
    if (!orderBy || !top || *top < 0 || static_cast<size_t>(*top) > kMaxScoreboardTop) return std::nullopt;
    std::string uid = params->count("uid") ? params->at("uid") : "";
    if (!uid.empty() && KeyProblem(uid)) return std::nullopt;
    ApiRequest api;
    api.bearer = BearerToken(req.authorization);
    std::optional<Reply> reply;
    try {
        reply = dbApi_->KeptScoreboard(api, *orderBy, static_cast<size_t>(*top), uid);
    } catch (const std::exception&) {
        // The error is dropped here because the caller's Handle run meets it again if it lasts,
        // and logs it there.
        return std::nullopt;
    }
    if (!reply) return std::nullopt;
    HttpResponse out;
    out.status = reply->status;
    out.contentType = reply->contentType;
    out.headers.emplace_back("Cache-Control", "no-store");
    // Only status, content type and `raw` are carried over, so KeptScoreboard has to give its text
    // in `raw`; neither `body` nor extra headers would reach the client.
    out.body = std::move(reply->raw);
    return out;
}

// Returns a refusal to send, or nullopt when `out` is ready to use. The checks run from cheap to
// costly: size, then nesting, then the parse itself.
std::optional<Reply> CloudService::ParseBodyOrRespond(const HttpRequest& req, nlohmann::json& out, bool wantObject) {
    if (req.body.size() > options_.maxBodyBytes) return ErrorReply(413, 1, "Request body too large");
    if (JsonNestingDepth(req.body) > kMaxJsonNesting) return ErrorReply(400, 1, "Request body nested too deeply");
    // An empty body stands for {} where an object is wanted, so a POST without fields reaches its
    // handler. Where any value will do, it falls through to the parser and is refused.
    if (req.body.empty() && wantObject) {
        out = nlohmann::json::object();
        return std::nullopt;
    }
    out = nlohmann::json::parse(req.body, nullptr, false);
    if (out.is_discarded()) return ErrorReply(400, 1, "Request body is not valid JSON");
    if (wantObject && !out.is_object()) return ErrorReply(400, 1, "Request body must be a JSON object");
    return std::nullopt;
}

Reply CloudService::Route(const HttpRequest& req) {
    auto q = req.target.find('?');
    std::string rawPath = req.target.substr(0, q);
    std::string query = q == std::string::npos ? "" : req.target.substr(q + 1);
    ApiRequest api;
    api.bearer = BearerToken(req.authorization);
    api.remoteAddress = req.remoteAddress;

    // Database paths leave before the decoding below, as ParseEncodedPath takes the raw text;
    // decoding here would turn a %2F inside a key into a separator. Cutting 6 characters keeps the
    // slash: "/v1/db/users/x" becomes "/users/x", and "/v1/db" becomes "".
    if (rawPath.rfind("/v1/db/", 0) == 0 || rawPath == "/v1/db") return Db(req, rawPath.substr(6), query, api);
    auto path = PercentDecode(rawPath, false);
    if (!path) return ErrorReply(400, 1, "Broken percent-escape in path");
    if (*path == "/v1/health") return req.method == "GET" ? Health() : WrongMethod();
    if (*path == "/v1/ready") return req.method == "GET" ? Ready() : WrongMethod();
    if (*path == "/email") {
        if (req.method == "GET") return EmailCodePageForm(query);
        if (req.method == "POST") return EmailCodePageSubmit(*accounts_, req.body);
        return WrongMethod();
    }
    if (*path == "/reset") {
        if (req.method == "GET") return ResetPageForm(query);
        if (req.method == "POST") return ResetPageSubmit(*accounts_, req.body);
        return WrongMethod();
    }
    // Cutting 8 characters leaves "" for "/v1/runs" and "/7/levels" for "/v1/runs/7/levels", the
    // forms Runs expects.
    if (*path == "/v1/runs" || path->rfind("/v1/runs/", 0) == 0) return Runs(req, path->substr(8), query, api);
    if (*path == "/v1/scoreboard") return req.method == "GET" ? ScoreboardRoute(query, api) : WrongMethod();
    if (*path == "/v1/social/providers")
        return req.method == "GET" ? oidc_->Providers(options_.demoSocial) : WrongMethod();
    // This route and the provider list must be matched before the "/v1/social" prefix below, or
    // they would answer 404 whenever the demo provider is off.
    if (*path == "/v1/social/account/picture") return req.method == "GET" ? oidc_->Picture(api) : WrongMethod();
    if (path->rfind("/v1/social", 0) == 0) {
        if (!options_.demoSocial) return ErrorReply(404, 1, "The demo social provider is off on this server");
        // The rest begins with ':' or '/': "/v1/social:login" gives ":login" and "/v1/social/me"
        // gives "/me".
        return Social(path->substr(10), req, query, api);
    }
    // From here on only the account actions and the token refresh are left. Both take POST with a
    // JSON object, so the method and body are checked once for all of them.
    const bool isAccount = path->rfind("/v1/accounts:", 0) == 0;
    if (!isAccount && *path != "/v1/token") return NotFound();
    if (req.method != "POST") return WrongMethod();
    if (auto bad = ParseBodyOrRespond(req, api.body, true)) return *bad;
    if (!isAccount) return accounts_->Refresh(api);
    // "/v1/accounts:" is 13 characters long, so "/v1/accounts:signUp" gives "signUp".
    return Accounts(path->substr(13), api);
}

Reply CloudService::Accounts(const std::string& action, const ApiRequest& api) {
    if (action == "signUp") return accounts_->SignUp(api);
    if (action == "signInWithPassword") return accounts_->SignInWithPassword(api);
    if (action == "signInWithIdp") {
        // A "provider" field sends the sign-in to the configured OIDC providers, which work with
        // or without the demo switch; a body without it means the demo provider.
        if (api.body.contains("provider")) return oidc_->SignIn(api);
        if (!options_.demoSocial)
            return ErrorReply(400, auth_error::kInvalidCredential, "Social sign-in is off on this server");
        return accounts_->SignInWithIdp(api);
    }
    if (action == "signOut") return accounts_->SignOut(api);
    if (action == "lookup") return accounts_->Lookup(api);
    if (action == "update") return accounts_->Update(api);
    if (action == "delete") return accounts_->Delete(api);
    if (action == "sendPasswordReset") return accounts_->SendPasswordReset(api);
    if (action == "resetPassword") return accounts_->ResetPassword(api);
    if (action == "applyEmailCode") return accounts_->ApplyEmailCode(api);
    return NotFound();
}

Reply CloudService::Social(const std::string& route, const HttpRequest& req, const std::string& query,
                           ApiRequest& api) {
    if (route == ":login") {
        if (req.method != "POST") return WrongMethod();
        if (auto bad = ParseBodyOrRespond(req, api.body, true)) return *bad;
        // Reading the fields as JSON with a null default keeps a missing field or a wrong type
        // from throwing, so the tests below can answer 400 instead of a 500.
        auto account = api.body.value("account", nlohmann::json());
        auto name = api.body.value("displayName", nlohmann::json());
        // The type test must come first, because get<std::string>() throws on anything but a
        // string.
        if (!account.is_string() || account.get<std::string>().empty() ||
            account.get<std::string>().size() > kMaxSocialAccountBytes || KeyProblem(account.get<std::string>()))
            return ErrorReply(400, auth_error::kInvalidCredential, "An account name (1 to 128 bytes) must be provided.");
        if (!name.is_null() && (!name.is_string() || name.get<std::string>().size() > options_.maxDisplayNameBytes))
            return ErrorReply(400, 1, "displayName must be a string of at most 256 bytes");
        // A displayName that is absent or null falls back to the account name.
        SocialAccount who{account.get<std::string>(), name.is_string() ? name.get<std::string>() : account.get<std::string>()};
        auto conn = db_->Acquire();
        auto token = ctx_->social.IssueToken(*conn, who);
        return JsonReply({{"accessToken", token}, {"userId", who.account}, {"displayName", who.displayName},
                          {"permissions", {"public_profile"}}});
    }
    if (route != "/me/picture" && route != "/me") return NotFound();
    if (req.method != "GET") return WrongMethod();
    std::optional<SocialAccount> who;
    {
        // The inner block ends the use of the connection before the picture is drawn, so drawing
        // does not hold on to it.
        auto conn = db_->Acquire();
        who = ctx_->social.Resolve(*conn, api.bearer);
    }
    if (!who) return ErrorReply(401, auth_error::kInvalidCredential, auth_error::kInvalidCredentialText);
    if (route == "/me") return JsonReply({{"userId", who->account}, {"displayName", who->displayName}});
    auto params = ParseQueryString(query);
    if (!params) return ErrorReply(400, 1, "Broken query string");
    auto type = params->count("type") ? params->at("type") : "square";
    // Each side defaults to 128 on its own and both must match, so height=64 without a width is
    // refused as 64 by 128.
    auto height = IntParam(*params, "height", 128);
    auto width = IntParam(*params, "width", 128);
    if (type != "square" || !height || !width || *height != *width || !wire::social::IsPictureSize(*height))
        return ErrorReply(400, 1,
                          "Pictures are square, " + std::to_string(wire::social::kMinPicturePixels) + " to " +
                              std::to_string(wire::social::kMaxPicturePixels) + " pixels: type=square&height=N&width=N");
    auto jpeg = AvatarJpeg(who->account, static_cast<int>(*height));
    if (!jpeg) return ErrorReply(500, 1, "Could not draw the picture");
    Reply r;
    r.contentType = "image/jpeg";
    // The bytes go in `raw`, since Handle would otherwise send the JSON `body` in their place.
    r.raw = std::move(*jpeg);
    return r;
}

// Serves one path of the database tree. GET may carry an orderBy key, PUT takes any JSON value and
// DELETE none; the bearer token travels along in `api`.
Reply CloudService::Db(const HttpRequest& req, const std::string& rawPath, const std::string& query, ApiRequest& api) {
    std::string error;
    auto path = ParseEncodedPath(rawPath, error);
    if (!path) return ErrorReply(400, db_error::kInvalidPath, "Invalid path: " + error);
    if (req.method == "GET") {
        auto params = ParseQueryString(query);
        if (!params) return ErrorReply(400, 1, "Broken query string");
        std::optional<std::string> orderBy;
        if (auto it = params->find("orderBy"); it != params->end()) {
            orderBy = OrderByParam(it->second);
            if (!orderBy) return ErrorReply(400, db_error::kInvalidPath, "orderBy must be a quoted key, like orderBy=\"HighScore\"");
        }
        return dbApi_->Get(api, *path, orderBy);
    }
    if (req.method == "PUT") {
        nlohmann::json value;
        // Tested ahead of the parser so that an empty PUT gets the database's own error code and
        // not the general one for broken JSON.
        if (req.body.empty()) return ErrorReply(400, db_error::kInvalidValue, "A value must be provided");
        // The false lets a value other than an object through, so a PUT of 5 or "text" reaches
        // dbApi_.
        if (auto bad = ParseBodyOrRespond(req, value, false)) return *bad;
        return dbApi_->Put(api, *path, value);
    }
    if (req.method == "DELETE") return dbApi_->Delete(api, *path);
    return WrongMethod();
}

Reply CloudService::ScoreboardRoute(const std::string& query, const ApiRequest& api) {
    auto params = ParseQueryString(query);
    if (!params) return ErrorReply(400, 1, "Broken query string");
    // Only board=versus branches off; any other board name is ignored and gets the score board.
    if (params->count("board") && params->at("board") == "versus") return VersusBoard(*params, api);
    auto orderBy = params->count("orderBy") ? OrderByParam(params->at("orderBy")) : std::optional<std::string>("HighScore");
    if (!orderBy) return ErrorReply(400, db_error::kInvalidPath, "orderBy must be a quoted key, like orderBy=\"HighScore\"");
    auto top = IntParam(*params, "top", 10);
    if (!top || *top < 0 || static_cast<size_t>(*top) > kMaxScoreboardTop)
        return ErrorReply(400, 1, "top must be a number from 0 to 100");
    std::string uid = params->count("uid") ? params->at("uid") : "";
    if (!uid.empty() && KeyProblem(uid)) return ErrorReply(400, db_error::kInvalidPath, "uid is not a valid key");
    return dbApi_->Scoreboard(api, *orderBy, static_cast<size_t>(*top), uid);
}

// The online versus board: the best players by rating, each with its record,
// and the asking player's own row when it is not among them. For signed-in
// players, as the score board is.
Reply CloudService::VersusBoard(const std::map<std::string, std::string>& params, const ApiRequest& api) {
    auto top = IntParam(params, "top", 10);
    if (!top || *top < 0 || static_cast<size_t>(*top) > kMaxScoreboardTop)
        return ErrorReply(400, 1, "top must be a number from 0 to 100");
    const std::string uid = params.count("uid") ? params.at("uid") : "";
    if (!uid.empty() && KeyProblem(uid)) return ErrorReply(400, db_error::kInvalidPath, "uid is not a valid key");
    // The parameters are checked first, so a malformed request costs no connection.
    auto conn = db_->Acquire();
    Reply denied;
    // On failure the helper has already filled `denied` with the answer to send.
    if (!AuthenticateOrRespond(*ctx_, *conn, api, denied)) return denied;
    const auto row = [](const versus::VersusRecord& r, int64_t position) {
        return nlohmann::json{{"position", position}, {"uid", r.uid},          {"name", r.name},
                              {"rating", r.rating.rating}, {"deviation", r.rating.deviation},
                              {"wins", r.wins},         {"losses", r.losses}, {"draws", r.draws}};
    };
    nlohmann::json rows = nlohmann::json::array();
    bool mine = false;
    int64_t position = 0;
    // Positions are counted from 1 in the order Board returns the rows; `mine` notes whether the
    // asking player is already among them.
    for (const versus::VersusRecord& r : versus::Board(*conn, static_cast<size_t>(*top))) {
        rows.push_back(row(r, ++position));
        mine |= r.uid == uid;
    }
    nlohmann::json out{{"board", "versus"}, {"rows", rows}};
    if (!uid.empty() && !mine) {
        // A player in place 37 who asks for top=10 gets ten rows plus "own" with position 37. A
        // position of 0 or less leaves "own" out.
        const int64_t at = versus::PositionOf(*conn, uid);
        if (at > 0) out["own"] = row(versus::LoadRecord(*conn, uid), at);
    }
    return JsonReply(out);
}

// The HTTP server answers these two on its loop without calling here; this
// is the embedded service's answer, and the same.
Reply CloudService::Health() {
    // Health reads only whether the store counts as lost, while Ready goes further: it probes the
    // store and asks whether runs can be verified.
    if (db_->Lost()) return ErrorReply(503, 1, "Store unavailable");
    return JsonReply({{"status", "ok"}});
}

Reply CloudService::Ready() {
    if (!db_->Probe()) return ErrorReply(503, 1, "Store unavailable");
    if (!VerifiersRun()) return ErrorReply(503, 1, kNoVerifierRuns);
    return JsonReply({{"status", "ready"}});
}

// A service without a pool has nothing to wait for and counts as running, so it can still become
// ready.
bool CloudService::VerifiersRun() const { return !verifiers_ || verifiers_->CanVerify(); }

// "", "/ID", "/ID/levels", "/ID/levels/N/proof", and the public "/best?uid=UID"
Reply CloudService::Runs(const HttpRequest& req, const std::string& path, const std::string& query, ApiRequest& api) {
    // Which board this is: the game asks before it plays online.
    if (path.empty() && req.method == "GET")
        return JsonReply({{wire::run::kScores,
                           options_.scores == ScoreMode::Verified ? wire::run::kScoresVerified : wire::run::kScoresOpen}});
    // The question above is answered in both modes; everything below exists only with verified
    // scores.
    if (options_.scores != ScoreMode::Verified)
        return ErrorReply(404, 1, "Scores are open on this service: the game writes HighScore itself");
    std::vector<std::string> parts;
    // Starting at 1 skips the leading slash: "/7/levels/3/proof" gives 7, levels, 3 and proof. A
    // trailing slash adds an empty last part, so "/7/" has two parts and matches no route. An
    // empty path gives no parts, which below means a new run.
    for (size_t at = 1; at <= path.size();) {
        size_t end = path.find('/', at);
        if (end == std::string::npos) end = path.size();
        parts.push_back(path.substr(at, end - at));
        at = end + 1;
    }
    if (!parts.empty() && KeyProblem(parts[0])) return NotFound();
    // Must stand before the Describe route, which would otherwise take the name for a run's ID. No
    // token is passed on here; BestRun gets the caller's address instead.
    if (parts.size() == 1 && parts[0] == wire::run::kBestRoute) {
        if (req.method != "GET") return WrongMethod();
        auto params = ParseQueryString(query);
        if (!params) return ErrorReply(400, 1, "Broken query string");
        const std::string uid = params->count(wire::run::kUid) ? params->at(wire::run::kUid) : "";
        if (uid.empty() || KeyProblem(uid)) return ErrorReply(400, db_error::kInvalidPath, "uid must be a player's key");
        auto from = IntParam(*params, "from", 1);
        // The upper bound also keeps the cast to int below within range.
        if (!from || *from < 1 || *from > 100000) return ErrorReply(400, 1, "from must be a level number from 1");
        return runs_->BestRun(uid, static_cast<int>(*from), req.remoteAddress);
    }
    if (parts.size() == 1 && req.method == "GET") return runs_->Describe(api, parts[0]);
    if (req.method != "POST") return WrongMethod();
    // An empty body passes as {}, so a run can be started without sending any fields.
    if (auto bad = ParseBodyOrRespond(req, api.body, true)) return *bad;
    if (parts.empty()) return runs_->StartRun(api);
    if (parts.size() == 2 && parts[1] == "levels") return runs_->NextLevel(api, parts[0]);
    if (parts.size() == 4 && parts[1] == "levels" && parts[3] == "proof") {
        int n = 0;
        // The whole part must be a number of at least 1: "3" is taken, while "0", "3x" and a
        // number too large for int are answered as an unknown path.
        auto [p, ec] = std::from_chars(parts[2].data(), parts[2].data() + parts[2].size(), n);
        if (ec != std::errc() || p != parts[2].data() + parts[2].size() || n < 1) return NotFound();
        return runs_->SubmitProof(api, parts[0], n);
    }
    return NotFound();
}

}  // namespace cloud
