// qxt_make_databases PATH...: empty database files at these Windows paths
// of the machine that QX_C_ROOT names, for the tests that start the program
// as real processes: no passwords, and the level of field definitions with
// no field in it, which Define Fields lists. Exit code 1 when one cannot be
// made.
#include <cstdio>

#include "app/files/access_privileges.h"
#include "app/files/documents.h"
#include "app/slots/catalog_ids.h"
#include "app/shell/engine_start.h"
#include "app/slots/slots.h"
#include "app/support/resource_access.h"
#include "toolbox/memory.h"

int main(int argc, char** argv) {
    if (!LoadResourceLibrary() || MemInitZone() != 0) return 1;
    StartEngine();
    bool made = SlotState().lastEngineError == 0;
    for (int i = 1; made && i < argc; ++i) {
        FileSpec spec{};
        MakeFileSpec(argv[i], &spec);
        FileRecord file{};
        slots::Slot s = slots::kNoSlot;
        NewSlot(&s);
        made = CreateFileSlot(s, &spec, &file);
        if (made) {
            GiveEmptyPasswords(s);
            slots::Slot level = slots::kNoSlot;
            NewSlot(&level);
            SlotCreateLevel(s, KeyPath{catalog::top::kFields, catalog::fields::kDefinitions}.data(),
                            level);
            SlotFreeId(level);
        }
        CloseFileSlot(s);
        SlotFreeId(s);
        if (!made) std::fprintf(stderr, "qxt_make_databases: %s cannot be made\n", argv[i]);
    }
    ShutdownEngine();
    MemFreeZone();
    UnloadResourceLibrary();
    return made ? 0 : 1;
}
