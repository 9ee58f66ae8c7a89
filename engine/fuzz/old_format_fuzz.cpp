// Fuzz target: the reader of old small-block files. Any bytes, taken as an
// old file, are converted into a new file; a conversion that succeeds must
// leave a file that opens for writing and reads as a database.
#include <cstdlib>
#include <fstream>

#include "engine/convert.h"
#include "engine/database_file.h"
#include "engine/file_layer.h"
#include "engine/key_path.h"
#include "engine/records.h"
#include "fuzz_support.h"
#include "tree_files.h"

using namespace treefiles;

const long kFuzzReplayRuns = 2000;

std::vector<FuzzInput> FuzzSeeds() {
    const Stream one = {VersionRecord('2'), Open({2}), Value({8}, Text("Pro 3.0")), Close(),
                        Close()};
    const Stream tree = RandomTree(1, 40, '2', 200);
    return {OldFile(CutAt(one, {0})), OldFile(Pack(tree, 502)), OldFile(Pack(tree, 160)),
            OldFile(Pack(RandomTree(2, 6, '2', 40), 90))};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    {
        std::ofstream out(FuzzHostPath("OLD.DB"), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    FileSpec source = FuzzSpec("OLD.DB");
    FileSpec target = FuzzSpec("NEW.DB");
    HANDLE ref;
    if (OSOpen(&source, &ref, 'r') != 0) std::abort();
    const int16_t result = HBConvertSmallBlkFile(ref, &target);
    OSClose(ref);
    if (result == 0) {
        uint16_t handle = 0;
        LocalGetNewId(&handle);
        FileRecord file{};
        if (LocalOpen(handle, &target, &file, 0) != 0) std::abort();
        uint8_t value[256];
        LocalGet(handle, KeyPath{2, 8}.data(), value, nullptr);
        LocalFreeId(handle);
    } else if (OSExists(&target)) {
        std::abort();  // a failed conversion leaves no file
    }
    OSDelete(&target);
    return 0;
}
