/*
 * Turns the text of addresses and CIDR ranges into one 16-byte form and uses it to decide which
 * address a request counts under. TrustedProxies holds the parsed ranges; for a request,
 * ClientAddress parses the peer, asks Trusts about it, and steps leftwards through the
 * X-Forwarded-For entries while each hop falls inside a range. Bad text comes back as an empty
 * optional, and the range parsers also fill `error`.
 */
#include "cloud/http/ClientAddress.h"

#include <arpa/inet.h>

#include <charconv>
#include <cstring>

namespace cloud {
namespace {

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

std::optional<IpAddress> IpAddress::Parse(std::string_view text) {
    // Longer than any address (IPv6 with an IPv4 tail is 45): no copy of junk.
    if (text.empty() || text.size() > 45) return std::nullopt;
    // Brackets come off an IPv6 literal, so [::1] reads as ::1. The size test leaves a bare [] as
    // it is, and inet_pton then refuses it.
    if (text.size() > 2 && text.front() == '[' && text.back() == ']') text = text.substr(1, text.size() - 2);
    // inet_pton needs a terminated string, which a string_view does not promise. At most 45 bytes
    // go into 64 zeroed ones, so a zero follows the text.
    char buf[64] = {};
    std::memcpy(buf, text.data(), text.size());
    IpAddress a;
    in_addr v4{};
    if (::inet_pton(AF_INET, buf, &v4) == 1) {
        a.bytes[10] = a.bytes[11] = 0xff;
        std::memcpy(a.bytes.data() + 12, &v4, 4);
        a.v4 = true;
        return a;
    }
    in6_addr v6{};
    if (::inet_pton(AF_INET6, buf, &v6) != 1) return std::nullopt;
    std::memcpy(a.bytes.data(), &v6, 16);
    static const uint8_t kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};
    a.v4 = std::memcmp(a.bytes.data(), kMapped, 12) == 0;
    return a;
}

std::string IpAddress::ToString() const {
    char buf[INET6_ADDRSTRLEN] = {};
    if (v4) ::inet_ntop(AF_INET, bytes.data() + 12, buf, sizeof buf);
    else ::inet_ntop(AF_INET6, bytes.data(), buf, sizeof buf);
    return buf;
}

std::optional<IpRange> IpRange::Parse(std::string_view text, std::string& error) {
    auto slash = text.find('/');
    auto address = IpAddress::Parse(text.substr(0, slash));
    if (!address) {
        error = "not an address: " + std::string(text);
        return std::nullopt;
    }
    IpRange r;
    r.base = *address;
    const int width = address->v4 ? 32 : 128;
    int bits = width;
    if (slash != std::string_view::npos) {
        auto digits = text.substr(slash + 1);
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), bits);
        if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() || bits < 0 || bits > width) {
            error = "bad prefix length in " + std::string(text) + " (0 to " + std::to_string(width) + ")";
            return std::nullopt;
        }
    }
    r.prefixBits = address->v4 ? bits + 96 : bits;
    for (int i = r.prefixBits; i < 128; ++i) {
        if (r.base.bytes[static_cast<size_t>(i / 8)] & (0x80 >> (i % 8))) {
            error = "host bits set below the prefix in " + std::string(text);
            return std::nullopt;
        }
    }
    return r;
}

bool IpRange::Contains(const IpAddress& a) const {
    int full = prefixBits / 8;
    if (std::memcmp(a.bytes.data(), base.bytes.data(), static_cast<size_t>(full)) != 0) return false;
    int rest = prefixBits % 8;
    // This return also keeps a /128 from reading bytes[16], one past the end. An IPv4 /20 is 116
    // bits: 14 whole bytes, then 4 bits under the mask 0xf0.
    if (rest == 0) return true;
    uint8_t mask = static_cast<uint8_t>(0xff << (8 - rest));
    return (a.bytes[static_cast<size_t>(full)] & mask) == (base.bytes[static_cast<size_t>(full)] & mask);
}

std::optional<TrustedProxies> TrustedProxies::Parse(const std::vector<std::string>& cidrs, std::string& error) {
    std::vector<IpRange> ranges;
    for (const auto& c : cidrs) {
        auto r = IpRange::Parse(Trim(c), error);
        if (!r) return std::nullopt;
        ranges.push_back(*r);
    }
    return TrustedProxies(std::move(ranges));
}

bool TrustedProxies::Trusts(std::string_view address) const {
    if (ranges_.empty()) return false;
    auto a = IpAddress::Parse(address);
    if (!a) return false;
    for (const auto& r : ranges_)
        if (r.Contains(*a)) return true;
    return false;
}

std::string TrustedProxies::ClientAddress(std::string_view peer, const std::vector<std::string_view>& forwardedFor) const {
    auto peerAddress = IpAddress::Parse(peer);
    // The peer as one spelling, so a mapped IPv4 peer and a plain one count as one client.
    std::string client = peerAddress ? peerAddress->ToString() : std::string(peer);
    if (!Trusts(peer)) return client;
    // Right to left over every field, each a comma-separated list.
    for (auto field = forwardedFor.rbegin(); field != forwardedFor.rend(); ++field) {
        std::string_view list = *field;
        while (true) {
            auto comma = list.rfind(',');
            std::string_view entry = Trim(comma == std::string_view::npos ? list : list.substr(comma + 1));
            if (!entry.empty()) {
                auto a = IpAddress::Parse(entry);
                if (!a) return client;
                client = a->ToString();
                if (!Trusts(client)) return client;
            }
            if (comma == std::string_view::npos) break;
            list = list.substr(0, comma);
        }
    }
    return client;
}

}  // namespace cloud
