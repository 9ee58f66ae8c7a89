// The font preview cache file: finding, opening, creating and closing it,
// the index in memory, and the blocks of the previews with their free chain.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "toolbox/settings.h"
#include "ui/font_cache.h"
#include "win/errors.h"
#include "win/files.h"
#include "win/gdi_bitmaps.h"
#include "win/modules.h"
#include "win/resources.h"

namespace fontcache {
namespace {

// Keeps font previews in a file of a header, a run of blocks, a terminator and an index, with a
// working copy of header and index in one shared CacheState. OpenCache or CreateCache gives an
// open file, and LoadIndex then reads and checks the index. StorePreview and RemoveEntry write
// blocks at once but change the index in memory, and the CloseCache that brings the open count to
// 0 writes it out. LoadPreview opens and closes the file by itself; loading the index, storing and
// removing need it open already.
constexpr UINT kLongNameId = 15500;   // "Quindoral Pro Fonts.QXF"
constexpr UINT kShortNameId = 15501;  // "QXPRO.QXF"
constexpr size_t kPathMax = 258;      // folder and name together
// The index is read and written in pieces of this size, so 70000 bytes go as 32768, 32768 and
// 4464.
constexpr size_t kIndexPiece = 32 * 1024;

struct CacheState {
    int32_t openCount = 0;
    HANDLE file = INVALID_HANDLE_VALUE;
    std::string path;
    bool writable = false;
    // Tells the last CloseCache that the header and index must be written out.
    bool changed = false;
    bool stateMarked = false;  // state -1 written in this opening
    Header header;
    std::vector<IndexEntry> index;
};

CacheState& State() {
    static CacheState state;
    return state;
}

// ---- File access -----------------------------------------------------------------
bool ReadAt(uint64_t offset, void* out, size_t n) {
    HANDLE f = State().file;
    // With no high part given, SetFilePointer takes a signed 32-bit distance, so an offset above
    // 0x7FFFFFFF would turn negative.
    if (offset > 0x7FFFFFFF || SetFilePointer(f, LONG(offset), nullptr, FILE_BEGIN) == 0xFFFFFFFF)
        return false;
    DWORD got = 0;
    // ReadFile also succeeds at the end of the file with fewer bytes, so the count has to match as
    // well.
    return ReadFile(f, out, DWORD(n), &got, nullptr) && got == n;
}

bool WriteAt(uint64_t offset, const void* in, size_t n) {
    HANDLE f = State().file;
    if (offset > 0x7FFFFFFF || SetFilePointer(f, LONG(offset), nullptr, FILE_BEGIN) == 0xFFFFFFFF)
        return false;
    DWORD put = 0;
    return WriteFile(f, in, DWORD(n), &put, nullptr) && put == n;
}

bool Write32At(uint64_t offset, uint32_t v) {
    // Low byte first: 0x12345678 is stored as 78 56 34 12.
    const uint8_t bytes[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    return WriteAt(offset, bytes, 4);
}

bool WriteHeader() {
    uint8_t bytes[kHeaderBytes];
    PutHeader(State().header, bytes);
    return WriteAt(0, bytes, sizeof bytes);
}

// Before the first change of an opening the file says it is changing, so
// that a crash part way leaves it marked for rebuilding.
bool MarkChanging() {
    CacheState& s = State();
    // Set before the mark is written, so that even after a failed mark the last CloseCache writes
    // header and index again.
    s.changed = true;
    if (s.stateMarked) return true;
    s.header.state = kStateChanging;
    // The flush puts the mark on the disk before any block is touched; without it the system could
    // write the changes first.
    if (!WriteHeader() || !FlushFileBuffers(s.file)) return false;
    s.stateMarked = true;
    return true;
}

// ---- Places ------------------------------------------------------------------------
std::string Text(UINT id) {
    char buf[256];
    const int n = LoadStringA(GetQXToolsResourceInstance(), id, buf, sizeof buf);
    return n > 0 ? std::string(buf, size_t(n)) : std::string();
}

std::string WithoutTrailingSlash(std::string folder) {
    while (!folder.empty() && folder.back() == '\\') folder.pop_back();
    return folder;
}

std::string SettingsFolder() {
    char buf[MAX_PATH];
    return GetOrleskDir(buf) ? WithoutTrailingSlash(buf) : std::string();
}

std::string ProgramFolder() {
    char buf[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
    // A count that fills the buffer means the path was cut off. The empty answer makes Candidates
    // skip this folder.
    if (n == 0 || n >= sizeof buf) return {};
    StripFileName(buf);
    return buf;
}

std::string TemporaryFolder() {
    char buf[MAX_PATH];
    const DWORD n = GetTempPathA(sizeof buf, buf);
    return n > 0 && n < sizeof buf ? WithoutTrailingSlash(buf) : std::string();
}

// The root of the Windows drive, C: when the Windows folder has no letter.
std::string WindowsRoot() {
    char buf[MAX_PATH];
    const UINT n = GetWindowsDirectoryA(buf, sizeof buf);
    if (n >= 2 && buf[1] == ':') return std::string(buf, 2);
    return "C:";
}

// The folders and names tried, in order; empty when the names are missing.
std::vector<std::string> Candidates(const std::vector<std::string>& folders) {
    const std::string longName = Text(kLongNameId), shortName = Text(kShortNameId);
    std::vector<std::string> out;
    // Both names are needed; OpenCache reports the empty list as kNoNames.
    if (longName.empty() || shortName.empty()) return out;
    for (const std::string& folder : folders) {
        if (folder.empty()) continue;
        // Both names are tried in one folder before the next folder, so three folders give up to
        // six paths. Paths that are too long are left out.
        for (const std::string& name : {longName, shortName}) {
            const std::string path = folder + "\\" + name;
            if (path.size() <= kPathMax) out.push_back(path);
        }
    }
    return out;
}

// Tells which errors stop CreateCache's search altogether. A file that already exists is one of
// them, so no second cache is made in a later folder; other errors, such as a missing folder, let
// the search go on.
bool EndsCreation(DWORD error) {
    switch (error) {
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
        case ERROR_WRITE_PROTECT:
            return true;
        default:
            return false;
    }
}

// Drops the count to 0 whatever it was and writes nothing. The path, header and index stay, so
// DeleteCache can still use the path and previews outlive the opening.
void CloseFile() {
    CacheState& s = State();
    if (s.file != INVALID_HANDLE_VALUE) CloseHandle(s.file);
    s.file = INVALID_HANDLE_VALUE;
    s.openCount = 0;
}

void FreePreviews() {
    for (IndexEntry& e : State().index)
        if (e.preview) LocalFree(e.preview), e.preview = nullptr;
}

// The end of the block at the offset (its head, record and bits); false
// when it does not lie whole in the area or cannot be read.
bool BlockEnd(uint32_t at, uint32_t* link, uint64_t* end) {
    const Header& h = State().header;
    // Only the head's first bytes are read; the zeros stand in for the bitmap record, which a free
    // block need not have.
    uint8_t head[kBlockOverhead] = {};
    // The first test uses size 0 because the real size is known only after the head has been read.
    // The last line tests again with that size.
    if (!BlockFits(h, at, 0) || !ReadAt(at, head, kBlockHeadBytes)) return false;
    const BlockHead b = GetBlockHead(head);
    *link = b.link;
    *end = uint64_t(at) + kBlockOverhead + b.size;
    return BlockFits(h, at, b.size);
}

// Every block, free or in use, lies whole in the area and no two overlap,
// and the free chain reaches the terminator through each free block once:
// storing into a free block or appending one must never overwrite another
// block's head or bits.
bool BlocksAreSound() {
    const CacheState& s = State();
    const Header& h = s.header;
    const uint32_t terminator = h.indexOffset - uint32_t(kTerminatorBytes);
    // Each block takes at least kBlockOverhead bytes, so an area ten overheads long holds at most
    // ten blocks. A chain that walks on beyond this bound is going in a circle.
    const uint64_t most = (terminator - kFirstBlock) / kBlockOverhead;
    std::vector<std::pair<uint64_t, uint64_t>> extents;
    uint32_t at = h.firstFree, link = 0;
    uint64_t end = 0;
    for (uint64_t steps = 0; at != terminator; ++steps, at = link) {
        if (steps > most || !BlockEnd(at, &link, &end)) return false;
        extents.emplace_back(at, end);
    }
    for (const IndexEntry& e : s.index) {
        if (!BlockEnd(e.stored.offset, &link, &end)) return false;
        extents.emplace_back(e.stored.offset, end);
    }
    // Once sorted by offset, comparing neighbours is enough. A block from 100 to 180 may be
    // followed by one at 180 but not by one at 160, and a block listed both as free and in use
    // fails because it appears twice.
    std::sort(extents.begin(), extents.end());
    for (size_t i = 1; i < extents.size(); ++i)
        if (extents[i].first < extents[i - 1].second) return false;
    return true;
}

uint64_t FileSize() {
    DWORD high = 0;
    const DWORD low = GetFileSize(State().file, &high);
    return uint64_t(high) << 32 | low;
}

}  // namespace

void ResetCache() {
    // The previews and the file handle must go before the state is replaced, or their handles
    // would be lost. Changes not yet written by CloseCache are dropped.
    FreePreviews();
    CloseFile();
    State() = CacheState{};
}

bool CacheWritable() {
    return State().writable;
}

OpenResult OpenCache(bool write) {
    CacheState& s = State();
    if (s.openCount > 0) {
        // A refusal leaves the count alone, so the caller must not match it with CloseCache. Only
        // kOpened needs a matching close.
        if (write && !s.writable) return kReadOnly;
        ++s.openCount;
        return kOpened;
    }
    const std::vector<std::string> places =
        Candidates({SettingsFolder(), ProgramFolder(), TemporaryFolder()});
    if (places.empty()) return kNoNames;
    for (const std::string& path : places) {
        if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
        HANDLE f = INVALID_HANDLE_VALUE;
        // Writing asks for the file with no sharing, so this fails while another program has it
        // open.
        if (write)
            f = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                            FILE_FLAG_RANDOM_ACCESS, nullptr);
        const bool writable = f != INVALID_HANDLE_VALUE;
        // Opening for reading serves a plain read request, and after a failed write request it
        // tells a read-only file from one that cannot be opened at all.
        if (!writable)
            f = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_FLAG_RANDOM_ACCESS, nullptr);
        if (f == INVALID_HANDLE_VALUE) continue;
        s.file = f;
        // Set before the checks below because DeleteCache takes the path from the state.
        s.path = path;
        if (write && !writable) {
            CloseFile();
            return kReadOnly;
        }
        uint8_t head[kHeaderBytes];
        Header h;
        // A state other than 0 means an earlier writer did not finish, so the file is deleted like
        // one with a bad header.
        if (!ReadAt(0, head, sizeof head) || !GetHeader(head, &h) || h.state != 0) {
            DeleteCache();
            return kMissing;
        }
        // Only the header is refreshed. The index in memory stays as it was until LoadIndex, which
        // lets LoadPreview reopen the file while holding one of its entries.
        s.header = h;
        s.writable = writable;
        s.changed = s.stateMarked = false;
        s.openCount = 1;
        return kOpened;
    }
    return kMissing;
}

bool CloseCache() {
    CacheState& s = State();
    // Closing with nothing open is harmless and counts as success.
    if (s.openCount <= 0) return true;
    if (--s.openCount > 0) return true;
    bool ok = true;
    if (s.changed) {
        Header& h = s.header;
        // Fits in 16 bits because StorePreview refuses to go beyond 65535 entries.
        h.count = uint16_t(s.index.size());
        h.state = 0;
        std::vector<uint8_t> bytes(s.index.size() * kEntryBytes);
        for (size_t i = 0; i < s.index.size(); ++i)
            PutEntry(s.index[i].stored, bytes.data() + i * kEntryBytes);
        const uint64_t end = uint64_t(h.indexOffset) + bytes.size();
        // The file is cut at the new end because the index may have become shorter, and old
        // entries would otherwise trail behind it.
        ok = SetFilePointer(s.file, LONG(end), nullptr, FILE_BEGIN) != 0xFFFFFFFF &&
             SetEndOfFile(s.file) && WriteHeader();
        for (size_t at = 0; ok && at < bytes.size(); at += kIndexPiece)
            ok = WriteAt(h.indexOffset + at, bytes.data() + at,
                         std::min(kIndexPiece, bytes.size() - at));
        ok = ok && FlushFileBuffers(s.file);
        s.changed = s.stateMarked = false;
    }
    CloseFile();
    return ok;
}

// Needs an open file. Every failure leaves the index empty, and even success replaces all entries,
// so preview handles and entry numbers taken earlier no longer hold.
bool LoadIndex() {
    CacheState& s = State();
    FreePreviews();
    s.index.clear();
    uint8_t head[kHeaderBytes];
    Header h;
    if (!ReadAt(0, head, sizeof head) || !GetHeader(head, &h) || !HeaderFits(h, FileSize()))
        return false;
    s.header = h;
    std::vector<uint8_t> bytes(size_t(h.count) * kEntryBytes);
    for (size_t at = 0; at < bytes.size(); at += kIndexPiece)
        if (!ReadAt(h.indexOffset + at, bytes.data() + at,
                    std::min(kIndexPiece, bytes.size() - at)))
            return false;
    for (size_t i = 0; i < h.count; ++i) {
        IndexEntry e{GetEntry(bytes.data() + i * kEntryBytes), nullptr};
        if (!BlockFits(h, e.stored.offset, 0)) return s.index.clear(), false;
        s.index.push_back(std::move(e));
    }
    // Runs after all entries are in, since overlaps can only be judged with every used and free
    // block known.
    if (!BlocksAreSound()) return s.index.clear(), false;
    return true;
}

void DeleteCache() {
    const std::string path = State().path;
    // Windows will not delete a file that is held open without delete sharing. The path stays in
    // the state afterwards.
    CloseFile();
    if (!path.empty()) DeleteFileA(path.c_str());
}

bool CreateCache() {
    CacheState& s = State();
    // An opening still in progress is dropped here without its changes being written.
    CloseFile();
    for (const std::string& path :
         Candidates({SettingsFolder(), ProgramFolder(), WindowsRoot(), TemporaryFolder()})) {
        // CREATE_NEW fails on an existing file instead of emptying it, so a cache already there is
        // never overwritten.
        HANDLE f = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_FLAG_RANDOM_ACCESS, nullptr);
        if (f == INVALID_HANDLE_VALUE) {
            if (EndsCreation(GetLastError())) return false;
            continue;
        }
        s.file = f;
        s.path = path;
        s.openCount = 1;
        s.writable = true;
        s.header = NewFileHeader();
        // Makes the last CloseCache write the finished header even when nothing was stored, and
        // spares MarkChanging a second header write.
        s.changed = s.stateMarked = true;
        FreePreviews();
        s.index.clear();
        // The terminator alone at the first block's place makes an empty block area. If either
        // write fails, the half-made file is deleted.
        if (WriteHeader() && Write32At(kFirstBlock, uint32_t(kTerminator))) return true;
        DeleteCache();
        return false;
    }
    return false;
}

std::string CachePath() {
    return State().path;
}

const std::vector<IndexEntry>& Index() {
    return State().index;
}

int32_t FindEntry(const std::string& name, uint8_t kind) {
    const std::vector<IndexEntry>& index = State().index;
    // The binary search relies on the order StorePreview keeps. It stops at the first entry not
    // below the one sought, which may be the next name, hence the equality test after it.
    auto at = std::lower_bound(index.begin(), index.end(), 0, [&](const IndexEntry& e, int) {
        return CompareEntries(e.stored.name, e.stored.kind, name, kind) < 0;
    });
    if (at == index.end() || CompareEntries(at->stored.name, at->stored.kind, name, kind) != 0)
        return -1;
    return int32_t(at - index.begin());
}

HLOCAL LoadPreview(int32_t entry) {
    CacheState& s = State();
    if (entry < 0 || size_t(entry) >= s.index.size()) return nullptr;
    IndexEntry& e = s.index[size_t(entry)];
    // Windows may discard the memory of an unlocked discardable block while its handle stays
    // valid, so a handle that is not null does not prove the bits are there.
    if (e.preview && !(LocalFlags(e.preview) & LMEM_DISCARDED)) return e.preview;
    // When the file is already open this just raises the count, and the CloseCache below lowers it
    // again.
    if (OpenCache(false) != kOpened) return nullptr;
    uint8_t head[kBlockOverhead];
    BlockHead b;
    bool ok = BlockFits(s.header, e.stored.offset, 0) && ReadAt(e.stored.offset, head, sizeof head);
    if (ok) {
        b = GetBlockHead(head);
        // A free block's link leads to another block or the terminator, so a link other than 0
        // shows that this block is not in use.
        ok = b.link == 0 && BlockFits(s.header, e.stored.offset, b.size) && RecordAgrees(b);
    }
    HLOCAL block = nullptr;
    if (ok) {
        const size_t bytes = sizeof(BITMAP) + b.size;
        // A discarded block gets its memory back under its existing handle; an entry never loaded
        // gets a new block.
        block = e.preview ? LocalReAlloc(e.preview, bytes, LMEM_MOVEABLE)
                          : LocalAlloc(LMEM_MOVEABLE | LMEM_DISCARDABLE, bytes);
        if (block) {
            // Stored before the bits are read, so that the clean-up at the end frees the block if
            // reading fails.
            e.preview = block;
            auto* record = static_cast<uint8_t*>(LocalLock(block));
            BITMAP bm{b.bitmap.type,   b.bitmap.width,     b.bitmap.height, b.bitmap.widthBytes,
                      b.bitmap.planes, b.bitmap.bitsPixel, nullptr};
            std::memcpy(record, &bm, sizeof bm);
            ok = ReadAt(e.stored.offset + kBlockOverhead, record + sizeof bm, b.size);
            LocalUnlock(block);
        }
    }
    CloseCache();
    if (ok && block) return block;
    if (e.preview) LocalFree(e.preview), e.preview = nullptr;
    return nullptr;
}

// Needs the file open for writing. On success the entry owns the handle and will free it; on
// failure it stays with the caller.
bool StorePreview(const std::string& name, uint8_t kind, HLOCAL preview) {
    CacheState& s = State();
    Header& h = s.header;
    const auto* record = static_cast<const uint8_t*>(LocalLock(preview));
    BITMAP bm;
    std::memcpy(&bm, record, sizeof bm);
    BlockHead b;
    b.bitmap = {bm.bmType, bm.bmWidth, bm.bmHeight, bm.bmWidthBytes, bm.bmPlanes, bm.bmBitsPixel};
    // Height times row bytes, multiplied in 64 bits: 100 rows of 16 bytes need 1600.
    b.size = uint32_t(int64_t(bm.bmHeight) * bm.bmWidthBytes);
    bool ok = s.index.size() < 0xFFFF && MarkChanging();
    // First fit on the free chain; the link that led to the block (the
    // header's field, at 0, or a free block's) then leads past it.
    const uint32_t terminator = h.indexOffset - uint32_t(kTerminatorBytes);
    const uint64_t most = (terminator - kFirstBlock) / kBlockOverhead;
    // linkAt follows one step behind at: 0 stands for the header's field, any other value for the
    // free block whose link led here.
    uint32_t linkAt = 0, at = h.firstFree, place = 0, next = 0;
    for (uint64_t steps = 0; ok && at != terminator; ++steps) {
        uint8_t head[kBlockHeadBytes];
        if (steps > most || !BlockFits(h, at, 0) || !ReadAt(at, head, sizeof head)) {
            ok = false;
            break;
        }
        uint8_t full[kBlockOverhead] = {};
        std::memcpy(full, head, sizeof head);
        const BlockHead free = GetBlockHead(full);
        // A larger block is taken whole, not split: a 1600-byte preview put in a 2000-byte block
        // leaves a head that says 1600.
        if (free.size >= b.size && BlockFits(h, at, b.size)) {
            place = at;
            next = free.link;
            break;
        }
        linkAt = at;
        at = free.link;
    }
    auto setLink = [&](uint32_t value) {
        // The header's field changes in memory alone and reaches the file with the next header
        // write; a block's link is written at once.
        if (linkAt == 0) return h.firstFree = value, true;
        return Write32At(linkAt, value);
    };
    // A place of 0 means no free block fitted, as offset 0 belongs to the header.
    if (ok && place) {
        ok = setLink(next);
    } else if (ok) {
        // Appended at the terminator's place; the area grows past it.
        const uint64_t grown = uint64_t(h.indexOffset) + kBlockOverhead + b.size;
        place = terminator;
        // Growing the area may overwrite the start of the index in the file. The index is held in
        // memory and written at its new offset by CloseCache, and the changing mark covers the
        // time between.
        ok = grown <= 0x7FFFFFFF && Write32At(grown - kTerminatorBytes, uint32_t(kTerminator));
        if (ok) h.indexOffset = uint32_t(grown);
        // The chain ended at the old terminator, where the new block now goes, so its last link
        // has to lead to the new one.
        ok = ok && setLink(h.indexOffset - uint32_t(kTerminatorBytes));
    }
    uint8_t head[kBlockOverhead];
    PutBlockHead(b, head);
    ok = ok && WriteAt(place, head, sizeof head) &&
         WriteAt(uint64_t(place) + kBlockOverhead, record + sizeof bm, b.size);
    LocalUnlock(preview);
    if (!ok) return false;
    // The name is cut to leave one byte of its field free.
    IndexEntry e{Entry{name.substr(0, kNameBytes - 1), kind, place}, preview};
    // Inserting after equal entries keeps the index sorted, and FindEntry goes on finding the
    // older of two equal ones.
    auto where = std::upper_bound(
        s.index.begin(), s.index.end(), e, [](const IndexEntry& x, const IndexEntry& y) {
            return CompareEntries(x.stored.name, x.stored.kind, y.stored.name, y.stored.kind) < 0;
        });
    s.index.insert(where, std::move(e));
    return true;
}

bool RemoveEntry(int32_t entry) {
    CacheState& s = State();
    if (entry < 0 || size_t(entry) >= s.index.size()) return false;
    IndexEntry& e = s.index[size_t(entry)];
    // The freed block first takes over the old head of the chain, then becomes the head. With
    // firstFree at 900 and the block at 500, the block links to 900 and firstFree becomes 500.
    if (!MarkChanging() || !Write32At(e.stored.offset, s.header.firstFree)) return false;
    s.header.firstFree = e.stored.offset;
    if (e.preview) LocalFree(e.preview);
    // Later entries move down by one, so entry numbers above this one change.
    s.index.erase(s.index.begin() + entry);
    return true;
}

}  // namespace fontcache
