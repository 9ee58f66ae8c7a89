// Value lists as one text, their descriptions, and the quick editor of
// custom values.
#include "app/records/value_list_texts.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "app/files/host_locks.h"
#include "app/records/field_names.h"
#include "app/records/flavor_lists.h"
#include "app/records/named_objects.h"
#include "app/support/dialog_items.h"
#include "app/support/errors.h"
#include "app/support/memory_calls.h"
#include "app/support/pascal_strings.h"
#include "app/support/resource_access.h"

namespace {

// Turns value lists into text and lets the user rewrite a custom list's values. A field's values
// are stepped through the reader under limits of size and count, while custom values are copied
// whole with the special words added. A description gives a head with either field and file names
// or the custom values. The editor takes the host lock before it reads the definition and releases
// it after saving, and each path that got the lock runs down to that release.
constexpr uint8_t kReturn = 13;
constexpr int16_t kWordsList = 11, kOtherWord = 12, kEditWord = 26;
constexpr int16_t kPlaceholderList = 4, kFileMissing = 15, kFieldMissing = 16, kListMissing = 20;
constexpr int16_t kDescriptionList = 14, kCustomHead = 15, kFieldHead = 23, kFromFile = 24;

constexpr int16_t kEditDialog = 5019;
constexpr int16_t kOk = 1, kCancel = 2, kValuesItem = 3;
constexpr uint16_t kMultiLineWithReturns = 3;
constexpr int16_t kLockRefused = 305;

// Empty text gives an empty handle, not null; null means that memory ran out.
Handle HandleOf(const std::string& text) {
    Handle h = NewHandle(uint32_t(text.size()));
    if (h && !text.empty()) std::memcpy(*h, text.data(), text.size());
    return h;
}

// A field's values: the display texts one a line, within the limits.
std::string FieldItems(ValueListReader* r, int32_t* count) {
    std::string text;
    ResetValueListReader(r);
    uint8_t display[256];
    while (StepValueListReader(r, 1, nullptr, nullptr, display, nullptr, nullptr)) {
        // A return inside a value would split it into two lines and put the count out of step.
        PStrReplaceChar(display, kReturn, ' ');
        // The extra 1 is the closing return. The test comes before the append, so an item that
        // does not fit is left out whole.
        if (text.size() + display[0] + 1 > size_t(kItemsTextMax) || *count >= kItemsTextMaxItems)
            break;
        text.append(reinterpret_cast<const char*>(display + 1), display[0]);
        text.push_back(char(kReturn));
        ++*count;
    }
    // The reader ends past the last value even when a limit stopped the loop early.
    SeekValueListReaderToEnd(r);
    return text;
}

// Custom values: the whole text and the special items offered.
std::string CustomItems(const ValueListReader* r, int32_t* count) {
    std::string text;
    if (r->values) text.assign(*r->values, GetHandleSize(r->values));
    const auto add = [&text](int16_t entry) {
        // Custom text may or may not end in a return; one is added only where it is lacking, so no
        // empty line appears before the word.
        if (!text.empty() && text.back() != char(kReturn)) text.push_back(char(kReturn));
        uint8_t word[256];
        GetIndexedString(word, kWordsList, entry);
        text.append(reinterpret_cast<const char*>(word + 1), word[0]);
    };
    if (r->otherEnabled) add(kOtherWord);
    if (r->editEnabled) add(kEditWord);
    // Counts returns, plus one for a last line without its own: "A", return, "B" gives 2, and so
    // does the same text with a closing return. The limit caps the count only, not the text.
    const auto lines = std::count(text.begin(), text.end(), char(kReturn)) +
                       (!text.empty() && text.back() != char(kReturn) ? 1 : 0);
    *count = int32_t(std::min<decltype(lines)>(lines, kItemsTextMaxItems));
    return text;
}

}  // namespace

Handle ValueListItemsText(void*, ValueListReader* reader, int32_t* count) {
    *count = 0;
    if (!reader) return NewHandle(0);
    return HandleOf(ValueListUsesField(reader) ? FieldItems(reader, count)
                                               : CustomItems(reader, count));
}

// Only a custom list yields a handle, which the caller then owns. Null is also the normal result
// for a field's list, so it does not signal an error; the texts tell the cases apart.
Handle DescribeValueList(DocumentRecord* document, const uint8_t* idKey, uint8_t* head,
                         uint8_t* fieldName, uint8_t* fileText) {
    uint8_t definition[kValueListDefinitionSize];
    // A missing list fills only the head; the field name and file text are not written.
    if (!ReadValueListDefinition(document, idKey, definition, true)) {
        GetIndexedString(head, kPlaceholderList, kListMissing);
        return nullptr;
    }
    if (ValueListFlags(definition) & kValuesFromField) {
        GetIndexedString(head, kDescriptionList, kFieldHead);
        if (definition[kSourceFileAt] != 0) {
            // The file text serves as scratch room for the head's addition and is overwritten
            // below.
            GetIndexedString(fileText, kDescriptionList, kFromFile);
            PStrAppend(head, fileText);
        }
        DocumentRecord* source = nullptr;
        if (OpenValueListSource(document, definition, false, false, &source)) {
            // Stays empty when the values come from the list's own file.
            fileText[0] = 0;
            if (source != document) GetFileDisplayName(&source->spec, fileText);
            ObjectDisplayName(source, definition + kValuesFieldAt, fieldName);
        } else {
            // Without the source file the field's name cannot be looked up either, so both get
            // placeholders.
            GetIndexedString(fieldName, kPlaceholderList, kFieldMissing);
            GetIndexedString(fileText, kPlaceholderList, kFileMissing);
        }
        return nullptr;
    }
    Handle values = nullptr;
    if (!ReadValueListValues(document, idKey, &values, true)) return nullptr;
    GetIndexedString(head, kDescriptionList, kCustomHead);
    PStrAppendChar(head, kReturn);
    fieldName[0] = 0;
    fileText[0] = 0;
    return values;
}

void EditValueListDialog(DocumentRecord* document, const uint8_t* idKey) {
    // Only whoever may change the definitions, in a file that takes changes.
    if (document->readOnly || !(document->privileges & kPrivilegeDesign)) return;
    const slots::Slot main = document->workingFile;
    // The key is built from the object kind alone, not from this list's id. The same slot and
    // prefix must be passed to the release.
    const KeyPath prefix = GetNameIndexPrefix(objects::kValueList);
    if (!RequestHostLock(main, prefix.data(), kLockUpdate)) {
        ReportError(kLockRefused);  // the reporter names the lock's holder
        return;
    }
    uint8_t definition[kValueListDefinitionSize];
    Handle values = nullptr;
    DialogPtr dialog = nullptr;
    // A list that is missing, takes its values from a field or has no readable values opens no
    // dialog and goes straight to the release.
    if (ReadValueListDefinition(document, idKey, definition, true) &&
        !(ValueListFlags(definition) & kValuesFromField) &&
        ReadValueListValues(document, idKey, &values, true))
        dialog = OpenDialog(kEditDialog, 0);
    if (dialog) {
        SetEditItemOptions(kValuesItem, kMultiLineWithReturns);
        SetItemTextHandle(kValuesItem, values);
        uint8_t name[256] = {0};
        GetObjectName(document, objects::kValueList, idKey, name, true);
        ParamText(nullptr, name, nullptr, nullptr);
        int16_t item = 0;
        while (item != kOk && item != kCancel) ModalDialog(dialog, &item);
        if (item == kOk) {
            // Stored before the lock goes, so that no other user's edit
            // can come between.
            Handle stored = NewHandle(kValueListDefinitionSize);
            std::memcpy(*stored, definition, kValueListDefinitionSize);
            // Reading the definition swapped its flags word into memory order, so the copy is
            // swapped back before it is stored: bytes 01 00 become 00 01. Without this the next
            // read would see the wrong flags.
            SwapShortInPlace(reinterpret_cast<uint8_t*>(*stored));
            FlavorList list;
            ClearFlavorList(&list);
            AddScrapFlavor(&list, FourChars("VDEF"), reinterpret_cast<uintptr_t>(stored),
                           kFlavorHandle);
            // The text must be taken while the dialog still exists, so the save comes before
            // DisposeDialog.
            AddScrapFlavor(&list, FourChars("LIST"),
                           reinterpret_cast<uintptr_t>(GetItemTextHandle(kValuesItem)),
                           kFlavorHandle);
            PrepareFlavorList(&list);
            // Disposal goes through this copy, so it does not depend on what the save leaves in
            // the list it was handed.
            FlavorList memory = list;
            std::array<uint8_t, objects::kNameRoom> key{};
            // The length byte is copied along with the id, and the copy is cut to the key's room;
            // the rest stays zero.
            std::memcpy(key.data(), idKey, std::min<size_t>(idKey[0] + 1u, key.size()));
            // Given up at the lock question: nothing is stored, and the
            // user hears whose lock it was.
            if (SaveNamedObject(document, objects::kValueList, key.data(), &list, false, true) != 0)
                ReportError(kLockRefused);  // the reporter names the lock's holder
            DisposeFlavorList(&memory);
        }
        DisposeDialog(&dialog);
    }
    // Also reached after a cancel or when no dialog opened; leaving earlier would keep the lock
    // held.
    ReleaseHostLock(main, prefix.data());
    if (values) DisposeHandle(values);
}
