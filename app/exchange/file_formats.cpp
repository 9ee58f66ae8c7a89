// Recognising a file's format.
#include "app/exchange/file_formats.h"

#include <array>

#include "app/slots/slots.h"
#include "app/support/errors.h"

void DetectFileFormat(FileSpec* spec, OSType* format) {
    std::array<uint8_t, 256> version{};
    *format = CheckFileVersion(spec, version.data()) == 0 ? kDatabaseFormat : 0;
}

DocumentRecord* ImportForeignFile(FileSpec* spec) {
    // No translator is loaded yet: none for any format.
    constexpr int16_t kNoTranslator = 711;
    SetErrorParams(spec, kNoTranslator);
    ReportError(kNoTranslator);
    return nullptr;
}
