// Define Passwords: the entries of {23}{5}{5} with their bits and labels,
// and the dialog that edits them under the lock on key 23.
#include "app/files/define_passwords.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>
#include <vector>

#include "app/files/access_overview.h"
#include "app/files/access_privileges.h"
#include "app/files/define_groups.h"
#include "app/files/host_locks.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/catalog_keys.h"
#include "app/slots/work_slot.h"
#include "app/support/asking_alerts.h"
#include "app/support/call_log.h"
#include "app/support/dialog_item_records.h"
#include "app/support/dialog_items.h"
#include "app/support/dialog_manager.h"
#include "app/support/errors.h"
#include "app/support/list_control.h"
#include "app/support/menu_calls.h"
#include "app/support/resource_access.h"
#include "toolbox/intl_text.h"
#include "toolbox/menus.h"
#include "toolbox/strings.h"

namespace {

namespace pv = catalog::privileges;

// Stores, changes and deletes a file's password entries, and runs the dialog that edits them. An
// entry is a hashed record with privilege bits, plus a label that falls back to a default built
// from the entry's serial number. The dialog holds an update lock for its whole run and raises it
// to exclusive around a single write. Its buttons follow from comparing the typed text and the
// check boxes with the selected row. After changes, leaving requires valid definitions and, unless
// a blank password opens the whole file, proof of a full-access password.
constexpr KeyPath kPasswordsLock{catalog::top::kPrivileges};
constexpr KeyPath kPasswordsBranch{catalog::top::kPrivileges, pv::kPasswords};

// Dialog 24457's items.
enum : int16_t {
    kCreate = 1,
    kDone = 2,
    kChange = 3,
    kDelete = 4,
    kAccess = 5,
    kGroups = 6,
    kList = 7,
    kPassword = 8,
    kWholeFile = 9,
    kBrowse = 10,
    kCommandsPopup = 36,
    kName = 38,
};
constexpr int16_t kCommandsMenu = 10013;
enum : int16_t { kCommandsNormal = 1, kCommandsEditing = 2, kCommandsNone = 3 };
constexpr uint16_t kEditingOnlyBit = 0x0800, kNoCommandsBit = 0x1000;
constexpr uint16_t kBrowseBit = 0x0001, kEditBit = 0x0002;
constexpr int16_t kWordsList = 11, kNoPasswordWord = 5, kPasswordWord = 17;

// The check boxes and the bits they stand for.
struct BoxBit {
    int16_t item;
    uint16_t bit;
};
// Browse has no row here: ReadPrivilegeCheckBoxes adds its bit unconditionally, and its box cannot
// be cleared.
constexpr BoxBit kBoxes[] = {
    {kWholeFile, kPrivilegeFullAccess},
    {12, kEditBit},
    {11, 0x0004},
    {17, 0x0008},
    {13, 0x0020},
    {14, 0x0040},
    {18, 0x0080},
    {16, 0x0100},
    {15, 0x0200},
    {19, 0x0400},
};
constexpr int16_t kCreateBox = 13, kEditBox = 12;
// Items 11 to 19 are the boxes that the whole-file box switches on; each of them has a row in
// kBoxes.
constexpr int16_t kFirstBox = 11, kLastBox = 19;

using Text = std::array<uint8_t, 32>;

// Serves passwords and labels alike. The rest of the array stays zero, and the length byte takes
// one of its 32 places.
Text Cut(const uint8_t* text) {
    Text t{};
    t[0] = std::min(text[0], kPasswordMaxLength);
    std::copy_n(text + 1, t[0], t.begin() + 1);
    return t;
}

// The serial number an entry key holds (its counting order).
uint64_t SerialOf(const EntryKey& entry) {
    // Indexed by key length: the marker bits that the first byte of a key of that length carries.
    static constexpr uint8_t kLead[] = {0, 0x00, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC, 0xFE};
    const size_t length = entry[0];
    if (length == 0 || length > 8) return 0;
    uint64_t value = 0;
    for (size_t i = 1; i <= length; ++i) value = value << 8 | entry[i];
    // Taking the marker off leaves the payload: {2, 0x80, 0x05} gives 0x8005 - 0x8000 = 5.
    value -= uint64_t{kLead[length]} << (8 * (length - 1));
    // Shorter keys come first in the count, so their numbers are added: 128 one-byte keys turn the
    // 5 above into 133.
    for (size_t l = 1; l < length; ++l) value += uint64_t{1} << (7 * l);
    return value;
}

// Writing through a volatile pointer keeps the compiler from dropping the stores to a buffer that
// is not read again.
void Wipe(std::span<uint8_t> bytes) {
    volatile uint8_t* p = bytes.data();
    for (size_t i = 0; i < bytes.size(); ++i) p[i] = 0;
}

bool PutLabel(slots::Slot file, const EntryKey& entry, const uint8_t* label) {
    const Text cut = Cut(label);
    const KeyPath path = EntryPath(ItemLevel::kPasswords, entry, pv::kPasswordLabel);
    return path.ok() && SlotPutSized(file, path.data(), std::span(cut.data() + 1, cut[0]));
}

// The stored record of an entry (length byte first); false when missing.
bool ReadEntryRecord(slots::Slot file, const EntryKey& entry, std::array<uint8_t, 256>* record,
                     uint16_t* length) {
    // The length is checked against the buffer because callers build a span from it, and a span
    // longer than the array would read past its end.
    const KeyPath path = EntryPath(ItemLevel::kPasswords, entry, pv::kPasswordRecord);
    return path.ok() && SlotGetSized(file, path.data(), *record, length) && *length > 0 &&
           *length <= record->size();
}

// Whether the text is the password of an entry other than skip (empty:
// none); one hash per entry.
bool TextIsTaken(DocumentRecord* d, const uint8_t* text, const EntryKey& skip) {
    WorkSlot level;
    // Without a passwords level there is nothing to collide with, so the text counts as free.
    if (!SlotFindLevel(d->workingFile, ItemLevelPath(ItemLevel::kPasswords).data(), level.slot))
        return false;
    // An entry key of length zero means that no entry is skipped, as when a new password is
    // created.
    return IsDuplicatePassword(d->fileKey, level.slot, skip[0] ? skip.data() : nullptr, text);
}

// The check is stored anew after a successful create or change and after a delete, before the
// definitions are announced as written.
void Stored(DocumentRecord* d) {
    StorePasswordCheck(d->workingFile);
    AccessDefinitionsWritten(d);
}

}  // namespace

// A blank password takes its label from the string list; the others are numbered, so the key {2,
// 0x80, 0x05} becomes "Password 133". The label buffer must hold the full string read, since it is
// shortened afterwards.
void DefaultPasswordLabel(const EntryKey& entry, bool blank, uint8_t* label) {
    if (blank) {
        GetIndexedString(label, kWordsList, kNoPasswordWord);
        label[0] = std::min(label[0], kPasswordLabelMax);
        return;
    }
    static const char kWord[] = "Password ";
    std::array<uint8_t, 32> number{};
    // The serial number can exceed 32 bits, so it is capped before the conversion to a signed
    // number.
    NumToString(int32_t(std::min<uint64_t>(SerialOf(entry), 0x7FFFFFFF)), number.data());
    label[0] = uint8_t(sizeof kWord - 1);
    std::memcpy(label + 1, kWord, label[0]);
    // The digits get just the room left after the word, so the label stays within
    // kPasswordLabelMax.
    const uint8_t n = std::min<uint8_t>(number[0], uint8_t(kPasswordLabelMax - label[0]));
    std::memcpy(label + 1 + label[0], number.data() + 1, n);
    label[0] = uint8_t(label[0] + n);
}

namespace {

// The label under path (read through slot), else the default.
void ReadLabelAt(slots::Slot slot, const KeyPath& path, const EntryKey& entry, uint8_t* label) {
    std::array<uint8_t, 256> value{};
    // A missing label and an empty one are treated alike: both lead to the default.
    if (path.ok() && SlotGet(slot, path.data(), value.data()) && value[0] > 0) {
        const Text cut = Cut(value.data());
        std::copy(cut.begin(), cut.begin() + 1 + cut[0], label);
        return;
    }
    DefaultPasswordLabel(entry, false, label);
}

}  // namespace

void ReadPasswordLabel(slots::Slot file, const EntryKey& entry, uint8_t* label) {
    ReadLabelAt(file, EntryPath(ItemLevel::kPasswords, entry, pv::kPasswordLabel), entry, label);
}

// The slot already stands at the passwords level, so the path starts with the entry's own key,
// without its length byte, instead of the full path from the top.
void ReadPasswordLabelInLevel(slots::Slot passwords, const EntryKey& entry, uint8_t* label) {
    KeyPath path;
    path.Add(std::span<const uint8_t>(entry.data() + 1, entry[0])).Add(pv::kPasswordLabel);
    ReadLabelAt(passwords, path, entry, label);
}

// A missing or unreadable record yields 0, which callers cannot tell from an entry without
// privileges.
uint16_t EntryPrivilegeBits(slots::Slot file, const EntryKey& entry) {
    std::array<uint8_t, 256> record{};
    uint16_t length = 0;
    if (!ReadEntryRecord(file, entry, &record, &length)) return 0;
    const auto stored = ParsePasswordRecord(std::span(record.data(), length));
    return stored ? stored->privilegeBits : 0;
}

// The entry is complete only once record, label and group placeholder are written; the checks that
// can refuse it come before the first write. On success the new key is left in entry.
int16_t CreatePasswordEntry(DocumentRecord* d, const uint8_t* text, uint16_t bits,
                            const uint8_t* label, EntryKey* entry) {
    const slots::Slot file = d->workingFile;
    *entry = EntryKey{};
    if (TextIsTaken(d, text, EntryKey{})) return kPasswordsNotCorrect;
    std::array<uint8_t, kHashedRecordBytes> record{};
    if (!BuildPasswordRecord(text, bits, &record, d->fileKey)) return kPrivilegesDamaged;
    WorkSlot branch;
    if (!SlotFindLevel(file, kPasswordsBranch.data(), branch.slot)) return kPrivilegesDamaged;
    std::array<uint8_t, 256> serial{};
    NextSerialNumber(branch.slot, serial.data());
    // Same nesting as for groups: the outer length must be one more than the key's own length, and
    // the key must fit into EntryKey with its length byte.
    if (serial[0] < 2 || serial[1] + 1u != serial[0] || serial[1] >= entry->size())
        return kPrivilegesDamaged;
    std::copy_n(serial.begin() + 1, 1u + serial[1], entry->begin());
    const KeyPath path = EntryPath(ItemLevel::kPasswords, *entry, pv::kPasswordRecord);
    if (!path.ok() || !SlotPutSized(file, path.data(), record)) return kPrivilegesDamaged;
    Text name = label[0] ? Cut(label) : Text{};
    // The default label needs the new key, so it is made after the serial number has been copied.
    if (name[0] == 0) DefaultPasswordLabel(*entry, text[0] == 0, name.data());
    PutLabel(file, *entry, name.data());
    // While the file has groups a new password belongs to none of them.
    if (!LevelEntries(file, ItemLevel::kGroups).empty())
        PutPlaceholder(file, ItemLevel::kPasswords, *entry);
    Stored(d);
    return 0;
}

// Empty text means "leave the password", so this call cannot turn an existing password into a
// blank one. An empty label likewise leaves the stored label alone.
int16_t ChangePasswordEntry(DocumentRecord* d, const EntryKey& entry, const uint8_t* text,
                            uint16_t bits, const uint8_t* label) {
    const slots::Slot file = d->workingFile;
    std::array<uint8_t, 256> stored{};
    uint16_t length = 0;
    // The record must parse even when a new password replaces it, and bytes 2 and 3 are patched
    // below only in a record that passed.
    if (!ReadEntryRecord(file, entry, &stored, &length) ||
        !ParsePasswordRecord(std::span(stored.data(), length)))
        return kPrivilegesDamaged;
    // ReadEntryRecord has already used this same path successfully, so ok() needs no second test.
    const KeyPath path = EntryPath(ItemLevel::kPasswords, entry, pv::kPasswordRecord);
    if (text[0] != 0) {
        // The entry itself is skipped, so typing its present password again is not taken for a
        // duplicate.
        if (TextIsTaken(d, text, entry)) return kPasswordsNotCorrect;
        std::array<uint8_t, kHashedRecordBytes> record{};
        if (!BuildPasswordRecord(text, bits, &record, d->fileKey)) return kPrivilegesDamaged;
        if (!SlotPutSized(file, path.data(), record)) return kPrivilegesDamaged;
    } else {
        // The password stays: the bits lie outside what identifies it.
        stored[2] = uint8_t(bits >> 8), stored[3] = uint8_t(bits);
        if (!SlotPutSized(file, path.data(), std::span(stored.data(), length)))
            return kPrivilegesDamaged;
    }
    if (label[0] != 0) PutLabel(file, entry, label);
    Stored(d);
    return 0;
}

void DeletePasswordEntry(DocumentRecord* d, const EntryKey& entry) {
    const KeyPath path = EntryPath(ItemLevel::kPasswords, entry);
    if (path.ok()) SlotDelete(d->workingFile, path.data());
    Stored(d);
}

// Returns 0 when the file needs no password, 1 when a full-access password exists and must still
// be proved, or the error it has already reported.
int16_t CheckPasswordDefinitions(DocumentRecord* d) {
    const std::vector<EntryKey> entries = LevelEntries(d->workingFile, ItemLevel::kPasswords);
    if (entries.empty()) return 0;
    static const uint8_t kBlank[1] = {0};
    bool fullAccess = false;
    for (const EntryKey& entry : entries) {
        std::array<uint8_t, 256> record{};
        uint16_t length = 0;
        // An entry that cannot be read does not count as a full-access password, so it cannot
        // satisfy the check.
        if (!ReadEntryRecord(d->workingFile, entry, &record, &length)) continue;
        const auto stored = ParsePasswordRecord(std::span(record.data(), length));
        if (!stored || !(stored->privilegeBits & kPrivilegeFullAccess)) continue;
        // A blank password to the whole file admits everyone: as if the
        // file had no passwords.
        if (PasswordMatches(d->fileKey, kBlank, *stored)) return 0;
        // The loop goes on after a match, because a later entry may be the blank full-access one
        // that changes the result to 0.
        fullAccess = true;
    }
    if (fullAccess) return 1;
    ReportError(kNoFullAccessPassword);
    return kNoFullAccessPassword;
}

// With the editing commands chosen and boxes 11 and 12 checked, the result is 0x0800 | 0x0001 |
// 0x0004 | 0x0002 = 0x0807.
uint16_t ReadPrivilegeCheckBoxes() {
    uint16_t bits = 0;
    switch (GetPopupValue(kCommandsPopup)) {
        case kCommandsEditing:
            bits = kEditingOnlyBit;
            break;
        case kCommandsNone:
            bits = kNoCommandsBit;
            break;
        default:
            break;
    }
    // Whole-file access ignores the single boxes but keeps the choice of commands.
    if (GetCheckBox(kWholeFile)) return uint16_t(bits | kNoPasswordsPrivileges);
    bits |= kBrowseBit;
    for (const BoxBit& b : kBoxes)
        if (GetCheckBox(b.item)) bits |= b.bit;
    return bits;
}

// The reverse of ReadPrivilegeCheckBoxes: 0x0807 checks items 11 and 12 and picks the editing
// commands. Should both command bits be set, editing wins.
void ShowPrivilegeCheckBoxes(uint16_t bits) {
    const bool whole = (bits & kPrivilegeFullAccess) != 0;
    for (const BoxBit& b : kBoxes) SetCheckBox(b.item, whole || (bits & b.bit));
    if (whole) SetCheckBox(kBrowse, true);
    SetPopupValue(kCommandsPopup, (bits & kEditingOnlyBit)  ? kCommandsEditing
                                  : (bits & kNoCommandsBit) ? kCommandsNone
                                                            : kCommandsNormal);
}

namespace {

// One run of the dialog.
struct PasswordsRun {
    DocumentRecord* d = nullptr;
    DialogPtr dialog = nullptr;
    ListHandle list = nullptr;
    MenuHandle commands = nullptr;
    // rows[i] and labels[i] belong to row i of the list control and must grow and shrink with it.
    std::vector<EntryKey> rows;
    std::vector<Text> labels;
    int32_t selected = -1;
    // Meaningful only while a row is selected; Enable compares the boxes with it to detect an
    // edit.
    uint16_t selectedBits = 0;
    // Set by a successful create, change or delete; Done then requires MayLeave.
    bool changed = false;
    bool hasGroups = false;
};

Text ItemText(int16_t item) {
    std::array<uint8_t, 256> text{};
    GetItemText(item, text.data());
    const Text cut = Cut(text.data());
    // The item may hold a password, so the large buffer is cleared once the shortened copy exists.
    Wipe(text);
    return cut;
}

bool SameText(const Text& a, const Text& b, bool caseSensitive) {
    return EqualString(a.data(), b.data(), caseSensitive, true);
}

// The first row whose label equals the name ignoring case, -1 for none.
int32_t RowLabelled(const PasswordsRun& r, const Text& name) {
    for (size_t row = 0; row < r.labels.size(); ++row)
        if (SameText(r.labels[row], name, false)) return int32_t(row);
    return -1;
}

void AddRow(PasswordsRun& r, const EntryKey& entry) {
    Text label{};
    ReadPasswordLabel(r.d->workingFile, entry, label.data());
    const int32_t row = int32_t(r.rows.size());
    if (!AddListRows(r.list, row, 1)) return;
    SetListCell(r.list, row, label.data());
    r.rows.push_back(entry);
    r.labels.push_back(label);
}

// The password field is emptied, since the stored record gives no text to show. With row -1 the
// check boxes keep their state, so the next entry created starts from them.
void Select(PasswordsRun& r, int32_t row) {
    static const uint8_t kEmpty[1] = {0};
    SelectListRow(r.list, row, row >= 0 ? 1 : 0);
    ScrollListToSelection(r.list);
    r.selected = row;
    SetItemText(kPassword, kEmpty);
    if (row < 0) {
        SetItemText(kName, kEmpty);
        return;
    }
    SetItemText(kName, r.labels[size_t(row)].data());
    r.selectedBits = EntryPrivilegeBits(r.d->workingFile, r.rows[size_t(row)]);
    ShowPrivilegeCheckBoxes(r.selectedBits);
}

// The enabling and the default button (after every item).
void Enable(PasswordsRun& r) {
    const Text name = ItemText(kName);
    const Text password = ItemText(kPassword);
    // An empty name counts as unique because CreatePasswordEntry then supplies the default label.
    const bool unique = name[0] == 0 || RowLabelled(r, name) < 0;
    const bool selected = r.selected >= 0;
    bool textChanged = password[0] != 0, caseOnly = false;
    if (selected) {
        const Text& label = r.labels[size_t(r.selected)];
        textChanged = textChanged || !SameText(name, label, true);
        // With "Clerk" selected, typing "clerk" finds the row itself, so the name is not unique
        // yet still a valid change of case.
        caseOnly = RowLabelled(r, name) == r.selected && !SameText(name, label, true);
    }
    const bool bitsChanged = selected && ReadPrivilegeCheckBoxes() != r.selectedBits;
    const bool create = unique;
    // New bits or a new password allow Change even when the name belongs to another row; DoChange
    // then leaves the label out.
    const bool change =
        selected && (bitsChanged || (unique && name[0] != 0) || caseOnly || password[0] != 0);
    // Delete is offered only while the fields still show the entry as stored, so half-typed edits
    // are not mistaken for it.
    const bool remove = selected && !textChanged && !bitsChanged;
    SetItemEnabled(kCreate, create);
    SetItemEnabled(kChange, change);
    SetItemEnabled(kDelete, remove);
    SetDefaultButton(create   ? kCreate
                     : change ? kChange
                     : remove ? (r.hasGroups ? kAccess : kGroups)
                              : kDone);
}

void FocusEntry(PasswordsRun& r) {
    SelectEditText(r.dialog, kPassword, 0, 32767);
}

// The pressed button's write under the exclusive lock.
template <typename Write>
int16_t Locked(PasswordsRun& r, Write write) {
    const slots::Slot w = r.d->workingFile;
    // Relies on the update lock taken by DefinePasswordsDialog. The lock drops back before the
    // result is returned, so an error alert does not appear under the exclusive lock.
    LockHostKeyAlt(w, kPasswordsLock.data(), kLockExclusive);
    const int16_t result = write();
    LockHostKeyAlt(w, kPasswordsLock.data(), kLockUpdate);
    return result;
}

void DoCreate(PasswordsRun& r) {
    Text password = ItemText(kPassword);
    const Text name = ItemText(kName);
    const uint16_t bits = ReadPrivilegeCheckBoxes();
    EntryKey entry{};
    const int16_t result = Locked(
        r, [&] { return CreatePasswordEntry(r.d, password.data(), bits, name.data(), &entry); });
    // Cleared before the result is looked at, so the failing path is covered too.
    Wipe(password);
    if (result != 0) {
        ReportError(result);
        return;
    }
    AddRow(r, entry);
    Select(r, int32_t(r.rows.size()) - 1);
    r.changed = true;
}

void DoChange(PasswordsRun& r) {
    Text password = ItemText(kPassword);
    Text name = ItemText(kName);
    // Another entry's label stays its own: this entry keeps its label.
    const int32_t labelled = RowLabelled(r, name);
    // An emptied name makes ChangePasswordEntry skip the label. A match with the selected row
    // passes, which lets a change of case through.
    if (labelled >= 0 && labelled != r.selected) name[0] = 0;
    const uint16_t bits = ReadPrivilegeCheckBoxes();
    const EntryKey entry = r.rows[size_t(r.selected)];
    const int16_t result = Locked(
        r, [&] { return ChangePasswordEntry(r.d, entry, password.data(), bits, name.data()); });
    Wipe(password);
    if (result != 0) {
        ReportError(result);
        return;
    }
    const int32_t row = r.selected;
    // Read back from the file, because the label may have been kept or cut instead of taken as
    // typed.
    ReadPasswordLabel(r.d->workingFile, entry, r.labels[size_t(row)].data());
    SetListCell(r.list, row, r.labels[size_t(row)].data());
    DrawListFocus(r.list);
    Select(r, row);
    r.changed = true;
}

void DoDelete(PasswordsRun& r) {
    uint8_t what[256] = {};
    GetIndexedString(what, kWordsList, kPasswordWord);
    ParamText(what, nullptr, nullptr, nullptr);
    if (!IsShiftDown() && !AlertByCode(3451)) return;
    const int32_t row = r.selected;
    // The entry is deleted while rows still holds its key; the list and both vectors follow.
    Locked(r, [&] {
        DeletePasswordEntry(r.d, r.rows[size_t(row)]);
        return int16_t(0);
    });
    DeleteListRows(r.list, row, 1);
    r.rows.erase(r.rows.begin() + row);
    r.labels.erase(r.labels.begin() + row);
    DrawListFocus(r.list);
    Select(r, -1);
    r.changed = true;
}

// The definitions may be left: valid, and a full-access password proved.
bool MayLeave(PasswordsRun& r) {
    const int16_t check = CheckPasswordDefinitions(r.d);
    if (check == 0) return true;
    // CheckPasswordDefinitions has already reported this error, so the dialog just stays open.
    if (check != 1) return false;
    AccessPrivilegeSet set;
    // The user must enter a password that gives whole-file access, so nobody leaves behind
    // definitions they cannot open themselves.
    if (!EvaluatePassword(r.d, &set, kPrivilegeIndexWhole, false, false, true)) return false;
    ApplyPrivilegeSet(r.d, set);
    // The password is cleared after ApplyPrivilegeSet has had the set.
    Wipe(set.password);
    return true;
}

void OnCheckBox(int16_t item) {
    if (item == kWholeFile) {
        // Clearing the whole-file box leaves the single boxes as they are, ready to be cut down
        // one by one.
        if (GetCheckBox(kWholeFile)) {
            for (int16_t box = kFirstBox; box <= kLastBox; ++box) SetCheckBox(box, true);
            SetPopupValue(kCommandsPopup, kCommandsNormal);
        }
        return;
    }
    if (item == kBrowse) {
        // Clicking Browse checks it again, matching the bit that is added on reading.
        SetCheckBox(kBrowse, true);
        return;
    }
    // Touching a single box ends whole-file access, even when that box has just been checked.
    SetCheckBox(kWholeFile, false);
    // Checking item 13 brings item 12 with it.
    if (item == kCreateBox && GetCheckBox(kCreateBox)) SetCheckBox(kEditBox, true);
}

// On false, whatever was already made stays in r for DefinePasswordsDialog to dispose of.
bool OpenPasswordsDialog(PasswordsRun& r) {
    r.dialog = OpenAccessDialog(r.d, kDefinePasswordsDialog);
    if (!r.dialog) return false;
    SetPasswordItem(kPassword, kPasswordMaxLength);
    SetEditItemLimit(kName, kPasswordLabelMax);
    r.commands = GetMenuResource(kCommandsMenu);
    // The menu is attached before ShowPrivilegeCheckBoxes sets the popup's value.
    if (r.commands) SetItemPopupMenu(kCommandsPopup, 0, kCommandsNormal, r.commands, 1, 0, 1);
    SetCheckBox(kBrowse, true);
    ShowPrivilegeCheckBoxes(kNoPasswordsPrivileges);
    r.list = NewAccessList(r.dialog, kList, 0);
    if (!r.list) return false;
    for (const EntryKey& entry : LevelEntries(r.d->workingFile, ItemLevel::kPasswords))
        AddRow(r, entry);
    Select(r, -1);
    ShowDialog(r.dialog);
    return true;
}

int16_t RunPasswordsDialog(PasswordsRun& r) {
    for (;;) {
        Enable(r);
        int16_t hit = 0;
        ModalDialog(r.dialog, &hit);
        switch (hit) {
            case kList:
                Select(r, SelectedRow(r.list));
                break;
            case kCreate:
                DoCreate(r);
                FocusEntry(r);
                break;
            case kChange:
                DoChange(r);
                FocusEntry(r);
                break;
            case kDelete:
                DoDelete(r);
                FocusEntry(r);
                break;
            case kAccess:
                if (r.selected >= 0)
                    AccessOverviewDialog(r.d, kOverviewPassword, r.rows[size_t(r.selected)].data(),
                                         0);
                else
                    AccessOverviewDialog(r.d, kOverviewNone, nullptr, 0);
                break;
            case kGroups:
                // Going on to the groups needs valid definitions even when nothing was changed in
                // this run.
                if (MayLeave(r)) return kOpenDefineGroups;
                break;
            case kDone:
                // An unchanged run may end without the check or the password prompt.
                if (!r.changed || MayLeave(r)) return kAccessDialogsDone;
                break;
            default:
                // Items 9 to 19 are the check boxes, including the whole-file box and Browse.
                if (hit >= kWholeFile && hit <= kLastBox) OnCheckBox(hit);
                break;
        }
    }
}

}  // namespace

int16_t DefinePasswordsDialog(DocumentRecord* d) {
    const slots::Slot w = d->workingFile;
    // The lock keeps a second editor out for the whole dialog; when it is refused, the user is
    // told and nothing is opened.
    if (!RequestHostLock(w, kPasswordsLock.data(), kLockUpdate)) {
        ReportError(kPasswordsInUse);
        return kAccessDialogsDone;
    }
    {
        WorkSlot level;
        // A file without a passwords level gets one first, because CreatePasswordEntry fails when
        // the branch is missing. The inner block releases the work slot before the dialog runs.
        if (!SlotFindLevel(w, ItemLevelPath(ItemLevel::kPasswords).data(), level.slot))
            GiveEmptyPasswords(w);
    }
    PasswordsRun r;
    r.d = d;
    // Read once per run; it decides whether an untouched selection makes Access or Groups the
    // default button.
    r.hasGroups = !LevelEntries(w, ItemLevel::kGroups).empty();
    int16_t next = kAccessDialogsDone;
    if (OpenPasswordsDialog(r)) next = RunPasswordsDialog(r);
    DisposeListControl(&r.list);
    if (r.dialog) DisposeDialog(&r.dialog);
    if (r.commands) {
        // The menu leaves the menu list before its handle is disposed of, and the dialog whose
        // popup uses it is gone by then.
        DeleteMenu(kCommandsMenu);
        M_DisposeMenu(r.commands);
    }
    // Stored while the lock is still held, on the failed opening as well as after a normal run.
    StorePasswordCheck(w);
    ReleaseHostLock(w, kPasswordsLock.data());
    return next;
}

void RunAccessDefinitionDialogs(DocumentRecord* d, int16_t first) {
    LogCall(first == kOpenDefineGroups ? "RunAccessDefinitionDialogs 1"
                                       : "RunAccessDefinitionDialogs 2");
    int16_t next = first;
    // The dialogs hand over by return code, so one is closed and its lock or access given back
    // before the other opens. A code other than the groups one leads to the passwords dialog.
    while (next != kAccessDialogsDone)
        next = next == kOpenDefineGroups ? DefineGroupsDialog(d) : DefinePasswordsDialog(d);
}
