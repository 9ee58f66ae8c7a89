// The list control's drawing: rows (check and left columns, text or
// cells), the selection's inversion, the focus and drag frames, and the
// frame around the list.
#include <algorithm>
#include <cstring>

#include "app/support/bitmap_resources.h"
#include "app/support/colours.h"
#include "app/support/drawing_calls.h"
#include "app/support/list_control.h"
#include "app/support/port_areas.h"
#include "app/support/text_operations.h"
#include "app/support/toolbox_context.h"
#include "support/list_geometry.h"
#include "win/draw.h"
#include "win/gdi_device_contexts.h"
#include "win/gdi_drawing.h"
#include "win/gdi_objects.h"
#include "win/gdi_regions.h"
#include "win/scroll_bars.h"
#include "win/system_colours.h"
#include "win/user.h"

namespace {

using shell::ListRecord;

// Paints the list's rows and shows the selection and focus on top of them. DrawListRows is the
// centre: it sets up the port, clips and erases each row, draws its columns, hands the text to the
// owner's procedure or DrawRowText, and inverts the selected row last. The focus frame is drawn by
// exclusive-or, so frameDrawnRow must say truthfully where it stands, or -1 for nowhere. A full
// redraw erases the frame and forgets it, which is why the callers here follow one with
// ListFrameOn. CanDraw must pass before a ListPortScope is opened.
constexpr int16_t kCheckColumn = 14, kLeftColumn = 12;
constexpr int16_t kCellHeight = 16;
constexpr int16_t kLeftColumnSet = 510, kLeftColumnClear = 511;
constexpr int16_t kTextInset = 4, kIndentStep = 10, kColumnSlack = 5;
constexpr int16_t kDimmedTextMode = 16, kSourceOrMode = 1;

// Saves the current port, the list's foreground colour and clip, and puts
// them back when it goes.
class ListPortScope {
  public:
    // The list's port is made current before its colour and clip are read, since both belong to
    // the current port. The destructor goes the other way: clip and colour first, then the
    // previous port. Font, text mode and pen size are not saved, so code that changes the pen sets
    // it back itself.
    explicit ListPortScope(ListRecord* list) : saved_(NewRgn()) {
        GetPort(&previous_);
        SetPort(&list->port);
        GetForeColor(&fore_);
        GetClip(saved_);
        // Stays set after the scope ends; the destructor does not restore it.
        shell::CurrentList = list;
    }
    ~ListPortScope() {
        SetClip(saved_);
        DisposeRgn(saved_);
        RGBForeColor(&fore_);
        SetPort(previous_);
    }
    ListPortScope(const ListPortScope&) = delete;
    ListPortScope& operator=(const ListPortScope&) = delete;

  private:
    GrafPtr previous_ = nullptr;
    RGBColor fore_{};
    HRGN saved_;
};

// Also takes a null list, so callers can test this first. IsWindowVisible is false as well when an
// ancestor of the parent window is hidden.
bool CanDraw(const ListRecord* list) {
    return list && list->port.window && list->shown && list->drawing && list->parent &&
           IsWindowVisible(list->parent);
}

bool HasFocus(const ListRecord* list) {
    return shell::ListHasFocus(list);
}

// Sets the text mode along with the colour, because GreyText may have left the dimmed mode on.
void WindowTextColour() {
    RGBColor rgb{};
    GetSysColorRGB(COLOR_WINDOWTEXT, &rgb);
    RGBForeColor(&rgb);
    TextMode(kSourceOrMode);
}

// The grey of disabled rows: the grey-text colour, or the dimmed text mode
// when the display has no grey.
void GreyText() {
    RGBColor rgb{};
    if (GetSysColorRGB(COLOR_GRAYTEXT, &rgb) == 0)
        TextMode(kDimmedTextMode);
    else
        RGBForeColor(&rgb);
}

// Flags sit in the byte after the entry's length byte. The row must exist; DrawListRows checks its
// range first. Lists without stored rows have no flags and get 0.
uint8_t RowFlags(ListRecord* list, int32_t row) {
    if (!(list->style & shell::kListStoredRows)) return 0;
    return shell::ListRowEntry(list, row)[1];
}

// A 16-pixel cell vertically centred in the row.
void DrawCell(int16_t bitmap, int16_t cell, int16_t left, const Rect& row) {
    // A row from 100 to 120 puts the cell at 100 + (20 - 16) / 2 = 102. In a row lower than 16 the
    // cell starts at or above the row's top and the clip cuts it.
    const int16_t top = int16_t(row.top + (row.bottom - row.top - kCellHeight) / 2);
    DrawBitmapResource(bitmap, cell, MakePoint(left, top), 0);
}

// High byte first, and signed: FF FE gives -2.
int16_t Get16(const uint8_t* p) {
    return int16_t(uint16_t(p[0] << 8 | p[1]));
}

// The next cell of a row text at *at: a text cell, or with bitmapWanted a
// bitmap cell (255, resource, cell), which a text column skips past.
struct Cell {
    bool bitmap = false;
    int16_t resource = 0;
    uint8_t cell = 0;
    uint8_t text[256] = {};
};

// Moves *at past the cell only on success. At the end of the row, or at a bitmap cell cut short,
// it returns false and leaves *at alone.
bool NextCell(const uint8_t* row, size_t* at, Cell* c) {
    const size_t end = size_t(row[0]) + 1;
    if (*at >= end) return false;
    const uint8_t* p = row + *at;
    if (p[0] == 255) {
        if (*at + 4 > end) return false;
        c->bitmap = true;
        c->resource = Get16(p + 1);
        c->cell = p[3];
        *at += 4;
        return true;
    }
    // The length is cut to what the row still holds. With row[0] 10 and *at 8, a cell claiming 9
    // bytes gets 11 - 8 - 1 = 2. Since 255 marks a bitmap, a length here is at most 254 and fits
    // Cell's buffer.
    const size_t length = std::min<size_t>(p[0], end - *at - 1);
    c->bitmap = false;
    c->text[0] = uint8_t(length);
    std::memcpy(c->text + 1, p + 1, length);
    *at += 1 + length;
    return true;
}

// Walks the column descriptors and the row's cells side by side. A descriptor is a length byte and
// that many bytes; the loop stops at one that would run past the layout, and even a zero length
// moves it on by one.
void DrawColumns(ListRecord* list, const uint8_t* text, int16_t left, int16_t baseline,
                 const Rect& row) {
    const std::vector<uint8_t>& layout = list->columnLayout;
    size_t at = 1;  // in the row text
    for (size_t d = 1; d < layout.size() && d + layout[d] < layout.size(); d += layout[d] + 1u) {
        const uint8_t* desc = layout.data() + d;
        Cell cell;
        if (desc[1] == 255 && desc[0] >= 6) {  // bitmap column
            // Looks ahead without committing: a bitmap column takes the next cell only if that is
            // a bitmap. Otherwise it draws the descriptor's own bitmap and leaves the text cell
            // for the following text column.
            size_t peek = at;
            Cell next;
            const bool has = NextCell(text, &peek, &next) && next.bitmap;
            if (has) at = peek;
            DrawCell(has ? next.resource : Get16(desc + 2), has ? next.cell : desc[4],
                     int16_t(left + Get16(desc + 5)), row);
            continue;
        }
        // A descriptor too short to use takes no cell. A bitmap cell met here is used up and the
        // column stays empty.
        if (desc[0] < 5 || !NextCell(text, &at, &cell) || cell.bitmap) continue;
        // The top bit asks for right alignment and the other 15 are the offset: 0x8064 is
        // right-aligned at 100.
        const auto place = uint16_t(Get16(desc + 2));
        const bool right = place & 0x8000;
        const auto x = int16_t(place & 0x7FFF);
        const int16_t width = Get16(desc + 4);
        // Must come before StringWidth below, which measures the shortened text. Right-aligned at
        // x 100 with width 80, a text 60 wide starts at left + 120.
        TruncatePStrToWidth(cell.text, int16_t(width - kColumnSlack));
        const int16_t h =
            right ? int16_t(left + x + width - StringWidth(cell.text)) : int16_t(left + x);
        MoveTo(h, baseline);
        DrawString(cell.text);
    }
}

bool IsSeparator(const ListRecord* list, const uint8_t* text) {
    return (list->style & shell::kListSeparators) && (list->style & shell::kListDisabledRows) &&
           (list->listFlags & shell::kListPopup) && text[0] == 1 && text[1] == '-';
}

void FrameOnParent(ListRecord* list) {
    HWND window = list->port.window;
    RECT r{};
    GetClientRect(window, &r);
    if (list->listFlags & shell::kListPopup) {
        // A black frame one pixel outside the list window, on the parent.
        RECT placed{};
        GetWindowRect(window, &placed);
        POINT a{placed.left, placed.top}, b{placed.right, placed.bottom};
        ScreenToClient(list->parent, &a);
        ScreenToClient(list->parent, &b);
        // FrameRect draws inside its rectangle, whose right and bottom are exclusive: a window
        // from 10 to 110 gets lines at 9 and 110.
        RECT frame{a.x - 1, a.y - 1, b.x + 1, b.y + 1};
        if (list->barFlags & shell::kListVerticalBar) --frame.right;
        if (list->barFlags & shell::kListHorizontalBar) --frame.bottom;
        HDC dc = GetDC(list->parent);
        FrameRect(dc, &frame, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
        ReleaseDC(list->parent, dc);
        // Cancels the parent's pending paint here, which could otherwise erase the frame just
        // drawn.
        ValidateRect(list->parent, &frame);
        return;
    }
    // The sunken frame: two outlines over the list window's edge, which
    // the frame's inset keeps free of rows. Drawn on the port's context
    // with pens of the system colours, the port's clip lifted meanwhile.
    HDC dc = list->port.dc;
    SelectClipRgn(dc, nullptr);
    // Polyline takes pixel positions, so the exclusive right and bottom lose one: a client width
    // of 100 gives 0 to 99, and the inner outline 1 to 98.
    const RECT outer{r.left, r.top, r.right - 1, r.bottom - 1};
    const RECT inner{outer.left + 1, outer.top + 1, outer.right - 1, outer.bottom - 1};
    struct Outline {
        const RECT& rect;
        int topLeft, bottomRight;
    };
    const Outline outlines[] = {{outer, COLOR_BTNSHADOW, COLOR_BTNHIGHLIGHT},
                                {inner, COLOR_WINDOWFRAME, COLOR_BTNFACE}};
    HGDIOBJ before = nullptr;
    for (const Outline& o : outlines) {
        const RECT& e = o.rect;
        // Polyline leaves out its last point. Running to right + 1 therefore includes the top
        // right corner, and the other line starts one pixel below it and stops short of the bottom
        // left corner, so the two colours do not overwrite each other.
        const POINT topLeft[] = {{e.left, e.bottom}, {e.left, e.top}, {e.right + 1, e.top}};
        const POINT bottomRight[] = {{e.right, e.top + 1}, {e.right, e.bottom}, {e.left, e.bottom}};
        for (const auto& [colour, points] :
             {std::pair{o.topLeft, topLeft}, std::pair{o.bottomRight, bottomRight}}) {
            HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(colour));
            HGDIOBJ old = SelectObject(dc, pen);
            // Keeps the context's original pen. It is selected back before each DeleteObject,
            // because a pen must not be deleted while selected.
            if (!before) before = old;
            Polyline(dc, points, 3);
            SelectObject(dc, before);
            DeleteObject(pen);
        }
    }
    // The context's clip was changed directly, not through the port, so the port is marked.
    list->port.clipDirty = 1;
}

}  // namespace

// Counts on the port, font, colour and ListBaselineOffset that DrawListRows has set; rect is the
// row without its check and left columns.
void DrawRowText(ListHandle list, int32_t row, const Rect* rect) {
    Rect r = *rect;
    if (list->horizontalBar) {
        // Scrolled text starts left of rect and would run over the columns without this clip.
        // DrawListRows puts its own clip back afterwards.
        ClipRect(rect);
        if (row == list->selectedRow) EraseRectInWindowColor(rect);
        r.left = int16_t(r.left - GetScrollPos(list->horizontalBar, SB_CTL));
    }
    // Applied after scrolling: level 2 moves the text 20 pixels right of its scrolled position.
    if (list->indentProc) r.left = int16_t(r.left + kIndentStep * list->indentProc(list, row));
    uint8_t text[256];
    RowDisplayText(list, row, text);
    const auto baseline = int16_t(r.bottom - shell::ListBaselineOffset);
    if ((list->style & shell::kListColumns) && !list->columnLayout.empty()) {
        DrawColumns(list, text, r.left, baseline, r);
    } else if (IsSeparator(list, text)) {
        // Uses rect rather than r, so the line spans the row whatever the scroll position or
        // indent.
        const auto middle = int16_t(rect->top + (rect->bottom - rect->top) / 2);
        MoveTo(rect->left, middle);
        LineTo(int16_t(rect->right - 1), middle);
    } else {
        MoveTo(int16_t(r.left + kTextInset), baseline);
        DrawString(text);
    }
}

// Draws rows first to last, both included. Mode 0 erases and draws everything, mode 1 only the
// check and left columns, and mode 2 only the text, without erasing.
void DrawListRows(ListHandle list, int32_t first, int32_t last, int16_t mode) {
    if (!CanDraw(list)) return;
    // Erased rows take the focus frame with them.
    if (mode == 0 && list->frameDrawnRow >= first && list->frameDrawnRow <= last)
        list->frameDrawnRow = -1;
    ListPortScope scope(list);
    const bool stored = list->style & shell::kListStoredRows;
    const bool allGrey = !IsWindowEnabled(list->port.window);
    if (mode != 1) {
        WindowTextColour();
        TextFont(list->fontId);
        TextSize(list->fontSize);
        TextFace(list->fontFace);
        FontInfo info{};
        GetFontInfo(&info);
        // Shared by all lists, so it is worked out afresh for this list's font. With a descent of
        // 3 the baseline lies 4 above the row's bottom.
        shell::ListBaselineOffset = int16_t(info.descent + 1);
        if (allGrey) GreyText();
    }
    const bool leftShown = shell::LeftColumnShown(list);
    const bool checks = list->style & shell::kListCheckColumn;
    const int16_t columns = int16_t((checks ? kCheckColumn : 0) + (leftShown ? kLeftColumn : 0));
    for (int32_t row = first; row <= last; ++row) {
        Rect rect = ListRowRect(list, row);
        if (mode == 1) {
            rect.right = int16_t(rect.left + columns);
            // Spares the row's outermost pixels, where the focus frame runs; frameDrawnRow is
            // accordingly kept in this mode.
            InsetRect(&rect, 1, 1);
        }
        Rect clip{};
        SectRect(&rect, &list->bounds, &clip);
        ClipRect(&clip);
        if (mode != 2) EraseRectInWindowColor(&rect);
        if (list->listFlags & shell::kListDivider) {
            // The line is given the full height of bounds, but the clip lets through only this
            // row's piece.
            const auto x = int16_t(list->bounds.left + (leftShown ? kLeftColumn : kCheckColumn));
            MoveTo(x, list->bounds.top);
            LineTo(x, list->bounds.bottom);
        }
        // Comes after the erasing, so places beyond the last row are still blanked.
        if (row < 0 || row >= list->rowCount) continue;
        const uint8_t flags = RowFlags(list, row);
        bool selected = row == list->selectedRow;
        bool grey = allGrey;
        if (stored && (list->style & shell::kListDisabledRows) && (flags & shell::kRowDisabled)) {
            grey = true;
            selected = false;
        }
        // A row that is disabled or not selectable is not inverted, even when selectedRow names
        // it.
        if (flags & shell::kRowNoSelect) selected = false;
        const bool bold = stored && (flags & shell::kRowBold) && list->boldProc;
        if (mode == 2) {
            rect.left = int16_t(rect.left + columns);
        } else {
            if (checks) {
                // Without stored rows the column stays blank but keeps its width, so the text
                // still lines up.
                if (stored)
                    DrawCell(list->checkBitmap, flags & (shell::kRowCheckOne | shell::kRowCheckTwo),
                             rect.left, rect);
                rect.left = int16_t(rect.left + kCheckColumn);
            }
            if (leftShown) {
                const bool set =
                    (list->style & shell::kListShowsNoMove) && (flags & shell::kRowNoMove);
                DrawCell(set ? kLeftColumnSet : kLeftColumnClear, 0, rect.left, rect);
                rect.left = int16_t(rect.left + kLeftColumn);
            }
        }
        if (mode != 1) {
            if (grey) GreyText();
            if (bold) list->boldProc(list, row);
            if (list->drawRowProc)
                list->drawRowProc(list, row, &rect, selected);
            else
                DrawRowText(list, row, &rect);
            // The owner's procedures may have left another list current. Font face, colour and
            // clip are put back too, for the next row.
            shell::CurrentList = list;
            if (bold) TextFace(list->fontFace);
            if (!allGrey) WindowTextColour();
            ClipRect(&clip);
        }
        // Last, so that the text is inverted with its background. In modes 0 and 2 rect now starts
        // after the columns, which keep their normal colours.
        if (selected) InvertRect(&rect);
    }
}

// A toggle: a drawn frame is taken off by drawing it again in the same place, otherwise one is
// drawn on framedRow. Callers that want a definite state use ListFrameOn or ListFrameOff.
void FrameListRow(ListHandle list) {
    if (!list) return;
    if (list->frameDrawnRow != -1 && !IsListRowVisible(list, list->frameDrawnRow)) {
        list->frameDrawnRow = -1;  // scrolled away with its pixels
        return;
    }
    const int32_t row = list->frameDrawnRow != -1 ? list->frameDrawnRow : list->framedRow;
    if (!CanDraw(list) || row < 0) return;
    ListPortScope scope(list);
    // The grey exclusive-or frame of the platform's focus rectangle, drawn
    // on the port's context within the rows' area.
    const Rect rect = ListRowRect(list, row);
    Rect clip{};
    SectRect(&rect, &list->bounds, &clip);
    HDC dc = list->port.dc;
    HRGN area = CreateRectRgn(clip.left, clip.top, clip.right, clip.bottom);
    SelectClipRgn(dc, area);
    // SelectClipRgn works with a copy, so the region can go at once.
    DeleteObject(area);
    const RECT frame{rect.left, rect.top, rect.right, rect.bottom};
    DrawFocusRect(dc, &frame);
    list->port.clipDirty = 1;
    list->frameDrawnRow = list->frameDrawnRow != -1 ? -1 : row;
}

namespace shell {

void ListFrameOff(ListRecord* list) {
    if (list && list->frameDrawnRow != -1) FrameListRow(list);
}

void ListFrameOn(ListRecord* list) {
    if (!list) return;
    // An empty list may still show the frame, on row 0: max(1, 0) lets framedRow 0 through.
    const bool wanted = list->framedRow >= 0 && list->framedRow < std::max(1, list->rowCount) &&
                        HasFocus(list) && IsListRowVisible(list, list->framedRow);
    // Another FrameListRow would remove a frame that already stands right.
    if (list->frameDrawnRow == list->framedRow && wanted) return;
    // Needed first: while an old frame is recorded, FrameListRow toggles that one instead of
    // drawing the new.
    ListFrameOff(list);
    if (wanted) FrameListRow(list);
}

}  // namespace shell

// With redraw the row is painted from selectedRow, so the caller sets that beforehand. Without it
// the row's pixels are simply inverted, and a second call undoes the first.
void HiliteListRow(ListHandle list, int32_t row, bool dragFrame, bool redraw) {
    if (!list) return;
    // The frame follows the row even while nothing can be drawn.
    if (list->framedRow != -1) list->framedRow = row;
    if (!CanDraw(list) || !IsListRowVisible(list, row)) return;
    if (redraw) {
        DrawListRows(list, row, row, 0);
    } else if (row >= 0 && row < list->rowCount) {
        ListPortScope scope(list);
        const Rect rect = ListRowRect(list, row);
        ClipRect(&list->bounds);
        InvertRect(&rect);
    }
    shell::ListFrameOn(list);
    if (dragFrame) {
        ListPortScope scope(list);
        const Rect rect = ListRowRect(list, row);
        const Rect area = shell::ListTextArea(list);
        ClipRect(&area);
        PenSize(2, 2);
        PenPat(&StandardPatterns[kGrayPattern]);
        FrameRect(&rect);
        // ListPortScope does not restore the pen, so size and pattern are reset here.
        PenSize(1, 1);
        PenPat(&StandardPatterns[kBlackPattern]);
    }
}

void InvalListRow(ListHandle list, int32_t row) {
    if (!CanDraw(list) || !IsListRowVisible(list, row)) return;
    DrawListRows(list, row, row, 0);
    // The full redraw erased any frame on this row.
    shell::ListFrameOn(list);
}

void DrawListFocus(ListHandle list) {
    if (!CanDraw(list)) return;
    const int32_t top = ListTopRow(list);
    // May reach past the last row, which blanks the unused space: top 5 with 10 visible rows asks
    // for 5 to 14.
    DrawListRows(list, top, top + list->visibleRows - 1, 0);
    shell::ListFrameOn(list);
    ListPortScope scope(list);
    FrameOnParent(list);
}
