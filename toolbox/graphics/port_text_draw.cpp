// Drawing text at the pen location: the modes (opaque, greyed, in the
// background colour, transparent), space extra as justification, small
// bitmap fonts stretched from their real size, condensed and extended
// spacing, faked bold; the pen moves along the baseline by what was drawn.
#include <algorithm>
#include <string>
#include <vector>

#include "graphics/clip_protocol.h"
#include "graphics/memory_bitmap.h"
#include "graphics/port_library.h"
#include "graphics/port_objects.h"
#include "graphics/port_text.h"
#include "toolbox/ports.h"
#include "win/gdi.h"
#include "win/gdi_text.h"

namespace graphics {
namespace {

constexpr uint8_t kCarriageReturn = 13;
constexpr int16_t kOpaqueMode = 0, kBackgroundColourMode = 3, kGreyMode = 16;
constexpr DWORD kPaintBrushWhereBlack = 0xB8074A;  // D' = P where the source is black
constexpr int kBlackOnWhite = 1;                   // stretch mode of small text

bool PictureWithReference(GrafPtr port) {
    return port->portKind == kPicturePort && port->refDC && port->refDC != port->dc;
}

// The drawing contexts of the port: its DC, and a picture port's reference
// context too, which must follow what is recorded.
template <typename F>
void OnContexts(GrafPtr port, F f) {
    f(port->dc);
    if (PictureWithReference(port)) f(port->refDC);
}

// Modes other than opaque and greyed draw transparently; mode 3 draws in the
// background colour. Undone when the run is drawn.
class ModeSettings {
  public:
    explicit ModeSettings(GrafPtr port) : port_(port) {
        transparent_ = port->txMode != kOpaqueMode && port->txMode != kGreyMode;
        if (transparent_) OnContexts(port, [](HDC dc) { SetBkMode(dc, TRANSPARENT); });
        inBackground_ = port->txMode == kBackgroundColourMode;
        if (inBackground_) {
            savedFore_ = port->rgbFgColor;
            ML_RGBForeColor(port, &port->rgbBkColor);
        }
    }
    ~ModeSettings() {
        if (inBackground_) ML_RGBForeColor(port_, &savedFore_);
        if (transparent_) OnContexts(port_, [](HDC dc) { SetBkMode(dc, OPAQUE); });
    }
    ModeSettings(const ModeSettings&) = delete;
    ModeSettings& operator=(const ModeSettings&) = delete;

  private:
    GrafPtr port_;
    bool transparent_ = false;
    bool inBackground_ = false;
    RGBColor savedFore_{};
};

// Space extra as the contexts' justification: the integer part of n times
// the extra over the run's n break characters, trailing ones not counted.
class Justification {
  public:
    Justification(GrafPtr port, const std::string& text, char breakChar) : port_(port) {
        if (port->spExtra == 0) return;
        const size_t last = text.find_last_not_of(breakChar);
        if (last == text.npos) return;
        const int n = int(std::count(text.begin(), text.begin() + long(last) + 1, breakChar));
        if (n == 0) return;
        const int extra = int((int64_t(n) * port->spExtra) >> 16);
        OnContexts(port, [&](HDC dc) { SetTextJustification(dc, extra, n); });
        set_ = true;
    }
    ~Justification() {
        if (set_) OnContexts(port_, [](HDC dc) { SetTextJustification(dc, 0, 0); });
    }
    Justification(const Justification&) = delete;
    Justification& operator=(const Justification&) = delete;

  private:
    GrafPtr port_;
    bool set_ = false;
};

// The clip for text: applied without the printer scaling shift, and applied
// even when not changed on a printer port with a shift (the clip in force is
// then the shifted one). Marked changed afterwards on such a port, so the
// next drawing call applies the shifted clip again.
class TextClip {
  public:
    explicit TextClip(GrafPtr port) : port_(port) {
        shifted_ = port->portKind == kPrinterPort && (port->scaleShiftH || port->scaleShiftV);
        if (port->clipDirty || shifted_) {
            Ports().drawingText = true;
            ResetWinClipRgn(port);
            Ports().drawingText = false;
        }
    }
    ~TextClip() {
        if (port_->clipNesting != 0) DesetWinClipRgn(port_);
        if (shifted_) port_->clipDirty = 1;
    }
    TextClip(const TextClip&) = delete;
    TextClip& operator=(const TextClip&) = delete;

  private:
    GrafPtr port_;
    bool shifted_ = false;
};

int16_t PenH(GrafPtr port) {
    return PointH(port->pnLoc);
}
int16_t PenV(GrafPtr port) {
    return PointV(port->pnLoc);
}

// The widths of the characters on the reference context: its width table,
// else one extent per character.
std::vector<int> CharacterWidths(GrafPtr port, const std::string& text) {
    std::vector<int> widths(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const UINT c = uint8_t(text[i]);
        INT w = 0;
        if (!GetCharWidthA(port->refDC, c, c, &w)) w = Extent(port->refDC, text.substr(i, 1)).cx;
        widths[i] = w;
    }
    return widths;
}

int32_t Scaled(int64_t value, Fixed scale) {
    return int32_t((value * scale) >> 16);
}

// A small bitmap font: the text drawn at the font's real size on a white
// bitmap and stretched to the scaled size at the pen location.
int32_t DrawSmallText(const PreparedText& run) {
    GrafPtr port = run.port;
    const SIZE extent = Extent(port->refDC, run.text);
    const int32_t overhang = run.metrics.tmOverhang;
    int32_t width = 0;
    for (int w : CharacterWidths(port, run.text))
        width += std::max<int32_t>(1, int32_t((int64_t(w - overhang) * run.scale + 0x8000) >> 16));
    const int32_t height = std::max<int32_t>(1, Scaled(extent.cy, run.scale));
    MemoryBitmap real(port->refDC, extent.cx, extent.cy);
    if (real.ok()) {
        Selected font(real.dc(),
                      port->font ? static_cast<HGDIOBJ>(port->font) : GetStockObject(SYSTEM_FONT));
        SetTextAlign(real.dc(), TA_TOP | TA_LEFT);
        TextOutA(real.dc(), 0, 0, run.text.data(), int(run.text.size()));
        PortDrawing drawing(port);
        const int x = PenH(port), y = PenV(port) - Scaled(run.metrics.tmAscent, run.scale);
        const int oldStretch = SetStretchBltMode(port->dc, kBlackOnWhite);
        if (port->txMode == kOpaqueMode) {
            StretchBlt(port->dc, x, y, width, height, real.dc(), 0, 0, extent.cx, extent.cy,
                       SRCCOPY);
        } else {
            // The text colour (mode 3: already the background colour) painted
            // where the glyphs are black.
            HBRUSH brush = CreateSolidBrush(port->textColour);
            HGDIOBJ oldBrush = SelectObject(port->dc, brush);
            const COLORREF oldText = SetTextColor(port->dc, RGB(0, 0, 0));
            const COLORREF oldBack = SetBkColor(port->dc, RGB(255, 255, 255));
            StretchBlt(port->dc, x, y, width, height, real.dc(), 0, 0, extent.cx, extent.cy,
                       kPaintBrushWhereBlack);
            SetBkColor(port->dc, oldBack);
            SetTextColor(port->dc, oldText);
            SelectObject(port->dc, oldBrush);
            DeleteObject(brush);
        }
        SetStretchBltMode(port->dc, oldStretch);
    }
    return width - Scaled(overhang, run.scale);
}

int32_t DrawCondensedOrExtended(const PreparedText& run) {
    GrafPtr port = run.port;
    const SIZE extent = Extent(port->refDC, run.text);
    TextClip clip(port);
    OnContexts(port, [&](HDC dc) {
        const int old = SetTextCharacterExtra(dc, run.extra);
        TextOutA(dc, PenH(port), PenV(port), run.text.data(), int(run.text.size()));
        SetTextCharacterExtra(dc, old);
    });
    return extent.cx + int32_t(run.text.size()) * run.extra - run.metrics.tmOverhang;
}

int32_t DrawPlainText(const PreparedText& run) {
    GrafPtr port = run.port;
    const SIZE extent = Extent(port->refDC, run.text);
    TextClip clip(port);
    const int n = int(run.text.size());
    if (port->txMode == kGreyMode) {
        GrayStringA(port->dc, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)), nullptr,
                    reinterpret_cast<LPARAM>(run.text.c_str()), n, PenH(port),
                    PenV(port) - run.metrics.tmAscent, 0, 0);
    } else {
        OnContexts(port, [&](HDC dc) {
            TextOutA(dc, PenH(port), PenV(port), run.text.data(), n);
            if (run.fakedBold) TextOutA(dc, PenH(port) + 1, PenV(port), run.text.data(), n);
        });
    }
    return extent.cx - run.metrics.tmOverhang + (run.fakedBold ? 1 : 0);
}

}  // namespace
}  // namespace graphics

using namespace graphics;

QXTOOLS_API void ML_DrawText(GrafPtr port, const void* text, int16_t first, int16_t count) {
    if (count <= 0) return;
    const auto* bytes = static_cast<const uint8_t*>(text) + first;
    if (bytes[count - 1] == kCarriageReturn) --count;
    if (count == 0) return;
    PreparedText run(port, bytes, count);
    ModeSettings mode(port);
    Justification justification(port, run.text, char(run.metrics.tmBreakChar));
    int32_t advance = 0;
    if (run.scale)
        advance = DrawSmallText(run);
    else if (run.extra)
        advance = DrawCondensedOrExtended(run);
    else
        advance = DrawPlainText(run);
    ML_Move(port, int16_t(advance), 0);
}

QXTOOLS_API void ML_DrawChar(GrafPtr port, int16_t character) {
    const uint8_t byte = uint8_t(character);
    ML_DrawText(port, &byte, 0, 1);
}

QXTOOLS_API void ML_DrawString(GrafPtr port, ConstStr255Param string) {
    ML_DrawText(port, string, 1, string[0]);
}

QXTOOLS_API void ML_DrawAngleText(GrafPtr port, const void* text, int16_t first, int16_t count,
                                  int16_t angle) {
    SetTextAngle(angle);
    ML_DrawText(port, text, first, count);
    SetTextAngle(0);
}
