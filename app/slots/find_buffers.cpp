// The index scan records and their work buffers.
#include "app/slots/find_buffers.h"

#include <array>

#include "app/slots/slots.h"
#include "engine/field_defs.h"

namespace {

std::array<IndexScanContext, 3> g_contexts;
std::array<std::array<uint8_t, kFindBufferSize>, 2> g_buffers;

}  // namespace

void InitFindBuffers() {
    // A failed definition setup is only reported, with no slot to name a file; the contexts below
    // are still reset.
    if (!FD_InitDefinitions()) ReportFileAlert(false, slots::kNoSlot);
    for (size_t i = 0; i < g_contexts.size(); ++i) {
        IndexScanContext& c = g_contexts[i];
        c = IndexScanContext{};
        // Contexts 0 and 1 each own one of the two buffers; context 2 starts with a null value
        // pointer.
        c.value = i < g_buffers.size() ? g_buffers[i].data() : nullptr;
        c.language = kNoLanguage;
        c.pending = 0;
        c.fileNumber = 0;
        c.progress = nullptr;
    }
}

IndexScanContext* FindContext(ScanContext which) {
    return &g_contexts[size_t(which)];
}
