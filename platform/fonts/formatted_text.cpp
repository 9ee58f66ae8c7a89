// Formatted text: DrawTextA, tabbed text and greyed text, built on the
// measuring and output calls so that they place characters exactly as those
// measure them.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "win/errors.h"
#include "win/gdi.h"

namespace {

// Lays out and draws text through the public GDI calls, keeping no state between calls. Tabbed is
// the shared core: it measures or draws one run with its tab stops, and both the tabbed-text calls
// and DrawTextA go through it. DrawTextA works in a fixed order: split into paragraphs, break into
// lines with the "&" prefixes removed, shorten with an ellipsis, compute the size, then draw.
// GrayStringA stands apart: it draws into a memory bitmap and sets half of the resulting pixels on
// the target.
constexpr char kEllipsis[] = "...";

// Holds three kinds of stops: a list when count is above 1, an interval of positions[0] when it is
// 1, and the interval `every` when it is 0. The positions belong to the caller and must outlive
// this object.
struct Tabs {
    int count = 0;
    const INT* positions = nullptr;
    int every = 0;   // the interval when there is no list
    int origin = 0;  // where the stops are counted from

    // The first stop after x.
    int Next(int x) const {
        if (count > 1) {
            for (int i = 0; i < count; ++i)
                if (origin + positions[i] > x) return origin + positions[i];
        }
        // Also reached when x lies beyond the last stop of a list; the stops then go on at
        // multiples of `every`, counted from the origin and not from the last listed stop.
        const int step = count == 1 ? positions[0] : every;
        // Prevents a division by zero; the tab then takes no width.
        if (step <= 0) return x;
        // With origin 0 and step 64, x = 70 gives 128. So does x = 64: a tab that starts on a stop
        // moves on to the next.
        return origin + ((x - origin) / step + 1) * step;
    }
};

// A null list is treated as no list, whatever the count. If the metrics cannot be read they stay
// zero, and so does the default interval.
Tabs DefaultTabs(HDC hdc, int count, const INT* positions, int origin) {
    TEXTMETRICA tm{};
    GetTextMetricsA(hdc, &tm);
    return Tabs{positions ? count : 0, positions, 8 * tm.tmAveCharWidth, origin};
}

// Gives 0 when measuring fails, because the size starts zeroed.
int Width(HDC hdc, const char* text, size_t n) {
    SIZE s{};
    GetTextExtentPoint32A(hdc, text, static_cast<int>(n), &s);
    return s.cx;
}

// Measures (and, when `draw`, draws from x) a text whose tabs jump to the
// stops; returns the width.
int Tabbed(HDC hdc, int x, int y, const char* text, size_t n, const Tabs* tabs, bool draw) {
    int at = x;
    size_t start = 0;
    // Runs one step past the end so that the text's end closes the last piece as a tab closes the
    // others. With 10-unit characters and stops every 80, "a\tb" measured from 0 moves `at` to 10,
    // 80 and 90.
    for (size_t i = 0; i <= n; ++i) {
        // Without tabs a tab character stays in its piece and is handled like any other.
        if (i < n && !(tabs && text[i] == '\t')) continue;
        const size_t len = i - start;
        if (draw && len)
            ExtTextOutA(hdc, at, y, 0, nullptr, text + start, static_cast<UINT>(len), nullptr);
        at += Width(hdc, text + start, len);
        // Before the end, this point is reached only at a tab, which requires `tabs` to be set.
        if (i < n) at = tabs->Next(at);
        start = i + 1;
    }
    return at - x;
}

struct Line {
    std::string text;
    int underline = -1;  // the index of the "&"-marked character
};

// Removes the "&" prefixes: "&&" is "&", "&x" marks x.
Line Unprefixed(const std::string& text, bool prefixes) {
    Line line;
    for (size_t i = 0; i < text.size(); ++i) {
        // A single "&" at the very end marks nothing and is kept as text.
        if (prefixes && text[i] == '&' && i + 1 < text.size()) {
            ++i;
            // The index counts in the stripped text, and the last mark wins: "a&&b&c" becomes
            // "a&bc" with underline 3.
            if (text[i] != '&') line.underline = static_cast<int>(line.text.size());
        }
        line.text += text[i];
    }
    return line;
}

}  // namespace

extern "C" {

LONG WINAPI TabbedTextOutA(HDC hdc, int x, int y, LPCSTR lpString, int chCount, int nTabPositions,
                           const INT* lpnTabStopPositions, int nTabOrigin) {
    if (!lpString || chCount < 0) return 0;
    const Tabs tabs = DefaultTabs(hdc, nTabPositions, lpnTabStopPositions, nTabOrigin);
    TEXTMETRICA tm{};
    GetTextMetricsA(hdc, &tm);
    const int width = Tabbed(hdc, x, y, lpString, static_cast<size_t>(chCount), &tabs, true);
    // The width is in the low word and the height in the high one, each cut to 16 bits.
    return MAKELONG(width, tm.tmHeight);
}

DWORD WINAPI GetTabbedTextExtentA(HDC hdc, LPCSTR lpString, int chCount, int nTabPositions,
                                  const INT* lpnTabStopPositions) {
    if (!lpString || chCount < 0) return 0;
    // Origin and start are both 0, so the width is that of a text beginning where its stops are
    // counted from.
    const Tabs tabs = DefaultTabs(hdc, nTabPositions, lpnTabStopPositions, 0);
    TEXTMETRICA tm{};
    if (!GetTextMetricsA(hdc, &tm)) return 0;
    return MAKELONG(Tabbed(hdc, 0, 0, lpString, static_cast<size_t>(chCount), &tabs, false),
                    tm.tmHeight);
}

// Returns the height of all lines, whether it draws or only measures, and 0 when the arguments or
// the DC's metrics cannot be used.
int WINAPI DrawTextA(HDC hdc, LPCSTR lpchText, int cchText, LPRECT lprc, UINT format) {
    TEXTMETRICA tm{};
    if (!lpchText || !lprc || !GetTextMetricsA(hdc, &tm)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const size_t length = cchText < 0 ? std::strlen(lpchText) : static_cast<size_t>(cchText);
    // Work goes on in a copy; the caller's buffer is written only for DT_MODIFYSTRING.
    const std::string text(lpchText, length);
    const int lineHeight = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
    const int limit = lprc->right - lprc->left;
    Tabs tabs{0, nullptr, 8 * tm.tmAveCharWidth, 0};
    if (format & DT_TABSTOP)
        tabs.every = static_cast<int>((format >> 8) & 0xFF) * tm.tmAveCharWidth;
    const Tabs* tabsUsed = (format & DT_EXPANDTABS) ? &tabs : nullptr;
    // Breaking, shortening and aligning all measure through this, so they treat tabs alike.
    auto width = [&](const std::string& s) {
        return Tabbed(hdc, 0, 0, s.data(), s.size(), tabsUsed, false);
    };
    const bool prefixes = !(format & DT_NOPREFIX);

    // Lines: at line ends (unless single-line), then at blanks where too wide.
    std::vector<Line> lines;
    std::vector<std::string> paragraphs;
    if (format & DT_SINGLELINE)
        paragraphs.push_back(text);
    else {
        std::string current;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '\r' || text[i] == '\n') {
                // Skips the line feed of a pair, so CR LF counts as one line end, as does either
                // character alone.
                if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
                paragraphs.push_back(current);
                current.clear();
            } else
                current += text[i];
        }
        // Adds what follows the last line end, even when empty: "a\r\n" gives two paragraphs, and
        // the empty one counts in the height.
        paragraphs.push_back(current);
    }
    for (const std::string& p : paragraphs) {
        Line whole = Unprefixed(p, prefixes);
        if (!(format & DT_WORDBREAK) || (format & DT_SINGLELINE) || width(whole.text) <= limit) {
            lines.push_back(whole);
            continue;
        }
        // Breaking works on the text with its prefixes still in place, because each line needs its
        // own underline index. Each piece is stripped only when it is measured or stored.
        std::string rest = p;
        while (!rest.empty()) {
            // The longest run of words that fits (at least one word; within a
            // word only for edit controls).
            size_t cut = 0;
            // Tries each possible break in turn, before a blank or at the end, and keeps the last
            // that fits. "one two three" is tried at 3, 7 and 13; with DT_EDITCONTROL every
            // position is tried.
            for (size_t i = 1; i <= rest.size(); ++i) {
                if (i < rest.size() && rest[i] != ' ' && !(format & DT_EDITCONTROL)) continue;
                if (width(Unprefixed(rest.substr(0, i), prefixes).text) > limit) break;
                cut = i;
            }
            // Nothing fits, so the first word is taken although it is too wide. Every pass removes
            // at least one character, here or with the blanks skipped below, which is what ends
            // the loop.
            if (cut == 0) {
                cut = rest.find(' ');
                if (cut == std::string::npos || (format & DT_EDITCONTROL))
                    cut = std::max<size_t>(1, cut == std::string::npos ? rest.size() : cut);
            }
            lines.push_back(Unprefixed(rest.substr(0, cut), prefixes));
            // The blanks at a break belong to neither line; the next one starts at a word.
            size_t next = cut;
            while (next < rest.size() && rest[next] == ' ') ++next;
            rest.erase(0, next);
        }
    }

    // Ellipses: the line is shortened until it fits with "...".
    const UINT ellipsis = format & (DT_END_ELLIPSIS | DT_PATH_ELLIPSIS | DT_WORD_ELLIPSIS);
    bool modified = false;
    if (ellipsis)
        for (Line& line : lines) {
            if (width(line.text) <= limit) continue;
            std::string head = line.text, tail;
            // Keeps the last path element: "C:\dir\file.txt" splits into "C:\dir" and "\file.txt",
            // and shortening the head can give "C:\d...\file.txt".
            if (format & DT_PATH_ELLIPSIS) {
                const size_t slash = head.find_last_of('\\');
                if (slash != std::string::npos) {
                    tail = head.substr(slash);
                    head.erase(slash);
                }
            }
            // Stops at an empty head at the latest, so the ellipsis and tail remain even where
            // they are wider than the rectangle.
            while (!head.empty() && width(head + kEllipsis + tail) > limit) {
                if (format & DT_WORD_ELLIPSIS) {
                    const size_t blank = head.find_last_of(' ');
                    // Cuts whole words from the end; a head without a blank is emptied at once.
                    head.erase(blank == std::string::npos ? 0 : blank);
                } else
                    head.pop_back();
            }
            line.text = head + kEllipsis + tail;
            // The head is an unchanged start of the line, so an index within it stays valid. A
            // mark in the removed part or the tail is dropped.
            if (line.underline >= static_cast<int>(head.size())) line.underline = -1;
            modified = true;
        }
    if (modified && (format & DT_MODIFYSTRING) && lines.size() == 1) {
        // The caller's buffer has room for the text and four more characters.
        std::memcpy(const_cast<char*>(lpchText), lines[0].text.c_str(),
                    std::min(lines[0].text.size() + 1, length + 4));
    }

    int widest = 0;
    for (const Line& line : lines) widest = std::max(widest, width(line.text));
    const int height = lineHeight * static_cast<int>(lines.size());
    // Returns before anything is drawn. The left and top edges stay and the other two move.
    if (format & DT_CALCRECT) {
        // The width is the widest line's, whether the lines were broken by
        // the text or by DT_WORDBREAK (a word wider than the rectangle
        // widens it).
        lprc->right = lprc->left + widest;
        lprc->bottom = lprc->top + height;
        return height;
    }

    int y = lprc->top;
    // Vertical placement applies to single-line text; other text starts at the top.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = (lprc->top + lprc->bottom - height) / 2;
        else if (format & DT_BOTTOM)
            y = lprc->bottom - height;
    }
    // Paired with RestoreDC after the loop, so the alignment, clipping and colour set in between
    // do not remain on the caller's DC.
    const int saved = SaveDC(hdc);
    // The positions below are top left corners, and the caller may have set another alignment.
    SetTextAlign(hdc, TA_LEFT | TA_TOP | TA_NOUPDATECP);
    if (!(format & DT_NOCLIP))
        IntersectClipRect(hdc, lprc->left, lprc->top, lprc->right, lprc->bottom);
    for (const Line& line : lines) {
        const int w = width(line.text);
        int x = lprc->left;
        if (format & DT_CENTER)
            x = (lprc->left + lprc->right - w) / 2;
        else if (format & DT_RIGHT)
            x = lprc->right - w;
        Tabbed(hdc, x, y, line.text.data(), line.text.size(), tabsUsed, true);
        if (line.underline >= 0) {
            const int from = x + width(line.text.substr(0, static_cast<size_t>(line.underline)));
            INT charWidth = 0;
            const BYTE c = static_cast<BYTE>(line.text[static_cast<size_t>(line.underline)]);
            GetCharWidth32A(hdc, c, c, &charWidth);
            // A bar one unit high and as wide as the marked character, starting one unit below the
            // ascent.
            const RECT bar{from, y + tm.tmAscent + 1, from + charWidth, y + tm.tmAscent + 2};
            SetBkColor(hdc, GetTextColor(hdc));
            ExtTextOutA(hdc, 0, 0, ETO_OPAQUE, &bar, "", 0, nullptr);
        }
        y += lineHeight;
    }
    RestoreDC(hdc, saved);
    return height;
}

BOOL WINAPI GrayStringA(HDC hDC, HBRUSH hBrush, GRAYSTRINGPROC lpOutputFunc, LPARAM lpData,
                        int nCount, int X, int Y, int nWidth, int nHeight) {
    const char* text = reinterpret_cast<const char*>(lpData);
    // A count of 0 means a zero-terminated text, but only without an output procedure; with one,
    // lpData is passed on and not measured.
    if (nCount == 0 && text && !lpOutputFunc) nCount = static_cast<int>(std::strlen(text));
    // A metafile DC has no pixels to be compatible with: the text is drawn
    // off the screen's kind and its grey pixels recorded.
    const bool metafile = GetObjectType(hDC) == OBJ_METADC;
    const HDC like = metafile ? GetDC(nullptr) : hDC;
    HDC mem = CreateCompatibleDC(like);
    // Releases the screen DC fetched for a metafile and leaves the caller's own DC alone, so each
    // way out can call it.
    const auto releaseLike = [&] {
        if (metafile) ReleaseDC(nullptr, like);
    };
    if (!mem) {
        releaseLike();
        return FALSE;
    }
    // The target's font is needed before measuring, as the extent below is taken on the memory DC.
    SelectObject(mem, GetCurrentObject(hDC, OBJ_FONT));
    if ((nWidth == 0 || nHeight == 0) && text && !lpOutputFunc) {
        SIZE s{};
        if (!GetTextExtentPoint32A(mem, text, nCount, &s)) {
            DeleteDC(mem);
            releaseLike();
            return FALSE;
        }
        nWidth = nWidth ? nWidth : s.cx;
        nHeight = nHeight ? nHeight : s.cy;
    }
    // Made compatible with `like` rather than mem, because a new memory DC holds a monochrome
    // bitmap and would give another one.
    HBITMAP bitmap =
        nWidth > 0 && nHeight > 0 ? CreateCompatibleBitmap(like, nWidth, nHeight) : nullptr;
    releaseLike();
    if (!bitmap) {
        DeleteDC(mem);
        return FALSE;
    }
    SelectObject(mem, bitmap);
    const RECT all{0, 0, nWidth, nHeight};
    SetBkColor(mem, RGB(255, 255, 255));
    // Fills the bitmap with white, since a new bitmap's contents are undefined and the loop below
    // takes any pixel that is not white as drawn.
    ExtTextOutA(mem, 0, 0, ETO_OPAQUE, &all, "", 0, nullptr);
    SetTextColor(mem, RGB(0, 0, 0));
    SetBkMode(mem, TRANSPARENT);
    // A zero result, from the procedure or from TextOutA, leaves the target untouched and is
    // returned after the clean-up.
    BOOL ok = lpOutputFunc ? lpOutputFunc(mem, lpData, nCount)
                           : (text ? TextOutA(mem, 0, 0, text, nCount) : FALSE);
    if (ok) {
        LOGBRUSH brush{};
        // The brush's colour is used if it can be read, otherwise the target's text colour.
        const COLORREF colour =
            hBrush && GetObjectA(hBrush, sizeof brush, &brush) ? brush.lbColor : GetTextColor(hDC);
        // One 32-bit value for each pixel; the comparison below ignores the top byte, which is not
        // part of the colour.
        std::vector<uint32_t> pixels(static_cast<size_t>(nWidth) * nHeight);
        GetBitmapBits(bitmap, static_cast<LONG>(pixels.size() * 4), pixels.data());
        // Every other pixel of what was drawn: a 50 % pattern.
        for (int y = 0; y < nHeight; ++y)
            for (int x = 0; x < nWidth; ++x)
                if ((x + y) % 2 == 0 &&
                    (pixels[static_cast<size_t>(y) * nWidth + x] & 0xFFFFFF) != 0xFFFFFF)
                    SetPixel(hDC, X + x, Y + y, colour);
    }
    // The DC goes first, because a bitmap cannot be deleted while it is selected into one.
    DeleteDC(mem);
    DeleteObject(bitmap);
    return ok;
}

}  // extern "C"
