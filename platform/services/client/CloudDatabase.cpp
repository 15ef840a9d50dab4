/*
 * Turns database, scoreboard and run calls into HTTP-style requests and checks the JSON that comes
 * back. A method builds its target and body first, then a runner task makes the call, passes a
 * service error on unchanged and converts the answer into a typed result. Small gaps in scoreboard
 * answers become defaults, while run seeds and proofs are refused if their shape is wrong. Set and
 * Remove share Write, and StartRun and StartRunLevel share SeedCall.
 */
#include "platform/services/client/CloudDatabase.h"

#include "platform/services/AuthError.h"
#include "wire/RunFields.h"

namespace services {

namespace rf = wire::run;
namespace {

// Keys are encoded one by one, so a slash inside a key does not add a level: {"users", "a/b"}
// gives "/v1/db/users/a%2Fb". An empty list names the root, "/v1/db/".
std::string DbTarget(const std::vector<std::string>& keys) {
    std::string t = "/v1/db";
    for (const auto& k : keys) t += "/" + EncodeComponent(k);
    if (keys.empty()) t += "/";
    return t;
}

ScoreboardEntry EntryFrom(const nlohmann::json& j) {
    ScoreboardEntry e;
    e.key = j.value("key", "");
    // A missing or non-integer position reads as 0.
    e.position = j.contains("position") && j["position"].is_number_integer() ? j["position"].get<int64_t>() : 0;
    // A missing value becomes JSON null, so the entry still has a snapshot under its key.
    e.value = DataSnapshot(e.key, j.contains("value") ? j["value"] : nlohmann::json());
    return e;
}

}  // namespace

// Works byte by byte, so a character of several UTF-8 bytes becomes several escapes. The dot is
// escaped too: "a.b" gives "a%2Eb".
std::string EncodeComponent(const std::string& s) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    // Must be unsigned: a negative char would be undefined for isalnum and would index outside
    // kHex after the shift.
    for (unsigned char c : s) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High half first, then low: a space is 0x20, so kHex[2] and kHex[0] give "%20".
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Used by Set and Remove, for which only success or failure matters; the answer's content is
// dropped.
engine::Task<engine::Unit> CloudDatabase::Write(const std::string& operation, const std::string& method,
                                                const std::vector<std::string>& keys, std::string body) {
    // The target is built while the capture is made, so the task does not depend on the caller's
    // key list staying alive.
    return runner_.Run<engine::Unit>(operation, [this, method, target = DbTarget(keys), body = std::move(body)]() {
        auto answer = ServiceClient::Parse(client_.AuthedCall({method, target, "", body}));
        if (auto* err = std::get_if<engine::TaskError>(&answer)) return Completion<engine::Unit>::Fail(*err);
        return Completion<engine::Unit>::Ok({});
    });
}

engine::Task<engine::Unit> CloudDatabase::Set(const std::vector<std::string>& keys, nlohmann::json value) {
    std::string body;
    try {
        // Bad UTF-8 is refused here, not replaced as in the query methods below, because
        // replacement would store something other than what the caller gave.
        body = value.dump();
    } catch (const nlohmann::json::exception&) {
        return runner_.FailLater<engine::Unit>({db_error::kInvalidValue, "Invalid value: text is not valid UTF-8"});
    }
    return Write("db.set", "PUT", keys, std::move(body));
}

engine::Task<engine::Unit> CloudDatabase::Remove(const std::vector<std::string>& keys) {
    return Write("db.remove", "DELETE", keys, "");
}

engine::Task<DataSnapshot> CloudDatabase::Get(const std::vector<std::string>& keys) {
    // The snapshot is named after the last key: {"users", "u1"} gives "u1", and the root gives an
    // empty name.
    std::string key = keys.empty() ? "" : keys.back();
    return runner_.Run<DataSnapshot>("db.get", [this, key, target = DbTarget(keys)]() {
        auto answer = ServiceClient::Parse(client_.AuthedCall({"GET", target, "", ""}));
        if (auto* err = std::get_if<engine::TaskError>(&answer)) return Completion<DataSnapshot>::Fail(*err);
        return Completion<DataSnapshot>::Ok(DataSnapshot(key, std::get<nlohmann::json>(answer)));
    });
}

engine::Task<DataSnapshot> CloudDatabase::GetOrderedByChild(const std::vector<std::string>& keys,
                                                            const std::string& childKey) {
    std::string key = keys.empty() ? "" : keys.back();
    // The parameter is a JSON string, quotes included: score becomes "score" in quotes and then
    // %22score%22. The replace handler swaps invalid UTF-8 for a substitute character, so dump
    // does not throw.
    std::string quoted = nlohmann::json(childKey).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    std::string target = DbTarget(keys) + "?orderBy=" + EncodeComponent(quoted);
    return runner_.Run<DataSnapshot>("db.getOrdered", [this, key, target]() {
        auto answer = ServiceClient::Parse(client_.AuthedCall({"GET", target, "", ""}));
        if (auto* err = std::get_if<engine::TaskError>(&answer)) return Completion<DataSnapshot>::Fail(*err);
        const auto& list = std::get<nlohmann::json>(answer);
        // The children must come as an array, which keeps the service's order; a default nlohmann
        // object would sort them by key.
        if (!list.is_array()) return Completion<DataSnapshot>::Fail({db_error::kFailure, "Unexpected answer"});
        std::vector<DataSnapshot> children;
        // Elements that are not objects are skipped, and the rest keep their order.
        for (const auto& c : list)
            if (c.is_object()) children.emplace_back(c.value("key", ""), c.contains("value") ? c["value"] : nlohmann::json());
        return Completion<DataSnapshot>::Ok(DataSnapshot(key, std::move(children)));
    });
}

engine::Task<ScoreboardResult> CloudDatabase::GetScoreboard(const std::string& orderBy, int top,
                                                            const std::string& userId) {
    std::string quoted = nlohmann::json(orderBy).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // For orderBy score, top 10 and user u1 this gives
    // "/v1/scoreboard?orderBy=%22score%22&top=10&uid=u1". With an empty user id the uid part is
    // left out altogether.
    std::string target = "/v1/scoreboard?orderBy=" + EncodeComponent(quoted) + "&top=" + std::to_string(top);
    if (!userId.empty()) target += "&uid=" + EncodeComponent(userId);
    return runner_.Run<ScoreboardResult>("db.scoreboard", [this, target]() {
        auto answer = ServiceClient::Parse(client_.AuthedCall({"GET", target, "", ""}));
        if (auto* err = std::get_if<engine::TaskError>(&answer)) return Completion<ScoreboardResult>::Fail(*err);
        const auto& j = std::get<nlohmann::json>(answer);
        ScoreboardResult r;
        r.count = j.contains("count") && j["count"].is_number_integer() ? j["count"].get<int64_t>() : 0;
        if (j.contains("top") && j["top"].is_array())
            for (const auto& e : j["top"]) r.top.push_back(EntryFrom(e));
        // Without a row for the player, r.user keeps its initial value.
        if (j.contains("user") && j["user"].is_object()) r.user = EntryFrom(j["user"]);
        return Completion<ScoreboardResult>::Ok(std::move(r));
    });
}

// A player with no usable rating is a normal result and not an error: the standing comes back as
// constructed. The task fails only when the call itself does.
engine::Task<VersusStanding> CloudDatabase::GetVersusStanding(const std::string& userId) {
    // No rows of the board, only the player's own (which the service gives once the player has a rated match).
    const std::string target = "/v1/scoreboard?board=versus&top=0&uid=" + EncodeComponent(userId);
    return runner_.Run<VersusStanding>("db.versus", [this, target]() {
        auto answer = ServiceClient::Parse(client_.AuthedCall({"GET", target, "", ""}));
        if (auto* err = std::get_if<engine::TaskError>(&answer)) return Completion<VersusStanding>::Fail(*err);
        const auto& j = std::get<nlohmann::json>(answer);
        VersusStanding s;
        const auto own = j.is_object() ? j.find("own") : j.end();
        if (!j.is_object() || own == j.end() || !own->is_object()) return Completion<VersusStanding>::Ok(s);
        // Accepts integers from 0 to 2147483647 and reads anything else as 0, so the casts to int
        // below cannot overflow: 2147483648 gives 0.
        const auto whole = [&](const char* key) {
            const auto it = own->find(key);
            return it != own->end() && it->is_number_integer() && it->get<int64_t>() >= 0 && it->get<int64_t>() < (int64_t{1} << 31)
                       ? it->get<int64_t>()
                       : int64_t{0};
        };
        const auto rating = own->find("rating");
        // Written as a negated comparison so that NaN would fail as well. A rating of exactly 1e6
        // still passes.
        if (rating == own->end() || !rating->is_number() || !(rating->get<double>() > 0) || rating->get<double>() > 1e6)
            return Completion<VersusStanding>::Ok(s);
        // Set only after the rating has passed its checks; bad counts merely become 0 and do not
        // make the player unrated.
        s.rated = true;
        s.rating = rating->get<double>();
        s.wins = static_cast<int>(whole("wins"));
        s.losses = static_cast<int>(whole("losses"));
        s.draws = static_cast<int>(whole("draws"));
        s.position = whole("position");
        return Completion<VersusStanding>::Ok(s);
    });
}

// Uses Call and not AuthedCall, so the mode can be asked for before anyone signs in.
engine::Task<std::string> CloudDatabase::GetScoresMode() {
    return runner_.Run<std::string>("runs.mode", [this]() {
        auto answer = ServiceClient::Parse(client_.Call({"GET", "/v1/runs", "", ""}));
        // A service from before verified scores has no runs: its board is open.
        if (auto* err = std::get_if<engine::TaskError>(&answer)) {
            // Both the code and the text must match, as kFailure is also used for other errors.
            // Those are passed on and not taken for an open board.
            if (err->code == db_error::kFailure && err->message.find(db_error::kNotFoundText) != std::string::npos)
                return Completion<std::string>::Ok(rf::kScoresOpen);
            return Completion<std::string>::Fail(*err);
        }
        const auto& j = std::get<nlohmann::json>(answer);
        const std::string mode = j.is_object() ? j.value(rf::kScores, "") : "";
        // Only the exact verified value selects that mode; an empty or unknown one counts as open.
        return Completion<std::string>::Ok(mode == rf::kScoresVerified ? rf::kScoresVerified : rf::kScoresOpen);
    });
}

// Shared by the start of a run and of each level, since both answers carry a run id, a level and a
// seed.
engine::Task<RunLevelSeed> CloudDatabase::SeedCall(const std::string& operation, std::string target, std::string body) {
    return runner_.Run<RunLevelSeed>(operation, [this, target = std::move(target), body = std::move(body)]() {
        auto answer = ServiceClient::Parse(client_.AuthedCall({"POST", target, "", body}));
        if (auto* err = std::get_if<engine::TaskError>(&answer)) return Completion<RunLevelSeed>::Fail(*err);
        const auto& j = std::get<nlohmann::json>(answer);
        // Each contains() must come before its [] access, because reading a missing key of a const
        // JSON object is undefined. The seed has to be unsigned to fill a uint64_t:
        // 18446744073709551615 passes and -1 is refused.
        if (!j.is_object() || !j.contains(rf::kRunId) || !j[rf::kRunId].is_string() || !j.contains(rf::kSeed) ||
            !j[rf::kSeed].is_number_unsigned() || !j.contains(rf::kLevel) || !j[rf::kLevel].is_number_integer())
            return Completion<RunLevelSeed>::Fail({db_error::kFailure, "Unexpected answer"});
        return Completion<RunLevelSeed>::Ok(
            {j[rf::kRunId].get<std::string>(), j[rf::kLevel].get<int>(), j[rf::kSeed].get<uint64_t>()});
    });
}

engine::Task<RunLevelSeed> CloudDatabase::StartRun() { return SeedCall("runs.start", "/v1/runs", "{}"); }

engine::Task<RunLevelSeed> CloudDatabase::StartRunLevel(const std::string& runId, int level) {
    // The run id is encoded as one path component, while the level travels in the body.
    return SeedCall("runs.level", "/v1/runs/" + EncodeComponent(runId) + "/levels",
                    nlohmann::json{{rf::kLevel, level}}.dump());
}

engine::Task<engine::Unit> CloudDatabase::SubmitProof(const std::string& runId, int level, std::string proofBase64) {
    const std::string target = "/v1/runs/" + EncodeComponent(runId) + "/levels/" + std::to_string(level) + "/proof";
    // The proof is moved into the JSON and the text is built once as the capture is made, so the
    // task owns its complete body.
    return runner_.Run<engine::Unit>("runs.proof", [this, target, body = nlohmann::json{{rf::kProof, std::move(proofBase64)}}.dump()]() {
        auto answer = ServiceClient::Parse(client_.AuthedCall({"POST", target, "", body}));
        if (auto* err = std::get_if<engine::TaskError>(&answer)) return Completion<engine::Unit>::Fail(*err);
        return Completion<engine::Unit>::Ok({});
    });
}

// Returns either a fully checked run or the reason for refusing it, never a partly filled one. It
// makes no request, so it can be used on any JSON value.
std::variant<BestRunProofs, std::string> CloudDatabase::ParseBestRun(const nlohmann::json& j) {
    const auto text = [&j](const char* k) { return j.contains(k) && j[k].is_string(); };
    const auto whole = [](const nlohmann::json& o, const char* k) { return o.contains(k) && o[k].is_number_integer(); };
    if (!j.is_object() || !text(rf::kUid) || !text(rf::kRunId) || !whole(j, rf::kScore) || !j.contains(rf::kLevels) ||
        !j[rf::kLevels].is_array())
        return std::string("the answer is not a run's proofs");
    BestRunProofs out;
    out.uid = j[rf::kUid].get<std::string>();
    out.runId = j[rf::kRunId].get<std::string>();
    out.score = j[rf::kScore].get<int64_t>();
    const nlohmann::json& levels = j[rf::kLevels];
    // The lower bound matters later too: the check of the next level reads levels.back(), which
    // needs at least one entry.
    if (levels.empty() || levels.size() > static_cast<size_t>(rf::kMaxBestLevelsPerAnswer))
        return "the answer holds " + std::to_string(levels.size()) + " levels, not 1 to " +
               std::to_string(rf::kMaxBestLevelsPerAnswer);
    size_t bytes = 0;
    for (const nlohmann::json& l : levels) {
        if (!l.is_object() || !whole(l, rf::kLevel) || !whole(l, rf::kScore) || !l.contains(rf::kProof) ||
            !l[rf::kProof].is_string())
            return std::string("a level of the answer is not a level's proof");
        const int64_t n = l[rf::kLevel].get<int64_t>();
        // The first level may start anywhere, and each later one must be the previous plus one: 4,
        // 5, 6 passes, while 4, 6 and 4, 4 are refused.
        const int64_t expected = out.levels.empty() ? n : out.levels.back().level + 1;
        // The upper limit also keeps the cast to int below within range.
        if (n < 1 || n > 100000 || n != expected) return std::string("the answer's levels are not in order");
        BestRunLevel level{static_cast<int>(n), l[rf::kScore].get<int64_t>(), l[rf::kProof].get<std::string>()};
        // Counts base64 characters, not decoded bytes. The allowance added to the limit is (65536
        // + 2) / 3 * 4 = 21846 * 4 = 87384, the padded base64 length of 64 KiB.
        bytes += level.proofBase64.size();
        // One level may be as large as a level's proof is allowed to be; together within the answer's bound.
        if (bytes > rf::kMaxBestProofTextBytes + (64 * 1024 + 2) / 3 * 4)
            return std::string("the answer's proofs are over the size an answer holds");
        out.levels.push_back(std::move(level));
    }
    // Optional: when it is absent, out.next keeps its initial value. When present it must continue
    // the list, so levels 4 to 6 allow only 7.
    if (j.contains(rf::kNext)) {
        if (!whole(j, rf::kNext) || j[rf::kNext].get<int64_t>() != out.levels.back().level + 1)
            return std::string("the answer's next level does not follow its last");
        out.next = j[rf::kNext].get<int>();
    }
    return out;
}

// Asks for a player's best run from the given level on, without needing a session.
engine::Task<BestRunProofs> CloudDatabase::GetBestRunProofs(const std::string& uid, int from) {
    const std::string target =
        "/v1/runs/" + std::string(rf::kBestRoute) + "?uid=" + EncodeComponent(uid) + "&from=" + std::to_string(from);
    return runner_.Run<BestRunProofs>("runs.best", [this, target, uid]() {
        auto answer = ServiceClient::Parse(client_.Call({"GET", target, "", ""}));
        if (auto* err = std::get_if<engine::TaskError>(&answer)) return Completion<BestRunProofs>::Fail(*err);
        auto parsed = ParseBestRun(std::get<nlohmann::json>(answer));
        // The parser's reason is put into the error message, so a malformed answer can be told
        // from a failed call.
        if (auto* why = std::get_if<std::string>(&parsed))
            return Completion<BestRunProofs>::Fail({db_error::kFailure, "Unexpected answer: " + *why});
        auto& run = std::get<BestRunProofs>(parsed);
        // A well-formed answer may still name another player, so its uid is compared with the one
        // asked for.
        if (run.uid != uid) return Completion<BestRunProofs>::Fail({db_error::kFailure, "Unexpected answer: another player's run"});
        return Completion<BestRunProofs>::Ok(std::move(run));
    });
}

}  // namespace services
