// The sharing-settings key of a file: the web views' record, the plug-ins
// sharing the file and the predefined sort fields.
#include "app/files/sharing_settings.h"

#include <algorithm>
#include <cstring>

#include "app/files/documents.h"
#include "app/files/level_transfer.h"
#include "app/slots/key_paths.h"
#include "app/slots/long_value_slots.h"
#include "app/slots/slots.h"
#include "app/slots/work_slot.h"

namespace {

// Offsets in the stored value (the length byte at 0).
constexpr size_t kSortModeAt = 2, kFirstLayoutAt = 4, kLayoutBytes = 6;
constexpr uint8_t kPluginNameMost = 15;
constexpr KeyPath kSortOrderKey{catalog::top::kSortOrder};

KeyPath Inside(const KeyPath& key) {
    return KeyPath(kSharingSettingsLevel).Add(key.view());
}

// The plug-in's key: its name, at most 15 characters.
KeyPath PluginKey(const uint8_t* name) {
    const uint8_t n = std::min(name[0], kPluginNameMost);
    return Inside(kSharingPluginsKey).Add(std::span<const uint8_t>(name + 1, n));
}

bool MayExport(const DocumentRecord* d) {
    return (d->privileges & kPrivilegeExport) != 0;
}

// The writableFile's level {2}{25}, made where missing (a guest's own
// copy may have neither level), in the slot `level`.
void OpenSharingLevel(DocumentRecord* d, slots::Slot level) {
    SlotOpenLevel(d->writableFile, KeyPath{catalog::top::kDocument}.data(), level);
    SlotOpenLevel(level, KeyPath{catalog::document::kWebSettings}.data(), level);
}

// The workingFile's level or value under the key (inside the sharing
// level) copied into the writableFile, a missing one deleted there. A
// guest's workingFile is on its host: the engine's local copy cannot read
// it, so a level travels through the level transfer and a value is read
// and put.
void CopyLevelToWritable(DocumentRecord* d, const KeyPath& key) {
    WorkSlot level;
    OpenSharingLevel(d, level.slot);
    CopyLevelAcrossSlots(d->workingFile, d->writableFile, key.data());
}
void CopyValueToWritable(DocumentRecord* d, const KeyPath& key) {
    uint8_t value[256] = {};
    if (!SlotGet(d->workingFile, key.data(), value)) {
        SlotDelete(d->writableFile, key.data());
        return;
    }
    WorkSlot level;
    OpenSharingLevel(d, level.slot);
    SlotPut(d->writableFile, key.data(), value);
}

}  // namespace

SharingSettings DefaultSharingSettings() {
    SharingSettings s;
    for (auto& key : s.layouts) key = KeyRoom<6>(kAllFieldsViewKey);
    return s;
}

std::array<uint8_t, 1 + kSharingSettingsLength> SharingSettingsBytes(const SharingSettings& s) {
    std::array<uint8_t, 1 + kSharingSettingsLength> bytes{};
    bytes[0] = kSharingSettingsLength;
    bytes[kSortModeAt] = s.sortMode;
    for (size_t v = 0; v < s.layouts.size(); ++v)
        std::memcpy(&bytes[kFirstLayoutAt + v * kLayoutBytes], s.layouts[v].data(), kLayoutBytes);
    return bytes;
}

bool ReadSharingSettings(const uint8_t* value, SharingSettings* out) {
    if (value[0] < kSharingSettingsLength) return false;
    SharingSettings s;
    s.sortMode = value[kSortModeAt];
    for (size_t v = 0; v < s.layouts.size(); ++v) {
        const uint8_t* key = value + kFirstLayoutAt + v * kLayoutBytes;
        if (key[0] >= kLayoutBytes) return false;
        std::memcpy(s.layouts[v].data(), key, kLayoutBytes);
    }
    *out = s;
    return true;
}

void GetSharingSettings(DocumentRecord* d, SharingSettings* out) {
    const KeyPath key = Inside(kSharingRecordKey);
    uint8_t value[256] = {};
    if ((SlotGet(d->writableFile, key.data(), value) && ReadSharingSettings(value, out)) ||
        (SlotGet(d->workingFile, key.data(), value) && ReadSharingSettings(value, out)))
        return;
    *out = DefaultSharingSettings();
}

void PutSharingSettings(DocumentRecord* d, const SharingSettings& settings) {
    SlotPut(d->writableFile, Inside(kSharingRecordKey).data(),
            SharingSettingsBytes(settings).data());
}

bool IsSharedThroughPlugin(DocumentRecord* d, const uint8_t* name) {
    if (!MayExport(d)) return false;
    const KeyPath level = Inside(kSharingPluginsKey);
    WorkSlot found;
    if (!SlotFindLevel(d->writableFile, level.data(), found.slot) &&
        d->writableFile != d->workingFile)
        CopyLevelToWritable(d, level);
    return SlotKeyExists(d->writableFile, PluginKey(name).data());
}

bool SetSharedThroughPlugin(DocumentRecord* d, const uint8_t* name, bool shared) {
    const KeyPath key = PluginKey(name);
    const bool was = SlotKeyExists(d->writableFile, key.data());
    if (was == shared) return false;
    if (shared) {
        WorkSlot level;
        OpenSharingLevel(d, level.slot);
        SlotOpenLevel(level.slot, kSharingPluginsKey.data(), level.slot);
        const uint8_t empty[1] = {0};
        SlotPut(d->writableFile, key.data(), empty);
    } else {
        SlotDelete(d->writableFile, key.data());
    }
    return true;
}

void ClearPluginSharingList(DocumentRecord* d) {
    if (MayExport(d)) return;
    SlotDelete(d->databaseFile, Inside(kSharingPluginsKey).data());
}

void ApplyPredefinedSort(DocumentRecord* d) {
    const KeyPath record = Inside(kSharingRecordKey), fields = Inside(kPredefinedSortKey);
    if (d->writableFile != d->workingFile) {
        CopyValueToWritable(d, record);
        CopyLevelToWritable(d, fields);
    }
    static_cast<void>(SlotMakeCopyKey(d->writableFile, fields.data(), d->writableFile,
                                      kSortOrderKey.data(), true));
}
