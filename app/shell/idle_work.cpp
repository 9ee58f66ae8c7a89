// The idle work: connections polled, pending record changes taken over.
#include "app/shell/idle_work.h"

#include "app/files/documents.h"
#include "app/files/sharing.h"
#include "app/records/record_notices.h"

void RunIdleWork() {
    PollHostConnections(0);
    for (DocumentRecord* d = OpenFileListHead(); d; d = d->next)
        if (d->recordChangesWaiting) SyncSharedRecords(d);
}
