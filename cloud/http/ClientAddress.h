#pragma once
// Who a request comes from when the service sits behind load balancers. The
// per-address limits key on this, so it must not be something a client can
// choose: X-Forwarded-For is believed only as far as it was written by
// proxies the operator named, read from the right (the hop nearest to us)
// until the first address that is not one of them.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cloud {

// An IPv4 or IPv6 address as 16 bytes (IPv4 as ::ffff:a.b.c.d), so one
// range test serves both families.
struct IpAddress {
    std::array<uint8_t, 16> bytes{};
    bool v4 = false;

    static std::optional<IpAddress> Parse(std::string_view text);
    std::string ToString() const;  // IPv4 addresses, mapped or not, print as a.b.c.d
};

struct IpRange {
    IpAddress base;
    int prefixBits = 128;  // over the 16-byte form

    // "10.0.0.0/8", "192.0.2.7" (one host), "fd00::/8", "::1". Host bits set
    // below the prefix are an error: the operator probably meant another range.
    static std::optional<IpRange> Parse(std::string_view text, std::string& error);
    bool Contains(const IpAddress& a) const;
};

class TrustedProxies {
public:
    TrustedProxies() = default;
    explicit TrustedProxies(std::vector<IpRange> ranges) : ranges_(std::move(ranges)) {}

    // All or nothing: the first bad range names itself in `error`.
    static std::optional<TrustedProxies> Parse(const std::vector<std::string>& cidrs, std::string& error);

    bool empty() const { return ranges_.empty(); }
    bool Trusts(std::string_view address) const;

    // The client behind `peer`. `forwardedFor` holds every X-Forwarded-For
    // field of the request in the order received. Without a trusted peer the
    // header is ignored; otherwise the right-most address not trusted wins,
    // or the left-most one when every hop is trusted. An entry that is not an
    // address ends the walk at the last trusted hop: a proxy we trust wrote
    // nonsense, so nothing left of it can be believed.
    std::string ClientAddress(std::string_view peer, const std::vector<std::string_view>& forwardedFor) const;

private:
    std::vector<IpRange> ranges_;
};

}  // namespace cloud
