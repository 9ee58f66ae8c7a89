// Scripts' names as stored in the file.
#include "app/scripts/script_names.h"

#include <algorithm>
#include <cstring>

#include "app/files/documents.h"
#include "app/records/named_objects.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/key_paths.h"

// The name is emptied before the checks, so a null document or an empty key still leaves a valid
// empty name.
bool ReadScriptName(DocumentRecord* d, const uint8_t* scriptKey, uint8_t* name) {
    name[0] = 0;
    if (!d || scriptKey[0] == 0) return false;
    KeyPath path{catalog::top::kScripts, catalog::kind::kItems};
    path.Add(KeyPathView::At(scriptKey)).Add(catalog::script::kName);
    return path.ok() && SlotGet(d->workingFile, path.data(), name);
}

std::vector<ScriptListEntry> ListScripts(DocumentRecord* d) {
    std::vector<ScriptListEntry> scripts;
    if (!d) return scripts;
    uint8_t key[256] = {};
    // Objects are numbered from 1, and the first number without a key ends the list.
    for (int32_t n = 1; GetNthObjectKey(d, catalog::top::kScripts, n, key); ++n) {
        ScriptListEntry& entry = scripts.emplace_back();
        // One byte of the room is kept for the length, so a longer key is cut to fit.
        entry.key[0] = std::min<uint8_t>(key[0], uint8_t(entry.key.size() - 1));
        std::memcpy(entry.key.data() + 1, key + 1, entry.key[0]);
        (void)ReadScriptName(d, entry.key.data(), entry.name.data());
    }
    return scripts;
}
