/*
 * Reads, replaces and deletes whole files with POSIX calls, and sweeps up temporaries that
 * interrupted writes left behind. A write fills a temporary beside the target, flushes and closes
 * it, calls the hook, renames it and then flushes the folder; that order is what keeps the target
 * whole. Successful changes end in RequestStorageSync. TemporaryTarget is the inverse of the
 * naming in WriteAllText, so the two must change together.
 */
#include "platform/engine/Files.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/engine/StorageSync.h"

namespace engine {

namespace {

// Closes the descriptor on every path out; the error of an explicit Close is kept.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Forgets the descriptor even when close fails, so the destructor cannot close the same number
    // again after another open has reused it.
    bool Close() {
        const int rc = ::close(fd_);
        fd_ = -1;
        return rc == 0;
    }

private:
    int fd_;
};

// write may take fewer bytes than asked: if 4 of 10 go through, the next pass offers the remaining
// 6 from offset 4. On false, errno holds the reason.
bool WriteFully(int fd, std::string_view text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A zero return sets no errno, so one is supplied for the caller's warning.
            if (n == 0) errno = EIO;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    std::string folder = std::filesystem::path(path).parent_path().string();
    return folder.empty() ? "." : folder;
}

// Makes the rename itself durable. Some filesystems refuse fsync on a
// directory; the data is already safe by then, so that is not a failure.
void SyncFolder(const std::string& folder) {
    Fd dir(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) ::fsync(dir.get());
}

}  // namespace

Files::Files(LogSink log) : log_(std::move(log)) {}

void Files::SetBeforeRenameHook(std::function<void(const std::string&)> hook) { beforeRename_ = std::move(hook); }

void Files::Warn(std::string_view what, const std::string& path, int err) const {
    if (!log_) return;
    std::string line(what);
    line += " ";
    line += path;
    line += ": ";
    line += std::strerror(err);
    log_(LogLevel::Warning, line);
}

bool Files::Exists(const std::string& path) const {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

std::optional<std::string> Files::ReadAllText(const std::string& path) const {
    Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno != ENOENT) Warn("Could not open", path, errno);
        return std::nullopt;
    }
    std::string text;
    char buffer[1 << 14];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            Warn("Could not read", path, errno);
            return std::nullopt;
        }
        // Zero means end of file, so an empty file yields an empty string, not none.
        if (n == 0) return text;
        text.append(buffer, static_cast<size_t>(n));
    }
}

bool Files::WriteAllText(const std::string& path, std::string_view text) {
    // mkstemp replaces the six X characters in place, so temp holds the real name from then on.
    std::string temp = path + std::string(kTemporaryMark) + "XXXXXX";
    Fd fd(::mkstemp(temp.data()));
    if (fd.get() < 0) {
        Warn("Could not write", path, errno);
        return false;
    }
    // The error arrives by value because unlink may overwrite errno before Warn reads it.
    const auto fail = [&](int err) {
        ::unlink(temp.c_str());
        Warn("Could not write", path, err);
        return false;
    };
    if (!WriteFully(fd.get(), text)) return fail(errno);
    if (::fsync(fd.get()) != 0) return fail(errno);
    // close can still report a failed write, so it is checked while the old file is in place.
    if (!fd.Close()) return fail(errno);
    if (beforeRename_) beforeRename_(temp);
    if (::rename(temp.c_str(), path.c_str()) != 0) return fail(errno);
    SyncFolder(FolderOf(path));
    RequestStorageSync();
    return true;
}

bool Files::Delete(const std::string& path) {
    if (::unlink(path.c_str()) == 0) {
        RequestStorageSync();
        return true;
    }
    if (errno == ENOENT) return true;
    Warn("Could not delete", path, errno);
    return false;
}

std::optional<std::string_view> Files::TemporaryTarget(std::string_view name) {
    constexpr size_t kRandomPart = 6;  // what mkstemp puts in place of "XXXXXX"
    // A name made of nothing but the mark and the random part has no target and is refused too.
    if (name.size() <= kTemporaryMark.size() + kRandomPart) return std::nullopt;
    // For "save.txt.tmp-a1B2c3", 19 characters, mark is 19 - 6 - 5 = 8, which yields "save.txt" as
    // a view into the caller's name.
    const size_t mark = name.size() - kRandomPart - kTemporaryMark.size();
    if (name.substr(mark, kTemporaryMark.size()) != kTemporaryMark) return std::nullopt;
    for (const char c : name.substr(mark + kTemporaryMark.size()))
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) return std::nullopt;
    return name.substr(0, mark);
}

int Files::RemoveStaleTemporaries(const std::string& folder, std::chrono::seconds minAge,
                                  const std::function<bool(std::string_view)>& ours) {
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return 0;  // no folder yet: nothing was ever written there
    const std::time_t now = std::time(nullptr);
    int removed = 0;
    // The views in name and target point into entry, which the next readdir may overwrite, so they
    // must not outlive this pass.
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        const std::optional<std::string_view> target = TemporaryTarget(name);
        // An empty ours accepts nothing, so the sweep then removes no file.
        if (!target || !ours || !ours(*target)) continue;
        const std::string path = folder + "/" + std::string(name);
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (now - st.st_mtime < minAge.count()) continue;
        if (::unlink(path.c_str()) == 0)
            ++removed;
        else if (errno != ENOENT)
            Warn("Could not remove the left-over", path, errno);
    }
    ::closedir(dir);
    if (removed > 0) RequestStorageSync();
    return removed;
}

}  // namespace engine
