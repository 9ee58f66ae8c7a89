// The driver of the record conversion: the root mark, the counts, the
// progress dialog and the steps in their fixed order; the bounded reads
// the steps share; and the passwords rebuilt in the hashed form.
#include "app/recover/convert_records.h"

#include <array>
#include <cstring>
#include <optional>

#include "app/files/access_privileges.h"
#include "app/files/convert_files.h"
#include "app/files/file_flushes.h"
#include "app/records/named_objects.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/long_value_slots.h"
#include "app/slots/work_slot.h"
#include "app/support/errors.h"
#include "app/support/resource_access.h"
#include "app/support/scrambling.h"
#include "recover/convert_run.h"

using namespace catalog;

namespace {

// Drives the conversion of an old file: it marks the file, counts the entries for the progress
// dialog and runs the steps of kSteps in order, stopping at the first that returns false. Each
// step gets the same ConversionRun, which carries the document, its working file and the progress.
// The reading functions here are shared by the steps and check lengths before they hand out old
// data. The privileges step is also here; it rebuilds the passwords and then tidies the fields
// branch and the root.
constexpr int16_t kProgressDialog = 24001;
constexpr int16_t kStepTexts = 26897;
constexpr int16_t kStepTextItem = 3;
constexpr int16_t kFormatVersionIndex = 15;
// Step numbers: their texts in the list.
enum : int16_t {
    // The numbers select the text shown, not the order of work: kSteps runs 5 and 9 before 4.
    kFileStatusStep = 2,
    kFieldsStep = 3,
    kPrivilegesStep = 4,
    kLayoutsStep = 5,
    kFlushStep = 6,
    kOrdersStep = 8,
    kScriptsStep = 9,
};

// The mark every converted file carries at its top level.
constexpr KeyPath kConvertedMark{std::array<uint8_t, 4>{0x03, 0x02, 0xFF, 0xFE}};
constexpr KeyPath kLayoutItems{top::kLayouts, kind::kItems};
constexpr KeyPath kScriptItems{top::kScripts, kind::kItems};
constexpr KeyPath kFieldItems{top::kFields, fields::kDefinitions};
constexpr KeyPath kPasswordItems{top::kPrivileges, privileges::kPasswords, privileges::kEntries};

struct Step {
    int16_t text;
    bool (*run)(ConversionRun&);
};
// The order is part of the conversion: the layouts step looks up field definitions and may raise
// their repetition counts, so the fields step runs before it.
constexpr Step kSteps[] = {
    {kFileStatusStep, ConvertFileStatus},
    {kFieldsStep, ConvertFieldDefinitions},
    {kLayoutsStep, ConvertLayouts},
    {kScriptsStep, ConvertScripts},
    {kPrivilegesStep, ConvertAccessPrivileges},
    {kOrdersStep, ConvertInputOutputOrders},
};

// Keeps no state of its own; everything about one conversion lives in the run made inside the
// call.
class RecordConversion final : public ConversionServices {
  public:
    int16_t ConvertOldFile(DocumentRecord* document, const FileSpec* spec, uint8_t,
                           const FileSpec* oldSpec) override {
        ConversionRun run;
        run.doc = document;
        run.file = document->workingFile;
        if (oldSpec) run.oldSpec = *oldSpec;
        // Put before the first step, so the mark by itself does not tell that the steps have
        // succeeded.
        SlotPutKey(run.file, kConvertedMark.data());
        // Has to be counted before the steps change these levels. Fields count twice: 4 layouts, 3
        // scripts, 10 fields and 2 passwords give 29.
        const int32_t total = CountLevelEntries(run.file, kLayoutItems) +
                              CountLevelEntries(run.file, kScriptItems) +
                              2 * CountLevelEntries(run.file, kFieldItems) +
                              CountLevelEntries(run.file, kPasswordItems);
        std::array<uint8_t, 256> version{};
        GetIndexedString(version.data(), kStepTexts, kFormatVersionIndex);
        ParamText(FileSpecName(spec), version.data(), nullptr, nullptr);
        StartProgress(&run.progress, 0, kProgressDialog, 0, total);
        GetProgressDialog(run.progress);
        bool ok = true;
        for (const Step& step : kSteps) {
            SetProgressText(run.progress, kStepTextItem, kStepTexts, step.text);
            // The break leads to EndProgress below, so the dialog is also closed after a failure.
            // What earlier steps wrote is not undone here.
            if (!step.run(run)) {
                ok = false;
                break;
            }
        }
        if (ok) {
            SetProgressText(run.progress, kStepTextItem, kStepTexts, kFlushStep);
            // Reached only when every step has succeeded.
            FlushAllFiles();
        }
        EndProgress(&run.progress);
        return ok ? 0 : kConversionFailedError;
    }
};
RecordConversion g_conversion;

}  // namespace

void InstallConversionLayer() {
    // The object registered is a global, so its address stays valid for the rest of the program.
    InstallConversionServices(&g_conversion);
}

void ConversionRun::Advance() {
    // Counts before it reports: the first call shows 1, and the last one reaches the total if
    // every entry has advanced once for each time it was counted.
    UpdateProgress(progress, ++done);
}

// ---- Reading old records -------------------------------------------------------------------

bool ReadOldRecord(slots::Slot slot, const KeyPath& key, std::vector<uint8_t>* out) {
    // A record longer than 988 bytes is refused, not cut. A bad key, a failed read and an overlong
    // record all give false, and out is then unchanged.
    std::array<uint8_t, 988> bytes{};
    uint16_t length = 0;
    if (!key.ok() || !SlotGetSized(slot, key.data(), bytes, &length) || length > bytes.size())
        return false;
    out->assign(bytes.begin(), bytes.begin() + length);
    return true;
}

bool LevelKeys(slots::Slot slot, const KeyPath& level, std::vector<std::vector<uint8_t>>* keys) {
    keys->clear();
    WorkSlot walk;
    // A level that does not exist gives an empty list and true; callers can treat it like one
    // without entries.
    if (!SlotFindLevel(slot, level.data(), walk.slot)) return true;
    uint8_t key[kReturnedKeyRoom + 1] = {};
    while (SlotNextKey(walk.slot, key)) {
        // A count of zero or beyond the buffer ends the walk with false; the keys found before it
        // stay in the list.
        if (key[0] == 0 || key[0] > kReturnedKeyRoom) return false;
        // The count byte is kept in front of each key, because callers pass the data on to
        // KeyPathView::At.
        keys->emplace_back(key, key + 1 + key[0]);
    }
    return true;
}

int32_t CountLevelEntries(slots::Slot slot, const KeyPath& level) {
    std::vector<std::vector<uint8_t>> keys;
    // The result is not looked at: if the walk breaks off, the keys found so far are counted.
    LevelKeys(slot, level, &keys);
    return int32_t(keys.size());
}

bool OldText(std::span<const uint8_t> record, size_t offset, size_t limit,
             std::vector<uint8_t>* text) {
    if (offset >= record.size()) return false;
    const size_t n = record[offset];
    // The text must fit both the limit and the record: a count of 3 at offset 4 needs a record of
    // at least 8 bytes. The count byte is part of the result, so an empty text gives a single zero
    // byte.
    if (n > limit || offset + 1 + n > record.size()) return false;
    text->assign(record.begin() + long(offset), record.begin() + long(offset + 1 + n));
    return true;
}

// ---- Step 4: access privileges ---------------------------------------------------------------

namespace {

// Privileges the old generation lacked, given with the one that implied
// them: printing allows export, designing layouts defining value lists.
constexpr struct { uint16_t had, adds; } kAddedPrivileges[] = {{0x0004, 0x0200}, {0x0008, 0x0400}};

// One old password (scrambled without a file key) rebuilt in the hashed
// form under the file's key; its text lives only in this call's memory.
bool ConvertPassword(ConversionRun& run, const std::vector<uint8_t>& entry) {
    const KeyPath key =
        KeyPath(kPasswordItems).Add(KeyPathView::At(entry.data())).Add(privileges::kPasswordRecord);
    std::vector<uint8_t> old;
    if (!key.ok() || !ReadOldRecord(run.file, key, &old)) return false;
    const std::optional<StoredPassword> stored = ParsePasswordRecord(old);
    // Cleared before the tests below, so the early return leaves no copy in this buffer either.
    std::fill(old.begin(), old.end(), uint8_t(0));
    // A record not in the scrambled form fails the step; one already rebuilt in the hashed form is
    // therefore not accepted a second time.
    if (!stored || stored->form != StoredPassword::Form::kScrambled) return false;
    uint16_t bits = stored->privilegeBits;
    // The added bits are not themselves conditions in the table, so nothing chains: 0x000C becomes
    // 0x060C.
    for (const auto& p : kAddedPrivileges)
        if (bits & p.had) bits |= p.adds;
    std::array<uint8_t, 256> text{};
    UnscramblePString(stored->typed.data(), text.data(), 0);
    std::array<uint8_t, kHashedRecordBytes> record{};
    const bool built = BuildPasswordRecord(text.data(), bits, &record, run.doc->fileKey);
    // Written through a volatile pointer so that the compiler may not drop the stores to a buffer
    // that is not read again. The result in built is tested afterwards, so the text is cleared on
    // failure too.
    volatile uint8_t* wipe = text.data();
    for (size_t i = 0; i < text.size(); ++i) wipe[i] = 0;
    if (!built || !SlotPutSized(run.file, key.data(), record)) return false;
    run.Advance();
    return true;
}

}  // namespace

bool ConvertAccessPrivileges(ConversionRun& run) {
    std::vector<std::vector<uint8_t>> entries;
    // All passwords are rebuilt before anything is deleted below; one that fails ends the step
    // with the other levels untouched.
    if (!LevelKeys(run.file, kPasswordItems, &entries)) return false;
    for (const auto& entry : entries)
        if (!ConvertPassword(run, entry)) return false;
    SlotDelete(run.file, KeyPath{top::kDependencies}.data());
    if (entries.empty())
        GiveEmptyPasswords(run.file);
    else
        StorePasswordCheck(run.file);
    // The fields branch and the root put in their current form.
    SlotPutKey(run.file, KeyPath{top::kFields, fields::kCategories, 8}.EndEmpty().data());
    // Copied, not moved, and only when the level exists; a file without it goes on.
    if (SlotKeyExists(run.file, KeyPath{top::kFields, fields::kContainers}.data()) &&
        !SlotMakeCopyKey(run.file, KeyPath{top::kFields, fields::kContainers}.data(), run.file,
                         KeyPath{top::kFields, fields::kCategories, 5}.data(), true)
             .ok())
        return false;
    SlotDelete(run.file, KeyPath{std::array<uint8_t, 4>{0x03, 0x02, 0x00, 0x00}}.data());
    SlotDelete(run.file, KeyPath{top::kFields, 28}.data());
    SlotDelete(run.file, KeyPath{top::kFields, 31}.data());
    // The level goes only when it has no keys beneath it; a found set with entries is kept.
    if (CountLevelEntries(run.file, KeyPath{top::kFoundSet}) == 0)
        SlotDelete(run.file, KeyPath{top::kFoundSet}.data());
    SlotDelete(run.file, KeyPath{top::kSummaryResults}.data());
    return true;
}
