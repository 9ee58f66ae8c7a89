// HBRebuildFile: the steps of the rebuild of a damaged file, its new file,
// the work file that orders the sound leaves, and the progress display.
#include <cstring>

#include "base/block_format.h"
#include "database/header_region.h"
#include "engine/database_file.h"
#include "engine/records.h"
#include "files/host_callbacks.h"
#include "files/journal_file.h"
#include "files/os_paths.h"
#include "files/os_services.h"
#include "rebuild/index_levels.h"
#include "rebuild/rebuild_internal.h"
#include "win/files.h"
#include "win/handles.h"

namespace engine {
namespace {

constexpr int16_t kRecoverDialog = 540;
constexpr uint8_t kBusyKind = 1;
constexpr int16_t kStepList = 517;  // entries 1 to 3: the texts of steps 1 to 3
constexpr int16_t kStepItem = 1;
constexpr int kWorkFileNames = 20;
// The work file's name: the new file's with this added, while it stays
// within a file name's length.
constexpr const char* kWorkSuffix = "-rebuild";
constexpr size_t kLongestWorkName = 63;
constexpr int16_t kNoMemory = -108;
constexpr int16_t kWrongVersion = -2;
constexpr uint8_t kDatabaseVersion[] = {7, 'P', 'r', 'o', ' ', '3', '.', '0'};

// The work file, made in the new file's folder: it is first created
// exclusively, so that a file someone keeps under a temporary name is never
// emptied, and LocalCreate then takes over the empty file this call made.
struct WorkFile {
    FileSpec spec{};
    FileRecord record{};
    uint16_t handle = 0;
    bool made = false;

    // The work file is first named for the new file (its name and
    // "-rebuild"): one left by a rebuild that was killed, and its journal,
    // go before the next rebuild into that name makes its own. Where that
    // name cannot be made, a free NNNNNNNN.tmp is taken.
    Result Make(const FileSpec& newFile) {
        if (const Result error = LocalGetNewId(&handle); !error.ok()) return error;
        spec = newFile;
        const uint8_t* newName = FileSpecName(&newFile);
        const size_t suffix = std::strlen(kWorkSuffix);
        if (newName[0] + suffix <= kLongestWorkName) {
            uint8_t name[256];
            std::memcpy(name, newName, 1u + newName[0]);
            std::memcpy(name + 1 + name[0], kWorkSuffix, suffix);
            name[0] = static_cast<uint8_t>(name[0] + suffix);
            SetFileSpecName(&spec, name);
            if (OSExists(&spec)) OSDelete(&spec);  // its journal too
            if (TryName()) return 0;
        }
        Result result = 1;
        for (int attempt = 0; attempt < kWorkFileNames; ++attempt) {
            uint8_t name[16];
            MakeTempFileName(name, attempt);
            SetFileSpecName(&spec, name);
            if (TryName(&result)) return 0;
        }
        return result;
    }

    bool TryName(Result* result = nullptr) {
        HANDLE f = CreateFileA(FullPath(&spec).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               FILE_ATTRIBUTE_TEMPORARY, nullptr);
        if (f == INVALID_HANDLE_VALUE) return false;  // taken, or the folder refuses files
        CloseHandle(f);
        const Result created = LocalCreate(handle, &spec, &record);
        if (result) *result = created;
        if (created.ok()) {
            made = true;
            return true;
        }
        if (OSExists(&spec)) OSDelete(&spec);  // the empty file made above
        return false;
    }

    ~WorkFile() {
        if (handle) LocalFreeId(handle);
        if (made) OSDelete(&spec);
    }
};

struct Buffer {
    uint8_t* bytes = static_cast<uint8_t*>(NewGlobalBlock(kBlockSize));
    ~Buffer() {
        if (bytes) FreeGlobalBlock(bytes);
    }
};

// What a file's blocks say of its format: whether it begins with this
// format's header region (its copyright line), and the digit of the version
// record block 2 begins with (00 "VEZE" and the digit; 0 when there is
// none). An open goes by that digit, whatever the header stubs' text says.
struct FormatByBlocks {
    bool headerRegion = false;
    uint8_t digit = 0;
};

// `held`: the file's hot journal stays beside it, and the file is read
// through it.
FormatByBlocks ReadFormatByBlocks(FileSpec* damaged, bool held) {
    FormatByBlocks format;
    HANDLE ref = INVALID_HANDLE_VALUE;
    if (OSOpen(damaged, &ref, 1) != 0) return format;
    if (held && ReadThroughJournal(damaged, ref) != 0) {
        OSClose(ref);
        return format;
    }
    uint8_t region[kHeaderRegionSize + 2 * kBlockSize];
    int32_t count = sizeof region;
    const bool read = OSRead(ref, region, &count, 0) == 0;
    OSClose(ref);
    if (!read) return format;
    const uint8_t* leaf = region + BlockOffset(2);
    const uint8_t* entry = leaf + kBlockHeaderSize;
    format.headerRegion = IsHeaderRegion(region);
    if (Get16(leaf) == 0 && Get16(leaf + 10) == 1 && entry[0] == 0 &&
        std::memcmp(entry + 3, "VEZE", 4) == 0)
        format.digit = entry[7];
    return format;
}

// Steps 1 to 3 once the new file is open and the display shown.
Result RebuildInto(HANDLE damaged, HANDLE target, const FileSpec& newFile, ProgressRef progress,
                   uint32_t* lastLeaf) {
    Result result;
    {
        WorkFile work;
        Buffer block;
        result = work.Make(newFile);
        SetProgressText(progress, kStepItem, kStepList, 1);
        if (result.ok() && !block.bytes) result = kNoMemory;
        int32_t kept = 0;
        if (result.ok()) {
            FindReachedLeaves(damaged);
            result = ScanLeafBlocks(work.handle, damaged, progress, &kept);
        }
        if (result.ok()) {
            SetProgressRange(progress, 0, 2 * kept);
            SetProgressText(progress, kStepItem, kStepList, 2);
            result = DropOverlappingLeaves(work.handle, progress);
        }
        if (result.ok())
            result =
                WriteDataLevel(work.handle, damaged, target, block.bytes, progress, kept, lastLeaf);
    }  // the work file is closed and deleted, the buffer freed
    if (!result.ok()) return result;
    SetProgressRange(progress, 0, static_cast<int32_t>(*lastLeaf));
    SetProgressText(progress, kStepItem, kStepList, 3);
    return BuildIndexLevels(target, *lastLeaf, progress, 0, &UpdateProgress);
}

}  // namespace
}  // namespace engine

QX_EXPORT int16_t WINAPI HBRebuildFile(ProgressRef* progress, FileSpec* damaged, FileSpec* newFile,
                                       RebuildCounts* counts) {
    using namespace engine;
    if (!progress || !damaged || !newFile || !counts) return kRecordBadArgument;
    *counts = RebuildCounts{};
    // A session that stopped between flushes left its journal: the file is
    // read as its last flush left it, as an open reads it. One that cannot
    // be put back is not read at all (the version check below would take
    // that failure for damage and go on).
    // A write-protected file's hot journal stays: the file is read through it.
    const int16_t rolled = RollBackJournal(damaged);
    if (rolled != 0 && rolled != kJournalHeld) return rolled;
    const bool held = rolled == kJournalHeld;
    uint8_t version[256];
    // The version is read as an open reads it: block 2's version record
    // saying this format is enough (a flipped byte in the stubs' text does
    // not make the file another version's). Without it, the header's stubs
    // tell; with the stubs damaged too, the header region (recovering such
    // a file is what the rebuild is for).
    const FormatByBlocks format = ReadFormatByBlocks(damaged, held);
    const int16_t check = LocalHBCheck(damaged, version);
    if (format.digit != '3') {
        if (check == -1 && format.headerRegion)
            std::memcpy(version, kDatabaseVersion, sizeof kDatabaseVersion);
        else if (check != 0)
            return check;
        if (!EqualPStrNoCase(version, kDatabaseVersion)) return kWrongVersion;
    }

    HANDLE source = INVALID_HANDLE_VALUE;
    int16_t result = OSOpen(damaged, &source, 0);
    if (result == -45) result = OSOpen(damaged, &source, 1);  // locked: read it all the same
    if (result != 0) return result;
    if (held && ReadThroughJournal(damaged, source) != 0) {
        OSClose(source);
        return -1;
    }
    if ((result = CreateDatabaseFile(newFile)) != 0) {
        OSClose(source);
        return result;
    }
    HANDLE target = INVALID_HANDLE_VALUE;
    if ((result = OSOpen(newFile, &target, 0)) != 0) {
        OSDelete(newFile);
        OSClose(source);
        return result;
    }
    result = OSWrite(target, kOldRootStub, kOldRootStubSize, 0);
    if (result == 0) result = OSWrite(target, kOldLeafStub, kOldLeafStubSize, kOldLeafStubAt);

    uint32_t lastLeaf = 0;
    if (result == 0) {
        Found() = FoundLevels{};
        uint32_t length = 0;
        OSGetEOF(source, &length);
        StartProgress(progress, kBusyKind, kRecoverDialog, 0,
                      static_cast<int32_t>(length / kBlockSize + 1));
        GetProgressWindow(*progress);
        result = RebuildInto(source, target, *newFile, *progress, &lastLeaf).code();
    }
    if (result == 0) {
        counts->kilobytesSalvaged = static_cast<int32_t>(lastLeaf - 1);
        counts->recordsFound = Found().records;
        counts->layoutsFound = Found().layouts;
        counts->scriptsFound = Found().scripts;
    }
    OSClose(target);
    if (result != 0) OSDelete(newFile);
    OSClose(source);
    return result;
}
