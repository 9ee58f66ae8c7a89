// The table of open documents and its counters.
#include "app/docwindow/document_table.h"

#include "plat/assert.h"

namespace {

DocumentTableState g_table;

}  // namespace

DocumentTableState& DocumentTable() {
    return g_table;
}

void ResetDocumentTable() {
    // Replaces the counters and window storages together; it closes no window.
    g_table = DocumentTableState{};
}

// Compares addresses, so null or a copy of a record gives 0, which is no slot because numbers
// start at 1.
int16_t DocumentSlotNumber(const DocumentRecord* d) {
    for (int16_t n = 1; n <= kDocumentCount; ++n)
        if (&DocumentAt(n) == d) return n;
    return 0;
}

WindowRecord* WindowStorage(int16_t n) {
    QX_ASSERT(n >= 1 && n <= kDocumentCount);
    return &g_table.storages[size_t(n - 1)];
}

bool WindowStorageInUse(int16_t n) {
    return WindowStorage(n)->windowKind != 0;
}

int16_t OpenWindowCount() {
    return g_table.openWindowCount;
}
