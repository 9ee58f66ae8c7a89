// The layouts pop-up and the switch between layouts.
#include "app/layout/layouts_menu.h"

#include <array>
#include <cstring>

#include "app/files/documents.h"
#include "app/files/layout_records.h"
#include "app/layout/layout_editing.h"
#include "app/layout/layout_queries.h"
#include "app/records/window_services.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/key_paths.h"
#include "app/slots/typed_slots.h"
#include "app/slots/work_slot.h"
#include "app/support/menu_calls.h"
#include "app/support/resource_access.h"

using namespace catalog;

namespace {

using LayoutKey = std::array<uint8_t, 256>;

constexpr uint8_t kPlaceholder[] = {1, 'x'};
constexpr int16_t kLayoutWords = 4, kDefaultName = 3;  // "Layout #"
constexpr uint16_t kHiddenFromMenu = 0x2000;           // a bit of the settings' flags word
constexpr int32_t kMostItems = 0x7FFF;

// 4/kind/the layout: the layout key is the one-segment path the layout
// order holds.
KeyPath LevelPath(uint8_t kindLevel, const uint8_t* layoutKey) {
    KeyPath path{top::kLayouts, kindLevel};
    return path.Add(KeyPathView::At(layoutKey));
}

// The layout key's one segment as a counted key (what the current layout
// is loaded by); false for a key of more or fewer segments.
bool LayoutSegment(const uint8_t* layoutKey, uint8_t* segment) {
    const auto path = KeyPathView::At(layoutKey);
    if (!path || path->segmentCount() != 1 || path->endsEmpty()) return false;
    std::memcpy(segment, layoutKey + 1, size_t(layoutKey[0]));
    return true;
}

// The layout's name: its directory entry's, else its own level's, else the
// default name.
void LayoutMenuName(slots::Slot file, const uint8_t* layoutKey, uint8_t* name) {
    KeyPath directory = LevelPath(kind::kNameIndex, layoutKey);
    KeyPath own = LevelPath(kind::kItems, layoutKey);
    directory.Add(layout_summary::kName);
    own.Add(layout::kName);
    name[0] = 0;
    if (directory.ok() && SlotGet(file, directory.data(), name) && name[0]) return;
    if (own.ok() && SlotGet(file, own.data(), name) && name[0]) return;
    GetIndexedString(name, kLayoutWords, kDefaultName);
}

// Hidden from the menu: marked in the directory entry, or by the flag of
// the layout's own settings record.
bool LayoutHiddenFromMenu(slots::Slot file, const uint8_t* layoutKey) {
    KeyPath mark = LevelPath(kind::kNameIndex, layoutKey);
    mark.Add(layout_summary::kHidden);
    if (mark.ok() && SlotKeyExists(file, mark.data())) return true;
    KeyPath settings = LevelPath(kind::kItems, layoutKey);
    settings.Add(layout::kSetup);
    uint8_t setup[256] = {};
    return settings.ok() && SlotGetWordsRectRecord(file, settings.data(), setup) &&
           ((setup[2] | setup[3] << 8) & kHiddenFromMenu) != 0;
}

}  // namespace

void BuildLayoutsMenu(DocumentRecord* d) {
    if (!d->layoutsMenu) d->layoutsMenu = NewMenu(kLayoutsMenuId, kPlaceholder);
    MenuHandle menu = d->layoutsMenu;
    if (!menu) return;
    int16_t items = CountMItems(menu);
    int16_t n = 0;
    LayoutKey key{};
    uint8_t name[256];
    for (int32_t wanted = 1; wanted <= kMostItems; ++wanted) {
        int16_t position = int16_t(wanted);
        HostQueryLayoutEntry(d, &position, key.data());
        // Beyond the order the host answers with the last layout again.
        if (position != wanted || key[0] == 0 || SameKey(key.data(), kNoLayoutKey)) break;
        n = position;
        if (SameKey(key.data(), d->currentLayoutKey.data())) d->currentLayoutPosition = n;
        if (n > items && M_AppendMenu(menu, kPlaceholder) == noErr) ++items;
        if (n > items) break;
        LayoutMenuName(d->workingFile, key.data(), name);
        SetItem(menu, n, name);
        CheckItem(menu, n, LayoutHiddenFromMenu(d->workingFile, key.data()));
    }
    d->pendingFlags2 = uint8_t(d->pendingFlags2 & ~kPending2LayoutsMenu);
    while (items > n) DelMenuItem(menu, items--);
}

void DisposeLayoutsMenu(DocumentRecord* d) {
    if (d->layoutsMenu) M_DisposeMenu(d->layoutsMenu);
    d->layoutsMenu = nullptr;
}

void SetCurrentLayoutByName(DocumentRecord* d, const uint8_t* layoutKey) {
    LayoutKey key{};
    CopyKey(key, layoutKey);
    const int16_t position = HostQueryLayout(d, key.data());
    // The window keeps keys of at most its room; none such is made here.
    if (position <= 0 || key[0] == 0 || key[0] >= d->currentLayoutKey.size() ||
        SameKey(key.data(), kNoLayoutKey))
        return;
    LayoutKey segment{};
    if (!LayoutSegment(key.data(), segment.data())) return;
    if (d->currentLayout >= 0 && SameKey(key.data(), d->currentLayoutKey.data())) return;
    if (d->currentLayout >= 0 && d->layoutUnsaved) SaveCurrentLayout(d, 0);
    d->layoutUnsaved = 0;
    LoadCurrentLayout(d, segment.data());
    SetKey(d->currentLayoutKey, key.data());
    d->currentLayoutPosition = position;
    RefreshLayoutAccess(d, 0);
    Windows().InvalidateRecordArea(d, 0);
    Windows().InvalidateStatusArea(d);
}
