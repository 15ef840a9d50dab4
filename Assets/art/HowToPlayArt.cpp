#include "Assets/art/HowToPlayArt.h"

#include "Assets/art/EffectArt.h"
#include "Assets/art/Sdf.h"
#include "Assets/art/VirusArt.h"

namespace Assets::art {
namespace {

namespace N = SpriteNames;
constexpr int kCell = kPixelsPerCell;

// A piece painted for this page alone: the page is painted once, and the
// pieces the level shows live as textures, not as pixels kept here too.
Image Get(const engine::SpriteAtlas& atlas, const std::string& name) {
    Image copy;
    atlas.Lend(name, [&](const Image& img) { copy = img; });
    return copy;
}

class Page {
public:
    explicit Page(const engine::SpriteAtlas& atlas) : atlas_(atlas), img_(kHowToPlayWidth, kHowToPlayHeight) {
        FillSdf(img_, Whole(img_), [](float x, float y) { return sdf::RoundBox(x, y, 200, 150, 198, 148, 22); }, Rgb(0xF2E9FF, 0.9f));
        FillSdf(img_, Whole(img_), [](float x, float y) { return sdf::RoundBox(x, y, 200, 150, 195, 145, 19); }, [](float, float y) {
            return Mix(Rgb(0x2C2060), Rgb(0x1A1238), Clamp01(y / 300.0f));
        });
    }

    // A strip of field cells as a backing for the pieces.
    void Tiles(int col0, int row0, int cols, int rows) {
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < cols; ++c) {
                const float cx = X(col0 + c), cy = Y(row0 + r);
                FillSdf(img_, Around(cx, cy, 20), [=](float x, float y) { return sdf::RoundBox(x, y, cx, cy, 18, 18, 7); }, Rgb(0x120A26, 0.8f));
            }
        }
    }
    void Sprite(const std::string& name, float cx, float cy, float opacity = 1.0f, int turns = 0) {
        const Image s = Get(atlas_, name);
        BlitCentered(img_, turns ? RotateQuarter(s, turns) : s, cx, cy, opacity);
    }
    void SpriteAt(const std::string& name, int col, int row, float opacity = 1.0f, int turns = 0) {
        Sprite(name, X(col), Y(row), opacity, turns);
    }
    // A horizontal pill: colour a on the left, b on the right.
    void PillH(int a, int b, int col, int row, float opacity = 1.0f) {
        SpriteAt(N::HalfJoined(a), col, row, opacity);
        SpriteAt(N::HalfJoined(b), col + 1, row, opacity, 2);
    }
    // A vertical pill: colour a on top, b below.
    void PillV(int a, int b, int col, int row) {
        SpriteAt(N::HalfJoined(a), col, row, 1.0f, 1);
        SpriteAt(N::HalfJoined(b), col, row + 1, 1.0f, 3);
    }
    void Arrow(float ax, float ay, float bx, float by, const Color& c = Rgb(0xFFE27A)) {
        const float dx = bx - ax, dy = by - ay, len = sdf::Length(dx, dy);
        const float ux = dx / len, uy = dy / len;
        const float head[] = {bx, by, bx - ux * 14 - uy * 10, by - uy * 14 + ux * 10, bx - ux * 14 + uy * 10, by - uy * 14 - ux * 10};
        auto dist = [&](float x, float y) {
            return std::min(sdf::Capsule(x, y, ax, ay, bx - ux * 10, by - uy * 10, 4), sdf::ConvexPolygon(x, y, head, 3));
        };
        const Box box{static_cast<int>(std::min(ax, bx)) - 20, static_cast<int>(std::min(ay, by)) - 20,
                      static_cast<int>(std::max(ax, bx)) + 20, static_cast<int>(std::max(ay, by)) + 20};
        FillSdf(img_, box, [&](float x, float y) { return dist(x, y) - 2.5f; }, Rgb(0x1B1030, 0.9f));
        FillSdf(img_, box, dist, c);
    }
    // A glowing outline round a run of cells.
    void Highlight(int col0, int row0, int cols, int rows) {
        const float cx = (X(col0) + X(col0 + cols - 1)) / 2, cy = (Y(row0) + Y(row0 + rows - 1)) / 2;
        const float hw = static_cast<float>(cols * kCell) / 2 + 3, hh = static_cast<float>(rows * kCell) / 2 + 3;
        const Box box{static_cast<int>(cx - hw) - 10, static_cast<int>(cy - hh) - 10, static_cast<int>(cx + hw) + 10,
                      static_cast<int>(cy + hh) + 10};
        FillSdf(img_, box, [&](float x, float y) { return std::abs(sdf::RoundBox(x, y, cx, cy, hw, hh, 12)) - 2.5f; },
                Rgb(0xFFF2A8, 0.95f));
        FillSdf(img_, box, [&](float x, float y) { return std::abs(sdf::RoundBox(x, y, cx, cy, hw + 4, hh + 4, 15)) - 2.0f; },
                Rgb(0xFFE27A, 0.35f));
    }
    void Picture(const Image& s, float cx, float cy) { BlitCentered(img_, s, cx, cy); }
    void Sparkle(float x, float y, float r) { PaintSparkle(img_, x, y, r, Rgb(0xFFFFFF)); }

    static float X(int col) { return 20.0f + static_cast<float>(col * kCell) + kCell / 2.0f; }
    static float Y(int row) { return 15.0f + static_cast<float>(row * kCell) + kCell / 2.0f; }
    Image Take() { return std::move(img_); }

private:
    const engine::SpriteAtlas& atlas_;
    Image img_;
};

// Moving and turning: a pill turns a quarter at a time. The controls of the
// device in use go below, drawn by the screen.
Image PillsPage(const engine::SpriteAtlas& atlas) {
    Page p(atlas);
    p.Tiles(0, 0, 9, 3);
    p.PillH(1, 2, 0, 1);
    p.Arrow(Page::X(2) - 4, Page::Y(1), Page::X(2) + 28, Page::Y(1));
    p.PillV(1, 2, 3, 0);
    p.Arrow(Page::X(4) - 14, Page::Y(1), Page::X(4) + 18, Page::Y(1));
    p.PillH(2, 1, 5, 1);
    p.Arrow(Page::X(7) - 4, Page::Y(1), Page::X(7) + 24, Page::Y(1));
    p.PillV(2, 1, 8, 0);
    return p.Take();
}

// Four of a colour in a row or a column clear.
Image LinesPage(const engine::SpriteAtlas& atlas) {
    Page p(atlas);
    p.Tiles(0, 1, 5, 1);
    p.SpriteAt(N::Virus(3, 0), 0, 1);
    p.PillH(3, 3, 1, 1);
    p.SpriteAt(N::HalfLone(3), 3, 1);
    p.SpriteAt(N::Virus(1, 1), 4, 1);
    p.Highlight(0, 1, 4, 1);
    p.Tiles(7, 2, 1, 4);
    p.SpriteAt(N::HalfLone(2), 7, 2);
    p.PillV(2, 2, 7, 3);
    p.SpriteAt(N::Virus(2, 2), 7, 5);
    p.Highlight(7, 2, 1, 4);
    p.Arrow(60, 120, 60, 185);
    for (int f = 0; f < 3; ++f) p.Sprite(N::KillEffect(3, 2 + f), 60.0f + static_cast<float>(f) * 80, 230);
    p.Sparkle(340, 40, 12);
    return p.Take();
}

// Six virus colours, each with its own shape; clear them all to win.
Image VirusesPage(const engine::SpriteAtlas& atlas) {
    Page p(atlas);
    for (int c = 1; c <= 6; ++c) {
        const float x = 62.0f + static_cast<float>((c - 1) % 3) * 120, y = c <= 3 ? 75.0f : 195.0f;
        p.Picture(DrawVirus(c, c % 4, VirusMood::Idle, 76), x - 4, y);
        p.Sprite(N::KillEffect(c, 3), x + 50, y, 0.9f);
    }
    return p.Take();
}

// When a line clears, the halves above drop and may clear again.
Image CascadesPage(const engine::SpriteAtlas& atlas) {
    Page p(atlas);
    // Before: a red half waits above a blue line about to clear.
    p.Tiles(0, 1, 4, 5);
    p.SpriteAt(N::HalfLone(1), 1, 1);
    p.PillH(1, 1, 1, 2);
    p.SpriteAt(N::HalfLone(2), 0, 3, 0.45f);
    p.PillH(2, 2, 1, 3);
    p.SpriteAt(N::Virus(2, 1), 3, 3);
    p.Highlight(0, 3, 4, 1);
    p.SpriteAt(N::Virus(1, 0), 1, 5);
    p.SpriteAt(N::Virus(1, 2), 1, 4);
    p.Arrow(Page::X(1) + 24, Page::Y(2), Page::X(1) + 24, Page::Y(3) + 12, Rgb(0xFFFFFF));
    p.Arrow(188, 150, 222, 150);
    // After: the red halves fall and line up with the red viruses.
    p.Tiles(5, 1, 4, 5);
    p.SpriteAt(N::HalfLone(1), 6, 2);
    p.SpriteAt(N::HalfLone(1), 6, 3);
    p.SpriteAt(N::Virus(1, 2), 6, 4);
    p.SpriteAt(N::Virus(1, 0), 6, 5);
    p.SpriteAt(N::HalfLone(1), 7, 3);
    p.Highlight(6, 2, 1, 4);
    p.Sprite(N::BonusDecoration(2), 336, 70, 0.95f);
    p.Sprite(N::BonusDigit(0), 322, 70);
    p.Sprite(N::BonusDigit(2), 352, 70);
    return p.Take();
}

}  // namespace

// The six-colour rule: a half matches the viruses of its own colour and the
// two mixed colours it is part of (red: red, purple, orange).
Image SixColoursPage(const engine::SpriteAtlas& atlas) {
    Page p(atlas);
    struct Row {
        int half, mixedA, mixedB;
    };
    const Row rows[] = {{1, 4, 5}, {2, 4, 6}, {3, 5, 6}};
    for (int i = 0; i < 3; ++i) {
        const Row& row = rows[i];
        const int r = i * 2;  // a free row between, so each reads on its own
        p.Tiles(0, r, 9, 1);
        p.SpriteAt(N::HalfLone(row.half), 0, r);
        p.Arrow(Page::X(1) - 14, Page::Y(r), Page::X(1) + 16, Page::Y(r));
        p.SpriteAt(N::Virus(row.half, 0), 3, r);
        p.SpriteAt(N::Virus(row.mixedA, 1), 5, r);
        p.SpriteAt(N::Virus(row.mixedB, 2), 7, r);
    }
    p.Highlight(3, 0, 5, 1);
    return p.Take();
}

Image DrawHowToPlayPage(int page, const engine::SpriteAtlas& atlas) {
    switch (page) {
        case 5: return SixColoursPage(atlas);
        case 1: return PillsPage(atlas);
        case 2: return LinesPage(atlas);
        case 3: return VirusesPage(atlas);
        default: return CascadesPage(atlas);
    }
}

}  // namespace Assets::art
