// The file errors of the import and export layers turned into messages, the
// per-file import format record, and whether records may be imported.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "app/slots/slots.h"
#include "toolbox/file_spec.h"

struct DocumentRecord;

// Reports a file-system error of the import or export file (the one
// SetExchangeFile names): -39 (end of file) shows nothing; -34 (disk full)
// shows 809 once per import or export run.
void ReportFileError(int16_t error);
// The file an import or export run reads or writes (none: nameless), and
// the start of a run: 809 may be shown again.
void SetExchangeFile(const FileSpec* spec);
void ClearDiskFullReported();

// The import format record stored at {2}{14}: a flag, the 4-character
// format code, a 16-bit value (big-endian when stored).
struct ImportFormat {
    uint8_t flag = 0;
    std::array<uint8_t, 4> format{'A', 'L', 'L', ' '};
    uint16_t value = 0;
};
// True when stored; the default otherwise (and when the stored value is
// not 7 bytes).
bool GetImportFormatSetting(slots::Slot slot, ImportFormat* record);
void PutImportFormatSetting(slots::Slot slot, const ImportFormat& record);

// Whether the current password creates records, or edits them while the
// file has any.
bool MayImportRecords(const DocumentRecord* record);
// True while no import runs; the import layer installs what tells it.
bool IsNoImportRunning();
void SetImportRunningQuery(bool (*running)());
