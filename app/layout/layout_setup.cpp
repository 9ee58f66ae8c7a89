// The layout reset of an open.
#include "app/layout/layout_setup.h"

#include "app/files/documents.h"

void SetUpDocumentLayouts(DocumentRecord* d) {
    d->currentLayout = -1;
    d->currentLayoutKey.fill(0);
    d->layoutName.fill(0);
    d->layoutUnsaved = 0;
}
