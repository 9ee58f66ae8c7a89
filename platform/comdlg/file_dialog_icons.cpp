// The file dialogs' small pictures, in the 16 colours of the classic shell:
// shapes outlined in black or dark grey and filled flat.
#include "comdlg/file_dialog_icons.h"

#include <iterator>

namespace plat::comdlg {
namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kGrey = RGB(192, 192, 192);
constexpr COLORREF kDarkGrey = RGB(128, 128, 128);
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr COLORREF kOlive = RGB(128, 128, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);

// A polygon in the picture's own pixels, outlined and filled.
void Shape(HDC dc, int x, int y, const POINT* points, int count, COLORREF line, COLORREF fill) {
    POINT at[8];
    for (int i = 0; i < count; ++i) at[i] = POINT{x + points[i].x, y + points[i].y};
    HPEN pen = CreatePen(PS_SOLID, 1, line);
    HBRUSH brush = CreateSolidBrush(fill);
    HGDIOBJ oldPen = SelectObject(dc, pen), oldBrush = SelectObject(dc, brush);
    Polygon(dc, at, count);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

void Box(HDC dc, int x, int y, RECT r, COLORREF line, COLORREF fill) {
    const POINT corners[] = {
        {r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
    Shape(dc, x, y, corners, 4, line, fill);
}

void Folder(HDC dc, int x, int y) {
    // The tab above the body's left half, then the body.
    const POINT tab[] = {{1, 4}, {2, 2}, {6, 2}, {7, 4}};
    Shape(dc, x, y, tab, static_cast<int>(std::size(tab)), kOlive, kYellow);
    Box(dc, x, y, RECT{1, 4, 14, 13}, kOlive, kYellow);
    Box(dc, x, y, RECT{2, 5, 13, 5}, kWhite, kWhite);  // the lit top edge
}

void File(HDC dc, int x, int y) {
    // A page with its top-right corner folded down.
    const POINT page[] = {{3, 1}, {10, 1}, {13, 4}, {13, 14}, {3, 14}};
    Shape(dc, x, y, page, static_cast<int>(std::size(page)), kBlack, kWhite);
    const POINT fold[] = {{10, 1}, {10, 4}, {13, 4}};
    Shape(dc, x, y, fold, static_cast<int>(std::size(fold)), kBlack, kGrey);
}

void Drive(HDC dc, int x, int y) {
    Box(dc, x, y, RECT{1, 6, 14, 11}, kBlack, kGrey);
    Box(dc, x, y, RECT{2, 11, 15, 12}, kDarkGrey, kDarkGrey);  // its shadow
    Box(dc, x, y, RECT{10, 8, 11, 9}, kGreen, kGreen);         // the light
}

void UpFolder(HDC dc, int x, int y) {
    Folder(dc, x, y);
    // A black arrow pointing up and back, on the body.
    const POINT arrow[] = {{7, 6}, {10, 9}, {8, 9}, {8, 11}, {6, 11}, {6, 9}, {4, 9}};
    Shape(dc, x, y, arrow, static_cast<int>(std::size(arrow)), kBlack, kBlack);
}

}  // namespace

void DrawPicture(HDC dc, int x, int y, Picture picture) {
    switch (picture) {
        case Picture::Folder:
            return Folder(dc, x, y);
        case Picture::File:
            return File(dc, x, y);
        case Picture::Drive:
            return Drive(dc, x, y);
        case Picture::UpFolder:
            return UpFolder(dc, x, y);
    }
}

}  // namespace plat::comdlg
