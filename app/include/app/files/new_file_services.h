// What making a new file and copying one ask of the layers above the files
// layer: the window's stored state, the page set-up, the first layout's
// parts, Define Fields, the first record, the document state of a clone
// and the named objects' indexes; the banner's masked bitmap. The commands
// layer installs the answers.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/slots/slots.h"
#include "app/support/installed_services.h"
#include "toolbox/types.h"
#include "win/windows.h"

struct DocumentRecord;

class NewFileServices {
  public:
    virtual ~NewFileServices() = default;
    // The default window settings stored as the file's {2}{6}.
    virtual void StoreDefaultWindowState(slots::Slot file) = 0;
    // The default page set-up record {2}{2}; nothing where no printing
    // layer answers.
    virtual void StoreDefaultPageSetup(slots::Slot) {}
    // The first layout of the new file, current in its window, given its
    // standard parts and written back; nothing where no layout layer
    // answers.
    virtual void LayOutFirstLayout(DocumentRecord*) {}
    // The clean-close marker {2}{4} with the count.
    virtual void StoreRecordCount(slots::Slot file, int32_t count) = 0;
    // Define Fields on the new file (its window painted first).
    virtual void DefineFields(DocumentRecord* document) = 0;
    // The new file's first record, without questions.
    virtual void AddFirstRecord(DocumentRecord* document) = 0;
    // A copy's window settings: the source window's placement with the
    // single-user bit equal to exclusive and the 0x10000000 flag cleared;
    // clone: its second byte cleared too.
    virtual void StoreCopyWindowState(DocumentRecord* source, slots::Slot copy, bool exclusive,
                                      bool clone) = 0;
    // A clone's document state: its first 40 bytes zero, the copies
    // counted, its copy time now; the creation time stays.
    virtual void MarkClonedState(slots::Slot clone) = 0;
    // The named objects' indexes (pictures, file references,
    // relationships, value lists) copied from source to the clone.
    virtual void CopyNameIndexes(slots::Slot source, slots::Slot clone) = 0;
    // The bitmap drawn at the rectangle's top-left in the current port with
    // the transparent colour (0x00BBGGRR) keeping what lies below (the New
    // Database dialog's banner).
    virtual void DrawBitmapMasked(HBITMAP bitmap, const Rect* rect, uint32_t transparent) = 0;
};

inline NewFileServices& NewFileLayer() {
    return InstalledServices<NewFileServices>::Get();
}
inline NewFileServices* InstallNewFileServices(NewFileServices* services) {
    return InstalledServices<NewFileServices>::Install(services);
}
