// The per-file list of names resolved to open files.
#include <algorithm>
#include <cstring>

#include "app/files/documents.h"
#include "toolbox/strings.h"

namespace {

// Keeps in each open file a list pairing names with the open files they resolved to; a null target
// is a name without a file. Names match without regard to case, though accents count. A closing
// file must go through RemoveFileMappingsOf, or other lists would still point to it.
bool SameName(const uint8_t* a, const uint8_t* b) {
    return EqualString(a, b, false, true);
}

}  // namespace

bool FindFileMapping(const DocumentRecord* record, const uint8_t* name, DocumentRecord** target) {
    for (const DocumentRecord::FileMapping& m : record->fileMappings)
        if (SameName(m.name.data(), name)) {
            *target = m.target;
            return true;
        }
    return false;
}

void AddFileMapping(DocumentRecord* record, DocumentRecord* target, const uint8_t* name) {
    DocumentRecord* known = nullptr;
    // A known name keeps its present target, so a list holds a name once.
    if (FindFileMapping(record, name, &known)) return;
    DocumentRecord::FileMapping m;
    m.target = target;
    std::memcpy(m.name.data(), name, 1u + name[0]);
    record->fileMappings.insert(record->fileMappings.begin(), m);
}

void RemoveFileMappingsOf(DocumentRecord* closing) {
    for (DocumentRecord* d = OpenFileListHead(); d; d = d->next)
        std::erase_if(d->fileMappings, [&](const auto& m) { return m.target == closing; });
    closing->fileMappings.clear();
}

// With `all` false, just an entry with a null target is removed and a resolved one stays.
void RemoveNamedFileEntry(DocumentRecord* record, const uint8_t* name, bool all) {
    auto& list = record->fileMappings;
    const auto at = std::find_if(list.begin(), list.end(), [&](const auto& m) {
        return SameName(m.name.data(), name) && (all || m.target == nullptr);
    });
    if (at != list.end()) list.erase(at);
}

void RemoveNamedFileEntryEverywhere(const uint8_t* name) {
    for (DocumentRecord* d = OpenFileListHead(); d; d = d->next)
        RemoveNamedFileEntry(d, name, false);
}
