// LocalSqueeze: joining half-empty neighbouring leaves.
#include "cache/cache.h"
#include "cache/journal.h"
#include "files/host_callbacks.h"
#include "records/record_calls.h"

namespace engine {
namespace {

// A squeeze stops once blocks wait for a journal that cannot be written: it
// would only dirty more blocks that cannot be written.
bool PollHost(void* ref) {
    return !journalsBehind && UpdateProgress(static_cast<ProgressRef>(ref), 0);
}

}  // namespace

int SqueezeFile(FileRecord* file) {
    ProgressRef ref = nullptr;
    StartProgress(&ref, 1, 289, 0, 0);
    SetProgressFileName(ref, file->spec);
    const int freed = tree::SqueezeLeaves(file, PollHost, ref);
    EndProgress(&ref);
    if (freed) NoteChange();
    return freed;
}

}  // namespace engine

QX_EXPORT int32_t WINAPI LocalSqueeze(uint16_t handle) {
    using namespace engine;
    CallScope call(handle);
    if (!call.begun()) return 0;
    if (const Result refusal = WriteRefusal(call); !refusal.ok()) return call.Fail(refusal);
    return SqueezeFile(call.file);
}
