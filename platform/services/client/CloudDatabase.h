/*
 * Declares a database client that holds no data of its own: it keeps only references to the client
 * and the runner, and its results reach the caller through the returned tasks. Private helpers
 * carry the request steps that several public calls share.
 */
#pragma once
// The JSON-tree database over a ServiceClient, embedded or over HTTP alike.
#include <variant>

#include "platform/services/Database.h"
#include "platform/services/client/RequestRunner.h"
#include "platform/services/client/ServiceClient.h"

namespace services {

class CloudDatabase final : public Database {
public:
    // Makes no request. Both arguments are kept by reference and must outlive this object and its
    // running tasks.
    CloudDatabase(ServiceClient& client, RequestRunner& runner) : client_(client), runner_(runner) {}

    engine::Task<engine::Unit> Set(const std::vector<std::string>& keys, nlohmann::json value) override;
    engine::Task<VersusStanding> GetVersusStanding(const std::string& userId) override;
    engine::Task<engine::Unit> Remove(const std::vector<std::string>& keys) override;
    engine::Task<DataSnapshot> Get(const std::vector<std::string>& keys) override;
    engine::Task<DataSnapshot> GetOrderedByChild(const std::vector<std::string>& keys, const std::string& childKey) override;
    engine::Task<ScoreboardResult> GetScoreboard(const std::string& orderBy, int top, const std::string& userId) override;
    engine::Task<std::string> GetScoresMode() override;
    engine::Task<RunLevelSeed> StartRun() override;
    engine::Task<RunLevelSeed> StartRunLevel(const std::string& runId, int level) override;
    engine::Task<engine::Unit> SubmitProof(const std::string& runId, int level, std::string proofBase64) override;
    engine::Task<BestRunProofs> GetBestRunProofs(const std::string& uid, int from) override;
    // The answer's shape checked; an error text for anything else.
    static std::variant<BestRunProofs, std::string> ParseBestRun(const nlohmann::json& j);

private:
    // Expects a target that is already encoded and a body that is already JSON text; it fails if
    // the run id, level or seed is missing or of the wrong type.
    engine::Task<RunLevelSeed> SeedCall(const std::string& operation, std::string target, std::string body);

    // Takes raw keys and encodes them itself, so callers must not encode them first.
    engine::Task<engine::Unit> Write(const std::string& operation, const std::string& method,
                                     const std::vector<std::string>& keys, std::string body);

    ServiceClient& client_;
    RequestRunner& runner_;
};

// Percent-encodes one URL component (everything but unreserved characters).
std::string EncodeComponent(const std::string& s);

}  // namespace services
