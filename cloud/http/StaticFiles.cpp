#include "cloud/http/StaticFiles.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include <sodium.h>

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

// What the page may load and run: its own files, the program's script handed
// to its threads as a blob: URL, the compiled wasm, and requests to this
// origin (the API). Inline styles stay: the page and the runtime style the
// canvas; no inline or foreign script runs, and nothing may frame the page.
constexpr const char* kPagePolicy =
    "default-src 'none'; script-src 'self' blob: 'wasm-unsafe-eval'; worker-src 'self' blob:; "
    "connect-src 'self'; img-src 'self'; style-src 'self' 'unsafe-inline'; font-src 'self'; "
    "manifest-src 'self'; base-uri 'none'; form-action 'none'; frame-ancestors 'none'";
// The game asks for none of these; a frame or script it loads may not either.
constexpr const char* kPagePermissions =
    "camera=(), microphone=(), geolocation=(), payment=(), usb=(), serial=(), bluetooth=(), "
    "magnetometer=(), gyroscope=(), accelerometer=(), display-capture=()";

// A strong validator: 128 bits of the answer's own bytes (the twin's, when
// the twin is sent, so the two encodings never share a tag).
std::string ContentTag(const std::string& body) {
    unsigned char hash[16];
    crypto_generichash(hash, sizeof hash, reinterpret_cast<const unsigned char*>(body.data()), body.size(), nullptr, 0);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string tag = "\"";
    for (unsigned char b : hash) {
        tag += kHex[b >> 4];
        tag += kHex[b & 15];
    }
    return tag + '"';
}

// If-None-Match is "*" or a comma-separated list of tags; a weak one (W/)
// matches by its opaque part, as a GET's comparison allows.
bool Matches(std::string_view ifNoneMatch, std::string_view tag) {
    while (!ifNoneMatch.empty()) {
        const std::size_t comma = ifNoneMatch.find(',');
        std::string_view one = ifNoneMatch.substr(0, comma);
        ifNoneMatch = comma == std::string_view::npos ? std::string_view() : ifNoneMatch.substr(comma + 1);
        while (!one.empty() && (one.front() == ' ' || one.front() == '\t')) one.remove_prefix(1);
        while (!one.empty() && (one.back() == ' ' || one.back() == '\t')) one.remove_suffix(1);
        if (one.rfind("W/", 0) == 0) one.remove_prefix(2);
        if (one == "*" || one == tag) return true;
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
    if (sodium_init() < 0) throw std::runtime_error("--web: the hash library did not start");
    std::error_code ec;
    root_ = std::filesystem::canonical(folder, ec);
    if (ec || !std::filesystem::is_directory(root_, ec))
        throw std::runtime_error("--web: " + folder.string() + " is not a folder");
    if (std::filesystem::exists(root_ / "CMakeCache.txt", ec))
        throw std::runtime_error("--web: " + folder.string() + " is a build tree; pass the folder make web stages: " +
                                 (folder / "site").string());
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
    // The twins stand in for their files; on their own they would go out as
    // bytes of no useful type.
    if (std::filesystem::path(name).extension() == ".gz") return Plain(404, "not found\n");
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
    const std::string tag = ContentTag(*body);
    if (Matches(req.ifNoneMatch, tag)) {
        r.status = 304;
    } else if (req.method == "GET") {
        r.body = std::move(*body);
    }
    if (gzipped && r.status != 304) r.headers.emplace_back("Content-Encoding", "gzip");
    r.headers.emplace_back("ETag", tag);
    r.headers.emplace_back("Vary", "Accept-Encoding");
    r.headers.emplace_back("Cache-Control", HasContentHash(file) ? "public, max-age=31536000, immutable" : "no-cache");
    if (file.extension() == ".html") {
        r.headers.emplace_back("Content-Security-Policy", kPagePolicy);
        r.headers.emplace_back("Referrer-Policy", "no-referrer");
        r.headers.emplace_back("Permissions-Policy", kPagePermissions);
    }
    Isolate(r);
    return r;
}

}  // namespace cloud
