/*
 * Cuts the query at '&' and each non-empty piece at '=' before decoding, so an escaped %26 or %3D
 * cannot split a pair.
 */
#include "cloud/http/QueryString.h"

#include "cloud/tree/Path.h"

namespace cloud {

std::optional<std::map<std::string, std::string>> ParseQueryString(std::string_view query) {
    std::map<std::string, std::string> out;
    size_t start = 0;
    while (start < query.size()) {
        size_t end = query.find('&', start);
        if (end == std::string_view::npos) end = query.size();
        auto pair = query.substr(start, end - start);
        start = end + 1;
        if (pair.empty()) continue;
        // The first '=' splits: "a=b=c" gives "a" and "b=c"; without one, the whole piece is the
        // name.
        auto eq = pair.find('=');
        auto name = PercentDecode(pair.substr(0, eq), true);
        auto value = PercentDecode(eq == std::string_view::npos ? "" : pair.substr(eq + 1), true);
        if (!name || !value) return std::nullopt;
        // emplace leaves an existing entry alone; assignment would let the last win.
        out.emplace(std::move(*name), std::move(*value));
    }
    return out;
}

}  // namespace cloud
