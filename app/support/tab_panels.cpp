// Tab panels of the real dialogs.
#include "app/support/tab_panels.h"

#include "app/support/memory_calls.h"
#include "app/support/resource_access.h"

namespace {

constexpr uint32_t kPanelType = 0x4C4E4150;  // "PANL" in memory order
// The resource: current tab, base item limit, tab count, names list, then
// per tab a reserved word, the panel template and a 32-bit procedure slot
// (little-endian; the slots are 0 in the file).
constexpr size_t kHeaderSize = 8, kTabSize = 8;

int16_t Word(const uint8_t* p) {
    return int16_t(uint16_t(p[0] | p[1] << 8));
}

}  // namespace

bool CreateTabPanels(int16_t item, TabPanelsHandle* panels, int16_t panelId, int16_t firstTab) {
    *panels = nullptr;
    DialogPtr dialog = GetCurrentDialog();
    Handle resource = GetAppResource(kPanelType, panelId);
    if (!dialog || !resource) return false;
    const size_t size = GetHandleSize(resource);
    const auto* bytes = reinterpret_cast<const uint8_t*>(*resource);
    const int16_t count = size >= kHeaderSize ? Word(bytes + 4) : 0;
    auto* made = new TabPanels;
    made->dialog = dialog;
    made->baseLimit = DialogItemCount(dialog);
    made->current = firstTab;
    const int16_t names = size >= kHeaderSize ? Word(bytes + 6) : 0;
    for (int16_t t = 0; t < count && kHeaderSize + size_t(t + 1) * kTabSize <= size; ++t) {
        TabPanel tab;
        tab.panelTemplate = Word(bytes + kHeaderSize + size_t(t) * kTabSize + 2);
        uint8_t name[256];
        GetIndexedString(name, names, int16_t(t + 1));
        tab.name.assign(reinterpret_cast<const char*>(name + 1), name[0]);
        made->tabs.push_back(tab);
    }
    ReleaseAppResource(resource);
    if (made->tabs.empty()) {
        delete made;
        return false;
    }
    if (firstTab < 0 || size_t(firstTab) >= made->tabs.size()) made->current = 0;
    SetItemValue(item, made->current);
    *panels = made;
    return true;
}

void SetTabPanelProc(int16_t item, TabPanelsHandle panels, int16_t tab, void* reference,
                     TabPanelProc procedure) {
    if (!panels || tab < 0 || size_t(tab) >= panels->tabs.size()) return;
    panels->tabs[size_t(tab)].procedure = procedure;
    if (tab == panels->current) SelectTabPanel(item, panels, tab, reference);
}

bool SelectTabPanel(int16_t item, TabPanelsHandle panels, int16_t tab, void* reference) {
    if (!panels || tab < 0 || size_t(tab) >= panels->tabs.size()) return false;
    DialogPtr dialog = panels->dialog;
    const TabPanel& outgoing = panels->tabs[size_t(panels->current)];
    const TabPanel& incoming = panels->tabs[size_t(tab)];
    const bool keep =
        !incoming.procedure || (tab != panels->current && outgoing.procedure &&
                                outgoing.procedure(dialog, 1, kPanelItem, reference) != 0);
    if (keep) {
        SetItemValue(item, panels->current);
        return false;
    }
    panels->current = tab;
    SetItemValue(item, tab);
    RemoveDialogItemsAbove(dialog, panels->baseLimit);
    AppendDialogItems(dialog, incoming.panelTemplate);
    incoming.procedure(dialog, 0, kPanelBuilt, reference);
    return true;
}

int16_t GetCurrentTab(int16_t item) {
    return GetItemValue(item);
}

void ReleaseTabPanels(TabPanelsHandle* panels) {
    delete *panels;
    *panels = nullptr;
}
