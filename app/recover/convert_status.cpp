// The file-wide records of a converted file: its format record, document
// state, window settings and setup record (the file status step), and its
// import and export settings and orders (the input/output order step).
// The old layouts: docs/FILE_FORMAT.md, "Records of the previous
// generation".
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "app/docwindow/document_state.h"
#include "app/files/convert_files.h"
#include "app/files/documents.h"
#include "app/files/file_errors.h"
#include "app/files/setup_records.h"
#include "app/records/named_objects.h"
#include "app/records/value_accessors.h"
#include "app/recover/convert_records.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/long_value_slots.h"
#include "app/support/languages.h"
#include "app/support/resource_access.h"
#include "recover/convert_run.h"
#include "toolbox/intl_text.h"

using namespace catalog;

namespace {

constexpr int16_t kVersionTexts = 18, kProgramVersionIndex = 1;
// Records of the old generation the conversion drops or moves.
constexpr uint8_t kOldReferenceStore = 32, kOldListStore = 33;
constexpr uint8_t kOldSettings = 9, kOldSetup = 11, kOldFieldsRecord = 77;
constexpr uint8_t kWork = 254;

// Old file reference (134 bytes).
constexpr size_t kReferenceSize = 134;
constexpr size_t kReferenceHasFolder = 2, kReferenceName = 6;
// Window settings: the flags word and the byte cleared.
constexpr size_t kWindowFlags = 20, kWindowClearedByte = 3;
constexpr uint8_t kWindowConvertedBit = 0x02;  // the flags word's 0x02000000
// Old setup record split over three records: five words at 2 to 11.
constexpr size_t kSetupWords = 2, kSetupWordBytes = 10;

constexpr std::array<const char*, 11> kImportCodes = {
    "ALL ", "QXPR", "TABS", "COMS", "SYLK", "DBF ", "DIF ", "WKS ", "BASC", "MRGE", "DAM "};
constexpr std::array<const char*, 9> kExportCodes = {"TABS", "COMS", "SYLK", "DBF ", "DIF ",
                                                     "WKS ", "BASC", "MRGE", "EDTN"};

uint32_t CodeOf(const char* text) {
    return uint32_t(uint8_t(text[0])) << 24 | uint32_t(uint8_t(text[1])) << 16 |
           uint32_t(uint8_t(text[2])) << 8 | uint32_t(uint8_t(text[3]));
}

bool SameIgnoringCase(const uint8_t* text, std::string_view expected) {
    if (text[0] != expected.size()) return false;
    for (size_t i = 0; i < expected.size(); ++i)
        if (std::tolower(text[1 + i]) != std::tolower(uint8_t(expected[i]))) return false;
    return true;
}

// ---- File status ------------------------------------------------------------------------

// The format record: the old one with the system's clock flags and
// Boolean letters, or the system's when the file has none.
bool ConvertFormatRecord(ConversionRun& run) {
    const IntlFormatRec& system = SystemFormat();
    IntlFormatRec format = system;
    std::vector<uint8_t> old;
    const KeyPath key{top::kDocument, document::kFormats};
    if (ReadOldRecord(run.file, key, &old)) {
        if (old.size() < kIntlFormatBytes) return false;
        ReadIntlFormatRec(old.data(), old.size(), &format);
        run.formulaDateOrder = format.dateOrder;
        format.language = CodeSetForLanguage(format.language);
        format.codeSet = uint8_t(OIUIndexLang2CodeSet(format.language));
        format.monthLeadingZero = system.monthLeadingZero;
        format.dayLeadingZero = system.dayLeadingZero;
        format.fourDigitYears = system.fourDigitYears;
        format.hourLeadingZero = system.hourLeadingZero;
        format.twelveHourClock = system.twelveHourClock;
        // A German suffix stored twice by the old program.
        if (SameIgnoringCase(format.hour24Suffix, " Uhr Uhr")) format.hour24Suffix[0] = 4;
    } else {
        run.formulaDateOrder = system.dateOrder;
    }
    format.keepDateSeparator = 1;
    std::copy(std::begin(system.trueLetters), std::end(system.trueLetters), format.trueLetters);
    std::copy(std::begin(system.falseLetters), std::end(system.falseLetters), format.falseLetters);
    format.length = kIntlFormatLength;
    std::array<uint8_t, kIntlFormatBytes> stored{};
    WriteIntlFormatRec(&format, stored.data());
    if (!SlotPutSized(run.file, key.data(), stored)) return false;
    run.format = format;
    run.doc->format = format;
    return true;
}

bool ConvertWindowSettings(ConversionRun& run) {
    const KeyPath key{top::kDocument, document::kWindowState};
    std::vector<uint8_t> record;
    if (!ReadOldRecord(run.file, key, &record)) return true;
    if (record.size() < kWindowFlags + 4) return false;
    record[kWindowFlags] |= kWindowConvertedBit;
    record[kWindowClearedByte] = 0;
    return SlotPutSized(run.file, key.data(), record);
}

// Moves the key (a value or a level) when it is there.
bool MoveKey(slots::Slot file, const KeyPath& from, const KeyPath& to) {
    if (!SlotKeyExists(file, from.data())) return true;
    if (!SlotMakeCopyKey(file, from.data(), file, to.data(), true).ok()) return false;
    SlotDelete(file, from.data());
    return true;
}

// The setup record: the split form (head words and two references as
// records 1 to 3 of {2}{11}) or the single record holding both.
bool ConvertSetupRecord(ConversionRun& run) {
    const KeyPath level{top::kDocument, kOldSetup};
    if (!SlotKeyExists(run.file, level.data())) return true;
    SetupRecord setup;
    std::vector<uint8_t> head, first, second;
    if (ReadOldRecord(run.file, KeyPath{top::kDocument, kOldSetup, 1}, &head)) {
        if (head.size() < kSetupWords + kSetupWordBytes) return false;
        std::copy_n(head.begin() + kSetupWords, kSetupWordBytes, setup.head.begin());
        if (ReadOldRecord(run.file, KeyPath{top::kDocument, kOldSetup, 2}, &first) &&
            !ConvertOldFileReference(first, &setup.first))
            return false;
        if (ReadOldRecord(run.file, KeyPath{top::kDocument, kOldSetup, 3}, &second) &&
            !ConvertOldFileReference(second, &setup.second))
            return false;
    } else {
        // One record: a word before each embedded reference.
        std::vector<uint8_t> whole;
        if (!ReadOldRecord(run.file, level, &whole)) return false;
        constexpr size_t kPart = 2 + kReferenceSize;
        if (whole.size() < 2 * kPart) return false;
        setup.head[0] = whole[0];
        setup.head[1] = whole[1];
        setup.head[2] = whole[kPart];
        setup.head[3] = whole[kPart + 1];
        if (!ConvertOldFileReference(std::span(whole).subspan(2, kReferenceSize), &setup.first) ||
            !ConvertOldFileReference(std::span(whole).subspan(kPart + 2, kReferenceSize),
                                     &setup.second))
            return false;
    }
    SlotDelete(run.file, level.data());
    PutSetupRecord(run.doc, level.data(), setup);
    return true;
}

// ---- Input/output orders ---------------------------------------------------------------------

bool ConvertFormatSettings(slots::Slot file) {
    const KeyPath key{top::kDocument, kOldSettings};
    std::vector<uint8_t> old;
    if (!ReadOldRecord(file, key, &old)) return true;
    // Import code, export code, export option, import option, import flag,
    // two further bytes; a shorter record lacks the last ones.
    if (old.size() < 3) return false;
    auto at = [&old](size_t i) { return i < old.size() ? old[i] : uint8_t(0); };
    ImportFormat import;
    const uint32_t code = OldImportFormatCode(old[0]);
    for (int i = 0; i < 4; ++i) import.format[size_t(i)] = uint8_t(code >> (24 - 8 * i));
    import.flag = at(4) == 1;
    import.value = uint16_t(at(3) << 8 | at(5));
    PutImportFormatSetting(file, import);
    SlotDelete(file, key.data());
    return true;
}

// The old order level copied aside to {254}{id} and made anew, empty.
bool SetOrderAside(slots::Slot file, const KeyPath& level, uint8_t id) {
    const KeyPath aside{kWork, id};
    if (!SlotMakeCopyKey(file, level.data(), file, aside.data(), true).ok()) return false;
    SlotDelete(file, level.data());
    return true;
}

// The entries of an order as the conversion writes them: serial keys from 1.
bool PutOrderEntries(slots::Slot file, const KeyPath& level,
                     const std::vector<std::vector<uint8_t>>& values) {
    uint64_t serial = 0;
    for (const std::vector<uint8_t>& value : values) {
        const KeyPath key = KeyPath(level).Add(KeySegment::Serial(++serial));
        if (!key.ok() || !SlotPutSized(file, key.data(), value)) return false;
    }
    return true;
}

// Import order: entries {11}{field}{1}, the field's key at most 7 bytes;
// each with a record becomes one byte of it and the key.
bool ConvertImportOrder(slots::Slot file) {
    const KeyPath level{top::kImportOrder};
    if (!SlotKeyExists(file, level.data())) return true;
    if (!SetOrderAside(file, level, top::kImportOrder)) return false;
    const KeyPath aside{kWork, top::kImportOrder};
    std::vector<std::vector<uint8_t>> keys, values;
    if (!LevelKeys(file, aside, &keys)) return false;
    for (const auto& key : keys) {
        const uint8_t* segment = key.data() + 1;
        if (segment[0] > 7) return false;
        std::vector<uint8_t> record;
        if (!ReadOldRecord(file, KeyPath(aside).Add(KeyPathView::At(key.data())).Add(1), &record))
            continue;
        if (record.empty()) return false;
        std::vector<uint8_t> value{record[0]};
        value.insert(value.end(), segment, segment + 1 + segment[0]);
        values.push_back(std::move(value));
    }
    SlotDelete(file, aside.data());
    return PutOrderEntries(file, level, values);
}

// Export order: records {12}{1}{key}: byte 1 not 0 keeps the entry; the
// field's key at 2 and, in a record longer than 14 bytes, a second key at 9.
bool ConvertExportOrder(slots::Slot file) {
    const KeyPath level{top::kExportOrder, export_order::kEntries};
    if (!SlotKeyExists(file, level.data())) return true;
    if (!SetOrderAside(file, level, top::kExportOrder)) return false;
    const KeyPath aside{kWork, top::kExportOrder};
    std::vector<std::vector<uint8_t>> keys, values;
    if (!LevelKeys(file, aside, &keys)) return false;
    constexpr size_t kFirstKey = 2, kSecondKey = 9, kKeyLimit = 6;
    for (const auto& key : keys) {
        std::vector<uint8_t> record, first, second;
        if (!ReadOldRecord(file, KeyPath(aside).Add(KeyPathView::At(key.data())), &record))
            return false;
        if (record.size() < 2 || record[1] == 0) continue;
        if (!OldText(record, kFirstKey, kKeyLimit, &first)) return false;
        std::vector<uint8_t> value{0};
        value.insert(value.end(), first.begin(), first.end());
        if (record.size() > 14) {
            if (!OldText(record, kSecondKey, kKeyLimit, &second)) return false;
            if (second[0] != 0) {
                value.push_back(0);
                value.insert(value.end(), second.begin(), second.end());
            }
        }
        values.push_back(std::move(value));
    }
    SlotDelete(file, aside.data());
    return PutOrderEntries(file, level, values);
}

}  // namespace

// ---- Shared with the scripts' conversion ------------------------------------------------------

uint32_t OldImportFormatCode(uint8_t code) {
    return CodeOf(kImportCodes[code < kImportCodes.size() ? code : 0]);
}

uint32_t OldExportFormatCode(uint8_t code) {
    return CodeOf(kExportCodes[code < kExportCodes.size() ? code : 0]);
}

bool ConvertOldFileReference(std::span<const uint8_t> record, FileSpec* spec) {
    if (record.size() < kReferenceSize) return false;
    *spec = FileSpec{};
    std::vector<uint8_t> name;
    if (!OldText(record, kReferenceName, 63, &name)) return false;
    std::array<uint8_t, 256> converted{};
    std::copy(name.begin(), name.end(), converted.begin());
    ConvertFileExtension(converted.data());
    SetFileSpecName(spec, converted.data());
    SetFileSpecKind(spec, kFileSpecLocal);
    const uint32_t hasFolder = uint32_t(record[kReferenceHasFolder]) << 24 |
                               uint32_t(record[kReferenceHasFolder + 1]) << 16 |
                               uint32_t(record[kReferenceHasFolder + 2]) << 8 |
                               record[kReferenceHasFolder + 3];
    if (hasFolder != 1) return true;
    size_t at = kReferenceName + name.size();
    at += at & 1;
    std::vector<uint8_t> folder;
    if (!OldText(record, at, kReferenceSize - at - 1, &folder)) return false;
    std::string windows(folder.begin() + 1, folder.end());
    MapText(reinterpret_cast<unsigned char*>(windows.data()), int32_t(windows.size()), kMapMacToWin,
            0);
    return SetFileSpecFolder(spec, windows);
}

bool ConvertFileStatus(ConversionRun& run) {
    std::array<uint8_t, 256> version{};
    GetIndexedString(version.data(), kVersionTexts, kProgramVersionIndex);
    SlotPut(run.file, KeyPath{top::kDocument, document::kNewestOpener}.data(), version.data());
    SlotDelete(run.file, KeyPath{kOldReferenceStore}.data());
    SlotDelete(run.file, KeyPath{kOldListStore}.data());
    if (!InitDocumentTables(run.doc)) return false;
    if (!ConvertFormatRecord(run)) return false;
    DocumentState state;
    ReadDocumentState(run.file, &state);
    run.doc->fileKey = uint32_t(state.numbers[kStateCreated]);
    WriteDocumentState(run.file, state);
    SlotDelete(run.file, KeyPath{top::kPreferences}.data());
    return ConvertWindowSettings(run) &&
           MoveKey(run.file, KeyPath{top::kFields, kOldFieldsRecord},
                   KeyPath{top::kDocument, kOldFieldsRecord}) &&
           ConvertSetupRecord(run);
}

bool ConvertSettingsAndOrders(slots::Slot level) {
    return ConvertFormatSettings(level) && ConvertImportOrder(level) && ConvertExportOrder(level);
}

bool ConvertInputOutputOrders(ConversionRun& run) {
    if (!ConvertSettingsAndOrders(run.file)) return false;
    for (const KeyPath& key :
         {KeyPath{top::kValueLists, kind::kOrder}, KeyPath{top::kRelationships, kind::kOrder},
          KeyPath{top::kValueLists, kWork}, KeyPath{top::kRelationships, kWork}})
        SlotDelete(run.file, key.data());
    return true;
}
