// pillfall-assets OUTDIR [--sheet-only]: writes OUTDIR/sprites/<name>.png for
// every sprite, OUTDIR/sheet.png (everything small on one page), a strip of
// curtain states, and OUTDIR/audio/<name>.wav for every clip; prints timings.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "Assets/Curtain.h"
#include "Assets/Music.h"
#include "Assets/SoundEffects.h"
#include "Assets/SpriteAtlas.h"
#include "PngWriter.h"
#include "WavWriter.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// Blends src over dst with its top left corner at (x0, y0). Pixels that fall outside dst are
// dropped, so callers may place an image partly off the edge, and fully transparent ones leave dst
// as it was.
void Paste(engine::Image& dst, const engine::Image& src, int x0, int y0) {
    for (int y = 0; y < src.height; ++y) {
        for (int x = 0; x < src.width; ++x) {
            if (dst.contains(x0 + x, y0 + y) && (src.at(x, y) >> 24) > 0) {
                // Straight copy over the checker; alpha shown against it.
                const uint32_t s = src.at(x, y), d = dst.at(x0 + x, y0 + y);
                const uint32_t a = s >> 24;
                // Mixes one channel by the source's alpha: 200 at alpha 128 over 50 gives (200 *
                // 128 + 50 * 127) / 255 = 125. The result is shifted back into place, and the
                // caller sets alpha to 255, so a touched pixel ends up opaque.
                auto ch = [&](int sh) {
                    return ((((s >> sh) & 0xFF) * a + ((d >> sh) & 0xFF) * (255 - a)) / 255) << sh;
                };
                dst.at(x0 + x, y0 + y) = 0xFF000000u | ch(16) | ch(8) | ch(0);
            }
        }
    }
}

engine::Image Checker(int w, int h) {
    engine::Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.at(x, y) = ((x / 8 + y / 8) % 2) ? 0xFF3A3A44u : 0xFF2E2E36u;
    return img;
}

// All sprites no larger than 200 px, packed in rows.
engine::Image ContactSheet(const engine::SpriteAtlas& atlas) {
    const int width = 1100, gap = 6;
    int x = gap, y = gap, rowH = 0;
    struct Place { const engine::Image* img; int x, y; };
    std::vector<Place> places;
    for (const std::string& name : Assets::SpriteNames::All()) {
        const engine::Image* img = atlas.Sprite(name);
        // The width limit also guarantees that a sprite fits an empty row (6 + 260 + 6 is under
        // 1100), so the wrap below never has to split or refuse one.
        if (!img || img->width > 260 || img->height > 200) continue;
        if (x + img->width + gap > width) { x = gap; y += rowH + gap; rowH = 0; }
        places.push_back({img, x, y});
        x += img->width + gap;
        rowH = std::max(rowH, img->height);
    }
    // The height is known only once the last row is placed, hence two passes: positions first,
    // pixels second. The places hold pointers into the atlas, which must stay alive until the
    // pasting is done.
    engine::Image sheet = Checker(width, y + rowH + gap);
    for (const Place& p : places) Paste(sheet, *p.img, p.x, p.y);
    return sheet;
}

// A still of a level in play, to judge the pieces together.
engine::Image MockLevel(const engine::SpriteAtlas& atlas) {
    namespace N = Assets::SpriteNames;
    // A copy, so the atlas keeps its clean backdrop. This sprite and those pasted by put are
    // dereferenced without a test: each name used here must exist in the atlas.
    engine::Image frame = *atlas.Sprite(N::LevelBackdrop);
    // fx centres a field 352 px wide in a frame 540 px wide: (540 - 352) / 2 = 94.
    const int fx = (540 - 352) / 2, fy = 230, cell = Assets::kPixelsPerCell, b = Assets::kFieldFrameBorder;
    auto put = [&](const std::string& name, int x, int y) { Paste(frame, *atlas.Sprite(name), x, y); };
    put(std::string(N::FieldBackground), fx + b, fy + b);
    // Rows count from the bottom of the field while pixels count from the top: row 0 lands 15
    // cells down, row 15 at the top edge.
    auto at = [&](const std::string& name, int col, int row) { put(name, fx + b + col * cell, fy + b + (15 - row) * cell); };
    // Each entry is column, row and the first argument of Virus; the second follows from the
    // column, so column 5 gives 5 % 4 = 1.
    const int viruses[][3] = {{0, 0, 1}, {2, 1, 2}, {5, 0, 3}, {7, 3, 4}, {1, 4, 5}, {4, 2, 6}, {6, 5, 1}, {3, 6, 2}, {0, 7, 3}};
    for (const auto& v : viruses) at(N::Virus(v[2], v[0] % 4), v[0], v[1]);
    at(N::HalfJoined(1), 3, 12);
    at(N::HalfJoined(3), 3, 0);
    at(N::HalfLone(2), 6, 0);
    // Pasted after the field's contents, so the frame's border covers whatever reaches under it.
    put(std::string(N::FieldFrame), fx, fy);
    put(std::string(N::PreviewBox), 214, 150);
    put(N::HalfJoined(2), 230, 166);
    put(N::HalfJoined(3), 270, 166);
    for (int i = 0; i < 6; ++i) put(N::HudDigit("004250"[i] - '0'), 40 + i * 28, 40);
    for (int c = 1; c <= 6; ++c) {
        put(N::Virus(c, 0), 30 + (c - 1) * 82, 100);
        put(N::HudDigit(0), 70 + (c - 1) * 82, 100);
    }
    put(N::BonusDecoration(2), 300, 420);
    put(N::BonusDigit(0), 300, 440);
    put(N::BonusDigit(3), 336, 440);
    put(N::KillEffect(1, 2), fx + b + 4 * cell - 16, fy + b + 12 * cell - 16);
    put(std::string(N::PadLeft), 40, 880);
    put(std::string(N::PadRight), 150, 880);
    put(std::string(N::PadDown), 290, 880);
    put(std::string(N::PadRotate), 400, 880);
    return frame;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: pillfall-assets OUTDIR [--no-audio]\n");
        return 2;
    }
    const std::filesystem::path out = argv[1];
    const bool audio = !(argc > 2 && std::string(argv[2]) == "--no-audio");
    std::error_code ec;
    std::filesystem::create_directories(out / "sprites", ec);
    std::filesystem::create_directories(out / "audio", ec);
    if (ec) {
        std::fprintf(stderr, "cannot create %s: %s\n", out.c_str(), ec.message().c_str());
        return 1;
    }

    auto t0 = Clock::now();
    const engine::SpriteAtlas atlas = Assets::BuildSprites();
    std::printf("sprites: %zu built in %.1f ms\n", atlas.size(), MsSince(t0));
    bool ok = true;
    // A failed write only clears ok: the remaining files are still tried, and the exit status
    // tells at the end.
    for (const std::string& name : atlas.names())
        ok &= preview::WritePng((out / "sprites" / (name + ".png")).string(), *atlas.Sprite(name));
    ok &= preview::WritePng((out / "sheet.png").string(), ContactSheet(atlas));
    ok &= preview::WritePng((out / "level.png").string(), MockLevel(atlas));

    // Curtain at a row of cut-off values, quarter size, side by side.
    const float smoothing = Assets::kDefaultCurtainSmoothing;
    const float cuts[] = {1.2f, 0.8f, 0.5f, 0.2f, -0.1f - smoothing};
    engine::Image strip = Checker(5 * 140, 240);
    engine::Image frame(540, 960);
    t0 = Clock::now();
    for (int i = 0; i < 5; ++i) {
        Assets::DrawCurtain(frame, cuts[i], smoothing);
        // A quarter of 540 x 960, taking every fourth pixel without averaging; the last one read
        // is (536, 956).
        engine::Image small(135, 240);
        for (int y = 0; y < 240; ++y)
            for (int x = 0; x < 135; ++x) small.at(x, y) = frame.at(x * 4, y * 4);
        // Slots are 140 px wide and the stills 135, which leaves 5 px of checker between them.
        Paste(strip, small, i * 140, 0);
    }
    std::printf("curtain: 5 frames in %.2f ms (first one builds the cloth)\n", MsSince(t0));
    ok &= preview::WritePng((out / "curtain.png").string(), strip);

    if (audio) {
        t0 = Clock::now();
        const auto music = Assets::BuildMusic();
        std::printf("music: %zu clips in %.1f ms\n", music.size(), MsSince(t0));
        t0 = Clock::now();
        const auto sounds = Assets::BuildSoundEffects();
        std::printf("sounds: %zu clips in %.1f ms\n", sounds.size(), MsSince(t0));
        for (const auto* list : {&music, &sounds}) {
            for (const engine::AudioClip& clip : *list) {
                ok &= preview::WriteWav((out / "audio" / (clip.name + ".wav")).string(), clip);
                std::printf("  %-14s %6.2f s\n", clip.name.c_str(), clip.lengthSeconds());
            }
        }
    }
    if (!ok) std::fprintf(stderr, "some files could not be written under %s\n", out.c_str());
    return ok ? 0 : 1;
}
