// What activating a container field does, by what it holds.
#include "app/docwindow/container_activation.h"

#include "app/docwindow/clipboard_targets.h"
#include "app/docwindow/container_kinds.h"
#include "app/docwindow/field_edit_state.h"
#include "app/docwindow/undo_actions.h"
#include "app/files/document_record.h"
#include "app/records/flavor_lists.h"
#include "app/records/named_objects.h"
#include "app/support/errors.h"
#include "app/support/memory_calls.h"
#include "app/support/sound_calls.h"
#include "toolbox/port_coords.h"

using namespace kinds;

namespace {

// The Sound Record dialog's top-left and its recording quality.
constexpr int16_t kRecordCorner = 50;
constexpr int32_t kBestQuality = int32_t(FourChars("betr"));

// The stored value of the active container (none: empty).
StoredValue ActiveValue(DocumentRecord* w) {
    const FieldEditState& s = EditState();
    return StoredValue(ActiveContainerOwner(w), objects::kContainer, s.containerKey.data());
}

}  // namespace

void ActivateContainer(DocumentRecord* w) {
    if (!w) return;
    if (EditState().containerKey[0] == 0) {
        RecordSoundIntoContainer(w);
        return;
    }
    const StoredValue value = ActiveValue(w);
    // A movie plays and an OLE object runs its verb once they can be made.
    if (value.Holds(kMovie.list()) || value.Holds(kEmbedded.list())) return;
    if (value.Holds(kSound.list())) PlayContainerSound(w);
}

void RecordSoundIntoContainer(DocumentRecord* w) {
    if (!SoundCaps().recording || (EditState().flags & kEditReadOnly)) return;
    Handle sound = nullptr;
    if (SndRecord(nullptr, MakePoint(kRecordCorner, kRecordCorner), kBestQuality, &sound) !=
            noErr ||
        !sound) {
        if (sound) DisposeHandle(sound);
        return;
    }
    FlavorList list{};
    ClearFlavorList(&list);
    if (!AddScrapFlavor(&list, kSound.list(), reinterpret_cast<uint64_t>(sound), kFlavorHandle)) {
        DisposeHandle(sound);
        return;
    }
    ReportError(StoreFlavoursInContainer(w, &list, UndoByte(UndoKind::kPaste)));
    DisposeFlavorList(&list);
}

void PlayContainerSound(DocumentRecord* w) {
    const StoredValue value = ActiveValue(w);
    const uint64_t sound = FindFlavor(value.list(), kSound.list());
    if (sound) (void)SndPlay(nullptr, reinterpret_cast<Handle>(sound), false);
}
