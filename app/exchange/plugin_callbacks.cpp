// The plug-ins' call-back table and the value-list entries in it.
#include "app/exchange/plugin_callbacks.h"

#include <array>

#include "app/files/sharing.h"
#include "app/files/sharing_settings.h"
#include "app/records/named_list_walk.h"
#include "app/records/value_list_texts.h"

namespace {

// Holds the table of functions offered to plug-ins, indexed by slot number. InitValueLists fills
// the value-list and named-list slots through the typed helper Set, and GetPluginCallback hands
// entries back in one common pointer type. Slots that nobody has set stay null.
std::array<PluginCallback, kPluginCallbackCount> g_table{};

// Gives OpenValueList the signature the table entry needs by fixing its last argument to true.
int16_t OpenValueListQuietly(DocumentRecord* listDocument, DocumentRecord* targetDocument,
                             const uint8_t* idKey, ValueListReader** reader,
                             const FieldRefRecord* target, uint8_t otherEnabled,
                             uint8_t editEnabled, uint8_t valueFormats) {
    return OpenValueList(listDocument, targetDocument, idKey, reader, target, otherEnabled,
                         editEnabled, valueFormats, true);
}

// Naming Fn at the call makes the compiler check the function against the slot's type before the
// cast discards it. Whoever fetches the entry must cast it back to that same type before calling.
template <typename Fn>
void Set(int16_t slot, Fn entry) {
    SetPluginCallback(slot, reinterpret_cast<PluginCallback>(entry));
}

}  // namespace

void SetPluginCallback(int16_t slot, PluginCallback entry) {
    // The range is tested while the number is still signed, as a negative slot would turn into a
    // huge index. A slot out of range is ignored.
    if (slot >= 0 && slot < kPluginCallbackCount) g_table[size_t(slot)] = entry;
}

PluginCallback GetPluginCallback(int16_t slot) {
    return slot >= 0 && slot < kPluginCallbackCount ? g_table[size_t(slot)] : nullptr;
}

// Running this again puts the same entries back over whatever was set in these slots since.
void InitValueLists() {
    sharing::ReadConfigResource();
    Set<PluginOpenValueListFn>(kCallbackOpenValueList, OpenValueListQuietly);
    Set<PluginCloseValueListFn>(kCallbackCloseValueList, CloseValueList);
    Set<PluginStepValueListFn>(kCallbackStepValueList, StepValueListReader);
    Set<PluginResetValueListFn>(kCallbackResetValueList, ResetValueListReader);
    Set<PluginValueListItemsFn>(kCallbackValueListItems, ValueListItemsText);
    Set<PluginOpenNamedListFn>(kCallbackOpenNamedList, OpenNamedList);
    Set<PluginNextNamedListItemFn>(kCallbackNextNamedListItem, NextNamedListItem);
    Set<PluginCloseNamedListFn>(kCallbackCloseNamedList, CloseNamedList);
    Set<PluginGetNamedListItemFn>(kCallbackGetNamedListItem, GetNamedListItem);
    Set<PluginFindNamedListItemFn>(kCallbackFindNamedListItem, FindNamedListItem);
    Set<PluginApplyPredefinedSortFn>(kCallbackApplyPredefinedSort, ApplyPredefinedSort);
}
