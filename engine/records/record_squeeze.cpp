// LocalSqueeze: joining half-empty neighbouring leaves.
#include "cache/cache.h"
#include "files/host_callbacks.h"
#include "records/record_calls.h"

namespace engine {
namespace {

bool PollHost(void* ref) {
    return UpdateProgress(static_cast<ProgressRef>(ref), 0);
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
    Call call;
    if (!BeginCall(handle, &call)) return 0;
    if (const int16_t refusal = WriteRefusal(call)) return EndCall(call, refusal), 0;
    return SqueezeFile(call.file);
}
