#pragma once
// Everything an operator can tune. Defaults are the production values; tests
// lower the password-hashing cost and nothing else.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "cloud/oidc/ProviderConfig.h"
#include "cloud/tree/ValueRules.h"

namespace cloud {

struct SmtpOptions {
    std::string url;       // smtp://host:port or smtps://...; empty = write to the outbox
    std::string from = "no-reply@pillfall.invalid";
    std::string user;
    std::string password;  // from the environment or a settings file, never a flag
};

// Who writes `HighScore`: the client (open, the player owns the machine) or
// only the service, from replayed proofs of the player's runs (verified).
enum class ScoreMode { Open, Verified };

struct VerifierOptions {
    // The verifier program; empty: `pillfall-verify` next to the running server.
    std::filesystem::path program;
    int workers = 0;  // verifier processes of this instance; 0 = none (proofs wait for another instance)
    int cpuSeconds = 10;   // per proof
    int memoryMib = 512;   // per verifier process
    // A proof taken by a worker is its own for this long; a worker that dies
    // leaves it to the next one after that at the latest.
    int64_t leaseMs = 60 * 1000;
    int pollMs = 200;      // how often an idle worker looks for proofs sent to other instances
    // Verifiers that may crash on one proof (abort or fault, as running out of
    // the memory limit ends one) before it is refused. A verifier that cannot
    // start, is killed from outside or hangs is not the proof's doing: that
    // proof waits in the queue, however often it happens.
    int maxAttempts = 3;
    // After such a fault a worker waits this long (doubling with each fault
    // in a row, up to `faultBackoffMaxMs`), then leases again only once its
    // verifier answers the version handshake.
    int64_t faultBackoffMs = 500;
    int64_t faultBackoffMaxMs = 30 * 1000;
};

struct CloudOptions {
    // The embedded service is open; a shared server (`serve`) is verified unless told.
    ScoreMode scores = ScoreMode::Open;
    VerifierOptions verifier;

    // Argon2id cost. The default is libsodium's "interactive" level.
    uint64_t argon2OpsLimit = 2;
    size_t argon2MemLimitBytes = 64u * 1024 * 1024;
    // Memory all password hashes running at once may hold; a hash that does
    // not fit waits for one to end. 0: room for one hash per core, at most
    // eight (512 MiB at the default cost).
    size_t hashBudgetBytes = 0;
    // Sign-in answers a wrong password (12) and an unknown e-mail (14)
    // apart, for clients that need the two; by default both are one answer
    // (15, "Wrong e-mail or password"), so nobody learns who has an account.
    // With it, too, a reset for an unknown e-mail answers 14, and a change to
    // an address another account has proven 8 at once; by default both are
    // answered as for any other address.
    bool distinctSignInErrors = false;

    int64_t idTokenLifetimeMs = 60 * 60 * 1000;
    // ID tokens are signed; a new signing key is made this often, and each
    // instance reads the keys and the ended sessions at most this far apart
    // (how long an ended session's ID token may still be honoured).
    int64_t tokenKeyRotationMs = 24 * 60 * 60 * 1000;
    int64_t revocationPollMs = 1000;
    // 32 bytes that seal the signing keys' secret halves in the store (a
    // setting, never in the store): empty, they are stored as they are.
    std::string tokenKeySeal;
    // A refresh token ends after this long unused, and this long after its sign-in at the latest.
    int64_t refreshIdleMs = int64_t{30} * 24 * 60 * 60 * 1000;
    int64_t refreshMaxMs = int64_t{365} * 24 * 60 * 60 * 1000;
    int64_t recentSignInMs = 5 * 60 * 1000;
    int64_t resetCodeLifetimeMs = 60 * 60 * 1000;
    // A change of e-mail address takes effect once the code mailed to the new
    // address is used; the old address's code undoes it for longer. Off, a
    // change is made at once (the game's embedded service: one player, whose
    // mails nobody reads).
    bool verifyEmailChanges = true;
    int64_t emailConfirmLifetimeMs = 24 * 60 * 60 * 1000;
    int64_t emailUndoLifetimeMs = int64_t{7} * 24 * 60 * 60 * 1000;
    int64_t socialTokenLifetimeMs = 24 * 60 * 60 * 1000;

    // Failed sign-ins allowed per window. From one client address to one
    // account: tight, and nothing else limits the owner's own device. To one
    // account from addresses it has not signed in from in `knownAddressMs`:
    // past `accountSlowAfter` failures each attempt waits a delay that
    // doubles from 1 s up to `accountMaxDelayMs`, and past
    // `failuresPerAccount` none is checked until the window ends. From one
    // address to all accounts: `failuresPerAddress`. 0 turns a limit off.
    int failuresPerAccountAddress = 10;
    int failuresPerAccount = 100;
    int accountSlowAfter = 20;
    int64_t accountMaxDelayMs = 60 * 1000;
    int failuresPerAddress = 100;
    int64_t failureWindowMs = 15 * 60 * 1000;
    int64_t knownAddressMs = int64_t{90} * 24 * 60 * 60 * 1000;

    // Calls anyone can make that cost a mail or a password hash, per
    // `perClientWindowMs`: reset mails to one e-mail address and from one
    // client address, sign-ups from one client address. 0 turns a limit off.
    int resetMailsPerEmail = 5;
    int resetMailsPerClient = 20;
    int signUpsPerClient = 20;
    // Public reads of a player's best game (`runs/best`) from one client
    // address per `perClientWindowMs`; a watched game asks once per 64 levels.
    int watchesPerClient = 600;
    int64_t perClientWindowMs = 60 * 60 * 1000;

    size_t maxBodyBytes = 1024 * 1024;
    // One read answers at most this much of the store (leaves, and bytes of
    // their paths and values); more is refused before anything is loaded, so
    // a read's memory is bounded. A whole record (at most 1 MiB) always fits.
    size_t maxReadLeaves = 32768;
    size_t maxReadBytes = 4 * 1024 * 1024;
    // Estimated memory all reads above `readBudgetFrom` may hold at once; a
    // read that does not fit waits for earlier ones (0: no budget).
    size_t readBudgetBytes = 64 * 1024 * 1024;
    size_t readBudgetFrom = 256 * 1024;
    size_t maxPasswordBytes = 4096;
    size_t maxDisplayNameBytes = 256;
    ValueLimits values;

    // Children every signed-in user may read in any record under "users".
    std::vector<std::string> publicFields = {"username", "HighScore", "photo"};

    // The demo social provider signs anyone in as any social account they
    // name: right for the game's own embedded service and for trials, never
    // for a shared server, which turns it on only when asked to.
    bool demoSocial = true;
    // The OpenID Connect providers players may sign in with (--oidc-provider).
    std::vector<oidc::ProviderConfig> oidcProviders;

    std::filesystem::path outbox = "outbox";
    SmtpOptions smtp;
    // Mails go out from a thread of their own after the call has answered,
    // so no answer waits for (or tells of) a mail; a mail that cannot be sent
    // is logged. Off (the embedded service: one player, mails into a local
    // folder), the call sends its mail itself and answers a failure.
    bool mailInBackground = true;
    // Base of links in mails (the public address of this service, where its
    // reset page is). Empty: no address players can open (the embedded
    // service); mails then send them to the game's own code entry.
    std::string publicUrl;
    // The browser game's folder (make web's build-web/site/), served beside the API; empty: none.
    std::filesystem::path webFolder;
};

}  // namespace cloud
