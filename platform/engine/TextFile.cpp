#include "platform/engine/TextFile.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

TextFileRead ReadTextFile(const std::string& path, size_t maxBytes) {
    TextFileRead out;
    // Open first and ask the open file what it is: no window between a check and the read.
    // Without O_NONBLOCK a named pipe nobody writes to would hang the open.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        const int err = errno;
        out.missing = err == ENOENT || err == ENOTDIR;
        out.reason = std::strerror(err);
        return out;
    }
    // Reads block again, so a pipe's writer is waited for.
    if (const int flags = ::fcntl(fd, F_GETFL); flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        out.reason = std::strerror(errno);
        ::close(fd);
        return out;
    }
    if (S_ISDIR(st.st_mode)) {
        out.reason = "it is a folder, not a file";
        ::close(fd);
        return out;
    }
    const std::string tooBig = maxBytes >= (size_t{1} << 20) && maxBytes % (size_t{1} << 20) == 0
                                   ? "larger than " + std::to_string(maxBytes >> 20) + " MiB"
                                   : "larger than " + std::to_string(maxBytes) + " bytes";
    if (S_ISREG(st.st_mode) && static_cast<unsigned long long>(st.st_size) > maxBytes) {
        out.reason = tooBig;
        ::close(fd);
        return out;
    }
    // Pipes and devices have no size up front: the limit applies while reading.
    std::string text;
    char buffer[1 << 14];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            out.reason = std::strerror(errno);
            ::close(fd);
            return out;
        }
        if (n == 0) break;
        if (text.size() + static_cast<size_t>(n) > maxBytes) {
            out.reason = tooBig;
            ::close(fd);
            return out;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    out.text = std::move(text);
    return out;
}

}  // namespace engine
