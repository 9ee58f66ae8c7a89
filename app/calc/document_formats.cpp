// A document's format record and names record at open, and the choice of
// the record in use.
#include "app/calc/document_formats.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "app/files/documents.h"
#include "app/records/field_definitions.h"
#include "app/records/field_records.h"
#include "app/records/value_accessors.h"
#include "app/records/window_services.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/slots.h"
#include "app/support/errors.h"
#include "app/support/languages.h"
#include "app/support/menu_calls.h"
#include "app/support/shell_strings.h"
#include "engine/key_path.h"

namespace {

constexpr int16_t kFormatMenu = 6;
constexpr int16_t kWordList = 32767, kUseSystemFormatsItem = 11;
constexpr int16_t kMessageList = 49, kFormatsQuestion = 12;
constexpr int16_t kFormatsDialog = 1123;
constexpr int16_t kYes = 1;
constexpr size_t kShownNameChars = 30;
// Index languages are region codes 0 to 99; counts stop growing at 127.
constexpr int kRegionLanguages = 100;
// The cap keeps the counts within their byte. Two languages that both reach 127 are a tie, however
// many more fields each has.
constexpr uint8_t kCountLimit = 127;

// Shared by all documents, because the item goes into the one menu they have in common.
bool g_menuItemAdded = false;

const KeyPath& FormatKey() {
    static const KeyPath key{catalog::top::kDocument, catalog::document::kFormats};
    return key;
}
const KeyPath& NamesKey() {
    static const KeyPath key{catalog::top::kDocument, catalog::document::kFormatNames};
    return key;
}

// When the two files differ, the format and names records are written to both, but they are read
// back from the working file only.
bool HasSecondSlot(const DocumentRecord* d) {
    return d->databaseFile != d->workingFile;
}

void StoreFormat(DocumentRecord* d) {
    uint8_t value[1 + kIntlFormatBytes];
    // The first byte holds the length that WriteIntlFormatRec returns, and ReadStoredFormat hands
    // it back as the size of the record.
    value[0] = uint8_t(WriteIntlFormatRec(&d->format, value + 1));
    SlotPut(d->workingFile, FormatKey().data(), value);
    if (HasSecondSlot(d)) SlotPut(d->databaseFile, FormatKey().data(), value);
}

bool ReadStoredFormat(DocumentRecord* d) {
    std::array<uint8_t, 256> value{};
    // Without a stored record d->format is left untouched, so the system format that
    // LoadDocumentFormats put there stays in force.
    if (!SlotGet(d->workingFile, FormatKey().data(), value.data())) return false;
    ReadIntlFormatRec(value.data() + 1, value[0], &d->format);
    return true;
}

bool LevelIsEmpty(slots::Slot file, const KeyPath& level) {
    slots::Slot probe = slots::kNoSlot;
    NewSlot(&probe);
    bool empty = false;
    // A level that does not exist is reported as not empty; only one that is found and has no key
    // counts as empty.
    if (SlotFindLevel(file, level.data(), probe)) {
        uint8_t key[256] = {};
        empty = !SlotNextKey(probe, key);
    }
    SlotFreeId(probe);
    return empty;
}

// Calls visit(field key) for every field of the file's field level.
template <typename Visit>
void ForEachField(DocumentRecord* d, Visit visit) {
    slots::Slot level = slots::kNoSlot;
    NewSlot(&level);
    if (SlotFindLevel(d->workingFile,
                      KeyPath{catalog::top::kFields, catalog::fields::kDefinitions}.data(),
                      level)) {
        // The visitor receives the same buffer from which SlotNextKey goes on to the next key, so
        // it must not change the bytes.
        uint8_t key[256] = {};
        while (SlotNextKey(level, key)) visit(key);
    }
    SlotFreeId(level);
}

// A file of an older version: no names record, no list of all records, an
// empty records level and at least one field.
bool IsOlderFile(DocumentRecord* d) {
    const slots::Slot file = d->workingFile;
    if (HasSecondSlot(d) || SlotKeyExists(file, NamesKey().data()) ||
        SlotKeyExists(file, KeyPath{catalog::top::kAllRecords}.data()) ||
        !LevelIsEmpty(file, KeyPath{catalog::top::kRecords}))
        return false;
    bool anyField = false;
    ForEachField(d, [&](const uint8_t*) { anyField = true; });
    return anyField;
}

// Fields whose index language normalizes to the most frequent one take the
// record's language.
void UniformIndexLanguages(DocumentRecord* d) {
    // The first pass counts the normalized languages and the second rewrites definitions, since
    // the most frequent language is known only once every field has been seen.
    std::array<uint8_t, kRegionLanguages> counts{};
    ForEachField(d, [&](const uint8_t* field) {
        FieldDefSummary s{};
        GetFieldDefinition(d, field, &s);
        const uint8_t language = NormalizeLanguage(s.indexLanguage);
        // The range test keeps the index inside the array; a language of 100 or more is simply not
        // counted.
        if (language < kRegionLanguages && counts[language] < kCountLimit) ++counts[language];
    });
    int common = 0;
    // If languages 0 and 5 both have 3 fields, 5 is chosen. If nothing was counted, the loop ends
    // at 99, which then matches no field in the second pass.
    for (int n = 0; n < kRegionLanguages; ++n)
        if (counts[size_t(n)] >= counts[size_t(common)]) common = n;  // ties: the higher
    const uint8_t own = d->format.language;
    ForEachField(d, [&](const uint8_t* field) {
        FieldDefSummary s{};
        GetFieldDefinition(d, field, &s);
        // The field's language is compared unnormalized with the record's, so a mere variant of it
        // is rewritten too, while an exact match is spared the write.
        if (s.indexLanguage != own && NormalizeLanguage(s.indexLanguage) == common) {
            s.indexLanguage = own;
            PutFieldDefinition(d, field, &s);
        }
    });
}

bool SameMarker(const uint8_t* a, const uint8_t* b) {
    // The lengths are compared first, so the comparison covers only the characters in use and
    // ignores leftover bytes behind them.
    return a[0] == b[0] && std::memcmp(a + 1, b + 1, a[0]) == 0;
}

void AddMenuItemOnce() {
    if (g_menuItemAdded) return;
    MenuHandle menu = GetMenuHandle(kFormatMenu);
    if (!menu) return;  // the menu bar is not up yet: a later document adds it
    uint8_t text[256];
    GetIndexedString(text, kWordList, kUseSystemFormatsItem);
    M_AppendMenu(menu, text);
    // Set only after the item was appended, so a call that found no menu leaves the next one free
    // to try again.
    g_menuItemAdded = true;
}

// The question with ^1, the file's name shortened to 30 characters.
void QuestionText(const DocumentRecord* d, uint8_t* out) {
    uint8_t message[256], name[256];
    GetIndexedString(message, kMessageList, kFormatsQuestion);
    const uint8_t* spec = FileSpecName(&d->spec);
    name[0] = uint8_t(std::min<size_t>(spec[0], kShownNameChars));
    std::memcpy(name + 1, spec + 1, name[0]);
    out[0] = 0;
    for (int i = 1; i <= message[0]; ++i) {
        // The test against the length keeps the look at the next character inside the message; a
        // caret at the very end is copied as it is. With the name "Plan", "Use ^1?" becomes "Use
        // Plan?".
        if (message[i] == '^' && i < message[0] && message[i + 1] == '1') {
            PStrAppend(out, name);
            ++i;
        } else {
            PStrAppendChar(out, message[i]);
        }
    }
}

}  // namespace

// The result is a reference into the document or to the system's record, so it must not outlive
// the document.
const IntlFormatRec& FormatInUse(const DocumentRecord* d) {
    return d->useOwnFormats ? d->format : SystemFormat();
}

int16_t LoadDocumentFormats(DocumentRecord* d, uint8_t openMode) {
    d->format = SystemFormat();
    // This has to follow the assignment above, which overwrites the whole record.
    d->format.keepDateSeparator = 1;
    d->formatsQuestionPending = 1;
    int16_t result = 0;
    if (!ReadStoredFormat(d)) {
        if (d->readOnly) {
            // A read-only document cannot be given a record, so the code is returned, but setup
            // continues with the system format already in place.
            result = kNoFormatRecord;
        } else {
            StoreFormat(d);
            // This check must come before LoadFormatNames, which may write the names record; once
            // that exists, IsOlderFile returns false.
            if (IsOlderFile(d)) UniformIndexLanguages(d);
        }
    }
    FormatNames names;
    LoadFormatNames(d, &names);
    // Only open modes 0 and 4 may bring up the question; the other modes just set the flags.
    SetupDocumentFormats(d, openMode == 0 || openMode == 4);
    return result;
}

void LoadFormatNames(DocumentRecord* d, FormatNames* names) {
    std::array<uint8_t, kFormatNamesBytes + 1> bytes{};
    uint16_t length = 0;
    // A names record of another length is treated like a missing one: the system's names are used
    // and, unless the document is read-only, stored in its place.
    if (SlotGetSized(d->workingFile, NamesKey().data(), bytes, &length) &&
        length == kFormatNamesBytes) {
        ReadFormatNames(bytes.data(), names);
        return;
    }
    *names = SystemFormatNames();
    if (d->readOnly) return;
    WriteFormatNames(*names, bytes.data());
    const std::span<const uint8_t> stored(bytes.data(), kFormatNamesBytes);
    SlotPutSized(d->workingFile, NamesKey().data(), stored);
    if (HasSecondSlot(d)) SlotPutSized(d->databaseFile, NamesKey().data(), stored);
}

// Only these eight settings decide. Others, such as the language or keepDateSeparator, which
// loading sets to 1, may differ without the document counting as different.
bool FormatsMatchSystem(const DocumentRecord* d) {
    const IntlFormatRec& a = d->format;
    const IntlFormatRec& b = SystemFormat();
    return a.listSeparator == b.listSeparator && a.thousandsSeparator == b.thousandsSeparator &&
           a.decimalSeparator == b.decimalSeparator && a.dateOrder == b.dateOrder &&
           a.timeSeparator == b.timeSeparator && SameMarker(a.morningSuffix, b.morningSuffix) &&
           SameMarker(a.eveningSuffix, b.eveningSuffix) &&
           SameMarker(a.hour24Suffix, b.hour24Suffix);
}

void SetupDocumentFormats(DocumentRecord* d, bool ask) {
    d->useOwnFormats = 1;
    if (FormatsMatchSystem(d)) {
        // A match also drops an earlier choice of the system formats, so if the two differ again
        // later, the document starts from its own.
        d->formatFlags &= ~(kDocFormatsDiffer | kDocUseSystemFormats);
        return;
    }
    d->formatFlags |= kDocFormatsDiffer;
    AddMenuItemOnce();
    AskUseSystemFormats(d, ask);
    // Tested after the question so that an answer which changes the flag takes effect in this same
    // call.
    if (d->formatFlags & kDocUseSystemFormats) d->useOwnFormats = 0;
}

void AskUseSystemFormats(DocumentRecord* d, bool ask) {
    if (ErrorCaptureOn() || !d->formatsQuestionPending || !ask) return;
    uint8_t question[256];
    QuestionText(d, question);
    ParamText(question, nullptr, nullptr, nullptr);
    // Any result other than kYes is passed on as a no.
    const bool yes = Alert(kFormatsDialog, 0) == kYes;
    Windows().SetUseSystemFormats(d, false, yes);
}

void RefreshLocaleFormats() {
    // The system formats must be rebuilt first, because each document is compared with them. The
    // documents are set up without asking, so no dialog appears here.
    BuildSystemFormats();
    for (DocumentRecord* d = OpenFileListHead(); d; d = d->next) SetupDocumentFormats(d, false);
}

void ResetDocumentFormatsForTest() {
    g_menuItemAdded = false;
}
