// A script's stored steps and the scripts' lists, least form.
#include "app/scripts/step_store.h"

#include <algorithm>

#include "app/slots/catalog_ids.h"
#include "app/slots/key_paths.h"
#include "app/slots/work_slot.h"
#include "app/support/pascal_strings.h"

using namespace catalog;

// Writes a script's steps, their option records and the script's place in the lists, each under a
// key path grown from the script's own path or from the scripts' top level. ScriptStepBytes lays a
// step out as one length-prefixed entry, and PutScriptStep stores it. The storing functions check
// their keys with ok() before they write and report a refusal as false.
std::vector<uint8_t> ScriptStepBytes(const ScriptStepRecord& step) {
    const bool high = (step.flags & kStepDataHighFlags) != 0;
    const bool named = (step.flags & kStepFileFlag) != 0;
    const size_t dataAt = high ? kStepHighDataAt : kStepDataAt;
    // The reference's name owns the bytes from 22 on.
    if (named && (high || kStepDataAt + step.data.size() > kStepReferenceAt)) return {};
    size_t size = dataAt + step.data.size();
    // The name stands at its fixed offset whatever the data's length, and the gap before it stays
    // zero. With the offset 22, a 5-letter name makes 22 + 1 + 5 = 28 bytes, and byte 0 then holds
    // 27.
    if (named) size = std::max(size, kStepReferenceAt + 1 + step.referenceName[0]);
    // Byte 0 can count at most 255 bytes after itself. The empty result is what makes
    // PutScriptStep refuse the step.
    if (size > 256) return {};
    std::vector<uint8_t> bytes(size, 0);
    bytes[0] = uint8_t(size - 1);
    bytes[1] = step.code;
    // The flags are stored high byte first: 0x2002 becomes 0, 0, 0x20, 2.
    for (int i = 0; i < 4; ++i) bytes[2 + size_t(i)] = uint8_t(step.flags >> (24 - 8 * i));
    std::copy(step.data.begin(), step.data.end(), bytes.begin() + long(dataAt));
    if (named)
        std::copy_n(step.referenceName.begin(), 1 + step.referenceName[0],
                    bytes.begin() + long(kStepReferenceAt));
    return bytes;
}

bool PutScriptStep(slots::Slot file, const KeyPath& script, uint16_t number,
                   const ScriptStepRecord& step) {
    const std::vector<uint8_t> bytes = ScriptStepBytes(step);
    const KeyPath key = KeyPath(script).Add(kScriptStepsLevel).Add(NumberedKey(number).view());
    if (bytes.empty() || !key.ok()) return false;
    SlotPut(file, key.data(), bytes.data());
    return SlotKeyExists(file, key.data());
}

bool PutStepOptionRecord(slots::Slot file, const KeyPath& script, uint16_t number,
                         std::span<const uint8_t, kStepOptionRecordSize> record) {
    const KeyPath key = KeyPath(script).Add(kScriptOptionRecords).Add(NumberedKey(number).view());
    return key.ok() && SlotPutSized(file, key.data(), record);
}

KeyPath StepValueKey(const KeyPath& script, std::span<const uint8_t> text) {
    // The kind byte and the text share one segment, so a value lies one level below the script,
    // not two.
    std::vector<uint8_t> segment{kScriptStepValues};
    segment.insert(segment.end(), text.begin(), text.end());
    return KeyPath(script).Add(segment);
}

bool ListNewScript(slots::Slot file, const uint8_t* key, const uint8_t* name) {
    // The order's last number; the new script comes after it.
    uint32_t number = 0;
    {
        // The work slot lives only in this block and is gone before the lists are written.
        WorkSlot order;
        std::array<uint8_t, kReturnedKeyRoom + 1> last{};
        // Only a key of five bytes that starts with 4 is read as a number, high byte first: 5, 4,
        // 0, 0, 1, 2 is 258, so the new script gets 259. An empty list or a key of another shape
        // leaves the number at 0.
        if (SlotFindLevel(file, KeyPath{top::kScripts, kind::kOrder}.data(), order.slot) &&
            SlotPrevKey(order.slot, last.data()) && last[0] == 5 && last[1] == 4)
            number = (uint32_t(last[2]) << 24 | uint32_t(last[3]) << 16 | uint32_t(last[4]) << 8 |
                      last[5]) +
                     1;
    }
    std::array<uint8_t, 256> canonical{};
    std::copy_n(name, 1 + name[0], canonical.begin());
    // The text is changed in place, so it works on a copy; the display list below still gets the
    // name as it was given.
    CanonicalizeName(canonical.data());
    const KeyPath orderKey = KeyPath{top::kScripts, kind::kOrder}.Add(IdKey(number).view());
    const KeyPath nameKey = KeyPath{top::kScripts, kind::kNameIndex}.Add(
        std::span<const uint8_t>(canonical.data() + 1, canonical[0]));
    const KeyPath displayKey =
        KeyPath{top::kScripts, kind::kDisplayNames}.Add(KeyPathView::At(key));
    // All three keys are tested before the first write, so a bad one leaves every list as it was.
    if (!orderKey.ok() || !nameKey.ok() || !displayKey.ok()) return false;
    SlotPut(file, orderKey.data(), key);
    SlotPut(file, nameKey.data(), key);
    SlotPut(file, displayKey.data(), name);
    return SlotKeyExists(file, orderKey.data()) && SlotKeyExists(file, displayKey.data());
}
