// Fuzz target: marked formula text as a damaged file may hold it, rendered
// with the local names and the document's separators; then the same bytes
// compiled as typed text. A small open file with two named fields answers
// the field references.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/calc/formula_compiler.h"
#include "app/calc/formula_tokens.h"
#include "app/files/documents.h"
#include "app/slots/slots.h"
#include "app/support/memory_calls.h"
#include "fuzz_target.h"
#include "testing/records_fuzz_start.h"

const long kFuzzReplayRuns = 100000;

namespace {

DocumentRecord* g_document = nullptr;

FuzzInput Bytes(const char* text, size_t size) {
    return FuzzInput(text, text + size);
}

Handle Copy(const uint8_t* data, size_t size) {
    Handle h = NewHandle(uint32_t(size));
    if (h && size) std::memcpy(*h, data, size);
    return h;
}

}  // namespace

std::vector<FuzzInput> FuzzSeeds() {
    return {
        // Round(Price;2) * 1,5 marked; every marker kind; cut markers; a
        // related reference whose relationship part runs past it; typed text.
        Bytes("\0\4\x52(\0\2\1\1\0\0\0"
              "2) * 1\0\1"
              "5",
              21),
        Bytes("\0\0\1\0\0\4\0\5\x7B\0\7\2\0\x09", 14),
        Bytes("x\0\2\4\0\x7F\1\1", 8),
        Bytes("a\0\2\xFF", 4),
        Bytes("Sum(a;b) & \"q\"\"\xA6\" + GetSummary(a;b) - not 1,5", 43),
        Bytes("\0", 1),
    };
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartRecordsLayerForFuzz();
    g_document = OpenNewFileForFuzz("C:\\RENDER.QZ3");
    InitFormulaCharTables();
    WriteSeedsIfAsked();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 4096) return 0;
    Handle text = Copy(data, size);
    if (!text) return 0;
    RenderFormulaText(g_document, text, 0x7FFFFFFF);
    DisposeHandle(text);
    text = Copy(data, size);
    Handle code = NewHandle(0);
    int32_t start = 0, end = 0;
    int16_t error = 0;
    CompileFormula(g_document, text, code, nullptr, &start, &end, &error, 7);
    DisposeHandle(code);
    DisposeHandle(text);
    return 0;
}
