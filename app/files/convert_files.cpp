// Files of the previous generation: the field-name check, the names of
// the new and the old file (dialog 1511, the save dialog) and the engine's
// block conversion. The record conversion lies above (convert_records.h);
// the open reaches it through ConversionServices.
#include "app/files/convert_files.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <vector>

#include "app/files/documents.h"
#include "app/files/unique_file_names.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/work_slot.h"
#include "app/support/dialog_items.h"
#include "app/support/dialog_manager.h"
#include "app/support/errors.h"
#include "app/support/file_dialogs.h"
#include "app/support/help_contexts.h"
#include "app/support/installed_services.h"
#include "app/support/resource_access.h"
#include "engine/convert.h"
#include "engine/file_layer.h"
#include "engine/key_path.h"
#include "toolbox/memory.h"
#include "win/version.h"

using namespace catalog;

namespace {

constexpr int16_t kConvertDialog = 1511;
constexpr int16_t kOk = 1, kCancel = 2, kRenameBox = 5, kRenameEntry = 6;
constexpr int16_t kSaveHelpContext = 3999;
constexpr int16_t kFileWords = 17, kPromptIndex = 9, kConvertedIndex = 10, kOldIndex = 11;
constexpr int16_t kCancelled = 1;
constexpr int16_t kNoMemory = -108;
// OSOpen's permissions.
constexpr uint8_t kReadWrite = 0, kReadOnly = 1;

// The characters Win32s refuses in a file name, beside 0x00 to 0x20.
constexpr std::string_view kWin32sRefused = "\",/:;<=>[\\]|";

bool IsQxExtension(const uint8_t* last3) {
    return last3[0] == '.' && (last3[1] | 0x20) == 'q' && (last3[2] | 0x20) == 'x';
}

// "x" -> "z3" in the case of the letter it replaces.
void RewriteLastLetter(uint8_t* letter, uint8_t* digit) {
    *letter = std::isupper(*letter) ? 'Z' : 'z';
    *digit = '3';
}

bool Win32sSystem() {
    const DWORD version = GetVersion();
    return (version & 0x80000000u) && (version & 0xFF) < 4;
}

uintptr_t NoHook(void*, uint32_t, uintptr_t) {
    return 0;
}

// The names of both files chosen with the user: the old file open for
// reading (under its new name when renamed) and the new file's location.
struct ChosenNames {
    HANDLE oldFile = nullptr;
    FileSpec newSpec{};
};

// OK in dialog 1511 with the box checked: the old file renamed to the
// entry's text (in its own folder) and opened for reading; proposed
// receives the new file's name. False, after 4002, with nothing changed.
bool RenameOldFile(const FileSpec* spec, OldFileRename* rename, HANDLE* oldFile,
                   uint8_t* proposed) {
    std::array<uint8_t, 256> newName{};
    GetItemText(kRenameEntry, newName.data());
    FileSpec renamed = *spec;
    SetFileSpecName(&renamed, newName.data());
    if (newName[0] == 0 || !IsValidConvertedName(newName.data()) ||
        OSRename(spec, newName.data()) != 0) {
        ReportError(kCannotRenameOldError);
        return false;
    }
    rename->renamed = true;
    rename->renamedTo = renamed;
    if (OSOpen(&renamed, oldFile, kReadOnly) != 0) {
        UndoOldFileRename(rename);
        ReportError(kCannotRenameOldError);
        return false;
    }
    std::memcpy(proposed, FileSpecName(spec), 1u + FileSpecName(spec)[0]);
    ConvertFileExtension(proposed);
    return true;
}

// OK with the box clear: the old file opened for reading under its own
// name, proposed the converted name made unique. False after 4001.
bool KeepOldFile(const FileSpec* spec, HANDLE* oldFile, uint8_t* proposed) {
    FileSpec converted = *spec;
    std::array<uint8_t, 256> name{};
    std::memcpy(name.data(), FileSpecName(spec), 1u + FileSpecName(spec)[0]);
    ConvertFileExtension(name.data());
    SetFileSpecName(&converted, name.data());
    MakeUniqueFileName(&converted, proposed, kFileWords, kConvertedIndex);
    FileSpec old = *spec;
    if (OSOpen(&old, oldFile, kReadOnly) != 0) {
        ReportError(kSameAsOldFileError);
        return false;
    }
    return true;
}

// The save dialog for the new file. 0 with the choice, 1 cancelled (the
// old file closed, the rename undone), or 4001 reported for the old file
// itself (likewise undone: the dialog 1511 stays).
int16_t AskNewFileName(const uint8_t* proposed, OldFileRename* rename, ChosenNames* chosen) {
    std::array<uint8_t, 256> prompt{};
    GetIndexedString(prompt.data(), kFileWords, kPromptIndex);
    PushHelpContext(kSaveHelpContext);
    StandardFileReply reply;
    StdPutFile(prompt.data(), proposed, nullptr, 1, 4, NoHook, &reply, 0);
    PopHelpContext();
    const FileSpec& oldNow = rename->renamed ? rename->renamedTo : rename->original;
    const bool same = reply.good && SameFileSpec(&reply.spec, &oldNow);
    if (!reply.good || same) {
        OSClose(chosen->oldFile);
        chosen->oldFile = nullptr;
        UndoOldFileRename(rename);
        if (same) ReportError(kSameAsOldFileError);
        return same ? kSameAsOldFileError : kCancelled;
    }
    chosen->newSpec = reply.spec;
    return 0;
}

// Dialog 1511 until both names are settled (0) or the user cancels (1).
int16_t ChooseNames(const FileSpec* spec, OldFileRename* rename, ChosenNames* chosen) {
    DialogPtr dialog = OpenDialog(kConvertDialog, 0);
    if (!dialog) return MapSystemError(kNoMemory);
    // The old file may be renamed only when it could be written.
    HANDLE probe = nullptr;
    FileSpec old = *spec;
    const bool writable = OSOpen(&old, &probe, kReadWrite) == 0;
    if (writable) OSClose(probe);
    std::array<uint8_t, 256> oldName{};
    MakeUniqueFileName(spec, oldName.data(), kFileWords, kOldIndex);
    SetItemText(kRenameEntry, oldName.data());
    SetCheckBox(kRenameBox, writable);
    SetEditItemEnabled(kRenameEntry, writable);
    int16_t result = kCancelled;
    for (;;) {
        int16_t hit = 0;
        ModalDialog(dialog, &hit);
        if (hit == kRenameBox) {
            SetEditItemEnabled(kRenameEntry, GetCheckBox(kRenameBox));
            continue;
        }
        if (hit == kCancel) {
            result = kCancelled;
            break;
        }
        if (hit != kOk) continue;
        std::array<uint8_t, 256> proposed{};
        const bool opened = GetCheckBox(kRenameBox)
                                ? RenameOldFile(spec, rename, &chosen->oldFile, proposed.data())
                                : KeepOldFile(spec, &chosen->oldFile, proposed.data());
        if (!opened) continue;
        result = AskNewFileName(proposed.data(), rename, chosen);
        if (result != kSameAsOldFileError) break;
    }
    DisposeDialog(&dialog);
    return result;
}

}  // namespace

// ---- Names ----------------------------------------------------------------------------------

bool ConvertFileExtension(uint8_t* name) {
    const uint8_t n = name[0];
    if (n <= 3 || n == 255 || !IsQxExtension(name + n - 2)) return false;
    RewriteLastLetter(name + n, name + n + 1);
    name[0] = uint8_t(n + 1);
    return true;
}

bool ConvertFileExtensionHandle(Handle name) {
    uint32_t size = 0;
    if (!name || MemGetHandleSize(name, &size) != 0 || size <= 3) return false;
    const auto* text = reinterpret_cast<const uint8_t*>(*name);
    if (!IsQxExtension(text + size - 3)) return false;
    if (MemSetHandleSize(name, size + 1) != 0) return false;
    auto* grown = reinterpret_cast<uint8_t*>(*name);
    RewriteLastLetter(grown + size - 1, grown + size);
    return true;
}

bool IsValidConvertedName(const uint8_t* name, bool win32s) {
    if (!win32s) return true;
    return std::none_of(name + 1, name + 1 + name[0], [](uint8_t c) {
        return c <= 0x20 || kWin32sRefused.find(char(c)) != std::string_view::npos;
    });
}

bool IsValidConvertedName(const uint8_t* name) {
    return IsValidConvertedName(name, Win32sSystem());
}

// ---- The old file --------------------------------------------------------------------------

bool CheckOldFile(slots::Slot file) {
    const KeyPath level{top::kFields, fields::kDefinitions};
    // The keys first: a read inside the level would move the walk.
    std::vector<std::array<uint8_t, kReturnedKeyRoom + 1>> keys;
    {
        WorkSlot walk;
        if (!SlotFindLevel(file, level.data(), walk.slot)) return false;
        std::array<uint8_t, kReturnedKeyRoom + 1> key{};
        while (SlotNextKey(walk.slot, key.data())) keys.push_back(key);
    }
    for (const auto& key : keys) {
        const KeyPath namePath = KeyPath(level).Add(KeyPathView::At(key.data())).Add(field::kName);
        std::array<uint8_t, 2> name{};
        uint16_t length = 0;
        if (!namePath.ok() || !SlotGetSized(file, namePath.data(), name, &length) || length == 0 ||
            name[0] > kMaxConvertedFieldName)
            return true;
    }
    return false;
}

void UndoOldFileRename(OldFileRename* rename) {
    if (!rename->renamed) return;
    if (OSRename(&rename->renamedTo, FileSpecName(&rename->original)) == 0) rename->renamed = false;
}

int16_t ConvertFileBlocks(FileSpec* spec, OldFileRename* rename) {
    *rename = OldFileRename{};
    rename->original = *spec;
    ParamText(FileSpecName(spec), nullptr, nullptr, nullptr);
    ChosenNames chosen;
    if (const int16_t result = ChooseNames(spec, rename, &chosen); result != 0) return result;
    ParamText(FileSpecName(&chosen.newSpec), nullptr, nullptr, nullptr);
    const int16_t engine = HBConvertSmallBlkFile(chosen.oldFile, &chosen.newSpec);
    OSClose(chosen.oldFile);
    if (engine != 0) {
        UndoOldFileRename(rename);
        if (engine == kCancelled) return kCancelled;
        if (engine == kEngineConversionError) return kConversionFailedError;
        SetErrorParams(&chosen.newSpec, engine);
        return MapSystemError(engine);
    }
    // The caller's reference name stays with the location.
    std::memcpy(chosen.newSpec.bytes + file_spec::kRefKey, spec->bytes + file_spec::kRefKey,
                file_spec::kRefKeyMax + 1);
    *spec = chosen.newSpec;
    return 0;
}

int16_t ConvertFileBlocks(FileSpec* spec) {
    OldFileRename rename;
    return ConvertFileBlocks(spec, &rename);
}

// ---- The record conversion ------------------------------------------------------------------

ConversionServices* InstallConversionServices(ConversionServices* services) {
    return InstalledServices<ConversionServices>::Install(services);
}

int16_t ConvertOldFile(DocumentRecord* document, const FileSpec* spec, uint8_t versionKind,
                       const FileSpec* oldSpec) {
    if (!InstalledServices<ConversionServices>::Installed()) return kConversionFailedError;
    return InstalledServices<ConversionServices>::Get().ConvertOldFile(document, spec, versionKind,
                                                                       oldSpec);
}
