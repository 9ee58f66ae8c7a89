// The Lines window's drawing: every pattern mode, pen size and pattern.
#include "line_sampler.h"

namespace qxdesk {
namespace {

constexpr Pattern kPatterns[] = {
    {{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},  // black
    {{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}},  // grey
    {{0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01}},  // diagonal
    {{0xFF, 0x80, 0x80, 0x80, 0xFF, 0x08, 0x08, 0x08}},  // bricks
};
constexpr PenSize kSizes[] = {{1, 1}, {2, 2}, {3, 2}, {5, 4}};
constexpr int kRowHeight = 30;
constexpr int kColumnWidth = 16;

// The lower half of a row black: the band the modes show against.
void Band(GrafPtr port, int top) {
    ML_PenMode(port, kPatCopy);
    ML_PenPat(port, &kPatterns[0]);
    ML_PenSize(port, kLineSamplerWidth - 16, kRowHeight / 2 - 2);
    ML_MoveTo(port, 8, static_cast<int16_t>(top + kRowHeight / 2));
    ML_LineTo(port, 8, static_cast<int16_t>(top + kRowHeight / 2));
}

// Sixteen lines from the row's top down across the band: four sizes, each
// in the four patterns.
void Lines(GrafPtr port, int top) {
    int x = 10;
    for (const PenSize& size : kSizes) {
        for (const Pattern& pattern : kPatterns) {
            ML_PenSize(port, size.width, size.height);
            ML_PenPat(port, &pattern);
            ML_MoveTo(port, static_cast<int16_t>(x), static_cast<int16_t>(top + 2));
            ML_Line(port, 10, kRowHeight - 8);
            x += kColumnWidth;
        }
        x += 4;
    }
}

}  // namespace

void DrawLineSampler(GrafPtr port) {
    int top = 6;
    for (int16_t mode = kPatCopy; mode <= kNotPatBic; ++mode, top += kRowHeight) {
        Band(port, top);
        ML_PenMode(port, mode);
        Lines(port, top);
    }
    // Colours: red on yellow, and a line across the others.
    ML_ForeColor(port, kRedColor);
    ML_BackColor(port, kYellowColor);
    ML_PenMode(port, kPatCopy);
    Lines(port, top);
    ML_ForeColor(port, kBlueColor);
    ML_PenSize(port, 2, 3);
    ML_PenPat(port, &kPatterns[0]);
    ML_MoveTo(port, 4, 4);
    ML_LineTo(port, kLineSamplerWidth - 8, kLineSamplerHeight - 8);
    ML_ForeColor(port, kBlackColor);
    ML_BackColor(port, kWhiteColor);
    ML_PenNormal(port);
}

}  // namespace qxdesk
