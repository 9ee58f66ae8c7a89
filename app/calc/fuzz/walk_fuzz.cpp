// Fuzz target: the two walks over compiled formula code on arbitrary
// bytes. An input's first byte is the length of the field reference looked
// for (its bytes follow); the rest is the code, in a buffer of exactly its
// size, so a walk that reads past the code's end is caught. A small open
// file answers the field definitions the unstored-check reads.
#include <cstdlib>
#include <vector>

#include "app/calc/formula_code.h"
#include "app/files/documents.h"
#include "app/slots/slots.h"
#include "fuzz_target.h"
#include "testing/records_fuzz_start.h"

const long kFuzzReplayRuns = 200000;

namespace {

DocumentRecord* g_document = nullptr;

FuzzInput Input(std::vector<uint8_t> reference, std::vector<uint8_t> code) {
    FuzzInput in{uint8_t(reference.size())};
    in.insert(in.end(), reference.begin(), reference.end());
    in.insert(in.end(), code.begin(), code.end());
    return in;
}

}  // namespace

std::vector<FuzzInput> FuzzSeeds() {
    return {
        // Sum(A; B), GetSummary(Total; Group), a text holding a reference,
        // a number whose bytes look like opcodes, a related field.
        Input({1, 3}, {10, 7, 1, 3, 7, 1, 4, 91}),
        Input({1, 5}, {48, 7, 1, 5, 7, 1, 6}),
        Input({1, 3}, {5, 3, 7, 1, 3, 0}),
        Input({1, 9}, {6, 7, 1, 9, 7, 1, 9, 0, 0, 7, 1, 2}),
        Input({4, 0, 1, 2, 1}, {8, 5, 0, 1, 2, 1, 1, 9, 2, 87}),
        Input({1, 1}, {5, 200, 'x'}),
    };
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    StartRecordsLayerForFuzz();
    g_document = OpenNewFileForFuzz("C:\\WALK.QZ3");
    WriteSeedsIfAsked();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const size_t referenceLength = std::min<size_t>(data[0], size - 1);
    std::vector<uint8_t> reference(256, 0);
    reference[0] = uint8_t(referenceLength);
    std::copy(data + 1, data + 1 + referenceLength, reference.begin() + 1);
    const uint8_t* rest = data + 1 + referenceLength;
    const size_t codeLength = size - 1 - referenceLength;
    // Exactly the code's bytes: nothing beyond them is readable.
    std::vector<uint8_t> code(rest, rest + codeLength);
    const uint8_t* bytes = code.empty() ? nullptr : code.data();
    FormulaReferencesField(reference.data(), bytes, int32_t(codeLength));
    FormulaForcesUnstored(g_document, bytes, int32_t(codeLength));
    return 0;
}
