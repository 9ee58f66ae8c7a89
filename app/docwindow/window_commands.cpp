// The document window's parts of the file commands, least forms.
#include "app/docwindow/window_commands.h"

#include "app/files/documents.h"
#include "app/files/hosting.h"
#include "app/files/level_transfer.h"
#include "app/files/sharing.h"
#include "app/layout/layout_editing.h"
#include "app/records/record_notices.h"
#include "app/slots/catalog_ids.h"
#include "app/support/call_log.h"
#include "engine/key_path.h"

using namespace catalog;

bool SetFileMultiUser(DocumentRecord* d, bool toggle, bool on) {
    const bool single = HasDefinitionAccess(d);
    if (toggle) on = single;
    LogCall(on ? "SetFileMultiUser on" : "SetFileMultiUser off");
    if (on == !single) return false;
    if (!on) {
        // Single user: the guests leave first; the records go on in the
        // file itself.
        AcquireDefinitionAccess(d, true);
        if (!HasDefinitionAccess(d)) return false;
        if (d->recordChangesWaiting) SyncSharedRecords(d);
        d->perUserFile = d->workingFile;
        d->windowFlags |= kWindowFlagSingleUser;
        d->singleUser = 1;
    } else {
        // Multi-user only where this copy may host files.
        if (!sharing::NetworkLoaded()) return false;
        d->perUserFile = d->scratchFile;
        CopyLevelAcrossSlots(d->workingFile, d->perUserFile, KeyPath{top::kAllRecords}.data());
        d->windowFlags &= ~kWindowFlagSingleUser;
        d->singleUser = 0;
        AcquireDefinitionAccess(d, false);
    }
    // The layout is read again through the working slot.
    if (d->layoutName[0]) LoadCurrentLayout(d, d->layoutName.data());
    RefreshLayoutAccess(d, 0);
    return true;
}
