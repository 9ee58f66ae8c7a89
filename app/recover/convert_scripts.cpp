// The scripts of a converted file (the scripts step): steps renumbered and
// rewritten, their file references made current, self-performing scripts
// given their heads; the opening actions of the old preferences made a
// script; and the file references of the old generation (plain ones and
// those kept in the file's reference library) stored as current ones.
// The old layouts: docs/FILE_FORMAT.md, "Records of the previous
// generation".
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "app/files/convert_files.h"
#include "app/files/document_preferences.h"
#include "app/files/documents.h"
#include "app/records/file_references.h"
#include "app/records/flavor_lists.h"
#include "app/records/named_objects.h"
#include "app/recover/convert_records.h"
#include "app/scripts/step_store.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/catalog_keys.h"
#include "app/slots/key_paths.h"
#include "app/slots/long_value_slots.h"
#include "app/slots/work_slot.h"
#include "app/support/pascal_strings.h"
#include "app/support/resource_access.h"
#include "recover/convert_bytes.h"
#include "recover/convert_run.h"
#include "toolbox/memory.h"
#include "toolbox/strings.h"

using namespace catalog;

namespace {

// The offsets are bytes from the start of the reference: a length-prefixed name at 6 and a 32-bit
// kind at 122, which selects the library route when it equals kLibraryKind.
constexpr size_t kReferenceSize = 134;
constexpr size_t kReferenceName = 6, kReferenceKind = 122;
const OSType kLibraryKind = FourChars("EXFS");

// The reference library of the old generation: {3}{31}{5}{name}, its
// record 1 a count (16 bits) and items of a kind and an item number, each
// item's bytes a long value under the item number.
constexpr uint8_t kLibrary = 31;
constexpr size_t kLibraryItem = 8;
const OSType kSpecItem = FourChars("SPEC"), kPathItem = FourChars("PATH"),
             kRelativeItem = FourChars("RPTH"), kMacSpec = FourChars("MSPC");
// A SPEC item: the 16-bit and 32-bit values at 260, the name at 266.
constexpr size_t kSpecWords = 260, kSpecKindAt = 262, kSpecName = 266;
// A SPEC item of another length makes the whole library reference fail rather than being read at
// offsets that may not apply.
constexpr int32_t kSpecSizes[] = {363, 364};

// Handles of a flavour list being built; freed unless stored.
struct Flavors {
    FlavorList list{};
    // Turns false when one flavour could not be added and never turns back, so Add needs no
    // result: Save refuses the list instead of storing a reference with parts left out.
    bool whole = true;
    Flavors() { ClearFlavorList(&list); }
    ~Flavors() { DisposeFlavorList(&list); }
    Flavors(const Flavors&) = delete;
    Flavors& operator=(const Flavors&) = delete;
    // Copies the bytes into a new handle. Once AddScrapFlavor accepts it the handle belongs to the
    // list; when it is refused it is freed here, as nothing else holds it.
    void Add(OSType type, std::span<const uint8_t> bytes) {
        Handle h = nullptr;
        if (MemNewHandle(&h, uint32_t(bytes.size()), 0) != 0 || !h) {
            whole = false;
            return;
        }
        if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
        if (!AddScrapFlavor(&list, type, reinterpret_cast<uintptr_t>(h), kFlavorHandle)) {
            MemDisposeHandle(h);
            whole = false;
        }
    }
    // Stores the list as a file reference (identical ones shared); name
    // receives its name.
    bool Save(ConversionRun& run, uint8_t* name) {
        if (!whole) return false;
        PrepareFlavorList(&list);
        // The copy keeps the handles as they stood before the save, whatever the call leaves in
        // list. They are freed through the copy, and list is then cleared so that the destructor
        // does not free them a second time.
        FlavorList memory = list;
        name[0] = 0;
        const bool saved =
            SaveNamedObject(run.doc, objects::kFileReference, name, &list, true, false, false) == 0;
        DisposeFlavorList(&memory);
        ClearFlavorList(&list);
        // A save that reports no error but gives no name counts as a failure, since callers can
        // refer to the reference only by its name.
        return saved && name[0] != 0;
    }
};

// The text with its length byte in front, so an empty text gives one byte, not an empty span. The
// span points into the array and must not outlive it.
std::span<const uint8_t> Counted(const std::array<uint8_t, 256>& text) {
    return std::span(text.data(), 1u + text[0]);
}

// A name through the extension rule; whether it changed.
bool ConvertedName(std::span<const uint8_t> old, std::array<uint8_t, 256>* name) {
    name->fill(0);
    std::copy(old.begin(), old.end(), name->begin());
    ConvertFileExtension(name->data());
    // The comparison starts at the length byte, so a name that only grew or shrank is also seen as
    // changed, although just the old name's bytes are compared.
    return !std::equal(old.begin(), old.end(), name->begin());
}

// A path item (Macintosh text, no length byte) through the extension rule.
std::vector<uint8_t> ConvertedPath(std::span<const uint8_t> path) {
    std::vector<uint8_t> out(path.begin(), path.end());
    const size_t n = out.size();
    // At least one character must stand before the extension. The case of the last letter is kept:
    // "a.qx" becomes "a.qz3" and "A.QX" becomes "A.QZ3".
    if (n > 3 && out[n - 3] == '.' && (out[n - 2] == 'q' || out[n - 2] == 'Q') &&
        (out[n - 1] == 'x' || out[n - 1] == 'X')) {
        out[n - 1] = out[n - 1] == 'x' ? 'z' : 'Z';
        out.push_back('3');
    }
    return out;
}

// Copies the bytes into a temporary handle for the put and frees it afterwards; the caller's
// buffer is untouched. False means that no memory was found for the handle.
bool WriteLongValue(slots::Slot file, const KeyPath& key, std::span<const uint8_t> bytes) {
    Handle h = nullptr;
    if (MemNewHandle(&h, uint32_t(bytes.size()), 0) != 0 || !h) return false;
    if (!bytes.empty()) std::memcpy(*h, bytes.data(), bytes.size());
    SlotBigPut(file, key.data(), h, int32_t(bytes.size()));
    MemDisposeHandle(h);
    return true;
}

// The flavours of a SPEC item: NAME, MARI, MSPC and WSPC.
bool AddSpecFlavors(std::span<const uint8_t> spec, Flavors* flavors) {
    std::vector<uint8_t> old;
    uint32_t kind = 0;
    // OldText returns the text with its length byte in front, so old.size() below is the room the
    // name takes in the record.
    if (!OldText(spec, kSpecName, 63, &old) || !BigLong(spec, kSpecKindAt, &kind)) return false;
    std::array<uint8_t, 256> name{};
    const bool renamed = ConvertedName(old, &name);
    flavors->Add(refs::kName, Counted(name));
    if (renamed) flavors->Add(refs::kAlternateName, old);
    // These six bytes are the 16-bit value at 260 and the 32-bit kind at 262 together.
    if (kind != 2) flavors->Add(kMacSpec, spec.subspan(kSpecWords, 6));
    if (kind == 1) {
        // The folder text follows the name at the next even offset. A two-character name takes
        // three bytes and ends at 269, so the folder is read at 270; a three-character name ends
        // at 270 and needs no padding.
        size_t at = kSpecName + old.size();
        at += at & 1;
        std::vector<uint8_t> folder;
        // The limit cannot wrap below zero: the caller admits only items of 363 or 364 bytes, and
        // a name of at most 63 characters ends by 330.
        if (!OldText(spec, at, spec.size() - at - 1, &folder)) return false;
        // The folder flavour is a zero-terminated string, so the length byte is dropped and a zero
        // added; an empty folder becomes a single zero byte.
        std::vector<uint8_t> windows(folder.begin() + 1, folder.end());
        windows.push_back(0);
        flavors->Add(refs::kFolder, windows);
    }
    return true;
}

// A library reference: its items as flavours.
bool ConvertLibraryReference(ConversionRun& run, std::span<const uint8_t> oldName,
                             const uint8_t* zone, uint8_t* name) {
    // The old name without its length byte is the key segment of the library entry, so the
    // reference is found in the library by name alone.
    const KeyPath entry = KeyPath{top::kFields, kLibrary, kind::kItems}.Add(oldName.subspan(1));
    std::vector<uint8_t> record;
    uint16_t count = 0;
    if (!entry.ok() || !ReadOldRecord(run.file, KeyPath(entry).Add(1), &record) ||
        !BigWord(record, 0, &count) || 2 + size_t(count) * kLibraryItem > record.size())
        return false;
    Flavors flavors;
    for (size_t i = 0; i < count; ++i) {
        const size_t at = 2 + i * kLibraryItem;
        uint32_t kind = 0, item = 0;
        // The two reads need no check of their own, because the record was found long enough for
        // its count above: three items, for example, need 2 + 3 * 8 = 26 bytes.
        BigLong(record, at, &kind);
        BigLong(record, at + 4, &item);
        std::vector<uint8_t> bytes;
        // Items of other kinds are passed over without failing, and before their long value is
        // read, so a missing value matters only for the three kinds used here.
        if (kind != kSpecItem && kind != kPathItem && kind != kRelativeItem) continue;
        if (!ReadLongValue(run.file, KeyPath(entry).Add(IdKey(item).view()), &bytes)) return false;
        if (kind == kSpecItem) {
            if (std::find(std::begin(kSpecSizes), std::end(kSpecSizes), int32_t(bytes.size())) ==
                    std::end(kSpecSizes) ||
                !AddSpecFlavors(bytes, &flavors))
                return false;
        } else {
            flavors.Add(kind == kPathItem ? refs::kFullPath : refs::kRelativePath,
                        ConvertedPath(bytes));
        }
    }
    if (zone && zone[0]) flavors.Add(refs::kZone, std::span(zone, 1u + zone[0]));
    return flavors.Save(run, name);
}

// ---- Steps ----------------------------------------------------------------------------------

// Old step record (with its length byte): the code at 1, the flags at 2
// (16 bits); with a file reference a 16-bit and a 32-bit value at 4 and
// the old reference at 10; then the step's bytes.
constexpr uint16_t kOldReferenceFlags = 0x0808;
constexpr size_t kOldStepHead = 4, kOldReferenceAt = 10;

// Codes the conversion tests for or writes. 71, 73, 80 and 91 are not among the codes RenumberStep
// changes, so steps given them earlier pass through it as they are.
enum : uint8_t {
    kPerformScript = 1,
    kPerformSelf = 73,
    kLoopHead = 71,
    kPause = 80,
    kImport = 35,
    kExport = 36,
    kOptionStep = 91,
};
// Flag bytes 1 to 4 of a step's 32-bit flags, low byte first.
constexpr uint32_t FlagByte(int byte, uint8_t bits) {
    // For example, FlagByte(4, 0x20) is 0x20000000 and FlagByte(2, 0x04) is 0x0400.
    return uint32_t(bits) << (8 * (byte - 1));
}
constexpr uint32_t kSelfCallFlags = 0x80010000;
constexpr uint32_t kTextFlag = 0x0200;

struct Step {
    ScriptStepRecord record;
    std::optional<std::array<uint8_t, kStepOptionRecordSize>> options;
    // RebuildSteps sets this and later appends it to the step's data; 0 marks a step that gets no
    // count.
    uint16_t selfCount = 0;  // a self-call's count of self-calls so far
};

// Replaces all the data by the four bytes of the code. The callers work the code out from the old
// first data byte, which is done before the call, so it is not lost when the data is overwritten.
uint32_t FormatCodeAsData(uint32_t code, std::vector<uint8_t>* data) {
    data->assign(4, 0);
    PutBigLong(data->data(), code);
    return code;
}

// The step's text: its bytes as a counted text (empty when none).
std::span<const uint8_t> StepText(const ScriptStepRecord& step) {
    // A length byte that promises more characters than the data holds gives an empty span, like
    // missing data. The span points into the step's data and is stale once that is resized.
    if (step.data.empty() || size_t(step.data[0]) + 1 > step.data.size()) return {};
    return std::span(step.data.data(), 1u + step.data[0]);
}

// The old reference at `at` of a step value converted and, when asked, its
// bytes removed; false when it does not lie inside the value.
bool TakeValueReference(ConversionRun& run, std::vector<uint8_t>* value, size_t at,
                        ScriptStepRecord* step, bool remove = true) {
    if (at + kReferenceSize > value->size()) return false;
    std::array<uint8_t, 256> name{};
    if (!ConvertFileReference(run, std::span(*value).subspan(at, kReferenceSize), nullptr,
                              name.data()))
        return false;
    // An old reference without a name, or a stored name too long for the step's field, leaves the
    // step's name and file flag as they were; the old bytes are still removed when asked.
    if (name[0] && name[0] < step->referenceName.size()) {
        std::copy_n(name.begin(), 1 + name[0], step->referenceName.begin());
        step->flags |= kStepFileFlag;
    }
    // Everything after the reference moves down by 134 bytes, so offsets the caller uses next must
    // be counted from the shortened value.
    if (remove) value->erase(value->begin() + long(at), value->begin() + long(at + kReferenceSize));
    return true;
}

bool InsertZeros(std::vector<uint8_t>* value, size_t at, size_t count) {
    if (at > value->size()) return false;
    value->insert(value->begin() + long(at), count, uint8_t(0));
    return true;
}

// The value of a step of code 57, 63 or 64 with the old references inside
// it made current. False when an offset lies past the value.
bool ConvertStepValue(ConversionRun& run, const KeyPath& script, ScriptStepRecord* step) {
    const std::span<const uint8_t> text = StepText(*step);
    // The value's key is formed from the step's text without its length byte. The key is also used
    // for writing back, so the converted value replaces the old one.
    const KeyPath key = StepValueKey(script, text.empty() ? text : text.subspan(1));
    std::vector<uint8_t> value;
    // A step whose value is missing is no error: the step is kept and there is nothing to convert.
    if (!key.ok() || !ReadLongValue(run.file, key, &value)) return true;
    switch (step->code) {
        case 57:
            if (!TakeValueReference(run, &value, 0, step)) return false;
            break;
        case 63:
            // Three 274-byte blocks, each growing by nine bytes before the next
            // is reached; then the reference after them.
            for (size_t block = 0, at = 0; block < 3; ++block, at += 274 + 9) {
                // Because each finished block has grown to 283 bytes, the blocks are met at 0, 283
                // and 566, and the last one ends at 849, which is the 822 + 27 used below.
                if (at + 274 > value.size()) return false;
                InsertZeros(&value, at + 1, 1);
                // Position 10 already counts the zero inserted just before, so the eight zeros go
                // in front of the block's original byte 9.
                InsertZeros(&value, at + 10, 8);
            }
            // The order matters: the zeros belong 14 bytes beyond the place of the reference,
            // counted after its 134 bytes are gone.
            if (!TakeValueReference(run, &value, 822 + 27, step) ||
                !InsertZeros(&value, 836 + 27, 8))
                return false;
            break;
        case 64: {
            uint16_t kind = 0;
            // The word at 132 lies in the last two of the 134 bytes that a reference would fill,
            // so it is read before anything is changed. Only kind 1 has its reference converted,
            // and the bytes stay in place, so the offsets below hold for each kind.
            if (!BigWord(value, 132, &kind)) return false;
            if (kind == 1 && !TakeValueReference(run, &value, 0, step, false)) return false;
            constexpr size_t at = 264;
            if (at + 4 > value.size()) return false;
            value.erase(value.begin() + long(at), value.begin() + long(at + 4));
            uint16_t after = 0;
            // After the removal this reads the word that stood at 268. When it is 0, eight zero
            // bytes are added at the value's end.
            if (!BigWord(value, at, &after)) return false;
            if (after == 0) value.resize(value.size() + 8, 0);
            break;
        }
        default:
            return true;
    }
    return WriteLongValue(run.file, key, value);
}

// One old step as the current step, before renumbering.
bool ConvertStep(ConversionRun& run, const KeyPath& script, std::span<const uint8_t> scriptName,
                 std::span<const uint8_t> old, Step* out, uint16_t* selfCalls) {
    uint16_t oldFlags = 0;
    if (old.size() < kOldStepHead || !BigWord(old, 2, &oldFlags)) return false;
    ScriptStepRecord& step = out->record;
    // Codes above 87 move down by 25: 88 becomes 63 and 112 becomes 87. The cases below therefore
    // test the moved code, not the stored one.
    step.code = uint8_t(old[1] > 87 ? old[1] - 25 : old[1]);
    step.flags = oldFlags;
    size_t dataAt = kOldStepHead;
    // Both bits, 0x0800 and 0x0008, must be set; one of them alone does not mean that a reference
    // is present.
    if ((oldFlags & kOldReferenceFlags) == kOldReferenceFlags) {
        if (old.size() < kOldReferenceAt + kReferenceSize) return false;
        std::array<uint8_t, 256> name{};
        if (!ConvertFileReference(run, old.subspan(kOldReferenceAt, kReferenceSize), nullptr,
                                  name.data()))
            return false;
        // Unlike a reference inside a step value, one in the step record whose stored name does
        // not fit fails the conversion.
        if (name[0] >= step.referenceName.size()) return false;
        std::copy_n(name.begin(), 1 + name[0], step.referenceName.begin());
        step.flags = (step.flags | kStepFileFlag) & ~uint32_t(0x0800);
        // The reference fills bytes 10 to 143, so the data starts at 144 instead of 4, and the two
        // values at 4 to 9 are not carried over.
        dataAt = kOldReferenceAt + kReferenceSize;
    }
    step.data.assign(old.begin() + long(dataAt), old.end());
    switch (step.code) {
        case kPerformScript: {
            const std::span<const uint8_t> text = StepText(step);
            // A step performing the script it belongs to becomes a self-call. A step with a file
            // reference is left out, since the same name there means a script of another file.
            if ((step.flags & kTextFlag) && !(step.flags & kStepFileFlag) && !text.empty() &&
                EqualString(text.data(), scriptName.data(), false, true)) {
                step.code = kPerformSelf;
                step.flags |= kSelfCallFlags;
                // The total over the whole script is needed by RebuildSteps, which can number the
                // self-calls only when all steps have been read.
                ++*selfCalls;
            }
            step.flags |= FlagByte(4, 0x20);
            break;
        }
        case 33:
            step.flags |= FlagByte(4, 0x20);
            break;
        case 62:
            step.flags |= FlagByte(3, 0x40);
            break;
        case 15:
        case 58: {
            std::array<uint8_t, kStepOptionRecordSize> options{};
            // Both codes become 91, so this byte is what still tells them apart; it must be set
            // before step.code is overwritten.
            options[1] = step.code == 15 ? 0 : 1;
            PutBigWord(&options[2], 256);
            PutBigLong(&options[4], 1);
            // A counted text of one character, "1".
            options[12] = 1, options[13] = '1';
            out->options = options;
            step.flags |= FlagByte(3, 0x40);
            step.code = kOptionStep;
            break;
        }
        case 37:
            if (old.size() < 6) return false;
            step.flags |= FlagByte(4, 0x40);
            // Without a reference the second data byte is already old[5]. With one the data was
            // taken from 144 on, and the byte has to be fetched from the record's head.
            if (step.data.size() < 2) step.data.resize(2, 0);
            step.data[1] = old[5];
            break;
        case kExport:
            // The first data byte is an index into the old export formats: 0 becomes the four
            // bytes "TABS". A step without data stays without a format.
            if (!step.data.empty()) {
                step.flags |= FlagByte(4, 0x40);
                FormatCodeAsData(OldExportFormatCode(step.data[0]), &step.data);
            }
            break;
        case kImport:
            if (!step.data.empty()) FormatCodeAsData(OldImportFormatCode(step.data[0]), &step.data);
            break;
        case 57:
        case 63:
        case 64:
            // This can write to the file while the script's steps are still being read, but it
            // touches the step's long value, and the step itself changes only in memory.
            return ConvertStepValue(run, script, &step);
        default:
            break;
    }
    return true;
}

// The steps of a script with a pause before every step of 29 to 31 that
// asks for one, and one head per self-call.
std::vector<Step> RebuildSteps(std::vector<Step> steps, uint16_t selfCalls) {
    std::vector<Step> built;
    std::vector<size_t> selfSteps;
    // Self-calls are numbered downwards: with two of them the first gets 2 and the last gets 1.
    uint16_t countdown = selfCalls;
    for (Step& s : steps) {
        if (s.record.code >= 29 && s.record.code <= 31 && (s.record.flags & 0x40)) {
            // The request is cleared because the separate pause step now stands for it.
            s.record.flags &= ~uint32_t(0x40);
            Step pause;
            pause.record.code = kPause;
            built.push_back(std::move(pause));
        }
        if (s.record.code == kPerformSelf && selfCalls > 0) {
            s.selfCount = countdown--;
            // Taken before the step is appended, this is its position among the rebuilt steps,
            // pauses included.
            selfSteps.push_back(built.size());
        }
        built.push_back(std::move(s));
    }
    std::vector<Step> headed;
    for (size_t at : selfSteps) {
        Step head;
        head.record.code = kLoopHead;
        head.record.data.resize(2);
        // The heads all go to the front and push every other step down by their number. For A,
        // self, B, self the self-calls are at 1 and 3; with two heads their data says 3 and 5, the
        // zero-based numbers the steps are stored under.
        PutBigWord(head.record.data.data(), uint16_t(at + selfSteps.size()));
        headed.push_back(std::move(head));
    }
    for (Step& s : built) {
        if (s.selfCount) {
            const size_t n = s.record.data.size();
            // The count goes after the data already there, so the step's text stays readable at
            // the front.
            s.record.data.resize(n + 2);
            PutBigWord(s.record.data.data() + n, s.selfCount);
        }
        headed.push_back(std::move(s));
    }
    return headed;
}

bool ConvertScript(ConversionRun& run, const std::vector<uint8_t>& scriptKey) {
    const KeyPath script =
        KeyPath{top::kScripts, kind::kItems}.Add(KeyPathView::At(scriptKey.data()));
    std::array<uint8_t, 256> name{};
    // The name is read before the steps because ConvertStep compares it with the text of each
    // perform step to find self-calls.
    SlotGet(run.file, KeyPath(script).Add(script::kName).data(), name.data());
    const KeyPath stepsLevel = KeyPath(script).Add(kScriptStepsLevel);
    std::vector<std::vector<uint8_t>> keys;
    if (!script.ok() || !LevelKeys(run.file, stepsLevel, &keys)) return false;
    std::vector<Step> steps;
    uint16_t selfCalls = 0;
    for (const auto& key : keys) {
        std::array<uint8_t, 256> old{};
        if (!SlotGet(run.file, KeyPath(stepsLevel).Add(KeyPathView::At(key.data())).data(),
                     old.data()))
            return false;
        Step& step = steps.emplace_back();
        if (!ConvertStep(run, script, Counted(name), Counted(old), &step, &selfCalls)) return false;
        // This must follow ConvertStep, which tests the codes before renumbering and fills the
        // data; option bytes set earlier would be overwritten by it.
        RenumberStep(&step.record.code, &step.record.flags, &step.record.data);
    }
    steps = RebuildSteps(std::move(steps), selfCalls);
    // All old steps are in memory by now. The level is deleted before the rebuilt ones are written
    // so that no old record stays among them.
    SlotDelete(run.file, stepsLevel.data());
    SlotPutKey(run.file, KeyPath(stepsLevel).EndEmpty().data());
    for (size_t n = 0; n < steps.size(); ++n) {
        // A step number has 16 bits, so a script that grows past 65,536 steps through its pauses
        // and heads fails instead of wrapping round.
        if (n > 0xFFFF || !PutScriptStep(run.file, script, uint16_t(n), steps[n].record))
            return false;
        if (steps[n].options &&
            !PutStepOptionRecord(run.file, script, uint16_t(n), *steps[n].options))
            return false;
    }
    // The script's own settings and orders, as the file's.
    WorkSlot own;
    // ConvertSettingsAndOrders uses paths relative to the slot it gets, so positioning one at the
    // script's level makes it convert the script's own records.
    if (!SlotFindLevel(run.file, script.data(), own.slot) || !ConvertSettingsAndOrders(own.slot))
        return false;
    run.Advance();
    return true;
}

// ---- Opening actions -----------------------------------------------------------------------

constexpr int16_t kScriptNames = 11, kOpenScriptName = 24;
constexpr size_t kOldPrefsFlags = 2, kOldPrefsScript = 4, kOldPrefsLayout = 12;
// The bits carried over into the new preferences. The bits 0x01, 0x02 and 0x04 become steps of the
// opening script instead.
constexpr uint16_t kKeptPrefsFlags = 0x08 | 0x10;

bool CopyKeyAt(std::span<const uint8_t> record, size_t at, std::array<uint8_t, 6>* key) {
    std::vector<uint8_t> text;
    key->fill(0);
    // Five characters and the length byte exactly fill the six-byte key; a longer one fails.
    if (!OldText(record, at, 5, &text)) return false;
    std::copy(text.begin(), text.end(), key->begin());
    return true;
}

// A script "Open Script" performing the opening actions; its key into key.
bool CreateOpeningScript(ConversionRun& run, uint16_t flags, std::span<const uint8_t> layoutKey,
                         std::array<uint8_t, 6>* key) {
    // The level's next serial (a one-segment key); an old file's counter
    // may lag behind its scripts' keys, so a key in use is passed over.
    std::array<uint8_t, 256> serial{};
    const KeyPath scripts{top::kScripts, kind::kItems};
    KeyPath script;
    for (int tries = 0;; ++tries) {
        WorkSlot level;
        SlotOpenLevel(run.file, scripts.data(), level.slot);
        NextSerialNumber(level.slot, serial.data());
        // The new key must fit the preferences' six-byte field, length byte included, hence at
        // most 5. The limit on tries ends the search if no free key turns up.
        if (serial[0] < 2 || serial[0] > 5 || tries > 1000) return false;
        script = KeyPath(scripts).Add(KeyPathView::At(serial.data()));
        if (!script.ok()) return false;
        WorkSlot probe;
        // A key counts as free only when neither a level nor a value is stored there.
        if (!SlotFindLevel(run.file, script.data(), probe.slot) &&
            !SlotKeyExists(run.file, script.data()))
            break;
    }
    key->fill(0);
    std::copy_n(serial.begin(), 1 + serial[0], key->begin());
    std::array<uint8_t, 256> name{};
    GetIndexedString(name.data(), kScriptNames, kOpenScriptName);
    SlotPut(run.file, KeyPath(script).Add(script::kName).data(), name.data());
    const std::array<uint8_t, 3> own{};
    if (!SlotPutSized(run.file, KeyPath(script).Add(kScriptOwnRecord).data(), own)) return false;
    std::vector<ScriptStepRecord> steps;
    // These steps are written directly in their final form and do not pass through RenumberStep or
    // RebuildSteps. The bit 0x02 only chooses the flags of step 29: 0x80 when set, 0x480 when not.
    if (flags & 0x01) steps.push_back({29, (flags & 0x02) ? 0x80u : 0x480u, {}, {}});
    if (flags & 0x04) steps.push_back({31, 0x400u, {}, {}});
    // ConvertOpeningActions passes the old opening script's key here, length byte first. An empty
    // key adds no step.
    if (!layoutKey.empty() && layoutKey[0] != 0) {
        std::array<uint8_t, 256> text{};
        std::copy(layoutKey.begin(), layoutKey.end(), text.begin());
        // The keys that come from CopyKeyAt have at most 5 characters, so they are never cut.
        text[0] = std::min<uint8_t>(text[0], 15);
        steps.push_back({kPerformScript, 0x210u, {text.begin(), text.begin() + 1 + text[0]}, {}});
    }
    for (size_t n = 0; n < steps.size(); ++n)
        if (!PutScriptStep(run.file, script, uint16_t(n), steps[n])) return false;
    // The script is listed last, after its name, own record and steps are stored.
    return ListNewScript(run.file, key->data(), name.data());
}

bool ConvertOpeningActions(ConversionRun& run) {
    const KeyPath key{top::kDocument, document::kPreferences};
    std::vector<uint8_t> record;
    // A file without old preferences keeps none, and no opening script is made.
    if (!ReadOldRecord(run.file, key, &record)) return true;
    uint16_t flags = 0;
    if (!BigWord(record, kOldPrefsFlags, &flags)) return false;
    DocumentPreferences prefs;
    prefs.flags = flags & kKeptPrefsFlags;
    std::array<uint8_t, 6> oldScript{}, oldLayout{};
    if (!CopyKeyAt(record, kOldPrefsScript, &oldScript) ||
        !CopyKeyAt(record, kOldPrefsLayout, &oldLayout))
        return false;
    prefs.openingScript = oldScript;
    prefs.openingLayout = oldLayout;
    // The bit 0x02 alone makes no script, as it only modifies the step for 0x01. With flags 0x1B,
    // 0x18 is kept and the script gets step 29 with flags 0x80.
    if (flags & 0x05) {
        // The old key is passed from oldScript and not from prefs.openingScript, because the
        // latter receives the new key and is cleared before the old key is read.
        if (!CreateOpeningScript(run, flags, std::span(oldScript.data(), 1u + oldScript[0]),
                                 &prefs.openingScript))
            return false;
    }
    return SlotPutSized(run.file, key.data(), DocumentPreferencesBytes(prefs));
}

}  // namespace

// ---- Shared with the layouts' conversion ------------------------------------------------------

bool ReadLongValue(slots::Slot file, const KeyPath& key, std::vector<uint8_t>* out) {
    Handle h = nullptr;
    int32_t length = 0;
    if (!key.ok() || !SlotBigGet(file, key.data(), &h, &length)) return false;
    // The bytes are copied so that the handle can be freed here; on failure out is left as it was.
    out->assign(reinterpret_cast<const uint8_t*>(*h),
                reinterpret_cast<const uint8_t*>(*h) + length);
    MemDisposeHandle(h);
    return true;
}

void RenumberStep(uint8_t* code, uint32_t* flags, std::vector<uint8_t>* options) {
    auto option = [options](size_t byte, uint8_t value) {
        // Bytes are counted from 1, and a gap before the one set is filled with zeros. In
        // ConvertScript the options are the step's own data, so an existing byte is overwritten.
        if (options->size() < byte) options->resize(byte, 0);
        (*options)[byte - 1] = value;
    };
    switch (*code) {
        case 51:
        case 52:
        case 53:
        case 54: {
            // The four codes merge into 81 and the second option byte keeps them apart: 52, for
            // example, gets the options 1 and 3.
            static constexpr uint8_t kSecond[] = {1, 3, 4, 2};
            option(1, 1);
            option(2, kSecond[*code - 51]);
            *code = 81;
            *flags |= FlagByte(2, 0x04);
            break;
        }
        case 2:
        case 3:
            option(1, 1);
            // Codes 2 and 3 join 16 with 1 in the first option byte, while a step that was already
            // 16 gets 5 there. The switch runs once, so the new 16 does not reach the case below.
            option(2, *code == 2 ? 4 : 3);
            *code = 16;
            *flags |= 0x02;
            break;
        case 16:
            option(1, 5);
            break;
        case 26:
            option(1, 0);
            break;
        case 30:
            // The exclusive or flips the bit 0x04, so a step that had it set loses it.
            if (*flags & 0x80) *flags ^= FlagByte(1, 0x04);
            break;
        case 31:
            // The bit 0x80 gives way only when 0x04 is set too; either one alone stays.
            if ((*flags & 0x80) && (*flags & FlagByte(1, 0x04))) *flags &= ~uint32_t(0x80);
            break;
        default:
            break;
    }
}

bool ConvertFileReference(ConversionRun& run, std::span<const uint8_t> old, const uint8_t* zone,
                          uint8_t* name) {
    // Cleared first, so that each early return leaves an empty name.
    name[0] = 0;
    std::vector<uint8_t> oldName;
    uint32_t kind = 0;
    if (old.size() < kReferenceSize || !OldText(old, kReferenceName, 63, &oldName) ||
        !BigLong(old, kReferenceKind, &kind))
        return false;
    // An old reference without a name is a success that stores nothing; callers tell it by the
    // empty name.
    if (oldName[0] == 0) return true;
    if (kind == kLibraryKind) return ConvertLibraryReference(run, oldName, zone, name);
    FileSpec spec;
    if (!ConvertOldFileReference(old, &spec)) return false;
    Flavors flavors;
    if (!BuildReferenceFlavors(run.doc, &spec, &flavors.list)) return false;
    std::array<uint8_t, 256> converted{};
    // The old spelling is kept as a flavour of its own only when the extension rule changed it.
    if (ConvertedName(oldName, &converted)) flavors.Add(refs::kAlternateName, oldName);
    if (zone && zone[0]) flavors.Add(refs::kZone, std::span(zone, 1u + zone[0]));
    return flavors.Save(run, name);
}

bool ConvertScripts(ConversionRun& run) {
    std::vector<std::vector<uint8_t>> keys;
    // The keys are gathered before the first script is converted, since the loop rewrites the
    // records below them.
    if (!LevelKeys(run.file, KeyPath{top::kScripts, kind::kItems}, &keys)) return false;
    for (const auto& key : keys)
        if (!ConvertScript(run, key)) return false;
    // This comes last so that the script it may create, already in current form, is not among the
    // keys converted above.
    return ConvertOpeningActions(run);
}
