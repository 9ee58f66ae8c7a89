// Scripts' names as stored in the file.
#include "app/scripts/script_names.h"

#include "app/files/documents.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/key_paths.h"

bool ReadScriptName(DocumentRecord* d, const uint8_t* scriptKey, uint8_t* name) {
    name[0] = 0;
    if (!d || scriptKey[0] == 0) return false;
    KeyPath path{catalog::top::kScripts, catalog::kind::kItems};
    path.Add(KeyPathView::At(scriptKey)).Add(catalog::script::kName);
    return path.ok() && SlotGet(d->workingFile, path.data(), name);
}
