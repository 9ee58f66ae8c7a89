// Field objects drawn with their values: text in the object's font and
// formats, value-list controls, containers' pictures; in Layout mode the
// field's name and its boundary.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/calc/display_formats.h"
#include "app/files/documents.h"
#include "app/layout/control_grid.h"
#include "app/layout/drawer_state.h"
#include "app/layout/field_object_prep.h"
#include "app/layout/layout_pass.h"
#include "app/layout/object_drawing.h"
#include "app/layout/text_symbols.h"
#include "app/layout/turned_drawing.h"
#include "app/records/field_values.h"
#include "app/records/value_accessors.h"
#include "app/records/value_lists.h"
#include "app/support/colours.h"
#include "app/support/drawing_calls.h"
#include "app/support/memory_calls.h"
#include "app/support/toolbox_context.h"
#include "engine/field_defs.h"
#include "toolbox/image_pictures.h"
#include "toolbox/picture_conversions.h"
#include "toolbox/pictures.h"
#include "toolbox/ports.h"

namespace {

constexpr uint8_t kCheckBoxes = 3, kRadioButtons = 4;
constexpr RGBColor kBlack{0, 0, 0};
constexpr RGBColor kBoundary{0x8000, 0x8000, 0x8000};

// The value's lines, to tell which value-list items are chosen.
std::vector<std::string> LinesOf(const uint8_t* value) {
    std::vector<std::string> lines;
    std::string line;
    for (int i = 1; i <= value[0]; ++i) {
        if (value[i] == '\r' || value[i] == '\n') {
            lines.push_back(line);
            line.clear();
        } else {
            line += char(value[i]);
        }
    }
    // The last line needs no return after it. An empty value therefore gives one empty line, and
    // "A" followed by a return gives "A" and "".
    lines.push_back(line);
    return lines;
}

// Check boxes or radio buttons: the items in columns (control_grid.h), a
// box (or circle) at each one's left, marked when the field's value holds
// the item as a line.
void DrawValueListControls(ValueListReader* reader, const uint8_t* value, const Rect& frame,
                           bool radio) {
    FontInfo info{};
    GetFontInfo(&info);
    // At least 1, because the height is a divisor below and LayoutControlGrid returns no cells for
    // a row step of 0.
    const int16_t line = int16_t(std::max(1, info.ascent + info.descent + info.leading));
    const int16_t box = ControlBoxSize(info.ascent);
    const std::vector<std::string> chosen = LinesOf(value);
    ResetValueListReader(reader);
    uint8_t item[256], display[256], other = 0, edit = 0;
    std::vector<std::string> items, shown;
    std::vector<int16_t> widths;
    while (StepValueListReader(reader, 1, item, nullptr, display, &other, &edit)) {
        // Skipped before anything is stored, so items, shown and widths stay parallel and share
        // one index with the grid's cells.
        if (other || edit) continue;
        items.emplace_back(reinterpret_cast<const char*>(item + 1), item[0]);
        shown.emplace_back(reinterpret_cast<const char*>(display + 1), display[0]);
        widths.push_back(StringWidth(display));
        // Never more than the rectangle could hold at one box a place.
        const int32_t places =
            ((frame.right - frame.left) / box + 1) * ((frame.bottom - frame.top) / line + 1);
        if (int32_t(items.size()) >= places) break;
    }
    const ControlGrid grid = LayoutControlGrid(frame, box, line, widths);
    // The loop runs over the cells, not the items, since the grid leaves out items that found no
    // room.
    for (size_t i = 0; i < grid.cells.size(); ++i) {
        // An empty or "-" item draws nothing but keeps its cell, which leaves a gap between its
        // neighbours.
        if (items[i].empty() || items[i] == "-") continue;
        const Rect& mark = grid.cells[i].box;
        // The stored item is compared, not its display text, because the field's value holds
        // stored items.
        const bool on = std::find(chosen.begin(), chosen.end(), items[i]) != chosen.end();
        if (radio) {
            FrameOval(&mark);
            if (on) {
                Rect dot = mark;
                // A quarter of the box goes on each side: a box of 12 leaves a dot of 6.
                InsetRect(&dot, int16_t(box / 4), int16_t(box / 4));
                PaintOval(&dot);
            }
        } else {
            FrameRect(&mark);
            if (on) {
                MoveTo(mark.left, mark.top);
                // A rectangle's right and bottom edges lie just past its last pixels, hence the -
                // 1 that keeps the cross inside the box.
                LineTo(int16_t(mark.right - 1), int16_t(mark.bottom - 1));
                MoveTo(mark.left, int16_t(mark.bottom - 1));
                LineTo(int16_t(mark.right - 1), mark.top);
            }
        }
        const int16_t top = int16_t(mark.top - (line - box) / 2);
        const Rect label{int16_t(mark.right + kControlTextGap), top, frame.right,
                         int16_t(std::min<int32_t>(top + line, INT16_MAX))};
        DrawTextInFrame(reinterpret_cast<const uint8_t*>(shown[i].data()), int32_t(shown[i].size()),
                        label, 0);
    }
}

void DrawContainerField(RelationInstance* record, FieldRefRecord* ref, const Rect& frame,
                        int16_t angle) {
    uint8_t key[256] = {};
    FlavorList value{};
    // A failed read returns before the disposal below, so only a list that was read successfully
    // is disposed of.
    if (!record || ReadContainerObject(record, ref, key, &value) != 0) return;  // empty
    DrawTurnedContainerValue(value, frame, PassState().flags, angle);
    DisposeFlavorList(&value);
}

// Draws the picture handle scaled into the frame; false when it cannot.
bool DrawPictHandle(Handle pict, const Rect& frame) {
    // A picture starts with 10 bytes of size and frame; a handle no longer than that has nothing
    // to play.
    return pict && GetHandleSize(pict) > 10 && DrawPicture(pict, &frame) == noErr;
}

// A decoded picture is drawn and freed; a failed decode is not drawn.
bool DrawDecoded(Handle pict, const Rect& frame) {
    const bool drawn = DrawPictHandle(pict, frame);
    // The decoder's handle belongs to this function and goes whether or not it was drawn. Stored
    // "PICT" data must not come this way, as it still belongs to the flavor list.
    if (pict) DisposeHandle(pict);
    return drawn;
}

// A stored flattened metafile (its header, then the metafile's bits) played
// into the frame; false when the bytes make no metafile.
bool DrawFlatMetafile(Handle data, const Rect& frame) {
    MetaFlatHeader header{};
    HMETAFILE metafile = nullptr;
    // Locked so that the block cannot move while ReadMetaFlat reads through the bare pointer.
    HLock(data);
    const OSErr read = ReadMetaFlat(*data, size_t(GetHandleSize(data)), &header, &metafile);
    HUnlock(data);
    if (read != noErr || !metafile) return false;
    PictureRecord record{};
    record.size = kPicMetaRecordSize;
    record.frame = Rect{header.left, header.top, header.right, header.bottom};
    record.unitsPerInch = uint16_t(header.unitsPerInch);
    record.signature = header.signature;
    record.metafile =
        METAFILEPICT{LONG(header.mapMode), LONG(header.xExt), LONG(header.yExt), metafile};
    DrawMetaFile(&record, &frame);
    // The record only borrows the metafile made by ReadMetaFlat, so it is deleted here, after the
    // drawing.
    DeleteMetaFile(metafile);
    return true;
}

uint32_t LittleLong(const uint8_t* at) {
    // Built byte by byte, so the address needs no alignment: 28 00 00 00 in hex gives 40.
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

uint16_t LittleWord(const uint8_t* at) {
    return uint16_t(at[0] | at[1] << 8);
}

// A packed device-independent bitmap (its header of 40 bytes or more, the
// colour table, the rows) stretched into the frame. Its fields come from
// outside and are checked against the bytes there before any is used.
bool DrawPackedBitmap(Handle data, const Rect& frame) {
    constexpr uint32_t kHeaderBytes = 40, kMostSide = 16384;
    // Sizes are kept in 64 bits so that the sum checked below cannot wrap around and pass.
    const uint64_t size = uint64_t(GetHandleSize(data));
    if (size < kHeaderBytes) return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(*data);
    BITMAPINFOHEADER header{};
    // The copied header always claims 40 bytes; a longer stored header is stepped over by using
    // headerSize in the offsets.
    header.biSize = kHeaderBytes;
    const uint32_t headerSize = LittleLong(bytes);
    header.biWidth = LONG(int32_t(LittleLong(bytes + 4)));
    header.biHeight = LONG(int32_t(LittleLong(bytes + 8)));
    header.biPlanes = LittleWord(bytes + 12);
    header.biBitCount = LittleWord(bytes + 14);
    header.biCompression = LittleLong(bytes + 16);
    header.biClrUsed = LittleLong(bytes + 32);
    // A negative height means rows stored from the top down. It is widened before the sign
    // changes, since the lowest 32-bit value has no positive counterpart.
    const int64_t width = header.biWidth,
                  rows = header.biHeight < 0 ? -int64_t(header.biHeight) : int64_t(header.biHeight);
    const uint16_t bits = header.biBitCount;
    const bool knownDepth = bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32;
    if (headerSize < kHeaderBytes || headerSize > size || header.biPlanes != 1 || !knownDepth ||
        header.biCompression != BI_RGB || width < 1 || width > kMostSide || rows < 1 ||
        rows > kMostSide)
        return false;
    const uint64_t tableMost = bits <= 8 ? uint64_t(1) << bits : 0;
    // A stored count of 0 means the full table, so 4 bits with 0 gives 16 colours. Above 8 bits
    // the count is 0.
    const uint64_t colours = bits <= 8 && header.biClrUsed ? header.biClrUsed : tableMost;
    // Each row is padded to a multiple of 4 bytes: 5 pixels of 24 bits are 120 bits, which take 4
    // units of 32 bits, or 16 bytes.
    const uint64_t stride = (uint64_t(width) * bits + 31) / 32 * 4;
    if (colours > tableMost || headerSize + colours * 4 + stride * uint64_t(rows) > size)
        return false;
    header.biClrUsed = uint32_t(colours);
    // The 4 spare bytes keep the block as large as a BITMAPINFO, which contains one colour entry,
    // even when there is no table.
    std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + colours * 4 + 4);
    std::memcpy(info.data(), &header, sizeof header);
    std::memcpy(info.data() + sizeof header, bytes + headerSize, colours * 4);
    HDC screen = GetDC(nullptr);
    HBITMAP bitmap =
        CreateDIBitmap(screen, &header, CBM_INIT, bytes + headerSize + colours * 4,
                       reinterpret_cast<const BITMAPINFO*>(info.data()), DIB_RGB_COLORS);
    // Released before the test, so the failing path gives the context back too.
    ReleaseDC(nullptr, screen);
    if (!bitmap) return false;
    // The narrowing loses nothing, as both sides were held to 16384 above.
    const Rect source{0, 0, int16_t(width), int16_t(rows)};
    ML_CopyBits(CurrentPort, bitmap, nullptr, &source, &frame, 0, nullptr);
    DeleteObject(bitmap);
    return true;
}

bool DrawFlavor(OSType type, Handle data, const Rect& frame) {
    if (type == FourChars("META")) return DrawFlatMetafile(data, frame);
    if (type == FourChars("DIB ")) return DrawPackedBitmap(data, frame);
    if (type == FourChars("PICT")) return DrawPictHandle(data, frame);
    if (type == FourChars("JPEG")) {
        Rect size{};
        JPEGRect(data, &size);
        if (size.right <= 0 || size.bottom <= 0) return false;  // no JPEG header
        return DrawDecoded(JPEGtoPICT(data, &frame, nullptr), frame);
    }
    if (type == FourChars("GIFf")) return DrawDecoded(GIFtoPICT(data), frame);
    return false;
}

}  // namespace

void DrawContainerValue(const FlavorList& value, const Rect& frame, uint32_t) {
    if (frame.right <= frame.left || frame.bottom <= frame.top) return;
    // A metafile first, then the picture, the decoded kinds and a bitmap.
    constexpr OSType kOrder[] = {FourChars("META"), FourChars("PICT"), FourChars("GIFf"),
                                 FourChars("JPEG"), FourChars("DIB ")};
    // Kinds are the outer loop, so preference wins over the order of storage. A flavor that fails
    // to draw lets the search go on to the next match.
    for (const OSType type : kOrder)
        for (uint16_t i = 0; i < std::min(value.count, kMaxFlavors); ++i)
            if (value.items[i].type == type && value.kinds[i] == kFlavorHandle &&
                value.items[i].data != 0) {
                // The clip is saved for each attempt and restored before the result is tested, so
                // neither a failure nor the early return leaves it narrowed.
                HRGN saved = CreateRectRgn(0, 0, 0, 0);
                GetClip(saved);
                ClipInside(saved, frame);
                const bool drawn =
                    DrawFlavor(type, reinterpret_cast<Handle>(value.items[i].data), frame);
                SetClip(saved);
                DeleteObject(saved);
                if (drawn) return;
            }
    // Reached when no flavor was drawn, an empty list included.
    DrawPicturePlaceholder(frame);
}

void DrawFieldObject(const ObjectDrawing& drawing, int16_t index) {
    DocumentRecord* d = drawing.document;
    const LayoutObjectEntry& e = LayoutObjectAt(drawing.objects, 0)[index];
    const int16_t shown = ShownRepetitions(e, nullptr);
    for (int16_t repetition = 1; repetition <= shown; ++repetition) {
        Rect units;
        int16_t dh = 0, dv = 0;
        // Nothing has been opened for this repetition yet, so leaving here needs no clean-up;
        // later repetitions are dropped too.
        if (!GetObjectDrawBounds(d->currentLayout, index, false, repetition, &units, &dh, &dv))
            return;
        const Rect frame = PortRect(ToPixels(units, drawing.view));
        FieldRefRecord ref{};
        LayoutObjectRecord object;
        FieldObjectContext context;
        ReadObjectAttributes(d->currentLayout, e, object.attributes);
        uint8_t attributes[kObjectAttributeRoom];
        // Copied before PrepareFieldObject receives the writable object, so style, format and
        // colour below use the attributes as they were read.
        std::memcpy(attributes, object.attributes, sizeof attributes);
        PrepareFieldObject(d, index, repetition, false, &ref, &object, &context);
        if (object.index != index) return;
        ApplyObjectTextStyle(d, attributes, drawing.view.zoom);
        uint8_t value[256] = {};
        // Values are read only for a record: a pass without one shows none.
        const bool readable = drawing.drawKind != kDrawValues || context.record;
        // Without a record in a value pass the type is 0 and the value stays empty, so the text
        // branch below has no stored value to show.
        const uint8_t type = readable ? GetFieldDisplayValue(d, &ref, value) : uint8_t(0);
        const uint8_t style = ObjectDisplayStyle(e);
        // Containers and value-list controls apply to value passes only; in other passes such
        // fields fall through to the text branch.
        if (drawing.drawKind == kDrawValues && ref.summary.type == kFieldContainer &&
            ref.resolved && context.record) {
            DrawContainerField(context.record, &ref, frame, ObjectRotation(e));
        } else if (readable && drawing.drawKind == kDrawValues && context.valueList &&
                   (style == kCheckBoxes || style == kRadioButtons)) {
            DrawValueListControls(context.valueList, value, frame, style == kRadioButtons);
        } else {
            // The value is formatted in place, so the text drawn below is the formatted one; the
            // answer only selects the colour.
            const bool negative =
                FormatValueForDisplay({d, nullptr, false}, value, attributes, type, true);
            RGBColor colour = kBlack;
            if (negative) RGBFromColorRef(NegativeColourOf(attributes) & 0xFFFFFF, &colour);
            RGBForeColor(&colour);
            int16_t justify = JustificationOf(attributes);
            // Justification 2 depends on the content: a number drawn as a value gets -1,
            // everything else 0, including a number field in a pass that does not draw values.
            if (justify == 2)
                justify = type == kFieldNumber && drawing.drawKind == kDrawValues ? -1 : 0;
            DrawTextInFrame(value + 1, value[0], frame, justify, ObjectRotation(e));
            RGBForeColor(&kBlack);
        }
        // The list belongs to this repetition's context and is closed only after the controls have
        // read from it.
        if (context.valueList) CloseValueList(context.valueList);
        if (drawing.drawKind == kDrawFieldNames) {
            // The boundary is drawn after the text, so it lies on top, and black is put back for
            // the next repetition.
            RGBForeColor(&kBoundary);
            FrameRect(&frame);
            RGBForeColor(&kBlack);
        }
    }
}
