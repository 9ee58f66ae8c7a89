// Recover: choosing the damaged file and naming the new one.
#include "app/files/documents.h"
#include "app/records/recovery.h"

bool HideOpenFilesFilter(const uint8_t* name) {
    FileSpec spec{};
    GetCurrentDirSpec(&spec);
    SetFileSpecName(&spec, name);
    return FindOpenFileBySpec(&spec, false, false) != nullptr;
}
