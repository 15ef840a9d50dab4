#include "platform/services/client/EmbeddedTransport.h"

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>

#include "cloud/sql/OpenDatabase.h"

namespace services {

namespace {

namespace fs = std::filesystem;
constexpr fs::perms kOwnerOnlyFolder = fs::perms::owner_all;
constexpr fs::perms kOwnerOnlyFile = fs::perms::owner_read | fs::perms::owner_write;

// The store holds e-mail addresses, password hashes and token hashes: it is
// the owner's alone, however the data folder was made and whatever an
// earlier build left behind.
void OwnerOnly(const fs::path& path, fs::perms wanted) {
    std::error_code ec;
    const fs::file_status st = fs::symlink_status(path, ec);
    if (ec || !fs::exists(st) || fs::is_symlink(st)) return;
    if ((st.permissions() & fs::perms::mask) == wanted) return;
    fs::permissions(path, wanted, fs::perm_options::replace, ec);
    if (ec) throw std::runtime_error("cannot make " + path.string() + " private: " + ec.message());
}

void PrepareStoreFolder(const fs::path& folder, const fs::path& store) {
    fs::create_directories(folder);
    OwnerOnly(folder, kOwnerOnlyFolder);
    // Created by us first, 0600, so SQLite (which gives its journal files the
    // database file's mode) never makes a readable one.
    const int fd = ::open(store.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) ::close(fd);
    for (const char* suffix : {"", "-wal", "-shm", "-journal"}) OwnerOnly(store.string() + suffix, kOwnerOnlyFile);
    const fs::path outbox = folder / "outbox";
    if (fs::exists(outbox)) OwnerOnly(outbox, kOwnerOnlyFolder);
}

}  // namespace

EmbeddedTransport::EmbeddedTransport(const std::filesystem::path& dataFolder, cloud::CloudOptions options,
                                     std::function<double()> clockSeconds)
    : clockSeconds_(std::move(clockSeconds)) {
    if (clockSeconds_) {
        startMs_ = clock_.system.NowMs();
        clock_.now = startMs_;
        clockStart_ = clockSeconds_();
        clock_.follow = true;
    }
    PrepareStoreFolder(dataFolder, dataFolder / "cloud.sqlite");
    options.outbox = dataFolder / "outbox";
    // Nobody can open a page of the embedded service: its mails send the
    // player to the game's own code entry instead.
    options.publicUrl.clear();
    // Every call comes from this one player: limits per client guard a shared server.
    options.signUpsPerClient = 0;
    options.resetMailsPerClient = 0;
    options.watchesPerClient = 0;
    // Its mails go to a folder in the data folder that nobody reads, and the
    // store holds this machine's players only: a new address counts at once.
    options.verifyEmailChanges = false;
    // One player, who has nobody to hide accounts from: a mail that cannot be
    // written is answered as a failure, and is in the folder once the call answers.
    options.mailInBackground = false;
    service_ = std::make_unique<cloud::CloudService>(
        cloud::OpenDatabase("sqlite:" + (dataFolder / "cloud.sqlite").string(), 4), std::move(options), clock_);
}

EmbeddedTransport::~EmbeddedTransport() = default;

WireResponse EmbeddedTransport::Send(const WireRequest& req) {
    if (clockSeconds_) {
        const int64_t ms = startMs_ + static_cast<int64_t>((clockSeconds_() - clockStart_) * 1000);
        if (ms > clock_.now) clock_.now = ms;  // never back
    }
    cloud::HttpRequest in;
    in.method = req.method;
    in.target = req.target;
    if (!req.bearer.empty()) in.authorization = "Bearer " + req.bearer;
    in.body = req.body;
    in.remoteAddress = "embedded";
    auto res = service_->Handle(in);
    return {res.status, std::move(res.body), std::move(res.contentType), ""};
}

}  // namespace services
