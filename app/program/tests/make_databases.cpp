// qxt_make_databases [--records N] PATH...: database files at these Windows
// paths of the machine that QX_C_ROOT names, for the tests that start the
// program as real processes. Each starts as File > New starts a file (its
// first catalogue records and version text, no passwords, and the level of
// field definitions with no field in it, which Define Fields lists), and
// with --records holds N records of five 200-byte texts each (about 1 KB a
// record) and the record count of a properly closed file. Exit code 1 when
// one cannot be made.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "app/docwindow/document_state.h"
#include "app/files/access_privileges.h"
#include "app/files/documents.h"
#include "app/files/new_files.h"
#include "app/shell/engine_start.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/slots.h"
#include "app/support/resource_access.h"
#include "text_records_file.h"
#include "toolbox/memory.h"

namespace {

bool MakeDatabase(FileSpec spec, uint32_t records) {
    using namespace catalog;
    FileRecord file{};
    slots::Slot s = slots::kNoSlot;
    NewSlot(&s);
    if (!CreateDatabaseFile(s, &spec, &file, false)) {
        SlotFreeId(s);
        return false;
    }
    SlotPut(s, KeyPath{top::kDocument, document::kMadeBy}.data(), NewFileVersionText());
    GiveEmptyPasswords(s);
    slots::Slot level = slots::kNoSlot;
    NewSlot(&level);
    SlotCreateLevel(s, KeyPath{top::kFields, fields::kDefinitions}.data(), level);
    SlotFreeId(level);
    if (records > 0) {
        workload::PutTextRecords(s, records);
        StoreRecordCount(s, int32_t(records));
    }
    CloseFileSlot(s);
    SlotFreeId(s);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (!LoadResourceLibrary() || MemInitZone() != 0) return 1;
    StartEngine();
    bool made = SlotState().lastEngineError == 0;
    int first = 1;
    uint32_t records = 0;
    if (argc > 2 && std::strcmp(argv[1], "--records") == 0) {
        records = uint32_t(std::strtoul(argv[2], nullptr, 10));
        first = 3;
    }
    for (int i = first; made && i < argc; ++i) {
        FileSpec spec{};
        MakeFileSpec(argv[i], &spec);
        made = MakeDatabase(spec, records);
        if (!made) std::fprintf(stderr, "qxt_make_databases: %s cannot be made\n", argv[i]);
    }
    ShutdownEngine();
    MemFreeZone();
    UnloadResourceLibrary();
    return made ? 0 : 1;
}
