// Status: facts about the running program, the document and the user,
// answered in place of the flag's code on the stack.
#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "app/calc/formula_code.h"
#include "app/calc/formula_reach_services.h"
#include "app/files/documents.h"
#include "app/files/host_facts.h"
#include "app/files/host_locks.h"
#include "app/files/layout_records.h"
#include "app/files/net_module.h"
#include "app/files/privileges.h"
#include "app/records/related_sets.h"
#include "app/slots/host_call.h"
#include "app/support/languages.h"
#include "app/support/memory_calls.h"
#include "app/support/numerics_calls.h"
#include "app/support/resource_access.h"
#include "app/support/settings_calls.h"
#include "calc/evaluator_internal.h"
#include "slots/slot_internal.h"
#include "toolbox/mouse_keys.h"
#include "win/metrics.h"
#include "win/version.h"

namespace {

constexpr int16_t kVersionTexts = 18, kVersionEntry = 9, kLanguageNames = 10046;
// The first two requests are answered with a four-byte number, the third with a text that carries
// its length in front, so HostNumber and HostName read their replies differently.
constexpr uint8_t kUserCountRequest = 54, kFileSizeRequest = 55, kHostNameRequest = 56;
constexpr uint8_t kReturn = 13;

using Text = std::array<uint8_t, 256>;

// The item becomes a number: state 2, type number, no text.
void StatusNumber(EvaluatorContext& c, double value) {
    // The old text is released while the item is still marked as what it was; the lines below
    // overwrite its payload, state and type.
    FreeItemText(&c.stack, c.stack.top);
    CalcStackItem& item = Top(c);
    item.payload.number = value;
    item.state = kCalcConstant;
    item.valueType = kCalcNumber;
}

// The item becomes the text: state 1, or 0 when it is empty.
void StatusText(EvaluatorContext& c, const uint8_t* bytes, uint32_t length) {
    // When the text cannot be put on the stack, the item's state is left alone, so it is not
    // marked as holding a value it did not get.
    if (!PutItemText(&c.stack, c.stack.top, bytes, length)) return;
    SetStackItemText(&c.stack, c.stack.top, length ? kCalcValue : kCalcEmpty);
}
// Takes a text with its length in byte 0, so a zeroed buffer counts as the empty text.
void StatusText(EvaluatorContext& c, const uint8_t* pascal) {
    StatusText(c, pascal + 1, pascal[0]);
}

// A guest file asks its host (the reply and its length; 0: no answer).
uint16_t AskHost(DocumentRecord* d, uint8_t code, std::span<uint8_t> reply) {
    // The length goes in as 4 and is returned as HostCall leaves it; callers must check it before
    // they use the reply.
    uint16_t length = 4;
    HostCall(reply, d->workingFile, code, &length);
    return length;
}

// Reads through the pointer at once, so callers must rule out a null document first, as HostNumber
// and HostName do.
bool IsGuestFile(const DocumentRecord* d) {
    return SlotEntry(d->workingFile).kind == slots::SlotKind::kGuest;
}

// Requests 54 and 55, answered here for a file on this copy.
double HostNumber(EvaluatorContext& c, uint8_t code) {
    DocumentRecord* d = c.document;
    // With no document open there is still one user, and a file size of 0.
    if (!d) return code == kUserCountRequest ? 1 : 0;
    if (!IsGuestFile(d))
        return code == kUserCountRequest ? FileUserCount(d) : double(DatabaseFileSize(d));
    // A reply of any length but 4 counts as no answer and gives 0, for the user count as well.
    std::array<uint8_t, hostcall::kTransferBufferSize> b{};
    return AskHost(d, code, b) == 4 ? slots::internal::Long(b, 0) : 0;
}

void HostName(EvaluatorContext& c) {
    DocumentRecord* d = c.document;
    // With no document, or with a file that is not a guest's, the name is found here and no
    // request goes out.
    if (!d || !IsGuestFile(d)) return StatusText(c, HostUserName());
    std::array<uint8_t, hostcall::kTransferBufferSize> b{};
    const uint16_t length = AskHost(d, kHostNameRequest, b);
    // Byte 0 of the reply is the name's length, held to the bytes that arrived: a stated 20 in an
    // 11-byte reply gives 10 characters. The test for 0 must come first, since 0 - 1u would wrap
    // to a huge length.
    StatusText(c, b.data() + 1, length > 0 ? std::min<uint32_t>(b[0], length - 1u) : 0);
}

// Whether a field is being entered: its kind (6 counts only when
// portalRows) and its stage.
bool Entering(const FieldEntryFacts& f, bool portalRows) {
    // During entry at stage 1 with kind 6, code 18 therefore gives the portal row, while code 4
    // gives an empty text and code 22 gives 0.
    return f.kind != 0 && (portalRows || f.kind != 6) && f.stage == 1;
}

void SystemVersion(EvaluatorContext& c) {
    const DWORD v = GetVersion();
    // GetVersion has the major number in the lowest byte and the minor in the next; they are
    // swapped here so that the major is on top. A low word of 0x0206 becomes 0x0602 and is shown
    // as "6.2", or "6,2" where the decimal separator is a comma.
    const uint16_t word = uint16_t((v & 0xFF) << 8 | (v >> 8 & 0xFF));
    std::string text;
    if (word != 0)
        text = std::to_string(word >> 8) + char(FormatRecordOf(c.document).decimalSeparator) +
               std::to_string(word & 0xFF);
    StatusText(c, reinterpret_cast<const uint8_t*>(text.data()), uint32_t(text.size()));
}

void Groups(EvaluatorContext& c) {
    // The handle belongs to this function from here on, and the one path that uses it must dispose
    // it.
    Handle names = c.document ? CurrentGroupNames(c.document) : nullptr;
    if (!names) return StatusText(c, nullptr, 0);
    uint32_t length = uint32_t(GetHandleSize(names));
    const auto* bytes = reinterpret_cast<const uint8_t*>(*names);
    // Two names stored as "A", return, "B", return have length 4 and are shown with length 3. The
    // length is tested first, so an empty handle is not read at index -1.
    if (length && bytes[length - 1] == kReturn) --length;  // returns between names only
    StatusText(c, bytes, length);
    // Disposed only after StatusText, because bytes points into the handle.
    DisposeHandle(names);
}

// Each key has its own power of two, so a sum tells which keys are down: with entries of 1 for
// Shift and Control the result is 1 + 4 = 5.
double ModifierKeys() {
    KeyMap keys{};
    GetKeys(keys);
    return keys[kKeyMapShift] * 1 + keys[kKeyMapCapsLock] * 2 + keys[kKeyMapControl] * 4 +
           keys[kKeyMapAlt] * 8;
}

// The key's serial bytes as an unsigned big-endian number.
double RecordId(const RelationInstance* r) {
    if (!r || r->recordKey[0] < 1) return 0;
    // recordKey holds the key's length, then the count of serial bytes, then those bytes. The
    // count is held to the room after the first two, so the loop cannot leave the array.
    const uint8_t n = std::min<uint8_t>(r->recordKey[1], uint8_t(r->recordKey.size() - 2));
    double id = 0;
    // Serial bytes 1 and 44 give 1 * 256 + 44 = 300. A double keeps such a number exact up to
    // 2^53, which covers six bytes in full.
    for (uint8_t i = 0; i < n; ++i) id = id * 256 + r->recordKey[2u + i];
    return id;
}

// Needs a document, which both uses in Answer check. An empty layout key gives 0; otherwise the
// key is copied with its length byte, and 256 bytes hold the longest length that byte can state.
double LayoutNumber(DocumentRecord* d) {
    if (d->currentLayoutKey[0] == 0) return 0;
    Text key{};
    std::memcpy(key.data(), d->currentLayoutKey.data(), 1u + d->currentLayoutKey[0]);
    return ResolveLayoutKey(d->workingFile, key.data());
}

// Replaces the top item with the fact the code asks for. The zeroed text doubles as the empty
// answer: where a document, script or field entry is lacking, it is passed on untouched, and
// number codes give 0 instead.
void Answer(EvaluatorContext& c, uint8_t code) {
    DocumentRecord* d = c.document;
    Text text{};
    switch (code) {
        case 1:
            GetIndexedString(text.data(), kVersionTexts, kVersionEntry);
            return StatusText(c, text.data());
        case 2:
        case 30:
            // SetItemToNow fills the item itself, so no StatusNumber or StatusText follows; the
            // flag tells the two codes apart.
            return SetItemToNow(&c.stack, code == 2);
        case 3:
        case 13: {
            const ScriptFacts s = FormulaReach().RunningScript();
            return StatusNumber(c, !s.running ? 0 : code == 3 ? s.lastError : s.messageChoice);
        }
        case 4:
        case 18:
        case 22: {
            const FieldEntryFacts f = FormulaReach().FieldEntry();
            if (code == 4) return StatusText(c, Entering(f, false) ? f.name.data() : text.data());
            if (code == 18) return StatusNumber(c, Entering(f, true) ? f.portalRow : 0);
            return StatusNumber(c, Entering(f, false) ? f.repetition : 0);
        }
        case 5:
            return StatusText(c, d ? FileSpecName(&d->spec) : text.data());
        case 6:
            return StatusNumber(c, HostNumber(c, kFileSizeRequest));
        case 7:
            return StatusNumber(c, d && d->mainInstance ? CountRelatedRecords(d->mainInstance) : 0);
        case 8:
            return HostName(c);
        case 9:
            // The language is asked for without a document, so the answer does not follow the open
            // document's format as the separator in SystemVersion does.
            GetIndexedString(text.data(), kLanguageNames,
                             int16_t(LanguageMenuItem(FormatRecordOf(nullptr).language) + 1));
            return StatusText(c, text.data());
        case 10:
            return StatusNumber(c, d ? CountLayouts(d->workingFile) : 0);
        case 11:
            if (d) FormulaReach().LayoutName(d, int32_t(LayoutNumber(d)), text.data());
            return StatusText(c, text.data());
        case 12:
            return StatusNumber(c, d ? LayoutNumber(d) : 0);
        case 14:
            // Modes above kModeLayout are reported as kModeLayout.
            return StatusNumber(c, d ? std::min<uint8_t>(d->windowMode, kModeLayout) : 0);
        case 15:
            // 0 without a document or a second slot; with one, 1 for a single-slot document and 2
            // for the others.
            return StatusNumber(c, !d || !HasAltSlot(d) ? 0 : IsSingleSlotDoc(d) ? 1 : 2);
        case 16:  // the page Preview shows; no page is shown yet
            return StatusNumber(c, 0);
        case 17:
            return StatusNumber(c, 2);
        case 19:
            GetPrefString("4.0 Preferences", "Printer", "", text.data());
            return StatusText(c, text.data());
        case 20:
            return StatusNumber(c, d ? d->recordCount : 0);
        case 21:
            return StatusNumber(c, c.instance ? RelationRecordPosition(c.instance) : 0);
        case 23:
            return StatusNumber(c, d ? d->requestCount : 0);
        case 24:
            return StatusNumber(c, FormulaReach().ScreenDepth());
        case 25:
            return StatusNumber(c, GetSystemMetrics(SM_CYSCREEN));
        case 26:
            return StatusNumber(c, GetSystemMetrics(SM_CXSCREEN));
        case 27: {
            const ScriptFacts s = FormulaReach().RunningScript();
            return StatusText(c, s.running ? s.name.data() : text.data());
        }
        case 28:
            return StatusNumber(c, d ? d->sorted : 0);
        case 29:
            return SystemVersion(c);
        case 31:
            return StatusNumber(c, HostNumber(c, kUserCountRequest));
        case 32:
            GetPrefsUserName(text.data());
            return StatusText(c, text.data());
        case 33:
            return Groups(c);
        case 34:
            return StatusNumber(c, ModifierKeys());
        case 35:
            // The protocol's name is asked for only when the network entries have a library;
            // otherwise the text is empty.
            return StatusText(c, net::Entries().library ? net::ProtocolDisplayName() : text.data());
        case 36:
            return StatusNumber(c, RecordId(c.instance));
        default:
            // A code without a case is no error: it gives the number 0.
            return StatusNumber(c, 0);
    }
}

void Status(EvaluatorContext& c) {
    // The code is read before Answer overwrites the item, and without ItemToNumber, so the top
    // item must already be a number. Only the low byte counts: 258 acts as 2, and 256 becomes 0,
    // which has no case.
    const uint8_t code = uint8_t(DoubleToLong(Top(c).payload.number) & 0xFF);
    Answer(c, code);
}

constexpr OpcodeRow kStatusRows[] = {{kOpStatus, Status}};

}  // namespace

// The span refers to a constant table that lives as long as the program, so callers may keep it.
std::span<const OpcodeRow> StatusRows() {
    return kStatusRows;
}
