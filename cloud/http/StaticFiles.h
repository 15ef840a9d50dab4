#pragma once
// The browser game's files, served from one folder beside the API, so that
// the page and the service share an origin. Only GET and HEAD of regular
// files inside the folder; no listing, no dot files, no way out of the folder
// (".." or a link pointing elsewhere is answered 404). A file with a ".gz"
// twin is answered from the twin when the client accepts gzip; the twin is
// never a file of its own (asking for "x.gz" is a 404).
//
// Every answer carries the cross-origin isolation headers the game's threads
// need, and a cache policy. A file whose name carries its content's hash
// (pillfall.<16 hex digits>.wasm, as the build names its big files) is kept
// for a year without asking again: a new build names it anew. Everything else,
// the page, its script and the service worker above all, is checked again on
// each load (no-cache), so a new build is picked up at once. Each answer has
// a strong ETag from its content's hash, and a request that names it in
// If-None-Match gets a bodiless 304. The page also carries its content policy
// (only this origin's scripts, its blob: copy of the program and wasm),
// Referrer-Policy and Permissions-Policy.
//
// A build tree (a folder with CMakeCache.txt) is refused: it holds the
// builder's paths, objects and test output. make web stages the files to
// serve into its site/ folder.
#include <filesystem>
#include <optional>

#include "cloud/http/HttpMessage.h"

namespace cloud {

class StaticFiles {
public:
    // The folder must exist and not be a build tree; throws std::runtime_error
    // (one line) otherwise.
    explicit StaticFiles(const std::filesystem::path& folder);

    // An answer for a request that names a file of the folder ("/" is the
    // page); none for the API's paths, which stay with the service.
    std::optional<HttpResponse> Serve(const HttpRequest& req) const;

    // The answer's type for a file name, by its extension.
    static const char* ContentType(const std::filesystem::path& file);

private:
    std::filesystem::path root_;  // canonical
};

}  // namespace cloud
