// What a file keeps under its sharing-settings key ({2}{25}) for sharing
// through plug-ins: the sharing settings record of the web view set-up
// ({2}{25}{1}), the list of plug-ins through which the file is shared
// ({2}{25}{5}, one key per plug-in name) and the predefined sort fields
// ({2}{25}{10}, a sort order as the Sort dialog keeps it). Rows of
// docs/FILE_FORMAT.md.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "app/slots/catalog_ids.h"
#include "engine/key_path.h"

struct DocumentRecord;

inline constexpr KeyPath kSharingSettingsLevel{catalog::top::kDocument,
                                               catalog::document::kWebSettings};
// Inside that level.
inline constexpr KeyPath kSharingRecordKey{catalog::web_settings::kRecord};
inline constexpr KeyPath kSharingPluginsKey{catalog::web_settings::kPlugins};
inline constexpr KeyPath kPredefinedSortKey{catalog::web_settings::kSortFields};
// A view showing every field rather than a layout's.
inline constexpr KeyPath kAllFieldsViewKey{catalog::kPastLast};

// The sort modes of the web views.
enum : uint8_t { kWebNoSort = 0, kWebUserSort = 1, kWebPredefinedSort = 2 };

// The record: stored as a length byte (21) and 21 bytes: spare, sort mode,
// spare, then the three views' layout keys in 6 bytes each
// (length-prefixed, at most 5 bytes): Table View, Form View, Search.
struct SharingSettings {
    uint8_t sortMode = kWebNoSort;
    std::array<std::array<uint8_t, 6>, 3> layouts{};
};
constexpr uint8_t kSharingSettingsLength = 21;

// The default: no sorting, every view on all fields.
SharingSettings DefaultSharingSettings();
// The stored bytes (22 with the length byte) and back; a value shorter
// than 21 bytes, or naming a key longer than 5 bytes, reads as missing.
std::array<uint8_t, 1 + kSharingSettingsLength> SharingSettingsBytes(const SharingSettings& s);
bool ReadSharingSettings(const uint8_t* value, SharingSettings* out);

// Read from the file's writableFile, else its workingFile, else the
// default; written to the writableFile.
void GetSharingSettings(DocumentRecord* file, SharingSettings* out);
void PutSharingSettings(DocumentRecord* file, const SharingSettings& settings);

// Whether the file is shared through the plug-in of that name (at most 15
// characters are kept): false without the export privilege. A level
// missing in a writableFile other than the workingFile is copied from the
// workingFile first.
bool IsSharedThroughPlugin(DocumentRecord* file, const uint8_t* pluginName);
// Puts or takes the plug-in's key; true when the list changed.
bool SetSharedThroughPlugin(DocumentRecord* file, const uint8_t* pluginName, bool shared);
// Without the export privilege the plug-in list goes from the file's
// databaseFile (the record and the sort fields stay).
void ClearPluginSharingList(DocumentRecord* file);

// The plug-ins' call-back 187: the settings record and the predefined sort
// fields copied from the workingFile into the writableFile (removed there
// when the file has none), then the sort fields copied over the file's sort
// order (deleted when there are none).
void ApplyPredefinedSort(DocumentRecord* file);
