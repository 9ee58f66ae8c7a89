// The layouts of a document window as it opens and closes.
#include "app/layout/layout_setup.h"

#include <array>
#include <cstring>

#include "app/files/document_preferences.h"
#include "app/files/documents.h"
#include "app/files/layout_records.h"
#include "app/layout/layout_editing.h"
#include "app/layout/layout_field_index.h"
#include "app/layout/layouts_menu.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/key_paths.h"

using namespace catalog;

namespace {

constexpr KeyPath kShownLast{top::kDocument, document::kCurrentLayout};

// The key the window shows first (256 bytes).
void FirstLayoutKey(DocumentRecord* d, uint8_t* key) {
    DocumentPreferences prefs;
    if (ReadDocumentPreferences(d, &prefs) && prefs.openingLayout[0] != 0 &&
        prefs.openingLayout[0] < prefs.openingLayout.size()) {
        std::memcpy(key, prefs.openingLayout.data(), 1u + prefs.openingLayout[0]);
        return;
    }
    if (SlotGet(d->workingFile, kShownLast.data(), key) && key[0] != 0) return;
    std::memcpy(key, kNoLayoutKey, sizeof kNoLayoutKey);
}

}  // namespace

bool SetUpDocumentLayouts(DocumentRecord* d) {
    CloseCurrentLayout(d);
    // Layouts stored without their field index get one now; a read-only
    // file cannot take it and does not open.
    if (!GiveLayoutsTheirFieldIndexes(d)) return false;
    d->currentLayoutKey.fill(0);
    d->layoutName.fill(0);
    std::array<uint8_t, 256> key{};
    FirstLayoutKey(d, key.data());
    SetCurrentLayoutByName(d, key.data());
    // A stored key that names no layout: the first of the order.
    if (d->currentLayout < 0) SetCurrentLayoutByName(d, kNoLayoutKey);
    if (!d->layoutsMenu) BuildLayoutsMenu(d);
    return true;
}

void CloseWindowLayouts(DocumentRecord* d) {
    const bool ownFile = d->workingFile != slots::kNoSlot && d->workingFile == d->databaseFile &&
                         SlotEntry(d->workingFile).kind != slots::SlotKind::kGuest;
    if (ownFile && !d->readOnly && d->currentLayout >= 0 && d->currentLayoutKey[0] != 0)
        SlotPut(d->workingFile, kShownLast.data(), d->currentLayoutKey.data());
    CloseCurrentLayout(d);
}
