// Level handles: LocalGetPtr, LocalPutPtr, LocalSetPtr, LocalCopyPtr, LocalEqPtr.
#include <cstring>

#include "files/host_callbacks.h"
#include "records/record_calls.h"

namespace engine {
namespace {

using tree::Path;

// Binds b as a level handle on the level of path `level`, its hint before
// the level's first entry at (blk, off). A handle that is already a level
// handle on the file keeps its place in the file's chain and the room of its
// paths (a scan rebinds one handle per record); the state is the same.
void BindLevel(uint16_t b, FileRecord* file, const Path& level, uint32_t blk, uint16_t off) {
    HandleSlot* s = SlotOf(b);
    if (s->file == file && s->state == kHandleLevel) {
        s->levelBlock = blk;
        s->levelOffset = off;
        s->cachedKey[0] = 0;
    } else {
        BindHandle(b, file, kHandleLevel, blk, off);
    }
    HandlePlace& p = PlaceOf(b);
    p.level = level;
    p.hint.assign(level).push_back('\0');
    p.hintInLevel = true;  // the level's path and one (empty) key
    p.parent = 0;
    p.levelPlaced = false;
    p.skipKnown = false;
    const CallScope cb(b);
    HintBefore(cb, p.hint, blk, off);
}

}  // namespace
}  // namespace engine

QX_EXPORT uint8_t WINAPI LocalGetPtr(uint16_t a, const uint8_t* key, uint16_t b) {
    using namespace engine;
    CallScope call(a);
    if (!call.begun()) return 0;
    tree::Path rel;
    if (!ParseKey(key, &rel) || !SlotOf(b)) return call.Fail(kRecordBadArgument);
    const tree::Path abs = call.place->level + rel;
    tree::Found r;
    if (!LevelAtPlace(call.file, abs, &r)) r = FindKey(call, abs);
    if (!r.result.ok()) return call.Fail(MeetDamage(call, kErrGetPtrPath));
    if (!r.found || r.state != kEntrySubLevel) {
        if (r.found)
            HintBefore(call, abs, r.blk, r.off);
        else
            HintStop(call, abs, r);
        return 0;
    }
    FileRecord* file = call.file;
    if (b != a) {
        // Mostly a's hint is on that entry already (a scan's step gave it).
        HintAt(call, abs == call.place->hint ? call.place->hint : abs, r.blk, r.off, r.nextOff,
               kEntrySubLevel);
        KeepCachedKey(call, key);
    }
    BindLevel(b, file, abs, r.blk, r.nextOff);
    if (b != a) {
        // b walks the sub-level a's hint opens: where it meets the close, a
        // learns where the sub-level ends.
        HandlePlace& pb = PlaceOf(b);
        pb.parent = a;
        pb.levelPlaced = true;
        pb.levelStamp = file->treeChanges;
    }
    return 1;
}

QX_EXPORT int16_t WINAPI LocalPutPtr(uint16_t a, const uint8_t* key, uint16_t b) {
    using namespace engine;
    CallScope call(a);
    if (!call.begun()) return kRecordBadArgument;
    tree::Path rel;
    if (!ParseKey(key, &rel) || !SlotOf(b)) return call.End(kRecordBadArgument);
    if (const Result r = PutPath(call, call.place->level + rel, nullptr, 0, true); !r.ok())
        return call.End(r);
    return call.End(LocalSetPtr(a, b));
}

QX_EXPORT int16_t WINAPI LocalSetPtr(uint16_t a, uint16_t b) {
    using namespace engine;
    CallScope call(a);
    if (!call.begun()) return kRecordBadArgument;
    if (!SlotOf(b)) return call.End(kRecordBadArgument);
    if (!PlaceHint(call).ok()) return call.End(MeetDamage(call, kErrSetPtrPath));
    const HandlePlace place = *call.place;
    const HandleSlot slot = *call.slot;
    if (place.hintMode == kHintAt && slot.hintState == kEntrySubLevel) {
        // The sub-level of the entry found or written: b starts inside it.
        BindLevel(b, call.file, place.hint, slot.hintBlock, slot.hintNext);
        return kRecordDone;
    }
    // Any other position: b names the level around it and starts there. A
    // level start just after an entry of a's own level would let a put
    // through b land out of order before that entry.
    BindLevel(b, call.file, tree::ParentOf(place.hint), slot.hintBlock, slot.hintEntry);
    const CallScope cb(b);
    if (place.hintMode == kHintAt)
        HintAt(cb, place.hint, slot.hintBlock, slot.hintEntry, slot.hintNext, slot.hintState);
    else
        HintBefore(cb, place.hint, slot.hintBlock, slot.hintEntry);
    return kRecordDone;
}

QX_EXPORT void WINAPI LocalCopyPtr(uint16_t a, uint16_t b) {
    using namespace engine;
    const CallScope call(a);
    if (!call.begun() || !SlotOf(b) || a == b) return;
    const HandlePlace place = *call.place;
    const HandleSlot slot = *call.slot;
    BindHandle(b, call.file, kHandleLevel, slot.levelBlock, slot.levelOffset);
    CopyHint(slot, SlotOf(b));
    PlaceOf(b) = place;
    PlaceOf(b).lastError = 0;
}

QX_EXPORT uint8_t WINAPI LocalEqPtr(uint16_t a, uint16_t b) {
    using namespace engine;
    const HandleSlot* sa = SlotOf(a);
    const HandleSlot* sb = SlotOf(b);
    if (!sa || !sb || !sa->file || sa->file != sb->file) return 0;
    return PlaceOf(a).level == PlaceOf(b).level ? 1 : 0;
}

QX_EXPORT uint8_t WINAPI LocalLevelPath(uint16_t handle, uint8_t* path) {
    using namespace engine;
    const HandleSlot* s = SlotOf(handle);
    if (!s || !s->file || !path) return 0;
    const std::string& level = PlaceOf(handle).level;
    if (level.size() > 255) return 0;
    path[0] = uint8_t(level.size());
    std::memcpy(path + 1, level.data(), level.size());
    return 1;
}
