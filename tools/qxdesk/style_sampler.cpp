// qxdesk's Text Styles window: styled runs through the measurement calls.
#include "style_sampler.h"

#include <cstdio>
#include <cstring>

#include "text_sampler.h"
#include "toolbox/text_measure.h"

namespace qxdesk {
namespace {

// Draws sample text with extended style flags, in run colours and at three angles.
// DrawStyleSampler works down from one running top: twelve rows through StyleLine, then two rows
// of coloured runs. DrawAngleSampler is separate and starts from the top it is given. Both first
// point *current at the port and choose a font with UseFace, which also clears the style bits.
// StyleLine and the colour table read that font back from port->txFont, so UseFace has to come
// before them.
void UseFace(GrafPtr port, const char* face, int16_t size) {
    ML_TextFont(port, FontNumber(face));
    ML_TextSize(port, size);
    ML_TextFace(port, 0);
}

// One line in a 20-pixel row at `top`: the name, then the sample.
void StyleLine(GrafPtr port, int top, const char* name, uint16_t face) {
    const Rect label{6, int16_t(top), 150, int16_t(top + 20)};
    // Length-prefixed text: byte 0 holds the count and the characters follow without a terminator,
    // so a name or sample can have 63 bytes at most.
    uint8_t text[64];
    const uint16_t plain = 0;
    text[0] = uint8_t(std::strlen(name));
    std::memcpy(text + 1, name, text[0]);
    OTBDrawStringPtr(text, &label, 0, 20, 15, &plain, port->txFont, 1, 0, 0);
    const char* sample = "Quick fox jumps \x8A\x9A over";
    text[0] = uint8_t(std::strlen(sample));
    std::memcpy(text + 1, sample, text[0]);
    const Rect line{150, int16_t(top), int16_t(kStyleSamplerWidth - 6), int16_t(top + 20)};
    OTBDrawStringPtr(text, &line, 0, 20, 15, &face, port->txFont, 1, 0, 0);
}

}  // namespace

void DrawStyleSampler(GrafPtr* current, GrafPtr port) {
    *current = port;
    UseFace(port, "Arial", 12);
    struct Sample {
        const char* name;
        // A set of flags, so a row can combine several with |.
        uint16_t face;
    };
    const Sample samples[] = {
        {"Strike-through", kStrikeThrough},
        {"Small capitals", kSmallCaps},
        {"Superscript", kSuperscript},
        {"Subscript", kSubscript},
        {"All capitals", kAllCaps},
        {"Lower case", kAllLowerCase},
        {"Title case", kTitleCase},
        {"Word underline", kWordUnderline},
        {"Double underline", kDoubleUnderline},
        {"Small caps + words", kSmallCaps | kWordUnderline},
        {"Super + strike", kSuperscript | kStrikeThrough},
        {"Bold small caps", kFaceBold | kSmallCaps | kFaceUnderline},
    };
    int top = 4;
    for (const Sample& s : samples) {
        StyleLine(port, top, s.name, s.face);
        top += 20;
    }
    // Run colours reduced by their top bits and by their lightness.
    const RunStyle colours[] = {
        {port->txFont, 12, kStrikeThrough, 0xFFFF, 0, 0},
        {port->txFont, 12, kStrikeThrough, 0, 0x8000, 0xFFFF},
        {port->txFont, 12, kStrikeThrough, 0xFFFF, 0xFFFF, 0},
    };
    // The same three colours are drawn once per value: true gives the row labelled "standard",
    // false the one labelled "lightness".
    const bool reductions[] = {true, false};
    for (bool standard : reductions) {
        PortRef ref = SubsystemPortRef();
        ref.colour = 0;
        int16_t h = 6;
        for (const RunStyle& c : colours) {
            // Run for each colour before its text is drawn, and paired with the ResetRunPort at
            // the end of the loop body.
            SetUpRunPort(ref, c, standard);
            const uint8_t* text =
                reinterpret_cast<const uint8_t*>(standard ? "standard" : "lightness");
            const StyledRun run{text,
                                int32_t(std::strlen(reinterpret_cast<const char*>(text))),
                                c.face,
                                12,
                                12,
                                4,
                                h,
                                int16_t(top + 15),
                                port->portRect,
                                0};
            // The result of DrawStyledRun serves as the distance covered: if the run at 6 returns
            // 50, the next starts at 6 + 50 + 12 = 68.
            h = int16_t(h + DrawStyledRun(port, run) + 12);
            ResetRunPort(port);
        }
        top += 20;
    }
    UseFace(port, "Arial", 12);
}

void DrawAngleSampler(GrafPtr* current, GrafPtr port, int top) {
    *current = port;
    UseFace(port, "Times New Roman", 14);
    // Tenths of a degree, so 900 is a quarter turn.
    const int16_t angles[] = {900, 1800, 2700};
    for (int i = 0; i < 3; ++i) {
        // Frames are 120 wide at a step of 140: the third spans 290 to 410, within the sampler's
        // width of 420.
        const Rect frame{int16_t(10 + i * 140), int16_t(top + 5), int16_t(130 + i * 140),
                         int16_t(top + 145)};
        ML_FrameRect(port, &frame);
        char label[32];
        std::snprintf(label, sizeof label, "Turned %d", angles[i]);
        // The run starts 6 in and 20 down from the frame's corner, and carries the frame where the
        // coloured runs carry the whole portRect.
        const StyledRun run{reinterpret_cast<const uint8_t*>(label),
                            int32_t(std::strlen(label)),
                            uint16_t(kDoubleUnderline | kStrikeThrough),
                            14,
                            13,
                            4,
                            int16_t(frame.left + 6),
                            int16_t(frame.top + 20),
                            frame,
                            angles[i]};
        DrawStyledRun(port, run);
    }
    UseFace(port, "Arial", 12);
}

}  // namespace qxdesk
