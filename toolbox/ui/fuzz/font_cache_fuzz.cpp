// Fuzz target: the font preview cache file as a damaged or hostile file
// leaves it beside the settings. Each input is the whole file: opened for
// writing, its index read, every preview loaded, one entry replaced and
// one stored, and closed. A file whose index was read must read again
// after the changes.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz_target.h"
#include "plat/control.h"
#include "plat/ui.h"
#include "toolbox/font_preview.h"
#include "toolbox/settings.h"
#include "ui/font_cache.h"
#include "win/files.h"
#include "win/modules.h"

const long kFuzzReplayRuns = 8000;

namespace {

using namespace fontcache;

constexpr char kPath[] = "C:\\Orlesk\\Quindoral Pro Fonts.QXF";

// A file of the entries, each block 20 x 12 pixels and, with `withFree`,
// followed by a free block of the same size.
FuzzInput File(std::initializer_list<Entry> entries, bool withFree) {
    constexpr uint32_t kBits = 48;
    FuzzInput out(kHeaderBytes);
    std::vector<Entry> index;
    std::vector<uint32_t> free;
    auto block = [&]() {
        const uint32_t at = uint32_t(out.size());
        out.resize(out.size() + kBlockOverhead + kBits, 0x55);
        return at;
    };
    for (const Entry& e : entries) {
        index.push_back(Entry{e.name, e.kind, block()});
        if (withFree) free.push_back(block());
    }
    const uint32_t terminator = uint32_t(out.size());
    for (int i = 0; i < 4; ++i) out.push_back(0xFF);
    for (const Entry& e : index)
        PutBlockHead(BlockHead{0, kBits, {0, 20, 12, 4, 1, 1}}, out.data() + e.offset);
    for (size_t i = 0; i < free.size(); ++i)
        PutBlockHead(
            BlockHead{i + 1 < free.size() ? free[i + 1] : terminator, kBits, {0, 20, 12, 4, 1, 1}},
            out.data() + free[i]);
    Header h{0, free.empty() ? terminator : free[0], uint32_t(out.size()), uint16_t(index.size())};
    for (const Entry& e : index) {
        out.resize(out.size() + kEntryBytes);
        PutEntry(e, out.data() + out.size() - kEntryBytes);
    }
    PutHeader(h, out.data());
    return out;
}

void Write(const uint8_t* data, size_t size) {
    HANDLE f = CreateFileA(kPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (f == INVALID_HANDLE_VALUE) std::abort();
    DWORD put = 0;
    WriteFile(f, data, DWORD(size), &put, nullptr);
    CloseHandle(f);
}

HLOCAL SmallPreview() {
    BITMAP bm{0, 9, 3, 2, 1, 1, nullptr};
    HLOCAL h = LocalAlloc(LMEM_MOVEABLE | LMEM_DISCARDABLE, sizeof bm + 6);
    auto* p = static_cast<uint8_t*>(LocalLock(h));
    std::memcpy(p, &bm, sizeof bm);
    std::memset(p + sizeof bm, 0xA5, 6);
    LocalUnlock(h);
    return h;
}

}  // namespace

std::vector<FuzzInput> FuzzSeeds() {
    return {
        File({}, false), File({{"Arial", kTrueTypeKind, 0}, {"Courier", kOtherKind, 0}}, false),
        File({{"Face", kTrueTypeKind, 0}, {"Face", kKind8, 0}, {"Other", kOtherKind, 0}}, true)};
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    plat::ResetForTest(MakeFuzzRoot());
    WriteSeedsIfAsked();
    HMODULE resources = LoadLibraryA("QXRSRC.DLL");
    if (!resources || !SetQXToolsResourceInstance(resources)) std::abort();
    CreateDirectoryA("C:\\Orlesk", nullptr);
    ML_WriteOrleskProfileString("Orlesk", "Orlesk Directory", "C:\\Orlesk");
    plat::SetPrinters({});
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 0x40000) return 0;
    Write(data, size);
    ResetCache();
    if (OpenCache(true) != kOpened) return 0;
    if (!LoadIndex()) {
        ResetCache();
        return 0;
    }
    for (int32_t i = 0; i < int32_t(Index().size()); ++i) LoadPreview(i);
    for (const IndexEntry& e : std::vector<IndexEntry>(Index())) {
        void* record = nullptr;
        if (HLOCAL h = GetFontBitmap(e.stored.name.c_str(), &record)) LocalUnlock(h);
    }
    if (!Index().empty()) {
        const std::string name = Index()[0].stored.name;
        if (RemoveEntry(0)) {
            HLOCAL p = SmallPreview();
            if (!StorePreview(name, kTrueTypeKind, p)) LocalFree(p);
        }
    }
    HLOCAL p = SmallPreview();
    if (!StorePreview("Added", kOtherKind, p)) LocalFree(p);
    const bool closed = CloseCache();
    ResetCache();
    // What was read and changed reads again.
    if (closed && (OpenCache(false) != kOpened || !LoadIndex())) {
        std::fprintf(stderr, "the changed file does not read again\n");
        std::abort();
    }
    ResetCache();
    return 0;
}
