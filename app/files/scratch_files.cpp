// Scratch databases: their names, their creation with the scratch mark, and
// their deletion.
#include <cstring>
#include <string>

#include "app/files/documents.h"
#include "app/files/new_files.h"
#include "app/files/temp_folder.h"
#include "app/support/errors.h"
#include "engine/file_layer.h"
#include "engine/records.h"
#include "win/files.h"

namespace {

// The suffix characters of scratch names, in the order they are tried.
constexpr char kSuffixes[] = "-0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr size_t kSuffixCount = sizeof kSuffixes - 1;  // 37
// The root key only scratch databases carry, and its value.
constexpr uint8_t kScratchMarkKey[] = {8, 7, 'S', 'c', 'r', 'a', 't', 'c', 'h'};
constexpr uint8_t kScratchMark[] = {2, 'Q', 'S'};
constexpr int16_t kAccessDenied = 5;

bool IsAsciiAlnum(uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string ScratchPath(const uint8_t* name) {
    std::string path(FileSpecFolder(&ScratchFolderSpec()));
    path.append(reinterpret_cast<const char*>(name + 1), name[0]);
    return path;
}

// Claims the name in the scratch folder: creates the file only where none
// of that name exists, so that no other file is ever replaced or emptied.
bool ClaimName(const uint8_t* name) {
    HANDLE h = CreateFileA(ScratchPath(name).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                           CREATE_NEW, FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    CloseHandle(h);
    return true;
}

}  // namespace

void MakeScratchFileName(const uint8_t* fileName, uint8_t* scratchName, uint8_t* suffix,
                         bool search) {
    size_t stem = 0;
    while (stem < fileName[0] && fileName[1 + stem] != '.') ++stem;
    size_t suffixAt = 0;  // 1-based position in scratchName
    if (stem >= 8) {
        stem = 8;
        suffixAt = 8;
    } else {
        suffixAt = stem + 1;
        stem += 1;
    }
    for (size_t i = 1; i <= stem; ++i) {
        const uint8_t c = i <= fileName[0] ? fileName[i] : '_';
        scratchName[i] = IsAsciiAlnum(c) ? c : '_';
    }
    std::memcpy(scratchName + 1 + stem, ".TMP", 4);
    scratchName[0] = uint8_t(stem + 4);
    if (!search) {
        scratchName[suffixAt] = *suffix;
        return;
    }
    for (size_t i = 0; i < kSuffixCount; ++i) {
        scratchName[suffixAt] = uint8_t(kSuffixes[i]);
        if (ClaimName(scratchName)) {
            *suffix = uint8_t(kSuffixes[i]);
            return;
        }
    }
    // None free: the character after "Z"; creating the file will fail.
    scratchName[suffixAt] = 'Z' + 1;
    *suffix = 'Z' + 1;
}

int16_t CreateScratchFile(DocumentRecord* record, const uint8_t* fileName, uint8_t* suffix,
                          slots::Slot* slot) {
    uint8_t name[256];
    MakeScratchFileName(fileName, name, suffix, true);
    record->scratchSpec = FileSpec{};
    CopyFileSpec(&ScratchFolderSpec(), &record->scratchSpec);
    SetFileSpecName(&record->scratchSpec, name);
    NewSlot(slot);
    SlotState().lastEngineError = 0;
    if (CreateDatabaseFile(*slot, &record->scratchSpec, &record->scratchOpenInfo, false)) {
        SlotPut(*slot, kScratchMarkKey, kScratchMark);
        // On disk at once: the clean-up recognises the file of a copy that
        // stops without closing it by the mark alone.
        LocalFlushFile(SlotEntry(*slot).handle);
        return 0;
    }
    int16_t error = SlotState().lastEngineError;
    if (error == 1 || error == 0) error = kAccessDenied;
    SlotFreeId(*slot);
    *slot = slots::kNoSlot;
    // A claimed empty file is ours: it goes with the failure.
    if (*suffix != 'Z' + 1) (void)OSDelete(&record->scratchSpec);
    SetErrorParams(&record->scratchSpec, error);
    return MapSystemError(error);
}

void DeleteScratchFile(DocumentRecord* record, const uint8_t* name) {
    uint8_t scratchName[256];
    MakeScratchFileName(name, scratchName, &record->scratchSuffix, false);
    FileSpec spec{};
    CopyFileSpec(&ScratchFolderSpec(), &spec);
    SetFileSpecName(&spec, scratchName);
    (void)OSDelete(&spec);
}

bool IsMarkedScratchFile(slots::Slot slot) {
    uint8_t value[256];
    return SlotGet(slot, kScratchMarkKey, value) && value[0] == kScratchMark[0] &&
           std::memcmp(value + 1, kScratchMark + 1, kScratchMark[0]) == 0;
}
