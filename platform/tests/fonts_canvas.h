// A white 32-bit canvas to draw text on, and where its ink lies.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "win/gdi.h"

namespace qxtest {

// Owns its memory DC, its bitmap and the font last given to Use. Tests draw through the public dc
// and then measure the result with Ink.
class Canvas {
public:
    Canvas(int width, int height) {
        HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        // Made from the screen DC, because a new memory DC holds a one-pixel monochrome bitmap and
        // anything compatible with it would be monochrome too.
        bitmap = CreateCompatibleBitmap(screen, width, height);
        ReleaseDC(nullptr, screen);
        SelectObject(dc, bitmap);
        Clear();
    }
    ~Canvas() {
        // The DC goes first: a bitmap or font should not be deleted while still selected into one.
        DeleteDC(dc);
        DeleteObject(bitmap);
        if (font) DeleteObject(font);
    }
    // A copy would delete the same handles a second time.
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    void Clear() {
        const RECT all{0, 0, 32767, 32767};
        SetBkColor(dc, RGB(255, 255, 255));
        // The empty string draws no glyphs; the opaque flag alone fills the rectangle with the
        // background colour, clipped to the bitmap.
        ExtTextOutA(dc, 0, 0, ETO_OPAQUE, &all, "", 0, nullptr);
        SetBkMode(dc, TRANSPARENT);
    }
    // Selects a new font, deleting the one selected before.
    void Use(HFONT f) {
        // The new font is selected first so the old one is free to be deleted. The canvas owns f
        // from here on.
        SelectObject(dc, f);
        if (font) DeleteObject(font);
        font = f;
    }
    void Use(int height, const char* face, int weight = FW_NORMAL, bool italic = false, int escapement = 0) {
        Use(CreateFontA(height, 0, escapement, 0, weight, italic, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, face));
    }
    // The bounding box of the pixels that are not white (right and bottom
    // exclusive); nullopt when there are none.
    std::optional<RECT> Ink() const {
        BITMAP bm{};
        GetObjectA(bitmap, sizeof bm, &bm);
        std::vector<uint32_t> pixels(static_cast<size_t>(bm.bmWidth) * bm.bmHeight);
        // Four bytes per pixel, which relies on the screen being 32 bits deep.
        GetBitmapBits(bitmap, static_cast<LONG>(pixels.size() * 4), pixels.data());
        // Starts inside out, so the first inked pixel sets all four sides: one at (3, 5) gives 3,
        // 5, 4, 6. If right is still -1 at the end, nothing was drawn.
        RECT r{bm.bmWidth, bm.bmHeight, -1, -1};
        for (int y = 0; y < bm.bmHeight; ++y) {
            const uint32_t* row = pixels.data() + static_cast<size_t>(y) * bm.bmWidth;
            // The mask drops the top byte, which holds no colour.
            for (int x = 0; x < bm.bmWidth; ++x)
                if ((row[x] & 0xFFFFFF) != 0xFFFFFF) {
                    r.left = std::min<LONG>(r.left, x);
                    r.top = std::min<LONG>(r.top, y);
                    r.right = std::max<LONG>(r.right, x + 1);
                    r.bottom = std::max<LONG>(r.bottom, y + 1);
                }
        }
        if (r.right < 0) return std::nullopt;
        return r;
    }
    int Extent(const std::string& text) const {
        SIZE s{};
        GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &s);
        return s.cx;
    }
    TEXTMETRICA Metrics() const {
        TEXTMETRICA tm{};
        GetTextMetricsA(dc, &tm);
        return tm;
    }
    std::string Face() const {
        char name[LF_FACESIZE] = "";
        GetTextFaceA(dc, sizeof name, name);
        return name;
    }

    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HFONT font = nullptr;
};

}  // namespace qxtest
