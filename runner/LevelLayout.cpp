/*
 * Converts between text and the pieces of a playfield: ParseLayout reads drawn rows into
 * LayoutPiece entries, LayoutChar gives the character for a live cell object, and ParsePillList
 * reads pairs of half colours. Single colours are 1 for red, 2 for blue and 3 for yellow, and a
 * mixed virus carries two of them. Both parsers stop at the first fault and report its place
 * counted from 1.
 */
#include "runner/LevelLayout.h"

#include "Scripts/playfield/VirusColours.h"
#include "Scripts/playfield/VirusController.h"

namespace runner {
namespace {

// Mixed viruses put the lower colour first, so purple is 1 and 2. isHalf is written only for the
// capitals, so the caller must pass a fresh piece, as ParseLayout does.
bool PieceFor(char ch, LayoutPiece& piece) {
    switch (ch) {
        case 'r': piece.typeA = 1, piece.typeB = 1; return true;
        case 'b': piece.typeA = 2, piece.typeB = 2; return true;
        case 'y': piece.typeA = 3, piece.typeB = 3; return true;
        case 'p': piece.typeA = 1, piece.typeB = 2; return true;
        case 'o': piece.typeA = 1, piece.typeB = 3; return true;
        case 'g': piece.typeA = 2, piece.typeB = 3; return true;
        case 'R': piece.typeA = piece.typeB = 1, piece.isHalf = true; return true;
        case 'B': piece.typeA = piece.typeB = 2, piece.isHalf = true; return true;
        case 'Y': piece.typeA = piece.typeB = 3, piece.isHalf = true; return true;
        default: return false;
    }
}

std::string Printable(char ch) {
    if (ch >= 0x20 && ch < 0x7f) return std::string("'") + ch + "'";
    // The cast keeps bytes above 127 positive where char is signed: 0xC3 reads as 195, not -61.
    return "byte " + std::to_string(static_cast<unsigned char>(ch));
}

// 0 means no half colour, which ParsePillList takes as a refusal; small letters get it too.
int HalfColour(char ch) {
    switch (ch) {
        case 'R': return 1;
        case 'B': return 2;
        case 'Y': return 3;
        default: return 0;
    }
}

}  // namespace

LayoutResult ParseLayout(std::string_view text, int width, int height) {
    LayoutResult out;
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        // Lines that end in CR LF would otherwise be one character too wide.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        start = end + 1;
    }
    while (!lines.empty() && lines.back().empty()) lines.pop_back();  // a final newline
    if (static_cast<int>(lines.size()) != height) {
        out.error = "layout: " + std::to_string(lines.size()) + " lines, expected " + std::to_string(height);
        return out;
    }
    for (int i = 0; i < height; ++i) {
        const std::string_view line = lines[static_cast<size_t>(i)];
        if (static_cast<int>(line.size()) != width) {
            out.error = "layout: line " + std::to_string(i + 1) + " has " + std::to_string(line.size()) +
                        " characters, expected " + std::to_string(width);
            return out;
        }
        for (int x = 0; x < width; ++x) {
            const char ch = line[static_cast<size_t>(x)];
            if (ch == '.') continue;
            LayoutPiece piece;
            if (!PieceFor(ch, piece)) {
                out.error = "layout: unknown character " + Printable(ch) + " at line " + std::to_string(i + 1) +
                            ", column " + std::to_string(x + 1);
                return out;
            }
            // Text runs from the top down but y counts up from the bottom: with height 16 the
            // first line is y 15 and the last is y 0.
            piece.cell = {x, height - 1 - i};
            out.pieces.push_back(piece);
        }
    }
    return out;
}

char LayoutChar(const engine::GameObject* obj) {
    if (!obj) return '.';
    auto* vc = obj->GetComponent<VirusController>();
    if (!vc) return '?';
    // A half has one colour, so typeA alone picks the letter; a value outside 1 to 3 picks index
    // 0, the '?'.
    if (obj->CompareTag("HalfPill")) return "?RBY"[vc->_typeA >= 1 && vc->_typeA <= 3 ? vc->_typeA : 0];
    // The letters stand in the order of the colour codes 1 to 6, with 0 as '?'. The index isn't
    // checked, so ColourCode must stay within 0 to 6.
    return "?rbypog"[ColourCode(vc->_typeA, vc->_typeB)];
}

// "RB,YY" gives {1, 2} and {3, 3}. Blanks aren't trimmed, and an empty text or a comma at the end
// makes an empty entry, which is an error.
PillListResult ParsePillList(std::string_view text) {
    PillListResult out;
    size_t start = 0;
    int index = 1;
    while (start <= text.size()) {
        size_t end = text.find(',', start);
        if (end == std::string_view::npos) end = text.size();
        const std::string_view token = text.substr(start, end - start);
        if (token.size() != 2 || !HalfColour(token[0]) || !HalfColour(token[1])) {
            out.error = "pills: entry " + std::to_string(index) + " ('" + std::string(token) +
                        "') must be two of R, B, Y, such as RB";
            // A list with a fault gives no pills at all, not the ones before it.
            out.pills.clear();
            return out;
        }
        out.pills.emplace_back(HalfColour(token[0]), HalfColour(token[1]));
        start = end + 1;
        ++index;
        if (end == text.size()) break;
    }
    return out;
}

}  // namespace runner
