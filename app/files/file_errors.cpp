// File errors of the import and export layers, the import format record
// and the import checks.
#include "app/files/file_errors.h"

#include <cstring>

#include "app/files/documents.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/key_paths.h"
#include "app/support/errors.h"

using namespace catalog;

namespace {

// Only the pointer is kept, so the spec must outlive its use here or be replaced through
// SetExchangeFile.
const FileSpec* g_exchangeFile = nullptr;
// Holds back repeated disk-full alerts until ClearDiskFullReported is called, so one long export
// reports it once.
bool g_diskFullReported = false;
bool (*g_importRunning)() = nullptr;

constexpr int16_t kDiskFull = -34, kEndOfFile = -39, kTooManyFiles = -42, kOutOfMemory = -108;
constexpr KeyPath kImportFormatPath{top::kDocument, document::kImportFormat};
constexpr uint8_t kImportFormatSize = 7;

// What an error shows: the reported code, and whether ^0 is the file's name.
struct FileErrorRow {
    int16_t error;
    int16_t code;
    bool named;
};
// Errors sharing a code show the same alert: -43 and -120 both give 100 with the file's name,
// while -46 gives 810 without it.
constexpr FileErrorRow kFileErrors[] = {
    {-44, 810, false}, {-46, 810, false}, {kTooManyFiles, 814, true}, {kOutOfMemory, 2, false},
    {-35, 100, true},  {-37, 100, true},  {-43, 100, true},           {-120, 100, true},
};
constexpr int16_t kDiskFullCode = 809, kInUseCode = 300;

// Has to run before ReportError, which shows the text set here. With no exchange file the name is
// empty.
void NameExchangeFile() {
    uint8_t name[256] = {0};
    if (g_exchangeFile) GetFileDisplayName(g_exchangeFile, name);
    const uint8_t empty[1] = {0};
    ParamText(name, empty, empty, empty);
}

}  // namespace

void SetExchangeFile(const FileSpec* spec) {
    g_exchangeFile = spec;
}

void ClearDiskFullReported() {
    g_diskFullReported = false;
}

// End of file is passed over silently as a normal end of reading. Any code missing from the table,
// 0 included, is reported as 300, so callers should pass real errors only.
void ReportFileError(int16_t error) {
    if (error == kEndOfFile) return;
    if (error == kDiskFull) {
        if (g_diskFullReported) return;
        g_diskFullReported = true;
        ReportError(kDiskFullCode);
        return;
    }
    for (const FileErrorRow& row : kFileErrors)
        if (row.error == error) {
            if (row.named) NameExchangeFile();
            ReportError(row.code);
            return;
        }
    ReportError(kInUseCode);
}

// A missing record or one of another length returns false and leaves the defaults in place.
bool GetImportFormatSetting(slots::Slot slot, ImportFormat* record) {
    *record = ImportFormat{};
    uint8_t value[256];
    if (!SlotGet(slot, kImportFormatPath.data(), value) || value[0] != kImportFormatSize)
        return false;
    record->flag = value[1];
    std::memcpy(record->format.data(), value + 2, 4);
    // After the length come the flag at 1, four format bytes at 2 to 5 and the value at 6 and 7,
    // high byte first: 0x01, 0x02 reads as 258.
    record->value = uint16_t(value[6] << 8 | value[7]);
    return true;
}

// Must keep the same byte layout as GetImportFormatSetting, which rejects any length but 7.
void PutImportFormatSetting(slots::Slot slot, const ImportFormat& record) {
    uint8_t value[1 + kImportFormatSize] = {kImportFormatSize, record.flag};
    std::memcpy(value + 2, record.format.data(), 4);
    value[6] = uint8_t(record.value >> 8);
    value[7] = uint8_t(record.value);
    SlotPut(slot, kImportFormatPath.data(), value);
}

// The create privilege is enough alone. Edit alone needs at least one existing record, so an empty
// file then refuses the import.
bool MayImportRecords(const DocumentRecord* record) {
    return (record->privileges & kPrivilegeCreate) ||
           ((record->privileges & kPrivilegeEdit) && record->recordCount > 0);
}

// Until a query has been set, no import counts as running.
bool IsNoImportRunning() {
    return !(g_importRunning && g_importRunning());
}

void SetImportRunningQuery(bool (*running)()) {
    g_importRunning = running;
}
