// The call-back table through which plug-ins reach the program: 201 entry
// points, each filled by the code that serves it (none until then). The
// value-list reader's slots are filled by InitValueLists.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

#include "app/records/value_lists.h"

constexpr int16_t kPluginCallbackCount = 201;

// An entry point as the table keeps it; each slot has its own signature.
using PluginCallback = void (*)();
// Out-of-range slots are ignored (set) or empty (get).
void SetPluginCallback(int16_t slot, PluginCallback entry);
PluginCallback GetPluginCallback(int16_t slot);

// The value-list slots and their signatures.
enum : int16_t {
    kCallbackOpenValueList = 140,
    kCallbackCloseValueList = 141,
    kCallbackStepValueList = 142,
    kCallbackResetValueList = 143,
    kCallbackValueListItems = 144,
};
using PluginOpenValueListFn = int16_t (*)(DocumentRecord* listDocument,
                                          DocumentRecord* targetDocument, const uint8_t* idKey,
                                          ValueListReader** reader, const FieldRefRecord* target,
                                          uint8_t otherEnabled, uint8_t editEnabled,
                                          uint8_t valueFormats);
using PluginCloseValueListFn = void (*)(ValueListReader* reader);
using PluginStepValueListFn = bool (*)(ValueListReader* reader, int32_t count, uint8_t* value,
                                       uint8_t* sortKey, uint8_t* display, uint8_t* isOther,
                                       uint8_t* isEdit);
using PluginResetValueListFn = void (*)(ValueListReader* reader);
using PluginValueListItemsFn = Handle (*)(void* unused, ValueListReader* reader, int32_t* count);

// The value-list name slots (records/named_list_walk.h) and their signatures.
enum : int16_t {
    kCallbackOpenNamedList = 182,
    kCallbackNextNamedListItem = 183,
    kCallbackCloseNamedList = 184,
    kCallbackGetNamedListItem = 185,
    kCallbackFindNamedListItem = 188,
};
using PluginOpenNamedListFn = bool (*)(DocumentRecord* document, Handle* walk);
using PluginNextNamedListItemFn = bool (*)(Handle walk, uint8_t* name, uint8_t* key);
using PluginCloseNamedListFn = void (*)(Handle walk);
using PluginGetNamedListItemFn = void (*)(DocumentRecord* document, const uint8_t* key,
                                          uint8_t* name);
using PluginFindNamedListItemFn = bool (*)(DocumentRecord* document, const uint8_t* name,
                                           uint8_t* key);

// The web views' slot: the file's sharing settings and predefined sort
// fields made its own (files/sharing_settings.h: ApplyPredefinedSort, the
// entry the web plug-in also knows as its view settings' refresh).
enum : int16_t { kCallbackApplyPredefinedSort = 187 };
using PluginApplyPredefinedSortFn = void (*)(DocumentRecord* document);

// Reads the configuration resource (sharing.h) and fills slots 140 to 144
// and 182 to 188. A plug-in has nobody to ask for a missing file:
// its opens are quiet (a source file that cannot be opened gives 100).
void InitValueLists();
