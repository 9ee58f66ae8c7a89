// Fuzz target: the sharing settings record as a file stores it (its length
// byte first; the input's first byte is put to the length of what
// follows, as a stored value's is), read from a buffer of exactly those
// bytes. What is accepted names keys that fit their six bytes, and writes
// back to the bytes read (but the spare bytes 1 and 3) and reads again
// as the same settings.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "app/files/sharing_settings.h"
#include "fuzz_target.h"

const long kFuzzReplayRuns = 50000;

namespace {

void Fail(const char* what) {
    std::fprintf(stderr, "sharing settings: %s\n", what);
    std::abort();
}

bool Same(const SharingSettings& a, const SharingSettings& b) {
    return a.sortMode == b.sortMode && a.layouts == b.layouts;
}

}  // namespace

std::vector<FuzzInput> FuzzSeeds() {
    SharingSettings s = DefaultSharingSettings();
    s.sortMode = kWebPredefinedSort;
    s.layouts[1] = {2, 1, 3};
    const auto bytes = SharingSettingsBytes(s);
    FuzzInput longer(bytes.begin(), bytes.end());
    longer.insert(longer.end(), {9, 9, 9});
    return {FuzzInput(bytes.begin(), bytes.end()), longer, {20, 0, 1, 0, 5, 1, 2, 3, 4, 5}};
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    WriteSeedsIfAsked();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > 256) return 0;
    std::unique_ptr<uint8_t[]> value(new uint8_t[size]);
    std::copy_n(data, size, value.get());
    value[0] = uint8_t(size - 1);
    SharingSettings s;
    if (!ReadSharingSettings(value.get(), &s)) return 0;
    for (const auto& key : s.layouts)
        if (key[0] >= key.size()) Fail("a key past its room");
    const auto written = SharingSettingsBytes(s);
    for (size_t i = 1; i < written.size(); ++i)
        if (i != 1 && i != 3 && written[i] != value[i]) Fail("written back otherwise");
    SharingSettings again;
    if (!ReadSharingSettings(written.data(), &again) || !Same(s, again))
        Fail("what was written reads otherwise");
    return 0;
}
