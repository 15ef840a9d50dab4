/*
 * Draws an account's picture from a hash of its name: three bytes pick the foreground colour and
 * the next five each fill one row of cells. TurboJPEG then compresses the RGB buffer into the
 * returned string. A size outside 8 to 1024 gives nullopt, as an encoder failure does.
 */
#include "cloud/social/AvatarImage.h"

#include <turbojpeg.h>

#include <memory>
#include <vector>

#include "cloud/auth/Secrets.h"

namespace cloud {
namespace {

struct TjDeleter {
    void operator()(void* h) const { tjDestroy(h); }
};

int HexByte(const std::string& hex, size_t i) { return std::stoi(hex.substr(i * 2, 2), nullptr, 16); }

}  // namespace

std::optional<std::string> AvatarJpeg(const std::string& account, int size) {
    if (size < 8 || size > 1024) return std::nullopt;
    const std::string h = HashSecret("avatar:" + account);
    // Halving keeps each channel within 64 to 191 (255 gives 64 + 127), darker than the
    // background's 238.
    const unsigned char fg[3] = {static_cast<unsigned char>(64 + HexByte(h, 0) / 2),
                                 static_cast<unsigned char>(64 + HexByte(h, 1) / 2),
                                 static_cast<unsigned char>(64 + HexByte(h, 2) / 2)};
    const unsigned char bg[3] = {238, 238, 238};
    std::vector<unsigned char> px(static_cast<size_t>(size) * size * 3);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // 5 x 5 cells; the right two columns mirror the left two.
            int cx = (x * 5) / size, cy = (y * 5) / size;
            int col = cx <= 2 ? cx : 4 - cx;
            // Row cy uses the low three bits of hash byte 3 + cy.
            bool on = (HexByte(h, 3 + static_cast<size_t>(cy)) >> col) & 1;
            const unsigned char* c = on ? fg : bg;
            auto at = (static_cast<size_t>(y) * size + x) * 3;
            px[at] = c[0];
            px[at + 1] = c[1];
            px[at + 2] = c[2];
        }
    }
    std::unique_ptr<void, TjDeleter> tj(tjInitCompress());
    if (!tj) return std::nullopt;
    // Left null so that the library allocates the output, which tjFree must release on both paths.
    unsigned char* jpeg = nullptr;
    unsigned long len = 0;
    if (tjCompress2(tj.get(), px.data(), size, 0, size, TJPF_RGB, &jpeg, &len, TJSAMP_444, 90, 0) != 0) {
        tjFree(jpeg);
        return std::nullopt;
    }
    std::string out(reinterpret_cast<const char*>(jpeg), len);
    tjFree(jpeg);
    return out;
}

}  // namespace cloud
