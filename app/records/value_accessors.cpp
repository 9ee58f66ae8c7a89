// Value accessors, the shared text buffer, value hooks and format
// conversion between files.
#include "app/records/value_accessors.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "app/records/access.h"
#include "app/records/field_options.h"
#include "app/support/memory_calls.h"
#include "engine/find.h"

namespace {

// Copies field values between accessors, converts their number, date and time text between files'
// formats, and lowers a field's access by rule. An accessor holds its value as counted text of at
// most 255 bytes or as a handle with a length. Conversion works on counted text, so
// TranslateAccessorValue borrows the one shared buffer for a handle value, rewrites it there and
// flushes it back. A second borrow overwrites the first one's text and saved length, so a borrow
// has to be returned or flushed before another begins.
constexpr uint16_t kFontsMapped = 0x0080;  // style word
using field_options::kRepeating;
constexpr uint16_t kProtectAutoEnter = field_options::kCannotModifyAuto;

// Access only goes down: none stays none, read only caps "may be modified".
void Lower(uint8_t* access, uint8_t cap) {
    if (cap == kAccessNone || (cap == kAccessReadOnly && *access == kAccessAllowed)) *access = cap;
}

struct SharedText {
    uint8_t text[256] = {0};
    // The accessor's length from before the borrow, which may be above 255; ReturnTextBuffer puts
    // it back.
    int32_t savedLength = 0;
};
SharedText g_shared;

// A fresh handle holding a copy of the source's block; false when memory
// runs out. None stays none.
bool CopyHandle(Handle source, Handle* destination) {
    // Without a source the destination stays as it was, including a handle it already holds.
    if (!source) return true;
    const uint32_t size = GetHandleSize(source);
    if (*destination) {
        SetHandleSize(*destination, size);
        if (MemError() != 0) return false;
    } else {
        *destination = NewHandle(size);
        if (!*destination) return false;
    }
    if (size) std::memcpy(**destination, *source, size);
    return true;
}

const IntlFormatRec& FormatOf(const DocumentRecord* d) {
    return d ? d->format : SystemFormat();
}

}  // namespace

IntlFormatRec& SystemFormat() {
    static IntlFormatRec format = [] {
        IntlFormatRec f{};
        f.length = kIntlFormatLength;
        f.thousandsSeparator = ',';
        f.decimalSeparator = '.';
        f.dateSeparator = '/';
        f.timeSeparator = ':';
        return f;
    }();
    return format;
}

// The stored count matters only when the repeating option is set; a field without it has one
// repetition whatever the summary says.
uint16_t RepetitionCountOf(const FieldDefSummary& summary) {
    return (summary.options1 & kRepeating) ? summary.repetitions : 1;
}

// Repetitions start at 1. Outside the range the reference keeps its old repetition.
bool SetFieldRefRepetition(FieldRefRecord* ref, int16_t repetition) {
    if (repetition < 1 || repetition > RepetitionCountOf(ref->summary)) return false;
    ref->repetition = repetition;
    return true;
}

void ApplyAccessRules(const RelationInstance* instance, FieldRefRecord* ref,
                      DocumentRecord* layoutDocument, const uint8_t* layoutName,
                      uint8_t allowAutoEnterEdit) {
    uint8_t& access = ref->summary.access;
    if (access == kAccessNone) return;
    if (layoutName) Lower(&access, CheckAccessByName(layoutDocument, layoutName));
    const FieldDefSummary& s = ref->summary;
    const bool readOnlyFile = ref->resolved && ref->resolved->readOnly;
    // Globals leave here, so the auto-enter protection and the data-class test below do not touch
    // them. In a read-only file only container globals are capped.
    if (s.fieldClass == kFieldGlobal) {
        if (readOnlyFile && s.type == kFieldContainer) Lower(&access, kAccessReadOnly);
        return;
    }
    // A request holds criteria, not record data, so this branch returns before the read-only file
    // is looked at. Calculations, which are read only in a record, keep their access here, while
    // containers and the other classes are capped.
    if (instance && instance->requestMode) {
        const bool typedInto = (s.fieldClass == kFieldData || s.fieldClass == kFieldStoredCalc ||
                                s.fieldClass == kFieldUnstoredCalc) &&
                               s.type != kFieldContainer;
        if (!typedInto) Lower(&access, kAccessReadOnly);
        return;
    }
    if (readOnlyFile || s.fieldClass != kFieldData ||
        ((s.options1 & kProtectAutoEnter) && !allowAutoEnterEdit))
        Lower(&access, kAccessReadOnly);
}

void InitValueAccessor(uint8_t* text, Handle value, int32_t length, FieldValueAccessor* a) {
    *a = FieldValueAccessor{};
    a->text = text;
    a->value = value;
    a->length = length;
    // A length of 0 empties the caller's buffer; with another length its bytes, length byte
    // included, are kept.
    if (text && length == 0) text[0] = 0;
}

// Frees only the style runs and paragraphs and resets their flags; the value handle and the text
// stay with the accessor.
void DisposeValueAccessor(FieldValueAccessor* a) {
    if (a->styleRuns) DisposeHandle(a->styleRuns);
    if (a->paragraphs) DisposeHandle(a->paragraphs);
    a->styleRuns = nullptr;
    a->paragraphs = nullptr;
    a->styleWord = 0;
    a->stylesMapped = 1;
    a->paragraphsSwapped = 1;
}

bool CopyValueAccessor(const FieldValueAccessor& source, FieldValueAccessor* d) {
    // Text wins over the handle when the source has both, and its length then comes from the
    // length byte, not from the length field.
    const uint8_t* bytes = source.text    ? source.text + 1
                           : source.value ? reinterpret_cast<const uint8_t*>(*source.value)
                                          : nullptr;
    const int32_t length = source.text ? source.text[0] : source.length;
    if (d->text) {
        // A text destination truncates: a handle value of 300 bytes arrives as 255, and the length
        // says 255 too.
        const int32_t n = std::min<int32_t>(length, 255);
        d->text[0] = uint8_t(n);
        if (n) std::memcpy(d->text + 1, bytes, size_t(n));
        d->length = n;
    } else {
        if (!d->value) d->value = NewHandle(0);
        if (!d->value) return false;
        SetHandleSize(d->value, uint32_t(length));
        if (MemError() != 0) return false;
        if (length) std::memcpy(*d->value, bytes, size_t(length));
        d->length = length;
    }
    // A failure here comes after the value has been replaced, so the destination then has the new
    // value but still its old style flags and document.
    if (!CopyHandle(source.styleRuns, &d->styleRuns) ||
        !CopyHandle(source.paragraphs, &d->paragraphs))
        return false;
    d->styleWord = source.styleWord;
    d->styleOffset = source.styleOffset;
    d->stylesMapped = source.stylesMapped;
    d->paragraphsSwapped = source.paragraphsSwapped;
    d->document = source.document;
    return true;
}

// An accessor with its own text is left alone. Otherwise a 300 byte value puts 255 bytes in the
// buffer, sets the length to 255 and saves 300. The handle is not changed, so returning the buffer
// instead of flushing it drops any edit.
void BorrowTextBuffer(FieldValueAccessor* a) {
    if (a->text) return;
    const int32_t n = a->value ? std::min<int32_t>(a->length, 255) : 0;
    g_shared.text[0] = uint8_t(n);
    if (n) std::memcpy(g_shared.text + 1, *a->value, size_t(n));
    g_shared.savedLength = a->length;
    a->text = g_shared.text;
    a->length = n;
}

void ReturnTextBuffer(FieldValueAccessor* a) {
    // The pointer comparison tells a borrowed buffer from an accessor's own text, which makes the
    // call harmless after a borrow that did nothing.
    if (a->text != g_shared.text) return;
    a->text = nullptr;
    a->length = g_shared.savedLength;
}

void FlushTextBuffer(FieldValueAccessor* a) {
    if (a->text != g_shared.text) return;
    const uint8_t n = g_shared.text[0];
    if (!a->value) a->value = NewHandle(0);
    // The handle grows when it is too small but shrinks only with exactSize: 10 bytes flushed into
    // a 40 byte handle leave it at 40 with a length of 10, so readers must go by the length.
    if (a->value && (a->exactSize || GetHandleSize(a->value) < n)) SetHandleSize(a->value, n);
    if (a->value && MemError() == 0 && n) std::memcpy(*a->value, g_shared.text + 1, n);
    a->text = nullptr;
    a->length = n;
}

void MapStyleRunFonts(DocumentRecord*, FieldValueAccessor* value) {
    value->styleWord = uint16_t(value->styleWord | kFontsMapped);
}

void SetRelationCallback(RelationInstance* instance, uint8_t which, ValueHook hook) {
    if (!instance->document) return;
    (which ? instance->document->readHook : instance->document->storeHook) = hook;
}

bool CallValueHook(RelationInstance* holder, FieldRefRecord* ref, FieldValueAccessor* accessor,
                   int16_t* error, ValueHook hook) {
    // No hook counts as success, and the error is then left unset.
    return hook ? hook(holder, ref, accessor, error) : true;
}

namespace {

// The terms' first and last positions, inclusive and counted from 1 as in the counted text.
struct TermSpans {
    int16_t first[128];
    int16_t last[128];
    int count = 0;
};

uint8_t WINAPI NoteTerm(const uint8_t*, int16_t first, int16_t last, uint8_t, void* cookie) {
    auto* spans = static_cast<TermSpans*>(cookie);
    if (last >= first && spans->count < 128) {
        spans->first[spans->count] = first;
        spans->last[spans->count] = last;
        ++spans->count;
    }
    return kFindNoResultYet;  // every term, whatever it holds
}

}  // namespace

// The parser only notes where the terms are; each is then converted as a date and put back, and
// what lies between them is kept.
void TranslateFindRequest(uint8_t* text, const IntlFormatRec& from, const IntlFormatRec& to) {
    TermSpans spans;
    LocalParseFindRequest(text, 0, &spans, NoteTerm);
    std::string out(reinterpret_cast<const char*>(text + 1), text[0]);
    // From the last term back, so that earlier positions stay valid.
    for (int i = spans.count - 1; i >= 0; --i) {
        // Positions from 1 become offsets from 0: a term from 5 to 8 gives offset 4 and length 4.
        const size_t at = size_t(spans.first[i] - 1);
        const size_t n = size_t(spans.last[i] - spans.first[i] + 1);
        if (at + n > out.size()) continue;
        const std::string term = out.substr(at, n);
        // This term is kept as written and never reaches the conversion.
        if (term == "//") continue;
        uint8_t value[256] = {uint8_t(n)};
        std::memcpy(value + 1, term.data(), n);
        Intl_XlatString(kIntlDate, &from, &to, value);
        out.replace(at, n, reinterpret_cast<const char*>(value + 1), value[0]);
    }
    text[0] = uint8_t(std::min<size_t>(out.size(), 255));
    std::memcpy(text + 1, out.data(), text[0]);
}

void TranslateValueFormat(const DocumentRecord* from, const DocumentRecord* to, uint8_t type,
                          uint8_t* text, bool alternate) {
    if (type < kFieldNumber || type > kFieldTime) return;
    // When neither file uses its own formats nothing is converted, even if the formats stored in
    // them differ.
    const bool own = (from && from->useOwnFormats) || (to && to->useOwnFormats);
    const IntlFormatRec& source = FormatOf(from);
    const IntlFormatRec& target = FormatOf(to);
    if (!own || std::memcmp(&source, &target, sizeof source) == 0) return;
    // The alternate form treats a date as a find request and converts it term by term; alternate
    // numbers and times stay unchanged.
    if (!alternate)
        Intl_XlatString(type, &source, &target, text);
    else if (type == kFieldDate)
        TranslateFindRequest(text, source, target);
}

void TranslateValueToFormats(const DocumentRecord* from, const DocumentRecord* to, uint8_t type,
                             uint8_t* text, bool inUse) {
    if (type < kFieldNumber || type > kFieldTime) return;
    // Unlike FormatOf, a file that does not use its own formats counts here with the system's, not
    // with the format it stores. The target is judged this way only when inUse is set.
    const auto used = [](const DocumentRecord* d) -> const IntlFormatRec& {
        return d && d->useOwnFormats ? d->format : SystemFormat();
    };
    const IntlFormatRec& source = used(from);
    const IntlFormatRec& target = inUse ? used(to) : FormatOf(to);
    if (std::memcmp(&source, &target, sizeof source) != 0)
        Intl_XlatString(type, &source, &target, text);
}

void TranslateAccessorValue(DocumentRecord* target, uint8_t type, bool alternate,
                            FieldValueAccessor* a) {
    if (a->document == target || type == kFieldContainer) return;
    // Text and empty values read the same in every format, so only the document changes.
    if (type == kFieldText || a->length == 0) {
        a->document = target;
        return;
    }
    const DocumentRecord* from = a->document;
    const bool own = (from && from->useOwnFormats) || (target && target->useOwnFormats);
    if (own && std::memcmp(&FormatOf(from), &FormatOf(target), sizeof(IntlFormatRec)) != 0) {
        // The runs belong to the old text, whose length the conversion can change.
        DisposeValueAccessor(a);
        // Must be noted before the borrow, which sets the text pointer. A caller that already held
        // the shared buffer keeps it, since only a borrow made here is flushed.
        const bool borrowed = !a->text;
        BorrowTextBuffer(a);
        a->text[0] = uint8_t(std::min<int32_t>(a->length, 255));
        TranslateValueFormat(from, target, type, a->text, alternate);
        a->length = a->text[0];
        if (borrowed) FlushTextBuffer(a);
    }
    a->document = target;
}
