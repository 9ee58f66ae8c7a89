// qxdesk's Toolbox text window: faces, sizes, styles and modes drawn through
// a port, and the 3-D painter's pieces.
#include "text_sampler.h"

#include <cstdio>
#include <cstring>

#include "toolbox/font_table.h"
#include "toolbox/ui_painter.h"
#include "win/draw.h"

namespace qxdesk {

// Draws text in several faces, sizes, styles and transfer modes, then samples of 3-D edges,
// buttons and labels. DrawTextSampler sets the port through Settings before each piece of text and
// reads the pen position afterwards to place the next one on the same line; it ends with
// DrawPainterSampler, which can also be called alone with its own top. FontNumber turns a face
// name of at most 63 bytes into a length-prefixed string for the lookup, and returns 0 if the
// lookup stores nothing.
int16_t FontNumber(const char* face) {
    uint8_t name[64];
    name[0] = uint8_t(std::strlen(face));
    std::memcpy(name + 1, face, name[0]);
    int16_t font = 0;
    GetFNum(name, &font);
    return font;
}

namespace {

void Line(GrafPtr port, int16_t h, int16_t v, const char* text) {
    ML_MoveTo(port, h, v);
    ML_DrawText(port, text, 0, int16_t(std::strlen(text)));
}

// Sets all four text settings each time, so nothing carries over from the text drawn before.
void Settings(GrafPtr port, const char* face, int16_t size, uint8_t style, int16_t mode) {
    ML_TextFont(port, FontNumber(face));
    ML_TextSize(port, size);
    ML_TextFace(port, style);
    ML_TextMode(port, mode);
}

}  // namespace

void DrawTextSampler(GrafPtr port) {
    struct FaceSize {
        const char* face;
        int16_t size;
    };
    const FaceSize faces[] = {{"Arial", 9},        {"Arial", 14},          {"Times New Roman", 12},
                              {"Courier New", 10}, {"MS Sans Serif", 8},   {"MS Sans Serif", 6},
                              {"Small Fonts", 7},  {"Times New Roman", 18}};
    int16_t v = 16;
    for (const FaceSize& f : faces) {
        Settings(port, f.face, f.size, 0, 1);
        char text[96];
        // The spaces after \x87 and \xA5 end those escapes; a hex digit there would be read as
        // part of them.
        std::snprintf(text, sizeof text, "%s %d: Quindoral \x8A\x9A\x87 \xA5 1234", f.face, f.size);
        Line(port, 6, v, text);
        // The step grows with the size: the first line is at 16, the second at 16 + 9 + 8 = 33,
        // and the eighth at 138, clear of the styles at 190.
        v = int16_t(v + f.size + 8);
    }
    struct Style {
        const char* name;
        uint8_t bits;
    };
    const Style styles[] = {{"Bold", 0x01},       {"Italic", 0x02}, {"Underline", 0x04},
                            {"Condense", 0x20},   {"Extend", 0x40}, {"Strike", 0x80},
                            {"Bold italic", 0x03}};
    int16_t h = 6;
    v = 190;
    for (const Style& s : styles) {
        Settings(port, "Arial", 12, s.bits, 1);
        ML_MoveTo(port, h, v);
        ML_DrawText(port, s.name, 0, int16_t(std::strlen(s.name)));
        h = int16_t(PointH(port->pnLoc) + 10);
        // Tested after drawing, so a name may start as far right as 330 and run past it.
        if (h > 330) {
            h = 6;
            v = int16_t(v + 18);
        }
    }
    // The modes over a band half grey: opaque, transparent, background
    // colour, greyed.
    const Rect band{6, 216, 454, 244};
    ML_ForeColor(port, kBlackColor);
    ML_BackColor(port, kWhiteColor);
    const Rect half{6, 216, 230, 244};
    Pattern grey;
    for (int i = 0; i < 8; ++i) grey.rows[i] = (i % 2) ? 0x55 : 0xAA;
    ML_FillRect(port, &half, &grey);
    ML_FrameRect(port, &band);
    const int16_t modes[] = {0, 1, 3, 16};
    const char* names[] = {"Opaque", "Or", "Background", "Grey"};
    // Changed only after the grey half is filled, since a pattern's clear bits take the background
    // colour and would have come out yellow.
    ML_BackColor(port, kYellowColor);
    h = 12;
    // Modes and names are matched by index, so the two arrays must stay in step.
    for (size_t i = 0; i < 4; ++i) {
        Settings(port, "Arial", 14, 0x01, modes[i]);
        Line(port, h, 236, names[i]);
        h = int16_t(PointH(port->pnLoc) + 24);
    }
    ML_BackColor(port, kWhiteColor);
    Settings(port, "MS Sans Serif", 12, 0, 1);
    // Comes after Settings because that sets a font too; size, style and mode stay as Settings
    // left them.
    ML_TextFont(port, 1);
    DrawPainterSampler(port, kPainterSamplerTop);
    Settings(port, "MS Sans Serif", 12, 0, 1);
    ML_TextFont(port, 1);
}

void DrawPainterSampler(GrafPtr port, int top) {
    // The EDGE_ values join an outer and an inner border, while the two BDR_ values draw a single
    // one.
    const UINT edges[] = {EDGE_RAISED, EDGE_SUNKEN,     EDGE_ETCHED,
                          EDGE_BUMP,   BDR_RAISEDOUTER, BDR_SUNKENINNER};
    int16_t h = 6;
    const int16_t t = int16_t(top + 4);
    for (UINT edge : edges) {
        const Rect r{h, t, int16_t(h + 28), int16_t(t + 20)};
        WinUiDrawEdge(port, &r, edge, BF_RECT);
        const Rect m{h, int16_t(t + 26), int16_t(h + 28), int16_t(t + 46)};
        WinUiDrawEdge(port, &m, edge, BF_RECT | BF_MONO);
        h = int16_t(h + 34);
    }
    // These carry on in the upper row where the edges stopped: 6 + 6 * 34 = 210.
    const UINT buttons[] = {0, DFCS_PUSHED, DFCS_CHECKED};
    for (UINT state : buttons) {
        const Rect r{h, t, int16_t(h + 40), int16_t(t + 20)};
        WinUiDrawFrameControl(port, &r, DFC_BUTTON, DFCS_BUTTONPUSH | state);
        h = int16_t(h + 46);
    }
    const UINT checks[] = {0, DFCS_CHECKED, DFCS_PUSHED, DFCS_PUSHED | DFCS_CHECKED, DFCS_INACTIVE};
    // Back to 210 for the lower row, under the first button. Five steps of 20 bring h to 310, so
    // the arrow spans 314 to 330, short of the labels at 350.
    h = 210;
    for (UINT state : checks) {
        const Rect r{h, int16_t(t + 28), int16_t(h + 13), int16_t(t + 41)};
        WinUiDrawFrameControl(port, &r, DFC_BUTTON, DFCS_BUTTONCHECK | state);
        h = int16_t(h + 20);
    }
    const Rect arrow{int16_t(h + 4), int16_t(t + 28), int16_t(h + 20), int16_t(t + 44)};
    WinUiDrawFrameControl(port, &arrow, DFC_SCROLL, DFCS_SCROLLCOMBOBOX);
    const Rect label{350, t, 454, int16_t(t + 20)};
    WinUiDrawTextState(port, "Disabled", &label, DSS_DISABLED);
    const Rect enabled{350, int16_t(t + 26), 454, int16_t(t + 46)};
    WinUiDrawTextState(port, "Enabled", &enabled, 0);
}

}  // namespace qxdesk
