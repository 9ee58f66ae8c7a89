// A document on one slot of a new file with a format record and field
// summaries, and a check of dumped lines by a Python reference script.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/files/access_privileges.h"
#include "app/files/documents.h"
#include "app/records/value_accessors.h"
#include "app/slots/slots.h"
#include "engine/field_defs.h"
#include "engine/key_path.h"

namespace fieldtest {

// Every slot byte of the document names the one new file, which has no
// passwords: the document has what such a file grants.
inline bool CreateOneSlotDocument(DocumentRecord* doc) {
    slots::Slot slot = slots::kNoSlot;
    NewSlot(&slot);
    if (!CreateFileSlot(slot, &doc->spec, &doc->openInfo)) return false;
    GiveEmptyPasswords(slot);
    doc->privileges = kNoPasswordsPrivileges;
    doc->workingFile = doc->databaseFile = doc->scratchFile = doc->perUserFile = doc->writableFile =
        slot;
    return true;
}

// Point decimals, "/" dates typed with four-digit years, ":" times.
inline void PutFormatRecord(slots::Slot slot) {
    IntlFormatRec f = SystemFormat();
    f.fourDigitYears = 1;
    uint8_t format[1 + kIntlFormatBytes];
    format[0] = uint8_t(WriteIntlFormatRec(&f, format + 1));
    SlotPut(slot, KeyPath{2, 13}.data(), format);
}

inline void DefineField(slots::Slot slot, const uint8_t* field, uint8_t type) {
    FieldDefSummary s{};
    s.fieldClass = kFieldData;
    s.type = type;
    s.access = 1;
    FD_PutFieldDefinition(SlotEntry(slot).handle, field, &s);
}

// Writes the lines to a file, runs the script over it and gives the
// script's first line ("ok\n" when it agrees).
template <typename WriteLines>
std::string ReferenceVerdict(const char* script, WriteLines write) {
    const std::string dump = std::string(getenv("TMPDIR") ? getenv("TMPDIR") : "/tmp") + "/" +
                             script + "_" + std::to_string(getpid()) + ".txt";
    FILE* out = std::fopen(dump.c_str(), "w");
    if (!out) return "cannot write " + dump;
    write(out);
    std::fclose(out);
    const std::string command = std::string("python3 " QX_TEST_SCRIPTS "/") + script + " < " + dump;
    FILE* p = popen(command.c_str(), "r");
    char line[256] = "";
    const bool read = p && std::fgets(line, sizeof line, p) != nullptr;
    if (p) pclose(p);
    std::remove(dump.c_str());
    return read ? line : "python3 is needed";
}

}  // namespace fieldtest
