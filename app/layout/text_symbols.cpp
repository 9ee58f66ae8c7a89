// Symbols and merge fields of text objects replaced inside the editor that
// holds the text, and the value a field object shows.
#include "app/layout/text_symbols.h"

#include <cstring>
#include <string>

#include "app/calc/calc_value_stack.h"
#include "app/calc/display_formats.h"
#include "app/calc/value_conversions.h"
#include "app/files/documents.h"
#include "app/records/field_names.h"
#include "app/records/field_refs.h"
#include "app/records/field_values.h"
#include "app/records/value_accessors.h"
#include "app/support/memory_calls.h"
#include "app/support/nibble_pairs.h"
#include "app/support/pascal_strings.h"
#include "app/support/resource_access.h"
#include "app/support/settings_calls.h"
#include "toolbox/datetime.h"
#include "toolbox/memory.h"

namespace {

// Replaces doubled-character symbols and merge fields, in an editor or in a plain string, and
// finds the value a field object shows. Both expansions loop over NextReplacement, which finds the
// next symbol, has SymbolValue or MergeField decide what it becomes and passes over those that
// stay. Merge fields get their value from GetFieldDisplayValue and are then formatted with the
// text object's attributes. The outcome depends on the shared Drawer() state, which the caller
// sets beforehand. The last functions are separate helpers for bands, contexts, bitmap blocks and
// rotated text.
constexpr char kAllSymbols[] = "#@:/|<";
constexpr char kMergeOnly[] = "<";
constexpr uint8_t kReturn = '\r';
// Also the most a length byte can hold, which lets MergeField copy the inside into a 256-byte
// counted string.
constexpr int32_t kLongestMergeField = 255;
// A stored reference unpacks to at most a qualified reference's room.
constexpr size_t kStoredRefRoom = 16;
constexpr int16_t kColourOnly = 8;
constexpr int16_t kPlaceholders = 4, kFileMissing = 15, kFieldMissing = 16;

// The editor's text as it stands (it moves as the text changes).
const uint8_t* EditorText(QTEHandle editor) {
    Handle text = QTEGetText(editor);
    return text ? reinterpret_cast<const uint8_t*>(*text) : nullptr;
}

// The stored reference between the brackets, when it is one.
bool StoredRef(const uint8_t* inner, int32_t length, uint8_t* ref) {
    const int32_t n = UnpackNibblePairs(inner, size_t(length), ref, kStoredRefRoom);
    // Byte 0 counts the bytes after it and byte 1 is one less than byte 0: {2, 1, 7} unpacks to 3
    // bytes and passes, {3, 1, 9} fails. Testing n first also turns away the -1 of a failed
    // unpacking.
    return n >= 2 && ref[0] == ref[1] + 1 && ref[0] + 1 == n;
}

std::string Number(int32_t n) {
    // Zero means no number and gives an empty text, not "0".
    return n ? std::to_string(n) : std::string();
}

// The moment of the date and time symbols: the job's start while printing.
uint32_t Moment() {
    // Using the job's start keeps the text independent of the moment at which a page happens to be
    // drawn.
    if (Drawer().printing) return Drawer().jobStart;
    uint32_t now = 0;
    GetDateTime(&now);
    return now;
}

std::string MomentText(const SymbolSource& s, uint8_t kind) {
    uint8_t text[256];
    TimestampToText(kind, Moment(), FormatRecordOf(s.document), text);
    // Without attributes the formats are read from a cleared record; with them, at least
    // kFormatsEnd bytes must be readable.
    uint8_t record[kFormatsEnd] = {};
    if (s.attributes) std::memcpy(record, s.attributes, sizeof record);
    const DisplayPlace place{s.document, nullptr, false};
    if (kind == kValueTime)
        FormatTimeForDisplay(place, text, ReadTimeFormat(record));
    else
        FormatDateForDisplay(place, text, ReadDateFormat(record));
    return PStrText(text);
}

// What a symbol becomes: replace says whether it changes at all.
struct Replacement {
    bool replace = true;
    int32_t length = 2;  // characters of the text replaced
    std::string text;
    // Set when a merged value was formatted as negative; ExpandTextSymbols then colours it, while
    // the plain string expansion has no use for it.
    bool negative = false;
};

// The length of what lies between the "<<" at `at` and the next ">>";
// -1 when there is no such close or the inside is empty or too long.
int32_t MergeInnerLength(const uint8_t* text, int32_t at, int32_t end) {
    // For "<<ab>>" at 0 the search stops at 4 and the inside is 2 long. Without a close it runs
    // until no two characters are left, which the test below recognises.
    int32_t close = at + 2;
    while (close + 1 < end && !(text[close] == '>' && text[close + 1] == '>')) ++close;
    const int32_t inner = close - (at + 2);
    return close + 1 >= end || inner < 1 || inner > kLongestMergeField ? -1 : inner;
}

// Works in three ways: mergeOnly with names turns stored references into typed names, mergeOnly
// alone turns typed names into stored references, and otherwise a stored reference becomes the
// field's formatted value.
Replacement MergeField(const SymbolSource& s, const uint8_t* text, int32_t at, int32_t end,
                       bool mergeOnly, bool names) {
    Replacement r;
    const int32_t inner = MergeInnerLength(text, at, end);
    if (inner < 0) {
        r.replace = false;  // the "<<" alone is passed over
        return r;
    }
    // The inside and both pairs of brackets. It is set before any refusal below, so that
    // NextReplacement can step over the whole field.
    r.length = inner + 4;
    uint8_t ref[kFieldRefRoom] = {};
    const bool stored = StoredRef(text + at + 2, inner, ref);
    if (mergeOnly && names) {
        // A reference that is not ours or names no field any more stays.
        uint8_t name[256] = {};
        if (!stored || !ObjectDisplayName(s.document, ref, name))
            r.replace = false;
        else
            r.text = "<<" + PStrText(name) + ">>";
        return r;
    }
    if (mergeOnly) {
        uint8_t typed[256];
        // The inside is 1 to 255 characters long here, so it fits the length byte and the buffer.
        typed[0] = uint8_t(inner);
        std::memcpy(typed + 1, text + at + 2, size_t(inner));
        DocumentRecord* target = nullptr;
        uint8_t relation[kFieldRefRoom] = {}, field[kFieldRefRoom] = {};
        // A reference already in stored form is left alone, so converting a text twice does no
        // harm.
        if (stored || !ParseFieldPath(s.document, typed, &target, relation, field)) {
            r.replace = false;
            return r;
        }
        ComposeFieldRef(relation, field, 1, ref);
        // Room for the leading character and two letters for each byte of the reference.
        uint8_t packed[1 + 2 * kFieldRefRoom];
        const size_t n = PackNibblePairs(ref, size_t(ref[0]) + 1, packed);
        r.text = "<<" + std::string(reinterpret_cast<const char*>(packed), n) + ">>";
        return r;
    }
    // A typed name that was never converted is ordinary text when values are merged.
    if (!stored) {
        r.replace = false;
        return r;
    }
    FieldRefRecord resolved{};
    // Here replace stays true with an empty text, so the reference disappears, and its line too if
    // it stood alone there.
    if (!ResolveFieldRef(s.document, ref, &resolved)) return r;  // gives nothing
    uint8_t value[256];
    const uint8_t type = GetFieldDisplayValue(s.document, &resolved, value);
    // Without the text object's record the value shows as entered (a
    // cleared record would ask for separators of code 0).
    uint8_t record[kFormatsEnd] = {};
    if (s.attributes) std::memcpy(record, s.attributes, sizeof record);
    r.negative = FormatValueForDisplay({s.document, nullptr, false}, value, record, type,
                                       s.attributes != nullptr);
    r.text = PStrText(value);
    return r;
}

Replacement SymbolValue(const SymbolSource& s, const uint8_t* text, int32_t at, int32_t end,
                        uint8_t symbol, bool mergeOnly, bool names) {
    // The order of the tests below is the precedence: for the page number printing comes before
    // samples, for the record number a portal row comes before printing and printing before
    // noData.
    const DrawerState& d = Drawer();
    Replacement r;
    switch (symbol) {
        case '#':
            r.text = d.printing ? std::to_string(d.printPage) : d.samples ? "1" : "?";
            break;
        case '@':
            r.text = d.portalRow  ? Number(d.portalRecordNumber)
                     : d.printing ? Number(d.printRecord)
                     : d.noData   ? std::string()
                                  : Number(d.recordNumber);
            break;
        case ':':
            r.text = MomentText(s, kValueTime);
            break;
        case '/':
            // A URL's "://" stays; "Date: //" is a date.
            if (at > 0 && text[at - 1] == ':' && (at + 2 >= end || text[at + 2] != ' '))
                r.replace = false;
            else
                r.text = MomentText(s, kValueDate);
            break;
        case '|': {
            uint8_t name[256];
            GetPrefsUserName(name);
            r.text = PStrText(name);
            break;
        }
        default:
            // Of the characters in the two symbol sets only "<" gets this far.
            return MergeField(s, text, at, end, mergeOnly, names);
    }
    return r;
}

// From *at, the next symbol that changes (passing over those that do not):
// false when none is left; else *at is its place and *r what replaces it,
// its length taking the line's return when an empty value stands on a line
// of its own.
bool NextReplacement(const SymbolSource& s, const uint8_t* text, int32_t end, const char* set,
                     bool mergeOnly, bool names, int32_t* at, Replacement* r) {
    uint8_t symbol = 0;
    while (FindNextSymbol(text, end, set, at, &symbol)) {
        *r = SymbolValue(s, text, *at, end, symbol, mergeOnly, names);
        // A merge field that stays is passed over whole, so symbols inside it are not expanded:
        // "<<a##b>>" moves the place on by 8. An unclosed "<<" moves it by 2.
        if (!r->replace) {
            *at += symbol == '<' && r->length > 2 ? r->length : 2;
            continue;
        }
        const int32_t after = *at + r->length;
        // In "A\r<<x>>\rB" the field is at 2 with length 5 and a return at 7; if its value is
        // empty, the length becomes 6 and "A\rB" remains. The rule holds for each kind of symbol,
        // such as a record number of 0. On a last line without a return nothing more is taken.
        if (r->text.empty() && (*at == 0 || text[*at - 1] == kReturn) && after < end &&
            text[after] == kReturn)
            ++r->length;  // the line goes with its return
        return true;
    }
    return false;
}

RGBColor ColourOf(uint32_t colour) {
    // 0x00BBGGRR, each 8-bit component widened to 16 bits.
    const auto wide = [](uint32_t c) { return uint16_t((c & 0xFF) * 0x101); };
    return RGBColor{wide(colour), wide(colour >> 8), wide(colour >> 16)};
}

}  // namespace

bool FindNextSymbol(const uint8_t* text, int32_t end, const char* set, int32_t* position,
                    uint8_t* symbol) {
    // The search includes *position itself and needs two characters before end. When nothing is
    // found, *position and *symbol are left as they were.
    for (int32_t i = *position; i + 1 < end; ++i) {
        // strchr also matches the zero that ends the set, so a pair of zero bytes needs its own
        // test.
        if (text[i] != text[i + 1] || !std::strchr(set, text[i]) || text[i] == 0) continue;
        *position = i;
        *symbol = text[i];
        return true;
    }
    return false;
}

// Collects the references in text order, repeated ones included; names still in typed form are
// passed over.
std::vector<std::array<uint8_t, kFieldRefRoom>> StoredMergeRefs(const std::string& text) {
    std::vector<std::array<uint8_t, kFieldRefRoom>> refs;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const int32_t end = int32_t(text.size());
    int32_t at = 0;
    uint8_t symbol = 0;
    while (FindNextSymbol(bytes, end, kMergeOnly, &at, &symbol)) {
        const int32_t inner = MergeInnerLength(bytes, at, end);
        std::array<uint8_t, kFieldRefRoom> ref{};
        if (inner > 0 && StoredRef(bytes + at + 2, inner, ref.data())) refs.push_back(ref);
        // Past the whole field, or past the "<<" alone when it has no usable inside, so the search
        // always moves on.
        at += inner > 0 ? inner + 4 : 2;
    }
    return refs;
}

std::string ExpandSymbolsInText(const SymbolSource& s, const std::string& text) {
    std::string out;
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const int32_t end = int32_t(text.size());
    // Both are positions in the source, which does not change: at is the search place, copied the
    // end of what has already been taken over.
    int32_t at = 0, copied = 0;
    Replacement r;
    while (NextReplacement(s, bytes, end, kAllSymbols, false, false, &at, &r)) {
        out.append(text, size_t(copied), size_t(at - copied));
        out += r.text;
        // The search goes on in the source after the symbol, so symbols within a replacement are
        // not expanded in turn.
        at += r.length;
        copied = at;
        if (Drawer().singleReplacement) break;
    }
    out.append(text, size_t(copied), std::string::npos);
    return out;
}

void ExpandTextSymbols(const SymbolSource& s, QTEHandle editor, bool mergeOnly, bool names) {
    // Drawing and recalculation are switched off during the edits; the former settings are put
    // back at the end and the text is then calculated once.
    const Boolean editDraw = QTEGetEditDraw(editor);
    const Boolean calcAlways = QTESetCalcAlways(0, editor);
    QTESetEditDraw(0, editor);
    int32_t end = QTEGetTextLen(editor);
    int32_t at = 0;
    const char* set = mergeOnly ? kMergeOnly : kAllSymbols;
    Replacement r;
    while (const uint8_t* text = EditorText(editor)) {
        // The length in r may include a return, so the selection below must use it and not the
        // length of the symbol.
        if (!NextReplacement(s, text, end, set, mergeOnly, names, &at, &r)) break;
        QTESetSelect(at, at + r.length, editor);
        QTEDelete(0, editor);
        const int32_t n = int32_t(r.text.size());
        if (n) QTEInsert(r.text.data(), n, nullptr, 0, editor);
        if (r.negative && n && s.attributes) {
            // The style is zero apart from its colour, so the mode passed to QTESetStyle has to
            // confine the change to the colour.
            TextStyle colour{};
            colour.colour = ColourOf(NegativeColourOf(s.attributes));
            QTESetSelect(at, at + n, editor);
            QTESetStyle(kColourOnly, &colour, editor);
        }
        // Going past the inserted text keeps a value that contains "##" from being expanded again.
        at += n;
        // The end is carried along by hand: a field of 20 characters replaced by a value of 7
        // brings it down by 13.
        end += n - r.length;
        if (Drawer().singleReplacement) break;
    }
    QTESetEditDraw(editDraw, editor);
    QTESetCalcAlways(calcAlways, editor);
    QTECalText(editor);
}

// ---- Field objects -----------------------------------------------------------------------

namespace {

// The field's value (cut at 255 characters) from the instance; its error.
int16_t ReadValue(RelationInstance* instance, FieldRefRecord* ref, uint8_t* out) {
    // An empty string is the result if there is no instance.
    out[0] = 0;
    if (!instance) return kNoRelatedRecord;
    FieldValueAccessor a{};
    InitValueAccessor(out, nullptr, 0, &a);
    a.exactSize = 0;
    const int16_t error = GetFieldValue(instance, ref, &a);
    // The accessor starts on the caller's buffer, but the read may leave the value in another text
    // or in a handle. It is then copied, with its length held to 0 to 255.
    if (a.text != out) {
        const int32_t n = std::min<int32_t>(std::max<int32_t>(a.length, 0), 255);
        if (a.text) {
            std::memmove(out + 1, a.text + 1, size_t(n));
        } else if (a.value) {
            std::memcpy(out + 1, *a.value, size_t(n));
        }
        out[0] = uint8_t(n);
    }
    // Only after the copy, since the accessor may still hold the value.
    DisposeValueAccessor(&a);
    return error;
}

}  // namespace

// The drawer's state decides in a fixed order: field names, no data, placeholders for a missing
// file or field, and then the value, with samples filling its gaps. The result is the type to
// format the text as, which is text for names and placeholders.
uint8_t GetFieldDisplayValue(DocumentRecord* document, FieldRefRecord* ref, uint8_t* out) {
    const DrawerState& d = Drawer();
    out[0] = 0;
    const bool related = ref->relationKey[0] != 0;
    if (d.fieldNames) {
        // The name stands in the first repetition only; the others stay empty.
        if (ref->repetition > 1) return kFieldText;
        uint8_t name[256];
        FieldRefDisplayName(*ref, name);
        PStrFromText((related ? "::" : "") + PStrText(name), out);
        return kFieldText;
    }
    const uint8_t type = ref->summary.type;
    if (d.noData) return type;
    if (!ref->resolved || ref->summary.fieldClass == 0) {
        // An unresolved reference lacks its file; one that resolved to field class 0 lacks the
        // field.
        GetIndexedString(out, kPlaceholders, ref->resolved ? kFieldMissing : kFileMissing);
        return kFieldText;
    }
    // A portal row serves related fields only; the document's own fields are read from the
    // drawer's record even inside a portal.
    RelationInstance* instance = related && d.portalRow ? d.portalRow : d.record;
    const int16_t repetition = ref->repetition;  // the read may settle it
    const int16_t error = ReadValue(instance, ref, out);
    if (d.samples && (error || out[0] == 0)) {
        uint8_t name[256];
        FieldRefDisplayName(*ref, name);
        // Shifts the name by the repetition, so that repetitions of one field can pick different
        // samples: "Empty" becomes "Fmpty" for the first and "Gmpty" for the second.
        if (name[0]) name[1] = uint8_t(name[1] + repetition);
        GetSampleValue(document, type, name, out, false);
        return type;
    }
    // A failed read of the document's own field gives type 0, while a related field, which may
    // simply have no related record, keeps its type.
    if (error && !related) return 0;
    return type;
}

// ---- The drawer's small services -----------------------------------------------------------

bool BandOverlapsRect(const Rect& rect) {
    const DrawerState& d = Drawer();
    if (d.bandHeight == 0) return false;
    const auto inside = [&](int32_t y) { return y > rect.top && y < rect.bottom; };
    // Edges that only touch do not count: for a rectangle from 10 to 20, a band of 5+10 ends at 15
    // and overlaps, one of 5+5 ends at 10 and does not.
    return inside(d.bandTop) || inside(d.bandTop + d.bandHeight);
}

void SelectObjectContext(const DrawnObject& object, bool second) {
    if (object.kind == kDrawnContextObject) Drawer().context = object.contexts[second ? 1 : 0];
}

namespace {

// The size of the Windows BITMAPINFOHEADER, whose layout the offsets below follow.
constexpr uint32_t kInfoHeaderBytes = 40;

// Written byte by byte, low byte first, whatever the order of the machine.
void Put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
void Put16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}

}  // namespace

bool NewBitmapBuffer(bool dib, int16_t bitsPerPixel, int16_t planes, int32_t colours, int32_t width,
                     int32_t height, int32_t* rowSize, Handle* block, uint8_t** bits) {
    *block = nullptr;
    *bits = nullptr;
    // At least one plane is needed because the bits are divided by it. On each refusal block and
    // bits are null and rowSize is untouched.
    if (planes < 1 || bitsPerPixel < 1 || width < 0 || height < 0 || colours < 0) return false;
    // Sizes in 64 bits: a large picture would wrap 32.
    const int64_t rowBits = int64_t(width) * (bitsPerPixel / planes);
    const int64_t unit = dib ? 32 : 16;
    // Rows are rounded up to whole units: 33 bits in 32-bit units give 2 units or 8 bytes, 17 bits
    // in 16-bit units give 2 units or 4 bytes.
    const int64_t row = (rowBits + unit - 1) / unit * (unit / 8);
    const int64_t image = row * height * planes;
    const int64_t total = kInfoHeaderBytes + int64_t(colours) * 4 + image;
    if (total > int64_t(kMaxHandleSize)) return false;
    Handle h = NewHandle(uint32_t(total));
    if (!h) return false;
    uint8_t* p = reinterpret_cast<uint8_t*>(*h);
    // Only the header is filled in here; the colour table and the image are left to the caller.
    std::memset(p, 0, size_t(kInfoHeaderBytes));
    Put32(p, kInfoHeaderBytes);
    Put32(p + 4, uint32_t(width));
    Put32(p + 8, uint32_t(height));
    Put16(p + 12, uint16_t(planes));
    Put16(p + 14, uint16_t(bitsPerPixel / planes));
    Put32(p + 20, uint32_t(image));
    *rowSize = int32_t(row);
    *block = h;
    *bits = p + kInfoHeaderBytes + colours * 4;
    return true;
}

void AdjustRotatedText(DrawnObject* object, TextStyle* style, bool frame) {
    if (object->kind != kDrawnTextObject || !Drawer().printing) return;
    object->savedFlags = style->face;
    // The remainder of a negative angle is negative in C++, hence the added turn: -900 becomes
    // 2700, and 4500 becomes 900.
    const int32_t angle = (object->angle % 3600 + 3600) % 3600;
    if (angle == 900 || angle == 2700) {
        const uint16_t saved = object->savedFlags;
        // Exchanges bits 0x10 and 0x20 and leaves the others: 0x10 becomes 0x20, and 0x30 stays
        // 0x30.
        const uint16_t swapped = uint16_t((saved & 0x10) << 1 | (saved & 0x20) >> 1);
        style->face = uint16_t((style->face & ~0x30) | swapped);
    }
    if (!frame) return;
    object->frameVertical = object->frameHorizontal = 1;
    // An offset of -1, 0 or 1 keeps both frame sides and does not set 0x8000.
    if (object->offset >= -1 && object->offset <= 1) return;
    style->face |= 0x8000;
    // A turn of 900 clears the vertical side, 2700 the horizontal one and 1800 both; at other
    // angles both stay set.
    if (angle == 900 || angle == 1800) object->frameVertical = 0;
    if (angle == 2700 || angle == 1800) object->frameHorizontal = 0;
}
