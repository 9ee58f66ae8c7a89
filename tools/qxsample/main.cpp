// qxsample FOLDER: writes a fixed set of database files into a Linux folder,
// the same bytes on every run, so that two builds of the engine can be
// compared file by file with cmp:
//
//   KEYORDER.DB  20,000 records loaded in key order
//   RANDOM.DB    the same records loaded in a shuffled order
//   HALF.DB      the key-order load, then every second record deleted
//   LONG.DB      20,000 short records, every tenth with a long value
//   INDEX.DB     20,000 records with a text and a number field, both indexed
//   DAMAGED.DB   INDEX.DB with one leaf block overwritten
//   REBUILT.DB   DAMAGED.DB rebuilt
//
// Only the engine's C calls are used, and key paths are built here as plain
// bytes, so that the same source builds against older engine headers.
// Keys are ordinary: none begins FF FF and no sub-level starts with an
// empty key. Random choices come from std::mt19937 with fixed seeds (its
// output is fixed by the standard; no distribution is used).
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "engine/block_cache.h"
#include "engine/database_file.h"
#include "engine/field_defs.h"
#include "engine/file_layer.h"
#include "engine/index_scan.h"
#include "engine/indexes.h"
#include "engine/intl.h"
#include "engine/long_values.h"
#include "engine/rebuild.h"
#include "engine/records.h"
#include "toolbox/memory.h"
#include "toolbox/settings.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

constexpr uint32_t kRecords = 20000;
constexpr int kFields = 10;
constexpr int kCacheKilobytes = 4096;
constexpr size_t kBlockBytes = 1024;
constexpr size_t kHeaderBytes = 2048;  // block n starts at (n + 1) * 1024

std::string g_folder;  // the output folder as a Windows path, ending in a backslash

[[noreturn]] void Fail(const char* what, long code) {
    std::fprintf(stderr, "qxsample: %s: %ld\n", what, code);
    std::exit(1);
}

// A key path: a length byte, then each segment as its length and its bytes.
Bytes Path(std::initializer_list<Bytes> segments) {
    Bytes p(1, 0);
    for (const Bytes& s : segments) {
        p.push_back(uint8_t(s.size()));
        p.insert(p.end(), s.begin(), s.end());
    }
    p[0] = uint8_t(p.size() - 1);
    return p;
}

// A record number as a 4-byte big-endian key.
Bytes RecordKey(uint32_t id) {
    return {uint8_t(id >> 24), uint8_t(id >> 16), uint8_t(id >> 8), uint8_t(id)};
}

// The n-th serial key (n below 2,113,664): 00 .. 7F, 80 00 .. BF FF, C0 00 00 ..
Bytes Serial(uint32_t n) {
    if (n < 0x80) return {uint8_t(n)};
    n -= 0x80;
    if (n < 0x4000) return {uint8_t(0x80 | (n >> 8)), uint8_t(n)};
    n -= 0x4000;
    return {uint8_t(0xC0 | (n >> 16)), uint8_t(n >> 8), uint8_t(n)};
}

// Field values: 8 to 40 letters, fixed by record and field.
std::string FieldValue(uint32_t id, int field) {
    const size_t length = 8 + (id * 7 + uint32_t(field) * 13) % 33;
    std::string v(length, 'a');
    for (size_t i = 0; i < length; ++i) v[i] = char('a' + (id + uint32_t(field) + i) % 26);
    return v;
}

void Put(uint16_t handle, const Bytes& path, const std::string& value) {
    const uint16_t length = uint16_t(value.size());
    const int16_t r =
        LocalPut(handle, path.data(), reinterpret_cast<const uint8_t*>(value.data()), &length);
    if (r != 0) Fail("put", r);
}

// ---- Files ------------------------------------------------------------------

FileSpec SpecOf(const std::string& name) {
    FileSpec s{};
    s.bytes[0] = uint8_t(name.size());
    std::memcpy(s.bytes + 1, name.data(), name.size());
    SetFileSpecKind(&s, kFileSpecLocal);
    if (!SetFileSpecFolder(&s, g_folder)) Fail("folder path too long", 0);
    return s;
}

// A database file created under the name, closed when this goes.
class NewFile {
  public:
    explicit NewFile(const std::string& name) : spec_(SpecOf(name)) {
        LocalGetNewId(&handle_);
        const int16_t r = LocalCreate(handle_, &spec_, &record_);
        if (r != 0) Fail(name.c_str(), r);
    }
    ~NewFile() {
        LocalFlushFile(handle_);
        LocalClose(handle_);
        LocalFreeId(handle_);
    }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    uint16_t handle() const { return handle_; }

  private:
    FileSpec spec_;
    FileRecord record_{};
    uint16_t handle_ = 0;
};

fs::path HostPath(const std::string& name) {
    std::string folder = g_folder.substr(2);  // past "Z:"
    std::replace(folder.begin(), folder.end(), '\\', '/');
    return fs::path(folder) / name;
}

// ---- The samples --------------------------------------------------------------

// Each record a sub-level under its key holding ten fields keyed by field id.
void PutRecord(uint16_t file, uint32_t id) {
    for (int f = 1; f <= kFields; ++f)
        Put(file, Path({RecordKey(id), {uint8_t(f)}}), FieldValue(id, f));
}

std::vector<uint32_t> KeyOrder() {
    std::vector<uint32_t> ids(kRecords);
    for (uint32_t i = 0; i < kRecords; ++i) ids[i] = i;
    return ids;
}

void WriteKeyOrder() {
    NewFile f("KEYORDER.DB");
    for (uint32_t id : KeyOrder()) PutRecord(f.handle(), id);
}

void WriteRandomOrder() {
    std::vector<uint32_t> ids = KeyOrder();
    std::mt19937 random(11);
    for (size_t i = ids.size() - 1; i > 0; --i) std::swap(ids[i], ids[random() % (i + 1)]);
    NewFile f("RANDOM.DB");
    for (uint32_t id : ids) PutRecord(f.handle(), id);
}

void WriteHalf() {
    NewFile f("HALF.DB");
    for (uint32_t id : KeyOrder()) PutRecord(f.handle(), id);
    LocalFlushFile(f.handle());
    for (uint32_t id = 0; id < kRecords; id += 2)
        if (!LocalDelete(f.handle(), Path({RecordKey(id)}).data())) Fail("delete", long(id));
}

// Field 1 short; every tenth record also a field 2 of 500 to 3,499 bytes,
// put through the long-value call (so kept in pieces past 366 bytes).
void WriteLong() {
    constexpr uint32_t kLongest = 3500;
    Handle memory = nullptr;
    if (MemNewHandle(&memory, kLongest, 1) != 0 || !memory) Fail("memory", 0);
    std::mt19937 random(29);
    NewFile f("LONG.DB");
    for (uint32_t id = 0; id < kRecords; ++id) {
        Put(f.handle(), Path({RecordKey(id), {1}}), FieldValue(id, 1));
        if (id % 10 != 0) continue;
        const uint32_t length = 500 + (id * 37) % 3000;
        for (uint32_t i = 0; i < length; ++i) (*memory)[i] = char(random());
        const Bytes key = Path({RecordKey(id), {2}});
        BigValueParams p{};
        p.length = int32_t(length);
        p.key = key.data();
        p.handle = memory;
        p.memoryKind = kBigMemoryHandle;
        p.engineHandle = f.handle();
        const int16_t r = LocalBigPut(&p);
        if (r != 0) Fail("long put", r);
    }
    MemDisposeHandle(memory);
}

// Records 5/R (R a serial from 1), each a text of three to five words drawn
// from 2,000 seven-letter words and a number, listed under 1/13/R; both
// fields indexed, the index built record by record.
void WriteIndexed() {
    constexpr uint8_t kTextField = 1, kNumberField = 2;
    std::mt19937 random(1995);
    std::vector<std::string> words(2000, std::string(7, 'a'));
    for (std::string& w : words)
        for (char& c : w) c = char('a' + random() % 26);

    NewFile f("INDEX.DB");
    const uint16_t h = f.handle();
    IntlFormatRec format{};
    format.length = kIntlFormatLength;
    format.thousandsSeparator = ',';
    format.decimalSeparator = '.';
    format.dateSeparator = '/';
    format.timeSeparator = ':';
    uint8_t formatBytes[kIntlFormatBytes];
    const uint16_t formatLength = uint16_t(WriteIntlFormatRec(&format, formatBytes));
    if (LocalPut(h, Path({{2}, {13}}).data(), formatBytes, &formatLength) != 0) Fail("format", 0);
    for (uint8_t field : {kTextField, kNumberField}) {
        FieldDefSummary s{};
        s.fieldClass = kFieldData;
        s.type = field == kTextField ? kFieldText : kFieldNumber;
        s.indexFlags = kFieldIndexed;
        s.access = 1;
        FD_PutFieldDefinition(h, Path({{field}}).data(), &s);
    }
    for (uint32_t r = 1; r <= kRecords; ++r) {
        std::string text;
        for (uint32_t i = 0, n = 3 + uint32_t(random() % 3); i < n; ++i)
            text += (i ? " " : "") + words[random() % words.size()];
        text[0] = char(text[0] - 'a' + 'A');
        Put(h, Path({{5}, Serial(r), {kTextField}}), text);
        Put(h, Path({{5}, Serial(r), {kNumberField}}), std::to_string(random() % 1000000));
        if (LocalPut(h, Path({{1}, {13}, Serial(r)}).data(), nullptr, nullptr) != 0)
            Fail("record list", long(r));
    }
    LocalFlushFile(h);

    IndexScanContext ctx;
    std::memset(&ctx, 0, sizeof ctx);
    std::vector<uint8_t> value(1 + 1024);
    ctx.value = value.data();
    for (uint32_t r = 1; r <= kRecords; ++r)
        LocalInvert(h, Path({Serial(r)}).data(), nullptr, &ctx);
}

// A progress display that is never shown and never stops.
void WINAPI StartProgress(ProgressRef* out, uint8_t, int16_t, int32_t, int32_t) {
    static int display;
    *out = &display;
}
void WINAPI EndProgress(ProgressRef* ref) {
    *ref = nullptr;
}
uint8_t WINAPI UpdateProgress(ProgressRef, int32_t) {
    return 1;
}
void WINAPI SetProgressRange(ProgressRef, int32_t, int32_t) {}
void WINAPI SetProgressText(ProgressRef, int16_t, int16_t, int16_t) {}
void WINAPI SetProgressParamTexts(ProgressRef, const uint8_t*, const uint8_t*, const uint8_t*,
                                  const uint8_t*) {}
HWND WINAPI ProgressWindow(ProgressRef) {
    return nullptr;
}
const AssistsCallbacks kSilentProgress = {
    nullptr,           &StartProgress,   &EndProgress,           &UpdateProgress,
    &SetProgressRange, &SetProgressText, &SetProgressParamTexts, &ProgressWindow};

// INDEX.DB with the leaf at or after its middle block filled with 0x55
// (which no longer reads as a leaf), then rebuilt.
void WriteRebuilt() {
    std::ifstream in(HostPath("INDEX.DB"), std::ios::binary);
    Bytes file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t blocks = (file.size() - kHeaderBytes) / kBlockBytes;  // blocks 1 .. blocks
    size_t leaf = blocks / 2;
    while (leaf <= blocks && (file[(leaf + 1) * kBlockBytes] | file[(leaf + 1) * kBlockBytes + 1]))
        ++leaf;
    if (leaf > blocks) Fail("no leaf past the middle", long(blocks));
    std::fill_n(file.begin() + long((leaf + 1) * kBlockBytes), kBlockBytes, uint8_t{0x55});
    std::ofstream(HostPath("DAMAGED.DB"), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    std::printf("DAMAGED.DB: leaf block %zu overwritten\n", leaf);

    InitAssistsCallbacks(&kSilentProgress);
    FileSpec damaged = SpecOf("DAMAGED.DB"), rebuilt = SpecOf("REBUILT.DB");
    ProgressRef progress = nullptr;
    RebuildCounts counts{};
    const int16_t r = HBRebuildFile(&progress, &damaged, &rebuilt, &counts);
    InitAssistsCallbacks(nullptr);
    if (r != 0) Fail("rebuild", r);
    std::printf("REBUILT.DB: %d KB of leaves salvaged, %d records\n", int(counts.kilobytesSalvaged),
                int(counts.recordsFound));
}

void WINAPI ReportError(int16_t error, const FileSpec*) {
    Fail("engine error", error);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: qxsample FOLDER\n");
        return 2;
    }
    std::error_code ec;
    fs::create_directories(argv[1], ec);
    const fs::path folder = fs::canonical(argv[1], ec);
    if (ec) Fail("no such folder", 0);
    g_folder = "Z:" + folder.string() + "/";
    std::replace(g_folder.begin(), g_folder.end(), '/', '\\');

    // The C: drive (settings, temporary files) in a folder of its own.
    char cRoot[] = "/tmp/qxsample_XXXXXX";
    if (!mkdtemp(cRoot)) Fail("temporary folder", errno);
    setenv("QX_C_ROOT", cRoot, 1);

    OSInitSupport(&ReportError, nullptr);
    InitAssistsCallbacks(nullptr);
    InitCachePart1();
    ML_WriteOrleskProfileInt("4.0 Preferences", "Cache Size", kCacheKilobytes);
    InitCachePart2();
    InitVEZE(320);
    FD_InitDefinitions();

    WriteKeyOrder();
    WriteRandomOrder();
    WriteHalf();
    WriteLong();
    WriteIndexed();
    WriteRebuilt();

    FD_DisposeDefinitions();
    DisposeVEZE();
    DisposeCache();
    fs::remove_all(cRoot, ec);

    for (const char* name :
         {"KEYORDER.DB", "RANDOM.DB", "HALF.DB", "LONG.DB", "INDEX.DB", "DAMAGED.DB", "REBUILT.DB"})
        std::printf("%-12s %ju bytes\n", name, std::uintmax_t(fs::file_size(HostPath(name), ec)));
    return 0;
}
