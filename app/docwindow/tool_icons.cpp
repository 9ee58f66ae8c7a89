// The tool icon table, its key lists, and drawing and tracking the icons.
#include "app/docwindow/tool_icons.h"

#include <algorithm>
#include <cstring>

#include "app/docwindow/three_d_drawing.h"
#include "app/files/sharing.h"
#include "app/layout/drawer_state.h"
#include "app/layout/image_strips.h"
#include "app/support/fonts.h"
#include "app/support/layout_units.h"
#include "app/support/menu_calls.h"
#include "app/support/popup_menu_calls.h"
#include "app/support/text_operations.h"
#include "app/support/toolbox_context.h"
#include "app/support/window_calls.h"
#include "toolbox/intl_text.h"
#include "toolbox/port_coords.h"
#include "toolbox/ports.h"
#include "toolbox/ui_painter.h"
#include "win/draw.h"
#include "win/messages.h"
#include "win/windows.h"

namespace {

// Keeps a table of tool icons known by one-based index, draws them by kind, and tracks the mouse
// and pop-up menus over them. InitToolIcons must come first, as it fills the table, the image
// strips and the 3-D colours. The public drawing calls go through DrawWithState to DrawEntry,
// which combines the frame, up to two pictures and the label in CurrentPort. Key lists are
// separate objects owned by their callers and only map a key to an icon index.
constexpr int16_t kStartEntries = 16;
constexpr int16_t kStatusStripId = 380, kStatusCellWidth = 7, kStatusCellHeight = 17;
constexpr int16_t kPanelStripId = 350, kPanelCellWidth = 20, kPanelCellHeight = 17;
// The label shift is the 13 pixels of the box plus a gap of three.
constexpr int16_t kArrowSize = 15, kCheckBoxSize = 13, kCheckBoxLabelShift = 16;

// The two strips are created and disposed of here. Strips set on single icons are plain pointers
// that the table never disposes of, so they must outlive the icons that use them.
struct ToolIconState {
    std::vector<ToolIcon> table;  // entry i is icon i + 1
    ImageStrip* statusStrip = nullptr;
    ImageStrip* panelStrip = nullptr;
};
ToolIconState g_icons;

// Index 0 and anything past the end give null, which lets callers use 0 for "no icon". The pointer
// leads into the vector, so it must not be held across NewToolIcon, which may move the entries.
ToolIcon* Entry(int16_t index) {
    if (index < 1 || index > int16_t(g_icons.table.size())) return nullptr;
    return &g_icons.table[size_t(index - 1)];
}

// Without withChecked a checked icon keeps its plain frame, though its picture and label still
// move, because PressedOrChecked looks at the state itself.
uint32_t PainterState(uint8_t state, bool withChecked) {
    uint32_t bits = 0;
    if (state & kToolIconPressed) bits |= DFCS_PUSHED;
    if (withChecked && (state & kToolIconChecked)) bits |= DFCS_CHECKED;
    if (state & kToolIconDimmed) bits |= DFCS_INACTIVE;
    return bits;
}

bool PressedOrChecked(uint8_t state) {
    return state & (kToolIconPressed | kToolIconChecked);
}

Rect Inset(const Rect& r, int16_t by) {
    return Rect{int16_t(r.left + by), int16_t(r.top + by), int16_t(r.right - by),
                int16_t(r.bottom - by)};
}

// The picture's cell rectangle placed in r, moved when pressed or checked.
void DrawPicture(const ToolIcon& icon, const Rect& r, bool second, bool colour) {
    ImageStrip* strip = second ? icon.secondStrip : icon.firstStrip;
    const int16_t cell = second ? icon.secondCell : icon.firstCell;
    // A negative cell means no picture, even when a strip is set.
    if (!strip || cell < 0) return;
    int16_t width = 0, height = 0;
    GetImageStripSize(strip, cell, &width, &height);
    Rect place{0, 0, width, height};
    // Centring comes first and settles the vertical place; an offset or margin other than -1 then
    // replaces only the horizontal one. A picture 16 wide in a rectangle from 0 to 40 sits at 12,
    // or at 4 with a first offset of 4.
    CenterRect(&r, &place);
    if (!second && icon.firstOffset != -1) AlignRectLeft(&r, &place, icon.firstOffset);
    if (second && icon.secondMargin != -1) AlignRectRight(&r, &place, icon.secondMargin);
    if (PressedOrChecked(icon.state)) {
        // The first picture moves by 1 in colour and stays put in monochrome; the second moves by
        // 2 or 1.
        const int16_t shift = second ? (colour ? 2 : 1) : (colour ? 1 : 0);
        place = Rect{int16_t(place.left + shift), int16_t(place.top + shift),
                     int16_t(place.right + shift), int16_t(place.bottom + shift)};
    }
    WinUiDrawImageState(CurrentPort, strip->images, ResourceInstance, strip->bitmapId, cell, &place,
                        (icon.state & kToolIconDimmed) ? DSS_DISABLED : 0);
}

// The room the second picture takes at the right: its width, its margin
// and one pixel.
int16_t SecondPictureRoom(const ToolIcon& icon) {
    if (!icon.secondStrip || icon.secondCell < 0) return 0;
    int16_t width = 0, height = 0;
    GetImageStripSize(icon.secondStrip, icon.secondCell, &width, &height);
    // A picture 7 wide with a margin of 3 takes 11 pixels. A margin of -1 cancels the extra pixel
    // and leaves just the width.
    return int16_t(width + icon.secondMargin + 1);
}

// The mnemonic marks of a label: the text without them, and for each of
// its characters whether a single "&" stood before it.
struct Mnemonics {
    // A Pascal string: byte 0 holds the length and the characters start at 1. The marks use the
    // same index, so marked[1] belongs to the first character.
    uint8_t text[256] = {};
    bool marked[256] = {};
};

Mnemonics SplitMnemonics(const std::basic_string<uint8_t>& label) {
    Mnemonics m;
    uint8_t n = 0;
    // Stopping at 255 keeps the length within its byte and the index n + 1 inside both arrays.
    for (size_t i = 0; i < label.size() && n < 255; ++i) {
        if (label[i] == '&' && i + 1 < label.size()) {
            ++i;
            // The mark is set before n advances, hence n + 1. "&Save" gives "Save" with character
            // 1 marked, while "A&&B" gives "A&B" with nothing marked.
            m.marked[n + 1] = label[i] != '&';
        } else if (label[i] == '&') {
            continue;  // a final "&" marks nothing
        }
        m.text[++n] = label[i];
    }
    m.text[0] = n;
    return m;
}

// The shortened text with its marks put back on the characters kept (the
// characters before the ellipsis), literal ampersands doubled again.
std::string Rejoin(const Mnemonics& m, const uint8_t* shortened) {
    size_t kept = 0;
    // Counts the characters shared with the full text, which ends at the ellipsis. If "Save As" is
    // cut to "Sav" and an ellipsis, kept is 3, so a mark on a lost character cannot land on the
    // ellipsis.
    while (kept < shortened[0] && kept < m.text[0] && shortened[kept + 1] == m.text[kept + 1])
        ++kept;
    std::string out;
    for (size_t i = 1; i <= shortened[0]; ++i) {
        const uint8_t c = shortened[i];
        if (i <= kept && m.marked[i]) out += '&';
        // The text painter reads "&" as a mnemonic prefix, so a literal one has to be written
        // twice to appear.
        if (c == '&') out += '&';
        out += char(c);
    }
    return out;
}

void DrawLabel(const ToolIcon& icon, const Rect& r) {
    if (icon.label.empty()) return;
    // The port's text settings are saved here and put back at the end. The label font must be in
    // force before the truncation and the measuring, as both depend on it.
    const int16_t savedFont = CurrentPort->txFont, savedSize = CurrentPort->txSize;
    const uint8_t savedFace = CurrentPort->txFace;
    ML_TextFont(CurrentPort, StartupDefaults().second.font);
    ML_TextSize(CurrentPort, StartupDefaults().second.size);
    ML_TextFace(CurrentPort, 0);
    const Mnemonics m = SplitMnemonics(icon.label);
    uint8_t shortened[256];
    // The extra byte is the length at the front. The copy is needed because truncation changes the
    // text in place and Rejoin compares it with the full one.
    std::memcpy(shortened, m.text, size_t(m.text[0]) + 1);
    int16_t room = int16_t(r.right - r.left);
    if (icon.labelOffset != -1) room = int16_t(room - icon.labelOffset);
    TruncatePStrToWidth(shortened, room);
    FontInfo info{};
    ML_GetFontInfo(CurrentPort, &info);
    // Measured without mnemonic marks, which take no width of their own on the screen.
    Rect place{0, 0, ML_StringWidth(CurrentPort, shortened), int16_t(info.ascent + info.descent)};
    CenterRect(&r, &place);
    if (icon.labelOffset != -1) AlignRectLeft(&r, &place, icon.labelOffset);
    // Button labels move one pixel right and down with a pressed or checked button; a check box
    // label moves right only, to clear the box.
    int16_t shift = 0, drop = 0;
    if ((icon.kind == kToolIconButton || icon.kind == kToolIconInsetButton) &&
        PressedOrChecked(icon.state))
        shift = drop = 1;
    if (icon.kind == kToolIconCheckBox) shift = kCheckBoxLabelShift;
    place = Rect{int16_t(place.left + shift), int16_t(place.top + drop),
                 int16_t(place.right + shift), int16_t(place.bottom + drop)};
    if (icon.kind == kToolIconPlain) FillRectSolid(&r, &ButtonColors().face);
    std::string text = Rejoin(m, shortened);
    // The conversion comes last because truncating and measuring work on the Mac-encoded text. It
    // is done in place and the length stays as it was.
    MapText(reinterpret_cast<unsigned char*>(text.data()), int32_t(text.size()), kMapMacToWin, 0);
    WinUiDrawTextState(CurrentPort, text.c_str(), &place,
                       (icon.state & kToolIconDimmed) ? DSS_DISABLED : 0);
    ML_TextFont(CurrentPort, savedFont);
    ML_TextSize(CurrentPort, savedSize);
    ML_TextFace(CurrentPort, savedFace);
}

Rect LessSecondPicture(const ToolIcon& icon, const Rect& r) {
    Rect out = r;
    out.right = int16_t(out.right - SecondPictureRoom(icon));
    return out;
}

// The label is centred and shortened in what the second picture leaves free, so the two do not
// overlap when that picture sits at the right.
void DrawButton(const ToolIcon& icon, const Rect& r, bool withChecked, bool colour) {
    WinUiDrawFrameControl(CurrentPort, &r, DFC_BUTTON,
                          DFCS_BUTTONPUSH | PainterState(icon.state, withChecked));
    DrawPicture(icon, r, false, colour);
    DrawPicture(icon, r, true, colour);
    DrawLabel(icon, LessSecondPicture(icon, r));
}

// Each kind paints from the back forwards, so the order of calls within a case matters. A kind
// with no case here draws nothing.
void DrawEntry(const ToolIcon& icon, const Rect& r, bool colour) {
    switch (icon.kind) {
        case kToolIconButton:
            DrawButton(icon, r, true, colour);
            break;
        case kToolIconInsetButton: {
            const bool inset = icon.state & kToolIconInset;
            // The inset form shrinks the button by a pixel on each side to leave room for the
            // frame drawn around it in the full rectangle.
            DrawButton(icon, inset ? Inset(r, 1) : r, false, ScreenColorDepth() > 1);
            if (inset) ML_FrameRect(CurrentPort, &r);
            break;
        }
        case kToolIconPopUp: {
            WinUiDrawEdge(CurrentPort, &r, EDGE_SUNKEN, BF_RECT | BF_MIDDLE);
            // Two pixels clear the sunken edge, so the erase wipes only the old content and not
            // the border.
            const Rect inside = Inset(r, 2);
            ML_EraseRect(CurrentPort, &inside);
            DrawLabel(icon, LessSecondPicture(icon, r));
            // The arrow is centred vertically and ends at the inside of the edge. In a rectangle
            // 100 wide and 21 high at the origin it runs from 83 to 98 across and from 3 to 18
            // down.
            const int16_t top = int16_t(r.top + (r.bottom - r.top - kArrowSize) / 2);
            const Rect arrow{int16_t(r.right - 2 - kArrowSize), top, int16_t(r.right - 2),
                             int16_t(top + kArrowSize)};
            WinUiDrawFrameControl(CurrentPort, &arrow, DFC_SCROLL,
                                  DFCS_SCROLLDOWN | PainterState(icon.state, true));
            DrawPicture(icon, r, false, colour);
            DrawPicture(icon, r, true, colour);
            break;
        }
        case kToolIconCheckBox: {
            // The box stays at the left edge and is centred vertically: in a height of 17 it
            // starts 2 pixels down.
            const int16_t top = int16_t(r.top + (r.bottom - r.top - kCheckBoxSize) / 2);
            const Rect box{r.left, top, int16_t(r.left + kCheckBoxSize),
                           int16_t(top + kCheckBoxSize)};
            WinUiDrawFrameControl(CurrentPort, &box, DFC_BUTTON,
                                  DFCS_BUTTONCHECK | PainterState(icon.state, true));
            DrawLabel(icon, r);
            break;
        }
        case kToolIconWell: {
            const Rect inside = Inset(r, 1);
            // The frame is drawn after the erase, so the erase cannot cut into it.
            ML_EraseRect(CurrentPort, &inside);
            Draw3DFrame(&r, 1, colour);
            break;
        }
        case kToolIconPlain:
            DrawPicture(icon, r, false, colour);
            DrawLabel(icon, r);
            break;
        default:
            break;
    }
}

// Draws the icon with extra state bits and the colour flag, then puts its
// state byte back.
void DrawWithState(int16_t index, const Rect* rect, uint8_t extra, bool colour) {
    ToolIcon* icon = Entry(index);
    if (!icon) return;
    const uint8_t saved = icon->state;
    // The extra bits are only added, never cleared, so a dimmed icon drawn as pressed still looks
    // dimmed. The stored state is the same after the call as before it.
    icon->state = uint8_t(icon->state | extra);
    DrawEntry(*icon, *rect, colour);
    icon->state = saved;
}

}  // namespace

void InitToolIcons() {
    // This is a starting size and not a limit: NewToolIcon appends once no free entry is left. A
    // repeated call discards all icons set up so far.
    g_icons.table.assign(kStartEntries, ToolIcon{});
    WinUiInit();
    g_icons.statusStrip = NewImageStrip(kStatusStripId, kStatusCellWidth, kStatusCellHeight);
    g_icons.panelStrip = NewImageStrip(kPanelStripId, kPanelCellWidth, kPanelCellHeight);
    Load3DColors();
}

void CloseToolIcons() {
    // The strips go before WinUiClose, the reverse of the order in InitToolIcons. Setting the
    // pointers to null makes the strip getters answer null afterwards.
    DisposeImageStrip(g_icons.statusStrip);
    g_icons.statusStrip = nullptr;
    DisposeImageStrip(g_icons.panelStrip);
    g_icons.panelStrip = nullptr;
    g_icons.table.clear();
    WinUiClose();
}

int16_t ToolIconCount() {
    return int16_t(g_icons.table.size());
}

const ToolIcon* ToolIconEntry(int16_t index) {
    return Entry(index);
}

ImageStrip* StatusAreaStrip() {
    return g_icons.statusStrip;
}

ImageStrip* StatusPanelStrip() {
    return g_icons.panelStrip;
}

// Freed entries are used again before the table grows, so an index is unique only while its icon
// lives: if icon 2 is freed and is the first free entry, the next new icon is 2.
int16_t NewToolIcon(uint8_t kind) {
    auto& table = g_icons.table;
    auto free = std::find_if(table.begin(), table.end(),
                             [](const ToolIcon& e) { return e.kind == kToolIconFree; });
    // The iterator must be taken from insert, because growing the vector invalidates the old one.
    if (free == table.end()) free = table.insert(table.end(), ToolIcon{});
    *free = ToolIcon{};
    free->kind = kind;
    return int16_t(free - table.begin() + 1);
}

// The entry is blanked and not erased, since erasing would renumber every icon after it.
void FreeToolIcon(int16_t index) {
    if (ToolIcon* icon = Entry(index)) *icon = ToolIcon{};
}

// An offset of -1 centres the picture; any other value is its distance from the left edge. An
// invalid index is ignored, as in the other setters.
void SetToolIconImage(int16_t index, ImageStrip* strip, int16_t cell, int16_t offset) {
    if (ToolIcon* icon = Entry(index)) {
        icon->firstStrip = strip;
        icon->firstCell = cell;
        icon->firstOffset = offset;
    }
}

void SetToolIconSecondImage(int16_t index, ImageStrip* strip, int16_t cell, int16_t margin) {
    if (ToolIcon* icon = Entry(index)) {
        icon->secondStrip = strip;
        icon->secondCell = cell;
        icon->secondMargin = margin;
    }
}

void SetToolIconLabel(int16_t index, const uint8_t* text, int16_t offset) {
    if (ToolIcon* icon = Entry(index)) {
        // The text is a Pascal string and is copied, so the caller's buffer may be reused. Null
        // clears the label, and DrawLabel then draws nothing.
        icon->label =
            text ? std::basic_string<uint8_t>(text + 1, text[0]) : std::basic_string<uint8_t>();
        icon->labelOffset = offset;
    }
}

uint8_t GetToolIconState(int16_t index) {
    const ToolIcon* icon = Entry(index);
    // An invalid index reads as 0, the same as an icon with no flags set.
    return icon ? icon->state : uint8_t(0);
}

void SetToolIconFlag(int16_t index, uint8_t bit, bool on) {
    if (ToolIcon* icon = Entry(index))
        icon->state = on ? uint8_t(icon->state | bit) : uint8_t(icon->state & ~bit);
}

// The count only sets the starting size, with negative values taken as 0; AddIconKey can grow the
// list. The caller owns the result and gives it to DisposeIconKeyList.
IconKeyList* NewIconKeyList(int16_t count) {
    return new IconKeyList(size_t(std::max<int16_t>(count, 0)));
}

void DisposeIconKeyList(IconKeyList* list) {
    delete list;
}

int16_t IconKeyListCount(const IconKeyList* list) {
    return list ? int16_t(list->size()) : int16_t(0);
}

void AddIconKey(IconKeyList* list, int16_t icon, int16_t key) {
    if (!list) return;
    // A key of 0 marks a free slot, so an entry added with key 0 is overwritten by the next one.
    // Duplicate keys are not checked for.
    auto free = std::find_if(list->begin(), list->end(), [](const IconKey& k) { return !k.key; });
    if (free == list->end()) free = list->insert(list->end(), IconKey{});
    *free = IconKey{icon, key};
}

int16_t FindToolIcon(const IconKeyList* list, int16_t key) {
    // A key of 0 is refused up front, as it would otherwise match a free slot. The result 0 means
    // not found, and with duplicate keys the entry nearest the front wins.
    if (!list || !key) return 0;
    for (const IconKey& k : *list)
        if (k.key == key) return k.icon;
    return 0;
}

void DrawToolIcon(int16_t index, const Rect* rect) {
    DrawWithState(index, rect, 0, ColorScreen());
}

// Pressed is always added here; checked only adds the checked bit when true and does not hide one
// already stored.
void DrawToolIconState(int16_t index, const Rect* rect, bool checked) {
    const uint8_t extra = uint8_t(kToolIconPressed | (checked ? kToolIconChecked : 0));
    DrawWithState(index, rect, extra, ScreenColorDepth() > 1);
}

void DrawToolIconDimmed(int16_t index, const Rect* rect) {
    DrawWithState(index, rect, kToolIconDimmed, ScreenColorDepth() > 1);
}

// The loop body runs at least once, even if the button is already up. The icon is redrawn only
// when the pointer crosses the edge: entering draws it pressed and leaving draws it plain. A press
// that starts outside draws nothing until the pointer comes in.
bool TrackToolIcon(int16_t index, Point point, const Rect* rect) {
    bool shownPressed = false, first = true, inside = false;
    do {
        inside = PointInRect(point, rect);
        if (first ? inside : inside != shownPressed) {
            if (inside)
                DrawToolIconState(index, rect, false);
            else
                DrawToolIcon(index, rect);
            shownPressed = inside;
        }
        first = false;
        PollHostsNow();
        GetMouse(&point);
    } while (StillDown());
    // This tests the point read just before the button was found up. Nothing is redrawn after the
    // loop, so an icon released inside is still shown pressed and the caller has to draw it again.
    return PointInRect(point, rect);
}

bool TrackPopUpMenu(int16_t icon, const Rect* rect, MenuHandle menu, Point point, int16_t* item,
                    int16_t button, int16_t flags, HWND window, bool pointIsLocal) {
    GrafPtr port = CurrentPort;
    // The origin is noted before the menu opens, because code that runs while it is up may change
    // it, and rect is in the coordinates of this origin.
    const int16_t originH = port ? port->portRect.left : int16_t(0);
    const int16_t originV = port ? port->portRect.top : int16_t(0);
    if (icon) DrawToolIconState(icon, rect, false);
    // Without a given window the port's own window is used, both for the menu and for the click
    // check at the end.
    if (!window && port) window = port->window;
    CalcMenuSize(menu);
    const int32_t chosen =
        PopUpMenuSelectEx(menu, PointV(point), PointH(point), button, flags, window, 0);
    // The item number is in the low word, so a result of 0x00800003 is item 3. With no choice,
    // *item keeps its old value.
    const int16_t choice = int16_t(chosen & 0xFFFF);
    if (choice && item) *item = choice;
    if (icon && port) {
        // The port and its origin must be back in place before the icon is redrawn, or the icon
        // would land in another port or at a shifted position.
        CurrentPort = port;
        if (port->portRect.left != originH || port->portRect.top != originV)
            ML_SetOrigin(port, originH, originV);
        DrawToolIcon(icon, rect);
    }
    MSG waiting{};
    // The click that closes the menu may still be queued. Looking without removing leaves clicks
    // elsewhere for the normal handling; one on the same rectangle is taken out below, so that it
    // does not open the menu again at once. A null window is excluded because PeekMessageA would
    // then accept messages for any window of the thread.
    if (window && PeekMessageA(&waiting, window, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_NOREMOVE)) {
        // The casts to int16_t keep the sign of coordinates left of or above the client area:
        // 0xFFFE becomes -2.
        Point click = MakePoint(int16_t(LOWORD(waiting.lParam)), int16_t(HIWORD(waiting.lParam)));
        if (!pointIsLocal) DevicePointToLocal(&click);
        if (PointInRect(click, rect))
            PeekMessageA(&waiting, window, WM_LBUTTONDOWN, WM_LBUTTONDOWN, PM_REMOVE);
    }
    return choice != 0;
}
