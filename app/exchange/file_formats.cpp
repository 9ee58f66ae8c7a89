// Recognising a file's format.
#include "app/exchange/file_formats.h"

#include <array>

#include "app/slots/slots.h"
#include "app/support/errors.h"

// Recognises only the program's own format, by a version check that returns 0; any other file
// given to ImportForeignFile is answered with error 807 and no document.
void DetectFileFormat(FileSpec* spec, OSType* format) {
    std::array<uint8_t, 256> version{};
    *format = CheckFileVersion(spec, version.data()) == 0 ? kDatabaseFormat : 0;
}

DocumentRecord* ImportForeignFile(FileSpec* spec) {
    constexpr int16_t kNotDatabase = 807;
    SetErrorParams(spec, kNotDatabase);
    ReportError(kNotDatabase);
    return nullptr;
}
