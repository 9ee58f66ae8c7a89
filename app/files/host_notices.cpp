// The guest's side of the notices a host sends: which open file a notice
// concerns, and the record notices handed to the record layer.
#include <cstring>

#include "app/files/documents.h"
#include "app/files/record_services.h"
#include "app/files/sharing.h"
#include "engine/key_path.h"
#include "slots/slot_internal.h"

namespace sharing {
namespace {

// A notice: the slot word, the kind, a zero byte, then its data (a
// length-prefixed string).
constexpr uint16_t kDataAt = 4;
// The longest record key component whose pending entry is still a key the
// engine takes (63 bytes: catalogue key 200, then the record key).
constexpr uint8_t kRecordComponentMax = 59;

// The open file the notice's slot word names: a guest file on the
// connection whose host slot it is, or with connection 0 (this copy as
// host) the file opened on that slot.
DocumentRecord* FileOfNotice(uint16_t connection, uint16_t word) {
    for (DocumentRecord* d = OpenFileListHead(); d; d = d->next) {
        const slots::FileSlot s = SlotEntry(d->workingFile);
        if (connection == 0 ? slots::internal::HandleWord(d->workingFile) == word &&
                                  s.kind != slots::SlotKind::kGuest
                            : s.kind == slots::SlotKind::kGuest && s.connection == connection &&
                                  s.handle == word)
            return d;
    }
    return nullptr;
}

}  // namespace

void WINAPI HandleHostNotice(uint16_t connection, const uint8_t* notice, uint16_t length) {
    // What a peer sends is read within the length received.
    if (length < kDataAt + 1 || kDataAt + 1u + notice[kDataAt] > length) return;
    const uint8_t kind = notice[2];
    if (kind < kNoticeRecordCreated || kind > kNoticeDeleteEnded) return;
    const std::span<const uint8_t> bytes(notice, length);
    DocumentRecord* d = FileOfNotice(connection, slots::internal::Word(bytes, 0));
    if (!d || !d->windowSetUp) return;
    if (kind == kNoticeDeleteEnded) {
        const uint8_t none[1] = {0};
        RecordLayer().NoteSharedRecordChange(d, kind, none);
        return;
    }
    // The data is the record's key component; notice 4 appends a flag byte.
    const uint8_t* data = notice + kDataAt;
    const uint8_t n = uint8_t(data[0] - (kind == kNoticeRecordEdited ? 1 : 0));
    if (data[0] == 0 || n == 0 || n > kRecordComponentMax) return;
    const KeyPath key{std::span<const uint8_t>(data + 1, n)};
    RecordLayer().NoteSharedRecordChange(d, kind, key.data());
}

}  // namespace sharing
