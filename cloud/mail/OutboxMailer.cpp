/*
 * Turns one mail into one file. Send formats the text, writes it under a hidden temporary name,
 * syncs it to disk and only then renames it to its .eml name. When a step fails, the caller gets
 * an error text built from the system's message, not from the mail.
 */
#include "cloud/mail/OutboxMailer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "cloud/auth/Secrets.h"

namespace cloud {
namespace {

// write may take only part of the data, so done marks where the next call goes on. A call broken
// off by a signal is simply repeated.
bool WriteAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

OutboxMailer::OutboxMailer(std::filesystem::path folder, const Clock& clock) : folder_(std::move(folder)), clock_(clock) {}

std::optional<std::string> OutboxMailer::Send(const MailMessage& m) {
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    if (ec) return "cannot create the outbox folder: " + ec.message();
    const int64_t now = clock_.NowMs();
    const std::string id = std::to_string(now) + "-" + NewUserId().substr(0, 12);
    const std::string text = FormatMail(m, now, id + "@pillfall-cloud");
    // In the same folder as the final file, so the rename stays on one file system and happens in
    // one step.
    auto tmp = folder_ / ("." + id + ".tmp");
    auto final = folder_ / (id + ".eml");
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) return std::string("cannot write to the outbox: ") + std::strerror(errno);
    bool ok = WriteAll(fd, text) && ::fsync(fd) == 0;
    // close stands first so that the descriptor is released even when the write or the sync
    // failed.
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(tmp.c_str(), final.c_str()) != 0) {
        // Copied before unlink, which may change errno.
        std::string why = std::strerror(errno);
        ::unlink(tmp.c_str());
        return "cannot write to the outbox: " + why;
    }
    return std::nullopt;
}

}  // namespace cloud
