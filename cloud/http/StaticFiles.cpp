#include "cloud/http/StaticFiles.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "cloud/tree/Path.h"

namespace cloud {
namespace {

constexpr std::string_view kPage = "pillfall.html";
// The largest file served; the game's wasm is a few MB.
constexpr std::uintmax_t kMaxFileBytes = 64u * 1024 * 1024;

bool IsApiPath(std::string_view path) { return path == "/v1" || path.rfind("/v1/", 0) == 0; }

// A name whose content can never change under it: one of its dot-separated
// parts, between the stem and the extension, is 16 to 64 lowercase hex digits
// (the build's content hash). Shorter runs of hex are too often plain words or
// dates to be trusted with a year-long cache.
bool HasContentHash(const std::filesystem::path& file) {
    const std::string name = file.filename().string();
    std::size_t start = name.find('.');
    while (start != std::string::npos) {
        const std::size_t end = name.find('.', start + 1);
        if (end == std::string::npos) break;  // the last part is the extension
        const std::string_view part(name.data() + start + 1, end - start - 1);
        if (part.size() >= 16 && part.size() <= 64 &&
            std::all_of(part.begin(), part.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }))
            return true;
        start = end;
    }
    return false;
}

bool AcceptsGzip(const std::string& acceptEncoding) {
    return acceptEncoding.find("gzip") != std::string::npos;
}

HttpResponse Plain(int status, std::string text) {
    HttpResponse r;
    r.status = status;
    r.contentType = "text/plain; charset=utf-8";
    r.body = std::move(text);
    return r;
}

void Isolate(HttpResponse& r) {
    r.headers.emplace_back("Cross-Origin-Opener-Policy", "same-origin");
    r.headers.emplace_back("Cross-Origin-Embedder-Policy", "require-corp");
    r.headers.emplace_back("Cross-Origin-Resource-Policy", "same-origin");
    r.headers.emplace_back("X-Content-Type-Options", "nosniff");
}

std::optional<std::string> ReadWhole(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return text;
}

}  // namespace

StaticFiles::StaticFiles(const std::filesystem::path& folder) {
    std::error_code ec;
    root_ = std::filesystem::canonical(folder, ec);
    if (ec || !std::filesystem::is_directory(root_, ec))
        throw std::runtime_error("--web: " + folder.string() + " is not a folder");
}

const char* StaticFiles::ContentType(const std::filesystem::path& file) {
    const std::string ext = file.extension().string();
    if (ext == ".html") return "text/html; charset=utf-8";
    if (ext == ".js") return "text/javascript; charset=utf-8";
    if (ext == ".wasm") return "application/wasm";
    if (ext == ".webmanifest") return "application/manifest+json";
    if (ext == ".json") return "application/json";
    if (ext == ".svg") return "image/svg+xml";
    if (ext == ".png") return "image/png";
    if (ext == ".css") return "text/css; charset=utf-8";
    return "application/octet-stream";
}

std::optional<HttpResponse> StaticFiles::Serve(const HttpRequest& req) const {
    const std::string rawPath = req.target.substr(0, req.target.find('?'));
    if (IsApiPath(rawPath)) return std::nullopt;
    if (req.method != "GET" && req.method != "HEAD") {
        HttpResponse r = Plain(405, "only GET and HEAD here\n");
        r.headers.emplace_back("Allow", "GET, HEAD");
        return r;
    }
    const std::optional<std::string> path = PercentDecode(rawPath, false);
    if (!path || path->empty() || path->front() != '/' || path->find('\0') != std::string::npos)
        return Plain(400, "bad path\n");
    std::string name = path->substr(1);
    if (name.empty()) name = kPage;
    // Each part a plain name: no "..", no hidden files, no empty parts.
    for (const auto& part : std::filesystem::path(name)) {
        const std::string p = part.string();
        if (p.empty() || p.front() == '.') return Plain(404, "not found\n");
    }
    std::error_code ec;
    const std::filesystem::path file = std::filesystem::canonical(root_ / name, ec);
    const auto [rootEnd, fileAt] = std::mismatch(root_.begin(), root_.end(), file.begin(), file.end());
    if (ec || rootEnd != root_.end() || !std::filesystem::is_regular_file(file, ec)) return Plain(404, "not found\n");

    std::filesystem::path source = file;
    bool gzipped = false;
    if (AcceptsGzip(req.acceptEncoding)) {
        std::filesystem::path twin = file;
        twin += ".gz";
        if (std::filesystem::is_regular_file(twin, ec)) {
            source = twin;
            gzipped = true;
        }
    }
    const std::uintmax_t size = std::filesystem::file_size(source, ec);
    if (ec || size > kMaxFileBytes) return Plain(404, "not found\n");
    std::optional<std::string> body = ReadWhole(source);
    if (!body) return Plain(500, "cannot read the file\n");

    HttpResponse r;
    r.contentType = ContentType(file);
    if (req.method == "GET") r.body = std::move(*body);
    if (gzipped) r.headers.emplace_back("Content-Encoding", "gzip");
    r.headers.emplace_back("Vary", "Accept-Encoding");
    r.headers.emplace_back("Cache-Control", HasContentHash(file) ? "public, max-age=31536000, immutable" : "no-cache");
    Isolate(r);
    return r;
}

}  // namespace cloud
