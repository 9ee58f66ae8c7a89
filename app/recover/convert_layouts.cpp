// The layouts of a converted file (the layouts step): each layout's header,
// its objects rewritten from the old 24-byte records into the current
// 50-byte entries with their attribute, paragraph-style, text and
// styled-text records, and its parts. The old layouts: docs/FILE_FORMAT.md,
// "Records of the previous generation".
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "app/layout/object_writers.h"
#include "app/records/field_definitions.h"
#include "app/records/field_records.h"
#include "app/records/value_accessors.h"
#include "app/recover/convert_records.h"
#include "app/slots/byte_order.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/long_value_slots.h"
#include "app/slots/work_slot.h"
#include "app/support/colours.h"
#include "app/support/resource_access.h"
#include "engine/field_defs.h"
#include "recover/convert_bytes.h"
#include "recover/convert_run.h"
#include "toolbox/memory.h"
#include "toolbox/para_styles.h"
#include "win/nls.h"

using namespace catalog;

namespace {

// Converts each layout in place: the header, then the texts level set aside, then the object
// array, then the parts. The array is grown first and its 24-byte records are turned into 50-byte
// entries from the last to the first, inside the same block. A field or text object also has its
// old attribute record read and new records written under the object's key. Text and button
// objects read the level that PrepareTexts set aside, so that level is deleted after the objects
// are done. A false from a step ends the whole conversion of the layouts; what was already written
// stays.
constexpr uint8_t kOldTexts = 254, kOldStyledTexts = 20;
constexpr size_t kOldObject = 24, kEntry = kObjectEntryBytes;
// Room for a counted key: the count byte and up to five key bytes.
constexpr size_t kKeyRoom = 6;

#if defined(QX_TEST_CONTROLS)
bool g_refuseGrowth = false;
#endif

// ---- Attribute conversions -----------------------------------------------------------------

uint32_t Colour(int index) {
    return PaletteColor(int16_t(index));
}

// Old text style (14 bytes): font, size, face, colour index, two words,
// then the flags: 0x01, 0x02, 0x04 the paragraph alignment, 0x08 and 0x10
// the text alignment, 0x20 a paragraph style of its own; its high byte the
// line spacing.
constexpr size_t kOldStyleBytes = 14;
struct OldStyle {
    uint16_t font = 0, size = 0, face = 0, colour = 0, a = 0, b = 0, flags = 0;
};
// The chain stops at the first word that cannot be read, so after a false the later fields still
// hold their zero defaults.
bool ReadStyle(std::span<const uint8_t> r, size_t at, OldStyle* s) {
    return BigWord(r, at, &s->font) && BigWord(r, at + 2, &s->size) &&
           BigWord(r, at + 4, &s->face) && BigWord(r, at + 6, &s->colour) &&
           BigWord(r, at + 8, &s->a) && BigWord(r, at + 10, &s->b) &&
           BigWord(r, at + 12, &s->flags);
}
constexpr uint16_t kOwnParagraphStyle = 0x20;

// The lowest set bit wins: flags 0x03 give 0, 0x06 give 1, and none of the three bits gives 2.
int16_t Justification(uint16_t flags) {
    if (flags & 0x01) return 0;
    if (flags & 0x02) return 1;
    if (flags & 0x04) return -1;
    return 2;
}

// The 18-byte text style head of an attribute record, and the paragraph
// style the old line spacing gives.
void ConvertStyle(const OldStyle& s, uint8_t* head, std::array<uint8_t, kParaStyleSize>* para) {
    PutMemWord(head + 0, s.font);
    PutMemWord(head + 2, s.size);
    PutMemWord(head + 4, s.face);
    // Exactly one of three bits is written, and old 0x08 wins over 0x10. Byte 7 is not written, so
    // the caller has to pass a zeroed head.
    head[6] = (s.flags & 0x08) ? 0x08 : (s.flags & 0x10) ? 0x10 : 0x20;
    PutMemWord(head + 8, uint16_t(Justification(s.flags)));
    PutMemLong(head + 10, Colour(s.colour));
    PutMemWord(head + 14, s.a);
    PutMemWord(head + 16, s.b);
    para->fill(0);
    // A high byte of 0 counts as single spacing. The shift by 16 makes a fixed-point number of
    // lines: flags 0x0220 give 2, stored as 0x00020000.
    const int32_t spacing = std::max(1, s.flags >> 8);
    QTESetSpacingInfo(Fixed(spacing << 16), kSpacingLine, kParaUnitLines,
                      para->data() + kParaSpacingAt);
    // The same value as at head + 8, so that the text style and the paragraph style agree on the
    // alignment.
    PutMemWord(para->data() + kParaSpacingAt + 24, uint16_t(Justification(s.flags)));
}

// Graphic attributes (6 old bytes) into 10 bytes: a word of old bytes 0
// and 2, the colour of byte 3, byte 4, the colour of byte 5.
bool ConvertGraphic(std::span<const uint8_t> r, size_t at, uint8_t* out) {
    // Checked once here because the bytes below are indexed directly.
    if (at + 6 > r.size()) return false;
    // Old byte 1 is dropped: bytes 01 07 05 give the word 0x0105. With the last long at out + 8
    // the writes end at out + 11, so for an entry's offset 38 they end exactly at its 50th byte.
    PutMemWord(out, uint16_t(r[at] << 8 | r[at + 2]));
    PutMemLong(out + 2, Colour(r[at + 3]));
    out[6] = r[at + 4];
    PutMemLong(out + 8, Colour(r[at + 5]));
    return true;
}

// Copies a counted text of at most `limit` characters into an 8-byte (or
// wider) field.
bool CopyText(std::span<const uint8_t> r, size_t at, size_t limit, uint8_t* field) {
    // OldText returns the count byte together with the characters, so limit + 1 bytes at most
    // reach the field: a limit of 7 fills an 8-byte field. Bytes after a shorter text keep what
    // the caller had there, and on false the field is untouched.
    std::vector<uint8_t> text;
    if (!OldText(r, at, limit, &text)) return false;
    std::copy(text.begin(), text.end(), field);
    return true;
}

// Number format (old 32 bytes) into 36.
bool ConvertNumber(std::span<const uint8_t> r, uint8_t* out) {
    uint16_t flags = 0, colour = 0, word = 0;
    if (!BigWord(r, 0, &flags) || !BigWord(r, 12, &colour) || !BigWord(r, 14, &word)) return false;
    // Bits 0 to 5, 11 and 12 pass through unchanged; bits 7 to 10 are turned into the single
    // choice in out[3] instead.
    PutMemWord(out, flags & 0x183F);
    // The first match wins, so flags 0x0180 give 1 and flags with none of the four bits give 0.
    out[3] = (flags & 0x0080)   ? 1
             : (flags & 0x0100) ? 2
             : (flags & 0x0200) ? 3
             : (flags & 0x0400) ? 4
                                : 0;
    if (!CopyText(r, 2, 5, out + 4)) return false;
    // Indexing bytes 9 and 11 needs no check of its own: the word read at 14 has shown that the
    // record has at least 16 bytes.
    PutMemWord(out + 10, r[9]);
    PutMemWord(out + 12, r[11]);
    PutMemLong(out + 14, Colour(colour));
    PutMemWord(out + 18, word);
    // Two counted texts of up to 8 bytes each, from old 16 and 24, end the old 32 bytes; in the
    // new record they end at byte 36.
    return CopyText(r, 16, 7, out + 20) && CopyText(r, 24, 7, out + 28);
}

// Date format (old 10 bytes) into 50.
bool ConvertDate(std::span<const uint8_t> r, uint8_t* out) {
    if (r.size() < 10) return false;
    const uint8_t flags = r[0];
    PutMemWord(out + 2, (flags & 0x02) ? 0x0101 : 0);
    // The first set bit decides, so 0x18 gives '-', and '/' stands when none of the three is set.
    // The flag 0x04 replaces this choice in the separator texts further down, but not in the word
    // at out + 4.
    const uint8_t separator = (flags & 0x08)   ? '-'
                              : (flags & 0x10) ? '.'
                              : (flags & 0x20) ? ' '
                                               : '/';
    PutMemWord(out + 4, separator);
    // These four bytes land in out[6] to out[9]; the system separator branch below tests out[6]
    // and out[9], so the copy has to come first.
    std::copy_n(r.begin() + 2, 4, out + 6);
    uint8_t* texts = out + 10;
    // Five 8-byte counted texts, numbered 0 to 4, follow from offset 10; text 4 starts at 42 and
    // ends the record at 50.
    auto text = [texts](int n) { return texts + 8 * n; };
    // With this flag the five texts are left as the caller zeroed them, while the separator and
    // the four bytes above are still stored.
    if (flags & 0x01) {
        out[0] = 0;
        return true;
    }
    out[0] = 1;
    if (flags & 0x80) {
        for (int n = 1; n <= 4; ++n) {
            std::array<uint8_t, 256> s{};
            // Old bytes 6 to 9 are signed numbers one below the list's index: a byte of 2 asks for
            // string 3, and 0xFF, read as -1, asks for 0. They fill texts 1 to 4; text 0 stays
            // empty.
            GetIndexedString(s.data(), 403, int16_t(int8_t(r[size_t(5 + n)]) + 1));
            // Cut to 7 characters so that the count and the text fit the 8-byte field; a string of
            // 12 loses its last five.
            s[0] = std::min<uint8_t>(s[0], 7);
            std::copy_n(s.begin(), 1 + s[0], text(n));
        }
    } else if (flags & 0x04) {
        // The separator comes from the system settings at the time of the conversion, not from the
        // old record.
        const uint8_t sep = SystemFormat().dateSeparator;
        const uint8_t name[2] = {1, sep};
        auto put = [&](int n) { std::copy_n(name, 2, text(n)); };
        // Texts 0 and 1 are set together when out[6] is not zero, and 3 and 4 together when out[9]
        // is not zero; text 2 is set in either case.
        if (out[6]) put(0), put(1);
        put(2);
        if (out[9]) put(3), put(4);
    } else {
        // Without 0x80 and 0x04 the record's own separator goes between the parts, in texts 1 and
        // 2, each a counted text of one character.
        const uint8_t name[2] = {1, separator};
        std::copy_n(name, 2, text(1));
        std::copy_n(name, 2, text(2));
    }
    return true;
}

// Time format (old 26 bytes) into 34.
bool ConvertTime(std::span<const uint8_t> r, uint8_t* out) {
    // Covers the direct reads of bytes 0 and 3; the texts after them are checked by CopyText.
    if (r.size() < 4) return false;
    PutMemWord(out, uint16_t(r[0] | 0x80));
    char zero[4] = {};
    // The leading zero of the hours follows the user's Windows settings, since this value is not
    // taken from the old record. If the call fails the buffer stays empty and out[3] becomes 0.
    GetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_ITLZERO, zero, sizeof zero);
    out[3] = zero[0] == '1' ? 1 : 0;
    out[4] = 1;
    PutMemWord(out + 6, r[3]);
    // The last text has up to 9 characters, so with its count it takes out + 24 to out + 33 and
    // ends the 34 bytes.
    return CopyText(r, 4, 5, out + 8) && CopyText(r, 10, 5, out + 16) &&
           CopyText(r, 16, 9, out + 24);
}

// Attribute record offsets (memory order).
constexpr size_t kNumberAt = 18, kDateAt = 54, kTimeAt = 104, kContainerAt = 138, kGraphicAt = 140;

// ---- One layout --------------------------------------------------------------------------

struct Layout {
    // Held by reference: a Layout must not outlive the run it was made for.
    ConversionRun& run;
    KeyPath path;
    // Adds to a copy, so path keeps naming the layout itself however many sub-keys are built from
    // it.
    KeyPath Sub(uint8_t id) const { return KeyPath(path).Add(id); }
    // key: counted.
    KeyPath Object(uint8_t level, const uint8_t* key) const {
        return KeyPath(path).Add(level).Add(std::span(key + 1, key[0]));
    }
};

// The key (counted, at most 5 bytes) at `at` of an old record into key.
bool OldKey(std::span<const uint8_t> r, size_t at, std::array<uint8_t, kKeyRoom>* key) {
    // Cleared first because callers copy all six bytes into the entry: a key of two characters is
    // then followed by three zeros instead of leftovers.
    key->fill(0);
    std::vector<uint8_t> text;
    if (!OldText(r, at, kKeyRoom - 1, &text)) return false;
    std::copy(text.begin(), text.end(), key->begin());
    return true;
}

bool ConvertHeader(Layout& l) {
    const KeyPath key = l.Sub(layout::kSetup);
    std::array<uint8_t, 256> header{};
    // A layout without a header record is no error; the other parts of it are still converted.
    if (!SlotGet(l.run.file, key.data(), header.data())) return true;
    // Byte 0 is the value's count, so the record becomes 15 bytes long whatever it was before. The
    // four words below fill bytes 8 to 15, up to its very end.
    header[0] = 15;
    header[1] = 0;
    header[3] = 0;  // the low byte of the first of the three words
    for (size_t at = 8; at < 16; at += 2) PutBigWord(&header[at], 36);
    SlotPut(l.run.file, key.data(), header.data());
    return true;
}

// The old text level set aside, a new one headed by the last format key.
bool PrepareTexts(Layout& l) {
    const KeyPath texts = l.Sub(layout::kTexts), aside = l.Sub(kOldTexts);
    // The old level is copied before it is deleted, so a failed copy leaves the texts where they
    // were. Afterwards ConvertText and ConvertButton find them under the aside key, while the new
    // records go to the ordinary one.
    if (SlotKeyExists(l.run.file, texts.data())) {
        if (!SlotMakeCopyKey(l.run.file, texts.data(), l.run.file, aside.data(), true).ok())
            return false;
        SlotDelete(l.run.file, texts.data());
    }
    SlotPutKey(l.run.file, KeyPath(texts).EndEmpty().data());
    std::vector<std::vector<uint8_t>> keys;
    if (!LevelKeys(l.run.file, l.Sub(layout::kAttributes), &keys)) return false;
    // Walked from the end and left at the first key that fits, so the last one of the level is
    // stored. If none fits, no heading record is written.
    for (auto k = keys.rbegin(); k != keys.rend(); ++k) {
        // Each key starts with its total count, then the component's own count, then its bytes.
        // Components whose first byte is 0xFF are passed over.
        if ((*k)[1] >= 1 && (*k)[2] == 0xFF) continue;
        std::array<uint8_t, 256> value{};
        // The component is taken without the outer count: the key 03 02 01 05 is stored as the
        // counted value 02 01 05.
        value[0] = (*k)[1];
        std::copy_n(k->begin() + 2, value[0], value.begin() + 1);
        SlotPut(l.run.file, KeyPath(texts).Add(0).data(), value.data());
        break;
    }
    return true;
}

// The field object's definition takes a larger repetition count.
void RaiseRepetitions(Layout& l, const std::array<uint8_t, kKeyRoom>& field, int16_t shown) {
    const KeyPath key = KeyPath{}.Add(std::span(field.data() + 1, field[0]));
    FieldDefSummary def{};
    // An object without a field key, or whose field has no definition, leaves everything as it is
    // and is not an error.
    if (field[0] == 0 || !key.ok() ||
        !SlotKeyExists(l.run.file,
                       KeyPath{top::kFields, fields::kDefinitions}.Add(key.view()).data()))
        return;
    GetFieldDefinition(l.run.doc, key.data(), &def);
    // The sign is dropped for the comparison, so -3 asks for 3 repetitions just as 3 does.
    const uint16_t count = uint16_t(shown < 0 ? -shown : shown);
    // The count is raised but not lowered: objects showing 5 and 3 of the same field leave 5, in
    // whichever order they are met.
    if (count <= def.repetitions) return;
    def.repetitions = count;
    def.options1 |= 0x0200;
    PutFieldDefinition(l.run.doc, key.data(), &def);
}

// Old field format record: the text style (0), graphic attributes (14),
// the field key (20), the repetitions (26), the options (28), the display
// kind (30), the old type code (31), the format key (32), the format by
// the type from 38.
bool ConvertField(Layout& l, const std::array<uint8_t, kKeyRoom>& key, uint8_t* e, uint16_t flags) {
    std::vector<uint8_t> r;
    // An object without a key or a readable attribute record is kept with the head that
    // ConvertObject filled in; the rest of its entry stays zero.
    if (key[0] == 0 || !ReadOldRecord(l.run.file, l.Object(layout::kAttributes, key.data()), &r))
        return true;
    std::array<uint8_t, kKeyRoom> field{}, format{};
    uint16_t shown = 0, options = 0;
    uint8_t cls = 0, type = 0;
    OldStyle style;
    // The size test stands before the read of byte 31 and before the subspan at 38 below; both
    // rely on it. A record of exactly 38 bytes passes here with an empty format, which fails later
    // for types that need one.
    if (!ReadStyle(r, 0, &style) || !OldKey(r, 20, &field) || !BigWord(r, 26, &shown) ||
        !BigWord(r, 28, &options) || r.size() < 38 || !OldKey(r, 32, &format) ||
        !OldClassAndType(r[31], &cls, &type))
        return false;
    std::copy(field.begin(), field.end(), e + 24);
    PutMemWord(e + 30, shown);
    PutMemWord(e + 32, options & 0x0003);
    e[35] = r[30];
    e[36] = cls;
    e[37] = type;
    std::copy(format.begin(), format.end(), e + 38);
    // Tests the old flags, not the masked word in the entry: 0x0004 sets the bit, 0x0404 and
    // 0x0804 do not. It adds to the word ConvertObject has already stored at 18.
    if ((flags & 0x0C04) == 0x0004) e[19] |= 0x01;
    std::array<uint8_t, kObjectRecordBytes> attributes{};
    std::array<uint8_t, kParaStyleSize> para{};
    ConvertStyle(style, attributes.data(), &para);
    if (!ConvertGraphic(r, 14, attributes.data() + kGraphicAt)) return false;
    const std::span<const uint8_t> fmt = std::span(r).subspan(38);
    bool ok = true;
    // Only the section of the field's own type is filled; the other sections of the attribute
    // record stay zero.
    switch (type) {
        case kFieldNumber:
            ok = ConvertNumber(fmt, attributes.data() + kNumberAt);
            break;
        case kFieldDate:
            ok = ConvertDate(fmt, attributes.data() + kDateAt);
            break;
        case kFieldTime:
            ok = ConvertTime(fmt, attributes.data() + kTimeAt);
            break;
        case kFieldContainer: {
            uint16_t setting = 0;
            ok = BigWord(fmt, 0, &setting);
            PutMemWord(attributes.data() + kContainerAt, setting);
            break;
        }
        default:
            break;
    }
    if (!ok || !WriteObjectAttributes(l.run.file, l.path, key.data(), attributes)) return false;
    // The paragraph style was worked out with the text style in any case; it is written only for
    // objects that carry the flag.
    if ((style.flags & kOwnParagraphStyle) &&
        !WriteObjectParaStyle(l.run.file, l.path, key.data(), para.data(),
                              Justification(style.flags)))
        return false;
    std::vector<uint8_t> styled;
    // Old styled text is optional: when it cannot be read the object is converted without it, but
    // a failed write of one that was read fails the conversion.
    if (ReadOldRecord(l.run.file, l.Object(kOldStyledTexts, key.data()), &styled) &&
        !WriteObjectStyledText(l.run.file, l.path, key.data(), styled))
        return false;
    // Done last, so an object that fails to convert does not change the field's definition.
    RaiseRepetitions(l, field, int16_t(shown));
    return true;
}

// Text object: its record [3 + key] in the old text level (the word, a
// byte and a palette index), its attributes (text style; longer than 14
// bytes: date at 16, time at 26) and its text [key].
bool ConvertText(Layout& l, const std::array<uint8_t, kKeyRoom>& key, uint8_t* e) {
    if (key[0] == 0) return true;
    // The key's count is left out and 3 put in front: the counted key 02 01 07 looks for the
    // record 03 01 07.
    std::vector<uint8_t> recordKey{3};
    recordKey.insert(recordKey.end(), key.begin() + 1, key.begin() + 1 + key[0]);
    std::vector<uint8_t> r;
    uint16_t word = 0;
    if (!ReadOldRecord(l.run.file, l.Sub(kOldTexts).Add(recordKey), &r)) return true;
    if (!BigWord(r, 0, &word) || r.size() < 4) return false;
    // Old 0x04 is replaced by 0x28, and 0x01 brings 0x02 with it: 0x05 becomes 0x29 and then 0x2B.
    // The 0x08 this can set decides below whether the long attribute record is written.
    if (word & 0x04) word = uint16_t((word & ~0x04) | 0x28);
    if (word & 0x01) word |= 0x02;
    std::copy(key.begin(), key.end(), e + 24);
    PutMemWord(e + 30, word);
    PutMemWord(e + 38, 0x0101);
    PutMemLong(e + 40, kDefaultPaletteColor);
    e[44] = r[2];
    PutMemLong(e + 46, Colour(r[3]));
    std::vector<uint8_t> old;
    OldStyle style;
    // Unlike a field, a text object whose own record exists must also have its attributes; without
    // them the conversion fails.
    if (!ReadOldRecord(l.run.file, l.Object(layout::kAttributes, key.data()), &old) ||
        !ReadStyle(old, 0, &style))
        return false;
    std::array<uint8_t, kObjectRecordBytes> attributes{};
    std::array<uint8_t, kParaStyleSize> para{};
    ConvertStyle(style, attributes.data(), &para);
    // Only the head is written unless the word has 0x08, in which case the record grows to hold
    // the date and time formats.
    size_t size = kObjectHeaderBytes;
    if (word & 0x08) {
        size = kObjectRecordBytes;
        PutMemWord(attributes.data() + kNumberAt, 0x0001);
        PutMemWord(attributes.data() + kTimeAt, 0x0008);
        // A record of just the 14 style bytes keeps zero formats apart from the two words set
        // above. In a longer one both formats must be complete; the min keeps the subspan inside
        // the record, so a short one gives an empty span and a false.
        if (old.size() > kOldStyleBytes &&
            (!ConvertDate(std::span(old).subspan(std::min<size_t>(16, old.size())),
                          attributes.data() + kDateAt) ||
             !ConvertTime(std::span(old).subspan(std::min<size_t>(26, old.size())),
                          attributes.data() + kTimeAt)))
            return false;
    }
    if (!WriteObjectAttributes(l.run.file, l.path, key.data(), std::span(attributes.data(), size)))
        return false;
    std::vector<uint8_t> text;
    ReadLongValue(l.run.file, l.Object(kOldTexts, key.data()), &text);
    // One blank for each tab, so the length of the text and the places of its other characters do
    // not change.
    std::replace(text.begin(), text.end(), uint8_t('\t'), uint8_t(' '));
    if ((style.flags & kOwnParagraphStyle) &&
        !WriteObjectParaStyle(l.run.file, l.path, key.data(), para.data(),
                              Justification(style.flags)))
        return false;
    return WriteObjectText(l.run.file, l.path, key.data(), text);
}

// A button's step: the name from its record [key] in the old text level.
bool ConvertButton(Layout& l, const std::array<uint8_t, kKeyRoom>& key, uint8_t* e,
                   std::span<const uint8_t> old) {
    uint16_t word = 0, code = 0, options = 0;
    // The old record is 24 bytes, so the words at 12, 14 and 22 are there and the results need no
    // test.
    BigWord(old, 12, &word);
    BigWord(old, 14, &code);
    BigWord(old, 22, &options);
    PutMemWord(e + 44, word);
    // A button without a step keeps just the word at 44; its name is not looked up.
    if (code == 0) return true;
    std::array<uint8_t, 256> name{};
    if (key[0] && !SlotGet(l.run.file, l.Object(kOldTexts, key.data()).data(), name.data()))
        name[0] = 0;
    // Cut to 15 so that count and name fill bytes 24 to 39 and stop short of the options at 40.
    name[0] = std::min<uint8_t>(name[0], 15);
    std::copy_n(name.begin(), 1 + name[0], e + 24);
    // Codes above 87 move down by 25: 90 becomes 65, while 87 stays.
    uint8_t stepCode = uint8_t(code > 87 ? code - 25 : code);
    uint32_t stepOptions = options;
    // Both codes become 91 without the option 0x20. This follows the shift above, so the new 91 is
    // not moved down by it.
    if (stepCode == 15 || stepCode == 58) {
        stepCode = 91;
        stepOptions &= ~uint32_t(0x20);
    }
    if (stepCode == 1) stepOptions |= 0x08000000;
    std::vector<uint8_t> optionBytes(e + 48, e + 50);
    // May change the code, the options and the two extra bytes, so all three are stored in the
    // entry after this call.
    RenumberStep(&stepCode, &stepOptions, &optionBytes);
    std::copy_n(optionBytes.begin(), 2, e + 48);
    PutMemLong(e + 40, stepOptions);
    PutMemWord(e + 46, stepCode);
    return true;
}

// One old object (24 bytes, big-endian) into its entry (cleared first).
bool ConvertObject(Layout& l, uint8_t* array, size_t index, size_t count) {
    std::array<uint8_t, kOldObject> old{};
    // Copied out before the entry is cleared: for index 0 the old record and the new entry begin
    // at the same byte.
    std::copy_n(array + index * kOldObject, kOldObject, old.begin());
    uint8_t* e = array + index * kEntry;
    std::fill_n(e, kEntry, uint8_t(0));
    // The rectangle in the stored order of the program's rectangles.
    std::copy_n(old.begin(), 8, e);
    SwapRectBytes(e);
    const uint8_t kind = old[8];
    const uint16_t flags = uint16_t(old[10] << 8 | old[11]);
    e[16] = kind;
    // The bits outside the mask are dropped from the entry, but ConvertField still gets the full
    // old flags.
    PutMemWord(e + 18, flags & 0x8E76);
    PutMemWord(e + 20, 0xFFFF);
    std::array<uint8_t, kKeyRoom> key{};
    switch (kind) {
        case 0:
            return OldKey(old, 16, &key) && ConvertField(l, key, e, flags);
        case 1:
            return OldKey(old, 16, &key) && ConvertText(l, key, e);
        case 2:
            if (!OldKey(old, 16, &key)) return false;
            std::copy(key.begin(), key.end(), e + 24);
            // The old big-endian word at 12 is stored with its low byte first.
            e[30] = old[13], e[31] = old[12];
            PutMemLong(e + 34, Colour(old[15]));
            PutMemWord(e + 38, 1);
            PutMemLong(e + 40, kDefaultPaletteColor);
            e[44] = old[22];
            PutMemLong(e + 46, Colour(old[23]));
            return true;
        case 3:
        case 4:
        case 5:
        case 6:
        case 7:
            // The old graphic bytes 16 to 21 fill the end of the entry, from 38 to 49.
            return ConvertGraphic(old, 16, e + 38);
        case 8:
            return OldKey(old, 16, &key) && ConvertButton(l, key, e, old);
        case 9: {
            const uint16_t members = uint16_t(old[12] << 8 | old[13]);
            PutMemWord(e + 44, members);
            // The group's first object lies after the end in the array and is
            // converted already.
            if (members == 0 || index + members - 1 >= count) return false;
            const uint8_t* first = array + (index + members - 1) * kEntry;
            // A group of one would find itself here, hence the test for more than one. From a
            // button the name, the options and the step code are taken over; bytes 44 and 45 are
            // left out because they hold the group's member count.
            if (members > 1 && first[16] == 8) {
                std::copy_n(first + 24, 16, e + 24);
                std::copy_n(first + 40, 4, e + 40);
                std::copy_n(first + 46, 2, e + 46);
            } else {
                // A group whose first member is not a button gets kind 10 and no step.
                e[16] = 10;
            }
            return true;
        }
        default:
            return true;
    }
}

bool ConvertObjects(Layout& l) {
    Handle h = nullptr;
    int32_t length = 0;
    const KeyPath listKey = l.Sub(layout::kObjectList);
    // A layout without an object list has nothing to convert and counts as done.
    if (!SlotBigGet(l.run.file, listKey.data(), &h, &length)) return true;
    // A length that is not a whole number of old records fails the layout before the block is
    // touched.
    bool ok = length >= 0 && size_t(length) % kOldObject == 0;
    const size_t count = ok ? size_t(length) / kOldObject : 0;
#if defined(QX_TEST_CONTROLS)
    // The switch is cleared on use, so it affects a single layout.
    if (g_refuseGrowth) {
        g_refuseGrowth = false;
        MemFailGrowthForTest(1);
    }
#endif
    // A layout whose array cannot grow fails the conversion: its objects
    // are not dropped.
    ok = ok && MemSetHandleSize(h, uint32_t(count * kEntry)) == 0;
    // From the last down, since an entry starts at 50 times its index and the old records still
    // waiting end before 24 times it. Of three objects, entry 2 takes bytes 100 to 149 while
    // records 0 and 1 lie in 0 to 47. Groups also rely on this order, as they read a later,
    // converted entry.
    for (size_t i = count; ok && i-- > 0;) {
        // Taken from the handle after the growth, which may have moved the block.
        auto* array = reinterpret_cast<uint8_t*>(*h);
        ok = ConvertObject(l, array, i, count);
    }
    ok = ok &&
         WriteLayoutObjectList(l.run.file, l.path,
                               std::span(reinterpret_cast<const uint8_t*>(*h), count * kEntry));
    // The block is released here on success and on failure alike.
    MemDisposeHandle(h);
    return ok;
}

// Parts: record 2 of each entry of level 10.
bool ConvertParts(Layout& l) {
    std::vector<std::vector<uint8_t>> keys;
    if (!LevelKeys(l.run.file, l.Sub(layout::kParts), &keys)) return false;
    for (const auto& k : keys) {
        const KeyPath key =
            l.Sub(layout::kParts).Add(KeyPathView::At(k.data())).Add(layout_part::kRecord);
        std::array<uint8_t, 256> part{};
        // A part without this record is passed over, not treated as an error.
        if (!SlotGet(l.run.file, key.data(), part.data())) continue;
        // Byte 10 may be written below, so the old value has to reach at least that far.
        if (part[0] < 10) return false;
        // The new count of 31 matches the last field, the colour in bytes 28 to 31.
        part[0] = 31;
        if (part[1] != 3 && part[1] != 5) part[10] = 0;
        PutMemWord(&part[26], 1);
        PutMemLong(&part[28], kDefaultPaletteColor);
        SlotPut(l.run.file, key.data(), part.data());
    }
    return true;
}

bool ConvertLayout(ConversionRun& run, const std::vector<uint8_t>& key) {
    Layout l{run, KeyPath{top::kLayouts, kind::kItems}.Add(KeyPathView::At(key.data()))};
    if (!l.path.ok() || !ConvertHeader(l) || !PrepareTexts(l) || !ConvertObjects(l)) return false;
    // The field index is removed and not rebuilt by this step.
    SlotDelete(run.file, l.Sub(layout::kFieldIndex).data());
    // The texts set aside can go now that every object has been converted; doing this earlier
    // would cost text objects their text and buttons their names.
    SlotDelete(run.file, l.Sub(kOldTexts).data());
    if (!ConvertParts(l)) return false;
    // One step of progress per layout, as the driver counted them for its total.
    run.Advance();
    return true;
}

}  // namespace

#if defined(QX_TEST_CONTROLS)
void RefuseLayoutGrowthForTest() {
    g_refuseGrowth = true;
}
#endif

bool ConvertLayouts(ConversionRun& run) {
    std::vector<std::vector<uint8_t>> keys;
    // All keys are collected before the first layout is changed, so the records written and
    // deleted below do not disturb the walk.
    if (!LevelKeys(run.file, KeyPath{top::kLayouts, kind::kItems}, &keys)) return false;
    for (const auto& key : keys)
        if (!ConvertLayout(run, key)) return false;
    return true;
}
