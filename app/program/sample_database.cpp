/*
 * Builds a database file from nothing: a new file, then its field definitions, then its records,
 * and at last a check of the file. For the sample, the text and picture read from the program's
 * resources are parsed into rows, and each row is stored through the field ids that the definition
 * step handed back. The steps must run in that order, since records are filled by those ids and
 * the check needs the finished file. Failures travel up as false or an error number to the maker,
 * which closes and deletes what was begun.
 */
#include "program/sample_database.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>

#include "app/calc/formula_compiler.h"
#include "app/calc/formula_tokens.h"
#include "app/docwindow/record_commits.h"
#include "app/docwindow/redraw_calls.h"
#include "app/docwindow/window_geometry.h"
#include "app/files/close_files.h"
#include "app/files/documents.h"
#include "app/files/file_flushes.h"
#include "app/files/new_files.h"
#include "app/files/open_files.h"
#include "app/records/field_catalog.h"
#include "app/records/field_changes.h"
#include "app/records/field_definition_edits.h"
#include "app/records/field_records.h"
#include "app/records/field_writes.h"
#include "app/records/flavor_lists.h"
#include "app/records/named_errors.h"
#include "app/records/record_creation.h"
#include "app/records/record_edits.h"
#include "app/records/value_accessors.h"
#include "app/slots/slots.h"
#include "app/support/call_log.h"
#include "app/support/memory_calls.h"
#include "engine/records.h"
#include "plat/ui_input.h"
#include "win/files.h"
#include "win/modules.h"
#include "win/resources.h"

namespace program {
namespace {

// The sample's resources in the program: type, then the records (1) and
// the picture (2).
constexpr char kSampleResourceType[] = "QXSAMPLE";
constexpr uint16_t kRecordsResource = 1, kPhotoResource = 2;

// Counts the records without the header row, so the text must parse to 26 rows.
constexpr size_t kSampleRecords = 25;
// Memory ran out; a field of the sample cannot be found again.
constexpr int16_t kMemoryFull = -108, kFieldMissing = 102;

using FieldId = std::array<uint8_t, kFieldIdRoom>;

// The sample's fields in the order they are made (the layout's order): a
// column of the records' text by its header name, the picture, or the
// calculation's formula.
enum class Source { kColumn, kPhoto, kFormula };
// The name is both the field's name in the file and, for kColumn, the header text looked up in the
// records. The formula is read only for kFormula.
struct SampleField {
    const char* name;
    uint8_t fieldClass;
    uint8_t type;
    Source source;
    const char* formula;
};
// Ids and column numbers are kept in arrays with the same index as this table. Total must stay
// after Amount, because its formula is compiled as soon as its turn comes and uses that field by
// name.
constexpr std::array<SampleField, 8> kSampleFields{{
    {"Name", kFieldData, kFieldText, Source::kColumn, nullptr},
    {"Company", kFieldData, kFieldText, Source::kColumn, nullptr},
    {"Phone", kFieldData, kFieldText, Source::kColumn, nullptr},
    {"Born", kFieldData, kFieldDate, Source::kColumn, nullptr},
    {"Amount", kFieldData, kFieldNumber, Source::kColumn, nullptr},
    {"Notes", kFieldData, kFieldText, Source::kColumn, nullptr},
    {"Photo", kFieldData, kFieldContainer, Source::kPhoto, nullptr},
    {"Total", kFieldStoredCalc, kFieldNumber, Source::kFormula, "Amount * 1.1"},
}};

// The length comes from SizeofResource, not from a terminator, so zero bytes inside the picture
// are kept.
std::string ResourceText(uint16_t id) {
    HMODULE program = GetModuleHandleA(nullptr);
    HRSRC found = FindResourceA(program, MAKEINTRESOURCEA(id), kSampleResourceType);
    if (!found) return {};
    HGLOBAL loaded = LoadResource(program, found);
    const auto* bytes = static_cast<const char*>(LockResource(loaded));
    return bytes ? std::string(bytes, SizeofResource(program, found)) : std::string{};
}

// Answers for folders as well as files; a failed query reads as absent.
bool Exists(const char* path) {
    return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

// Length-prefixed, cut at 255 bytes (the sample's values are shorter).
std::array<uint8_t, 256> Pascal(std::string_view text) {
    std::array<uint8_t, 256> out{};
    // The cut keeps the count within its one length byte and the copy within the 256 bytes:
    // "Amount" becomes 6 followed by its six letters.
    const size_t n = std::min<size_t>(text.size(), 255);
    out[0] = uint8_t(n);
    std::memcpy(out.data() + 1, text.data(), n);
    return out;
}

// The handle's size is the text's only length; no terminator is written. *h is read after the
// resize because resizing may move the block.
void SetHandleText(Handle h, std::string_view text) {
    SetHandleSize(h, uint32_t(text.size()));
    if (!text.empty()) std::memcpy(*h, text.data(), text.size());
}

// One field made as Define Fields' Create button makes it; false when a
// calculation's formula does not compile.
bool CreateSampleField(DocumentRecord* d, const SampleField& spec, FieldId* id) {
    std::array<uint8_t, 256> next{};  // the room PeekNextFieldId fills
    PeekNextFieldId(d, next.data());
    // An id takes its length byte plus its text, so one too long for FieldId is refused before the
    // copy could overrun it.
    if (size_t(next[0]) + 1 > id->size()) return false;
    std::memcpy(id->data(), next.data(), size_t(next[0]) + 1);
    // r.name points into this array, so it has to live until CreateField has run.
    const auto name = Pascal(spec.name);
    FieldEditRecord r;
    LoadFieldEditRecord(d, id->data(), &r);
    r.name = name.data();
    r.report = ReportNamedError;
    if (r.definition.access == 0) r.definition.access = 1;
    r.definition.fieldClass = spec.fieldClass;
    r.definition.type = spec.type;
    bool made = true;
    if (spec.source == Source::kFormula) {
        LoadFieldFormulaHandles(&r, true);
        SetHandleText(r.formulaText, spec.formula);
        // The call needs places for these three, but only its true or false result is used here.
        int32_t start = -1, end = -1;
        int16_t error = 0;
        made = CompileFormula(d, r.formulaText, r.formulaCode, id->data(), &start, &end, &error,
                              kEnglishFunctions);
    } else {
        LoadFieldOptionRecords(&r);
    }
    if (made) CreateField(&r);
    // Runs whether or not the formula compiled, and after CreateField, which still works from r.
    DisposeFieldEditHandles(&r);
    return made;
}

// The fields made in one run of field definition, placed on the current
// layout as they are made; their ids in ids.
bool DefineFields(DocumentRecord* d, const SampleField* fields, size_t count, FieldId* ids) {
    if (!BeginFieldDefinitionEdit(d)) return false;
    bool made = true;
    // Stops at the first field that fails; the ids after it are left as they were.
    for (size_t i = 0; made && i < count; ++i) made = CreateSampleField(d, fields[i], &ids[i]);
    // Always finished: the run's pending level and exclusive hold go.
    FinishFieldDefinitionEdit(d);
    return made;
}

// Dates and numbers come this way too, handed over as the text of their column.
int16_t StoreText(RelationInstance* instance, FieldRefRecord* ref, const std::string& text) {
    auto buffer = Pascal(text);
    FieldValueAccessor value{};
    // The accessor is given the buffer's address, so the buffer stays in scope until the accessor
    // is disposed of.
    InitValueAccessor(buffer.data(), nullptr, buffer[0], &value);
    const int16_t error = StoreFieldValue(instance, ref, &value, 0, nullptr);
    DisposeValueAccessor(&value);
    return error;
}

int16_t StorePhoto(RelationInstance* instance, FieldRefRecord* ref, const std::string& jpeg) {
    Handle data = NewHandle(uint32_t(jpeg.size()));
    if (!data) return kMemoryFull;
    std::memcpy(*data, jpeg.data(), jpeg.size());
    FlavorList scrap;
    ClearFlavorList(&scrap);
    if (!AddScrapFlavor(&scrap, FourChars("JPEG"), reinterpret_cast<uintptr_t>(data),
                        kFlavorHandle)) {
        // The handle was not taken into the list, so it is disposed of here. Once it has been
        // added, only the list is disposed of.
        DisposeHandle(data);
        return kMemoryFull;
    }
    PrepareFlavorList(&scrap);
    const int16_t error = StoreContainerObject(instance, ref, &scrap);
    DisposeFlavorList(&scrap);
    return error;
}

// The values of one row into the instance's current record, in edit.
int16_t FillRecord(DocumentRecord* d, RelationInstance* instance,
                   const std::array<FieldId, kSampleFields.size()>& ids,
                   const std::vector<size_t>& columns, const std::vector<std::string>& row,
                   const std::string& photo) {
    const uint8_t none[] = {0};
    for (size_t f = 0; f < kSampleFields.size(); ++f) {
        // A calculation has no value to store. Its entry in columns is just the filler 0, which
        // would pick the first column's text.
        if (kSampleFields[f].source == Source::kFormula) continue;
        FieldRefRecord ref{};
        if (!ResolveFieldRefByParts(d, none, ids[f].data(), &ref)) return kFieldMissing;
        const int16_t error = kSampleFields[f].source == Source::kPhoto
                                  ? StorePhoto(instance, &ref, photo)
                                  : StoreText(instance, &ref, row[columns[f]]);
        // The record may be part filled at this point; the caller still ends its edit and then
        // gives up.
        if (error != 0) return error;
    }
    return 0;
}

// Each row of the records as one record: the file's first record (File >
// New made it) takes the first row, new records the rest.
bool AddSampleRecords(DocumentRecord* d, const std::array<FieldId, kSampleFields.size()>& ids,
                      const std::vector<std::vector<std::string>>& rows, const std::string& photo) {
    // The header names each field's column.
    std::vector<size_t> columns(kSampleFields.size(), 0);
    // Matches names exactly, so columns may stand in any order and extra ones are ignored. A
    // missing name fails before any record is touched. The caller must pass at least the header
    // row.
    for (size_t f = 0; f < kSampleFields.size(); ++f) {
        if (kSampleFields[f].source != Source::kColumn) continue;
        size_t c = 0;
        while (c < rows[0].size() && rows[0][c] != kSampleFields[f].name) ++c;
        if (c == rows[0].size()) return false;
        columns[f] = c;
    }
    // Starts at 1 because row 0 is the header.
    for (size_t r = 1; r < rows.size(); ++r) {
        // FillRecord indexes the row by the header's column numbers, so a shorter row would be
        // read past its end.
        if (rows[r].size() != rows[0].size()) return false;
        // Fetched anew for each row, as CreateRecord is given the pointer's address and may change
        // it.
        RelationInstance* instance = d->currentInstance;
        if (!instance) return false;
        // With 25 rows, the first fills the existing record and 24 are created, which gives 25
        // rather than 26.
        const bool first = r == 1 && d->recordCount == 1;
        int16_t error = first ? BeginRecordEdit(instance, 0) : CreateRecord(&instance, 0, 0);
        if (error == 0) error = FillRecord(d, instance, ids, columns, rows[r], photo);
        // The edit is ended even after a failure, and the earliest error wins: if FillRecord gave
        // -108, the result of ending does not replace it.
        if (const int16_t ended = EndRecordEdit(instance); error == 0) error = ended;
        if (error != 0) return false;
    }
    return true;
}

// The sample's blocks written and the file checked as it stands on the
// disk: the record calls write into the engine's cache, so a block the disk
// never took shows only here.
bool SampleFileIsSound(DocumentRecord* d) {
    FlushAllFiles();
    return LocalVerify(SlotEntry(d->workingFile).handle) == kVerifySound;
}

// The half-made sample goes: its window closed, the file deleted, and the
// folder when the maker made it (it is then empty).
void Abandon(DocumentRecord* d, bool madeFolder) {
    // Closed before the delete, since Windows does not normally delete a file that is still held
    // open.
    if (d) (void)CloseDocumentFile(d, false);
    DeleteFileA(kSamplePath);
    if (madeFolder) RemoveDirectoryA(kSampleFolder);
}

}  // namespace

// A resource that cannot be read gives an empty text, which MakeSampleDatabase turns down before
// it touches the disk.
SampleSource BuiltInSampleSource() {
    return {ResourceText(kRecordsResource), ResourceText(kPhotoResource)};
}

std::vector<std::vector<std::string>> ReadCommaSeparated(std::string_view text) {
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string field;
    // any records that a quote or comma was seen, so a line holding only "" is a row with one
    // empty field while a blank line is none.
    bool quoted = false, any = false;
    auto endRow = [&] {
        if (any || !field.empty() || !row.empty()) {
            // The last field has no comma after it and is added here: "x," gives x and an empty
            // field.
            row.push_back(field);
            rows.push_back(row);
        }
        row.clear();
        field.clear();
        any = false;
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c != '"') {
                // Inside quotes, commas and line ends are plain text.
                field += c;
            } else if (i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                // Steps over the second quote of the pair, which would otherwise close the field.
                ++i;
            } else {
                quoted = false;
            }
        } else if (c == '"') {
            // The text gathered so far is kept, so a"b" reads as ab.
            quoted = any = true;
        } else if (c == ',') {
            row.push_back(field);
            field.clear();
            any = true;
        } else if (c == '\n') {
            endRow();
        } else if (c != '\r' || i + 1 >= text.size() || text[i + 1] != '\n') {
            // A carriage return gets here only when no line feed follows it, and is then kept as
            // text; one before a line feed is dropped.
            field += c;
        }
    }
    // Adds a last row that has no line end; after a final line end everything is empty and nothing
    // is added.
    endRow();
    return rows;
}

DocumentRecord* MakeSampleDatabase(const SampleSource& source) {
    const auto rows = ReadCommaSeparated(source.records);
    // Checked before anything is made, so a bad source leaves nothing to undo.
    if (rows.size() != kSampleRecords + 1 || source.photo.empty()) return nullptr;
    // True only when this call made the folder; one that was already there is never removed on
    // failure.
    const bool madeFolder = !Exists(kSampleFolder) && CreateDirectoryA(kSampleFolder, nullptr);
    LogCall("MakeSampleFile");
    DocumentRecord* d = nullptr;
    if (!CallRefused("MakeSampleFile")) {
        FileSpec spec{};
        MakeFileSpec(kSamplePath, &spec);
        d = NewDatabaseFile(&spec, false, kOpenShown);
    }
    if (!d) {
        // NewDatabaseFile deleted what it made.
        if (madeFolder) RemoveDirectoryA(kSampleFolder);
        return nullptr;
    }
    std::array<FieldId, kSampleFields.size()> ids{};
    LogCall("DefineSampleFields");
    bool made = !CallRefused("DefineSampleFields") &&
                DefineFields(d, kSampleFields.data(), kSampleFields.size(), ids.data());
    // Each step is logged even when an earlier one failed; made then skips its refusal test and
    // its work.
    LogCall("AddSampleRecords");
    made = made && !CallRefused("AddSampleRecords") && AddSampleRecords(d, ids, rows, source.photo);
    LogCall("VerifySampleFile");
    made = made && !CallRefused("VerifySampleFile") && SampleFileIsSound(d);
    if (!made) {
        Abandon(d, madeFolder);
        return nullptr;
    }
    uint8_t keep = 0;
    (void)GoToRecord(d, 1, nullptr, &keep, 1);
    // The display calls come after the move, so that they work from the record moved to.
    UpdateRecordDisplay(d, 1, 0);
    InvalidateContent(d);
    UpdateScrollBars(d, 0, 0);
    return d;
}

DocumentRecord* NewFileWithFields(const char* path, const std::vector<NewField>& fields) {
    FileSpec spec{};
    MakeFileSpec(path, &spec);
    DocumentRecord* d = NewDatabaseFile(&spec, false, kOpenShown);
    if (!d) return nullptr;
    std::vector<SampleField> specs;
    // Only the name's pointer is copied, so the caller's strings must last through the call.
    // kColumn here just means a field without a formula; no column is read.
    for (const NewField& f : fields)
        specs.push_back({f.name, kFieldData, f.type, Source::kColumn, nullptr});
    // DefineFields needs room for one id per field, though the ids are not used afterwards.
    std::vector<FieldId> ids(fields.size());
    if (!DefineFields(d, specs.data(), specs.size(), ids.data()) || !SampleFileIsSound(d)) {
        (void)CloseDocumentFile(d, false);
        DeleteFileA(path);
        return nullptr;
    }
    return d;
}

std::string SampleStateLine(const DocumentRecord* d) {
    static constexpr const char* kModes[] = {"Browse", "Find", "Layout", "Preview"};
    const uint8_t* name = FileSpecName(&d->spec);
    // The name starts with its length byte: for "Contacts.QZ3" that is 12, and the text is the 12
    // bytes after it. A mode above 3 is shown as Preview, which keeps the index inside the table.
    return std::string(name + 1, name + 1 + name[0]) + ": " + std::to_string(d->recordCount) +
           (d->recordCount == 1 ? " record, " : " records, ") +
           kModes[std::min<uint8_t>(d->windowMode, 3)] +
           (InListView(d) ? ", list view" : ", form view");
}

bool OpenSampleOnFirstRun() {
    if (Exists(kSamplePath)) return false;
    DocumentRecord* d = MakeSampleDatabase(BuiltInSampleSource());
    if (!d) return false;
    std::printf("%s\n", plat::HostText(SampleStateLine(d)).c_str());
    // Flushed at once because the program runs on, and a piped output could otherwise hold the
    // line back until exit.
    std::fflush(stdout);
    return true;
}

}  // namespace program
