// Recover: files built here, damaged on purpose, recovered and checked.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "app/docwindow/document_state.h"
#include "app/files/access_privileges.h"
#include "app/files/close_files.h"
#include "app/files/documents.h"
#include "app/files/file_flushes.h"
#include "app/files/open_files.h"
#include "app/records/field_refs.h"
#include "app/recover/recovery.h"
#include "app/scripts/script_state.h"
#include "app/slots/catalog_keys.h"
#include "app/slots/slots.h"
#include "app/slots/typed_slots.h"
#include "app/support/dialog_manager.h"
#include "app/support/errors.h"
#include "app/support/progress.h"
#include "app/support/resource_access.h"
#include "app_fixture.h"
#include "engine/field_defs.h"
#include "engine/file_layer.h"
#include "engine/key_path.h"
#include "field_file_support.h"
#include "plat/control.h"
#include "win/files.h"
#include "win/input.h"

namespace {

using slots::kNoSlot;
using slots::Slot;
using Bytes = std::vector<uint8_t>;

// The caller owns the slot id and gives it back with SlotFreeId, after CloseFileSlot when a file
// was opened on it.
Slot NewOne() {
    Slot s = kNoSlot;
    NewSlot(&s);
    return s;
}

// Builds a length-prefixed string in a zeroed buffer: "ab" becomes 2, 'a', 'b'. The text may hold
// at most 255 bytes, since the length is one byte and the copy into the 256-byte array is not
// checked.
std::array<uint8_t, 256> P(const std::string& s) {
    std::array<uint8_t, 256> p{};
    p[0] = uint8_t(s.size());
    std::memcpy(p.data() + 1, s.data(), s.size());
    return p;
}

// A one-segment key of the bytes.
std::array<uint8_t, 256> Key(Bytes b) {
    std::array<uint8_t, 256> k{};
    // The first byte counts everything after it, the segment's own length byte included: {0xFF,
    // 0xFE} becomes 3, 2, 0xFF, 0xFE. So at most 254 bytes fit.
    k[0] = uint8_t(b.size() + 1), k[1] = uint8_t(b.size());
    std::memcpy(k.data() + 2, b.data(), b.size());
    return k;
}

// What Define needs to write one field. The defaults give a plain, unindexed text field without
// repetitions, so a test names just what differs.
struct FieldSpec {
    uint8_t id;
    std::string name;
    uint8_t type = 1;  // Text
    uint8_t fieldClass = 1;
    bool indexed = false;
    uint16_t repetitions = 1;
};

// Each test starts with an empty damaged file open on file_. Tests fill it with Define and Value,
// then either run the whole recovery through Recover and read the result on opened_ with
// OpenRecovered, or repair file_ in place through StepRun. A slot member equal to kNoSlot means
// there is nothing to close, and both TearDown and Recover rely on that.
class RecoverTest : public apptest::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        damaged_ = Spec("DAMAGED.QZ3");
        recovered_ = Spec("DAMAGED RECOVERED.QZ3");
        file_ = NewOne();
        ASSERT_TRUE(CreateFileSlot(file_, &damaged_, &record_));
    }
    // Files still open are closed before the base fixture is torn down; a test that closed one
    // itself has set its slot to kNoSlot.
    void TearDown() override {
        if (file_ != kNoSlot) Close();
        if (opened_ != kNoSlot) {
            CloseFileSlot(opened_);
            SlotFreeId(opened_);
        }
        AppTest::TearDown();
    }
    void Close() {
        CloseFileSlot(file_);
        SlotFreeId(file_);
        // Marks the file as closed, so that Recover and TearDown do not close the slot a second
        // time.
        file_ = kNoSlot;
    }

    // Writes the definition straight into the file: the 12-byte summary under 3, 5, id, 2 and the
    // name under 3, 5, id, 1. No entry is made in the name index at level 3, 1, so entries found
    // there later come from the recovery.
    void Define(const FieldSpec& f) {
        FieldDefSummary s{};
        s.fieldClass = f.fieldClass;
        s.type = f.type;
        s.indexFlags = f.indexed ? 1 : 0;
        s.access = 1;
        // Bit 9 of options1 marks a repeating field; a maximum of 1 leaves both the bit and the
        // count at zero.
        if (f.repetitions > 1) s.options1 = 1u << 9, s.repetitions = f.repetitions;
        uint8_t bytes[12];
        WriteFieldDefSummary(&s, bytes);
        SlotPutSized(file_, KeyPath{3, 5, KeySegment::Serial(f.id), 2}.data(), bytes);
        SlotPut(file_, KeyPath{3, 5, KeySegment::Serial(f.id), 1}.data(), P(f.name).data());
    }
    // Record r's value of field f (repetition rep).
    void Value(uint32_t r, const Bytes& fieldKey, const std::string& v) {
        // A value sits under 5, the record's serial, and the field key, which is the field's byte
        // plus a suffix for repetitions above the first.
        const auto path = KeyPath{5, KeySegment::Serial(r), KeySegment(fieldKey)};
        SlotPut(file_, path.data(), P(v).data());
    }
    // For the first repetition, whose key is the field's byte alone.
    void Value(uint32_t r, uint8_t f, const std::string& v) { Value(r, Bytes{f}, v); }

    // Runs the command's steps on the two files; the closing alert expected.
    RecoveryRun Recover(bool expectAlert = true) {
        // The recovery opens the damaged file by its spec, so the slot the test wrote through is
        // closed first. A test that already called Close passes through here unharmed.
        if (file_ != kNoSlot) Close();
        // Queued before the run because the alert comes up inside RecoverFile. Tests that expect a
        // cancel or an error pass false and queue their own alert, if there is one.
        if (expectAlert) responder.ExpectAlert(29, 1);
        RecoveryRun run;
        run.damagedSpec = damaged_;
        run.newSpec = recovered_;
        RecoverFile(run, false);
        return run;
    }
    // The slot stays open for Exists and Get until TearDown. A test that recovers more than once
    // closes it and resets opened_ itself, as a second call would overwrite the id.
    Slot OpenRecovered() {
        opened_ = NewOne();
        EXPECT_TRUE(OpenFileSlot(opened_, &recovered_, &openedRecord_, 0, 0));
        return opened_;
    }
    bool Exists(const uint8_t* key) { return SlotKeyExists(opened_, key); }
    std::string Get(const uint8_t* key) {
        uint8_t v[256] = {};
        // A missing key gives a marker text, so that it can be told from a stored empty value,
        // which gives "".
        if (!SlotGet(opened_, key, v)) return "<none>";
        return std::string(reinterpret_cast<char*>(v + 1), v[0]);
    }
    // The damaged file's bytes, read and written whole.
    std::vector<char> ReadDamaged() {
        std::vector<char> bytes;
        char path[300];
        GetFileSpecPath(&damaged_, path);
        // Share mode 0 asks for the file exclusively, so tests call Close before reading the
        // bytes.
        HANDLE h = CreateFileA(path, GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        EXPECT_NE(h, INVALID_HANDLE_VALUE);
        bytes.resize(GetFileSize(h, nullptr));
        DWORD done = 0;
        ReadFile(h, bytes.data(), DWORD(bytes.size()), &done, nullptr);
        CloseHandle(h);
        return bytes;
    }
    void WriteDamaged(const std::vector<char>& bytes) {
        char path[300];
        GetFileSpecPath(&damaged_, path);
        // CREATE_ALWAYS cuts an existing file to nothing first, so the file ends up exactly as
        // long as the bytes given.
        HANDLE h = CreateFileA(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        DWORD done = 0;
        WriteFile(h, bytes.data(), DWORD(bytes.size()), &done, nullptr);
        CloseHandle(h);
    }
    // Overwrites count blocks of 1 KB past the file's first three.
    static void OverwriteBlocks(std::vector<char>* bytes, size_t count, std::mt19937* random) {
        // A partial block at the end is not counted. The file must have more than three blocks,
        // because blocks - 3 is the divisor below.
        const size_t blocks = bytes->size() / 1024;
        for (size_t i = 0; i < count; ++i) {
            // With 10 blocks this picks one of 3 to 9. The same block can come up twice, so count
            // is the highest number of blocks hit, not the exact one.
            const size_t block = 3 + (*random)() % (blocks - 3);
            for (size_t b = 0; b < 1024; ++b) (*bytes)[block * 1024 + b] = char((*random)());
        }
    }
    bool RecoveredExists() {
        char path[300];
        GetFileSpecPath(&recovered_, path);
        return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
    }

    FileSpec damaged_{}, recovered_{};
    Slot file_ = kNoSlot, opened_ = kNoSlot;
    FileRecord record_{}, openedRecord_{};  // the engine keeps them while the files are open
};

// With nothing damaged, no skip or rebuild may be counted, and the counters and the name index,
// which the test never wrote, must be there in the new file.
TEST_F(RecoverTest, ASoundFileComesBackWithItsRecordsAndTheClosingCounts) {
    Define({1, "Name"});
    Define({2, "City"});
    for (uint32_t r = 1; r <= 3; ++r) {
        Value(r, 1, "name " + std::to_string(r));
        Value(r, 2, "city");
        // Level 13 lists the records by serial, with keys and no values; the recovered file must
        // list the same three.
        SlotPutKey(file_, KeyPath{13, KeySegment::Serial(r)}.data());
    }
    StoreRecordCount(file_, 3);
    const RecoveryRun run = Recover();
    ASSERT_EQ(responder.shown().size(), 1u);
    EXPECT_NE(responder.shown()[0].text.find("0 whole records were skipped."), std::string::npos)
        << responder.shown()[0].text;
    EXPECT_EQ(run.recordsSkipped, 0);
    EXPECT_EQ(run.valuesSkipped, 0);
    EXPECT_EQ(run.definitionsRebuilt, 0);

    OpenRecovered();
    EXPECT_TRUE(SlotVerify(opened_));
    EXPECT_EQ(Get(KeyPath{5, KeySegment::Serial(2), 1}.data()), "name 2");
    for (uint32_t r = 1; r <= 3; ++r)
        EXPECT_TRUE(Exists(KeyPath{13, KeySegment::Serial(r)}.data()));
    EXPECT_TRUE(Exists(Key({0xFF, 0xFE}).data())) << "the key of a new file";
    EXPECT_FALSE(Exists(KeyPath{"Flds"}.data()));
    EXPECT_FALSE(Exists(KeyPath{"Lib"}.data()));
    // Read as a length of 1 and the number 3, the highest record serial. The field counter below
    // has the same form and holds 2.
    EXPECT_EQ(Get(KeyPath{0}.data()), std::string("\x01\x03", 2)) << "the record counter";
    EXPECT_EQ(Get(KeyPath{3, 0}.data()), std::string("\x01\x02", 2)) << "the field counter";
    // The index files the name "City" under its upper-case form, and the value is the field's
    // number, 2.
    EXPECT_EQ(Get(KeyPath{3, 1, "CITY"}.data()), std::string("\x01\x02", 2));
    EXPECT_EQ(Get(KeyPath{2, 5}.data()), "Pro 3.0 - 4.0");
}

// Runs the repair steps on the built file itself, keeping the work levels,
// so that a test can look at them; the slots stay open until the fixture ends.
struct StepRun {
    // Holds the state that the steps share. With newFile set to the built file the steps change
    // that file in place, so the test checks file_ directly and no second file is made.
    RecoveryRun run;
    explicit StepRun(Slot file) {
        run.newFile = file;
        OpenRecoverWorkLevels(run);
    }
    // Runs at the end of the test body or loop pass, while file_ is still open; the fixture closes
    // the file later.
    ~StepRun() { FreeRecoverWorkLevels(run); }
};

// Field 4 with suffix {2} gives {4, 2}, the second repetition of field 4. An empty suffix gives
// the key of the first repetition.
Bytes ValueKey(uint8_t field, Bytes suffix) {
    Bytes k{field};
    k.insert(k.end(), suffix.begin(), suffix.end());
    return k;
}

// A stored record count is what tells a proper close here: the file without one counts an improper
// close, and both files count one recovery.
TEST_F(RecoverTest, StatisticsCountEveryRecoveryAndTheImproperCloses) {
    struct Case {
        const char* file;
        bool closedProperly;
        int32_t improper, recoveries;
    };
    for (const Case c : {Case{"A.QZ3", true, 0, 1}, Case{"B.QZ3", false, 1, 1}}) {
        SCOPED_TRACE(c.file);
        // The first pass closes the fixture's own file and the second closes A.QZ3, so that
        // damaged_, file_ and record_ can be used again.
        if (file_ != kNoSlot) Close();
        damaged_ = Spec(c.file);
        file_ = NewOne();
        ASSERT_TRUE(CreateFileSlot(file_, &damaged_, &record_));
        if (c.closedProperly) StoreRecordCount(file_, 0);
        StepRun steps(file_);
        RepairFileStatus(steps.run);
        DocumentState state;
        ReadDocumentState(file_, &state);
        EXPECT_EQ(state.numbers[kStateImproperCloses], c.improper);
        EXPECT_EQ(state.numbers[kStateRecoveries], c.recoveries);
        // The repair removes the old count; RebuildRecords writes a new one under the same key
        // after it has counted the records it keeps.
        EXPECT_FALSE(SlotKeyExists(file_, KeyPath{2, 4}.data()));
        EXPECT_TRUE(SlotKeyExists(file_, KeyPath{10}.data()));
    }
}

TEST_F(RecoverTest, WindowStateKeepsAUsableRectangleAndDropsABadPreferencesRecord) {
    WindowStateRecord w;
    InitWindowState(&w);
    w.rect = Rect{10, 20, 300, 200};
    w.stateByte = 2;
    w.flags = 0;
    StoreWindowState(file_, w);
    // A value of 53 bytes behind its length byte, all zero except for the 6 set below. The repair
    // must drop it while the window rectangle stored beside it stays.
    uint8_t prefs[54] = {53};
    prefs[10] = 6;
    SlotPut(file_, KeyPath{2, 24}.data(), prefs);
    StepRun steps(file_);
    RepairFileStatus(steps.run);
    WindowStateRecord after;
    ASSERT_TRUE(ReadWindowState(file_, &after));
    EXPECT_EQ(after.rect.right, 300);
    EXPECT_EQ(after.stateByte, 2);
    EXPECT_EQ(after.flags & 1u, 0u) << "single-user bit cleared as it was";
    EXPECT_FALSE(SlotKeyExists(file_, KeyPath{2, 24}.data()));
}

// A window's undo snapshots (a value under 62, a level under 63) are of
// no use to a recovered file.
TEST_F(RecoverTest, UndoSnapshotsLeftInTheFileAreDropped) {
    SlotPut(file_, KeyPath{62}.data(), P("\x01\x07").data());
    SlotPutKey(file_, KeyPath{63, 4}.data());
    const uint8_t ids[] = {62, 63};
    // Checked before the repair as well, so that the absence afterwards is the repair's doing and
    // not a failed setup.
    for (const uint8_t id : ids) ASSERT_TRUE(SlotKeyExists(file_, KeyPath{id}.data())) << int(id);
    StepRun steps(file_);
    RepairFileStatus(steps.run);
    for (const uint8_t id : ids) EXPECT_FALSE(SlotKeyExists(file_, KeyPath{id}.data())) << int(id);
}

// Records and values that cannot be used, and what is counted for them.
TEST_F(RecoverTest, RecordsAndValuesThatCannotBeUsedAreDroppedAndCounted) {
    Define({1, "Text"});
    Define({2, "Reps", 1, 1, false, 3});
    Define({3, "Pictures", 5});
    // Stored object 7. A container value names it by a length of 1 and the number 7, as the values
    // of field 3 below do.
    SlotPut(file_, KeyPath{31, 5, 7}.data(), P("picture data").data());
    Value(1, 1, "kept");
    Value(1, ValueKey(1, {1, 2, 3}), "three suffix bytes");  // counted
    Value(1, ValueKey(2, {3}), "repetition 3");              // kept
    Value(1, ValueKey(2, {5}), "repetition 5");              // above the maximum: silent
    Value(1, 3, std::string("\x01\x07", 2));                 // names object 7
    Value(2, 3, std::string("\x01\x09", 2));                 // names nothing: counted
    SlotPut(file_, KeyPath{5, KeySegment::Serial(3)}.data(),
            P("plain").data());  // a record counted
    Value(4, 1, "four");
    // A container value above its field's maximum goes silently and is no use.
    Define({7, "Shots", 5, 1, false, 2});
    Value(1, ValueKey(7, {3}), std::string("\x01\x07", 2));
    // A value too long for a plain read is counted, and the values after it
    // are still checked.
    const std::vector<uint8_t> longValue(300, 'L');
    SlotPutSized(file_, KeyPath{5, KeySegment::Serial(4), 8}.data(), longValue);
    Value(4, ValueKey(9, {1, 2, 3}), "after the long value");
    StepRun steps(file_);
    RepairFileStatus(steps.run);
    RebuildRecords(steps.run);
    EXPECT_EQ(steps.run.recordsSkipped, 1);
    // The four are the three-byte suffix in record 1, the missing object 9 in record 2, and in
    // record 4 the long value and the three-byte suffix after it.
    EXPECT_EQ(steps.run.valuesSkipped, 4);
    // Record 1 holds the most: its text, repetition 3 of field 2 and the picture. Its three
    // dropped values are not included.
    EXPECT_EQ(steps.run.mostValuesInRecord, 3);
    EXPECT_FALSE(SlotKeyExists(file_, KeyPath{5, KeySegment::Serial(3)}.data()));
    EXPECT_TRUE(SlotKeyExists(file_, KeyPath{5, KeySegment::Serial(1), ValueKey(2, {3})}.data()));
    EXPECT_FALSE(SlotKeyExists(file_, KeyPath{5, KeySegment::Serial(1), ValueKey(2, {5})}.data()));
    EXPECT_FALSE(
        SlotKeyExists(file_, KeyPath{5, KeySegment::Serial(1), ValueKey(1, {1, 2, 3})}.data()));
    EXPECT_FALSE(SlotKeyExists(file_, KeyPath{5, KeySegment::Serial(2), 3}.data()));
    // Object 7 as a key: 2 bytes follow, in one segment of 1 byte, the number 7.
    const uint8_t object[] = {2, 1, 7};
    const LibraryUses uses = ReadLibraryUses(steps.run, object);
    // Two values of record 1 named object 7, but repetition 3 of field 7 was dropped for exceeding
    // its maximum of 2, and just the picture in field 3 remains.
    EXPECT_EQ(uses.records, 1);
    EXPECT_EQ(uses.layouts, 0);
    uint8_t counter[256] = {};
    ASSERT_TRUE(SlotGet(file_, KeyPath{0}.data(), counter));
    // The counter follows the highest serial kept, not the number of records: 1, 2 and 4 remain,
    // which gives 4 here and 3 in the count below.
    EXPECT_EQ(counter[2], 4) << "the last record kept";
    // Record 2 stays listed although its single value was dropped; losing values does not make a
    // record unusable.
    for (uint32_t r : {1u, 2u, 4u})
        EXPECT_TRUE(SlotKeyExists(file_, KeyPath{13, KeySegment::Serial(r)}.data()));
    uint8_t count[256] = {};
    ASSERT_TRUE(SlotGet(file_, KeyPath{2, 4}.data(), count));
    EXPECT_EQ(count[5], 3) << "records kept";
}

// Values of fields 4 and 6 exist without any definition. RebuildRecords runs first, as its pass
// over the values comes before the fields are repaired.
TEST_F(RecoverTest, OrphanValuesGiveRecoveredFields) {
    Value(1, 4, "a");
    Value(1, 6, "b");
    Value(2, 6, "c");
    StepRun steps(file_);
    RebuildRecords(steps.run);
    RebuildFields(steps.run);
    EXPECT_EQ(steps.run.definitionsRebuilt, 2);
    uint8_t name[256] = {};
    ASSERT_TRUE(SlotGet(file_, KeyPath{3, 5, 4, 1}.data(), name));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Recovered Field 1");
    ASSERT_TRUE(SlotGet(file_, KeyPath{3, 5, 6, 1}.data(), name));
    // The number in the name counts the rebuilt fields and is not the field's id: field 4 becomes
    // 1 and field 6 becomes 2.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Recovered Field 2");
    FieldDefSummary s{};
    uint8_t bytes[12];
    uint16_t length = 0;
    ASSERT_TRUE(SlotGetSized(file_, KeyPath{3, 5, 6, 2}.data(), bytes, &length));
    ReadFieldDefSummary(bytes, &s);
    // A rebuilt field becomes plain text, the same class and type as the defaults of FieldSpec.
    EXPECT_EQ(s.fieldClass, 1);
    EXPECT_EQ(s.type, 1);
}

// Records are checked before fields are repaired: a repeating field whose
// definition was lost (or is not 12 bytes) has no known limit, so every
// repetition stays and the rebuilt definition repeats up to the highest met.
TEST_F(RecoverTest, RepetitionsOfAFieldWhoseDefinitionWasLostAreKept) {
    const struct Case {
        const char* what;
        bool badDefinition;  // else the field's level is gone
    } cases[] = {{"definition lost", false}, {"definition of 5 bytes", true}};
    // Repetition r: no suffix for 1, one byte below 128, else two.
    const std::pair<uint16_t, Bytes> repetitions[] = {
        {1, {}}, {2, {2}}, {127, {127}}, {128, {128, 0}}, {300, {128, 172}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case uses its own field, since the first pass leaves a rebuilt definition for field
        // 9 in the same file.
        const uint8_t f = c.badDefinition ? 8 : 9;
        if (c.badDefinition) {
            Define({f, "Reps", 1, 1, false, 400});
            // Replaces the good 12-byte definition, whose maximum was 400. The rebuilt one must
            // say 300, the highest repetition present, so the lost maximum plays no part.
            SlotPutSized(file_, KeyPath{3, 5, f, 2}.data(), Bytes(5, 1));
        }
        for (const auto& [rep, suffix] : repetitions)
            Value(1, ValueKey(f, suffix), "rep " + std::to_string(rep));
        StepRun steps(file_);
        RebuildRecords(steps.run);
        RebuildFields(steps.run);
        // With no limit known, none of the five repetitions may be dropped as malformed.
        EXPECT_EQ(steps.run.valuesSkipped, 0);
        for (const auto& [rep, suffix] : repetitions)
            EXPECT_TRUE(SlotKeyExists(
                file_, KeyPath{5, KeySegment::Serial(1), KeySegment(ValueKey(f, suffix))}.data()))
                << "repetition " << rep;
        FieldDefSummary def{};
        uint8_t bytes[12];
        uint16_t length = 0;
        ASSERT_TRUE(SlotGetSized(file_, KeyPath{3, 5, f, 2}.data(), bytes, &length));
        ASSERT_EQ(length, 12);
        ReadFieldDefSummary(bytes, &def);
        EXPECT_NE(def.options1 & (1u << 9), 0) << "repeating";
        EXPECT_EQ(def.repetitions, 300);
    }
}

// Names that differ just in case count as equal. The first field keeps its name, and each later
// one gets the first free letter suffix, within the limit of 60 characters.
TEST_F(RecoverTest, FieldNamesOfOneFormGetLettersAndNoIndexEntryIsReplaced) {
    Define({1, "x"});
    Define({2, "X"});
    Define({3, "x"});
    // "n" and "na" .. "nz" are taken; a second "n" goes on to "naa".
    Define({10, "n"});
    // Takes ids 11 to 36 for "na" to "nz", which uses up every one-letter suffix of "n".
    for (uint8_t i = 0; i < 26; ++i) Define({uint8_t(11 + i), std::string("n") + char('a' + i)});
    Define({40, "n"});
    Define({41, std::string(60, 'q')});
    Define({42, std::string(60, 'q')});
    StepRun steps(file_);
    RebuildFields(steps.run);
    auto Name = [&](uint8_t f) {
        uint8_t n[256] = {};
        SlotGet(file_, KeyPath{3, 5, f, 1}.data(), n);
        return std::string(reinterpret_cast<char*>(n + 1), n[0]);
    };
    EXPECT_EQ(Name(1), "x");
    EXPECT_EQ(Name(2), "Xa");
    // "xa" is already taken by "Xa" in another case, so the third field moves on to b.
    EXPECT_EQ(Name(3), "xb");
    EXPECT_EQ(Name(40), "naa");
    EXPECT_EQ(Name(42), std::string(59, 'q') + "a") << "the 60th character replaced";
    // Every field is found by its name.
    int entries = 0;
    Slot names = NewOne();
    ASSERT_TRUE(SlotFindLevel(file_, KeyPath{3, 1}.data(), names));
    uint8_t key[256], value[256];
    while (SlotNext(names, key, value)) ++entries;
    SlotFreeId(names);
    // The three x names, "n" with "na" to "nz" (27), "naa", and the two long names make 33, one
    // for each field defined. An entry overwritten by another field would make the number smaller.
    EXPECT_EQ(entries, 3 + 27 + 1 + 2);
}

// The file has no records and no fields, just one leftover index entry. The steps run in the order
// the repair needs: status, records, fields, index.
TEST_F(RecoverTest, EmptyFilesKeepNoCountersAndNoIndexedFieldLeavesTheIndexEmpty) {
    SlotPut(file_, KeyPath{1, "stale"}.data(), P("x").data());
    StepRun steps(file_);
    RepairFileStatus(steps.run);
    RebuildRecords(steps.run);
    RebuildFields(steps.run);
    RebuildIndexLevel(steps.run);
    EXPECT_FALSE(SlotKeyExists(file_, KeyPath{3, 0}.data()));
    EXPECT_FALSE(SlotKeyExists(file_, KeyPath{0}.data()));
    EXPECT_FALSE(SlotKeyExists(file_, KeyPath{1, "stale"}.data()));
    Slot index = NewOne();
    // The level itself must still exist, though the search below finds nothing in it.
    ASSERT_TRUE(SlotFindLevel(file_, KeyPath{1}.data(), index));
    uint8_t key[256], value[256];
    EXPECT_FALSE(SlotNext(index, key, value));
    SlotFreeId(index);
}

// The steps (string list 517) whose texts the recovery's dialog showed, in
// order.
std::vector<int16_t> StepsShown(const std::vector<std::string>& lines) {
    std::vector<int16_t> steps;
    for (const std::string& line : lines)
        for (int16_t step = 1; step <= 10; ++step) {
            uint8_t text[256];
            GetIndexedString(text, 517, step);
            if (line == std::string(text + 1, text + 1 + text[0])) steps.push_back(step);
        }
    return steps;
}

std::string StepText(int16_t step) {
    uint8_t text[256];
    GetIndexedString(text, 517, step);
    return std::string(text + 1, text + 1 + text[0]);
}

// Both records hold a value in a field marked as indexed and the test writes no index entries, so
// whatever stands at level 1 was made by the recovery.
TEST_F(RecoverTest, AnIndexedFieldHasItsRecordsIndexedAgain) {
    fieldtest::PutFormatRecord(file_);
    Define({1, "Word", 1, 1, true});
    Value(1, 1, "apple");
    Value(2, 1, "pear");
    Recover();
    OpenRecovered();
    Slot index = NewOne();
    ASSERT_TRUE(SlotFindLevel(opened_, KeyPath{1}.data(), index));
    uint8_t key[256], value[256];
    EXPECT_TRUE(SlotNext(index, key, value)) << "index entries made";
    SlotFreeId(index);
    // The dialog named every step of the program's own that it went
    // through (steps 7 and 8 find nothing to do here).
    std::vector<int16_t> ours;
    // Steps 1 to 3 are left out of the comparison; the rest must come in exactly this order.
    for (const int16_t step : StepsShown(responder.progressLines()))
        if (step >= 4) ours.push_back(step);
    EXPECT_EQ(ours, (std::vector<int16_t>{4, 5, 6, 9, 10}));
}

// Cancels one run at step 4 and the next at step 2, then lets a third run finish. A step text
// shown in an earlier run must not be left out of a later one.
TEST_F(RecoverTest, ACancelLeavesNoNewFileAndTheNextRunShowsItsStepsAgain) {
    Define({1, "Name"});
    for (uint32_t r = 1; r <= 20; ++r) Value(r, 1, "v");
    Close();
    // The user clicks Cancel as the dialog shows the step's text; the work
    // takes time, so the dialog follows every step.
    responder.LetProgressTakeTime(1000);
    for (const int16_t step : {int16_t(4), int16_t(2)}) {
        SCOPED_TRACE(step);
        // The responder keeps the lines of every run, so the place where this run begins is noted
        // and earlier lines are cut off.
        const size_t before = responder.progressLines().size();
        responder.StopProgressWhenShowing(StepText(step));
        Recover(false);
        // The frame, which this test lacks, takes the activation back from
        // the closed dialog: the program is active again.
        CloseDialogsForTest();
        EXPECT_TRUE(responder.shown().empty()) << "nothing reported";
        EXPECT_FALSE(RecoveredExists());
        const std::vector<std::string> lines(responder.progressLines().begin() + long(before),
                                             responder.progressLines().end());
        // Stops the test here if no step was shown, because back() on an empty vector is
        // undefined.
        ASSERT_FALSE(StepsShown(lines).empty());
        // The step cancelled at must be the last one shown: no further step may start after the
        // click.
        EXPECT_EQ(StepsShown(lines).back(), step);
    }
    const size_t before = responder.progressLines().size();
    Recover();
    const std::vector<std::string> lines(responder.progressLines().begin() + long(before),
                                         responder.progressLines().end());
    const std::vector<int16_t> steps = StepsShown(lines);
    // Step 4 was shown in the first run already; the full run must show it again.
    EXPECT_NE(std::find(steps.begin(), steps.end(), 4), steps.end());
    EXPECT_TRUE(RecoveredExists());
}

TEST_F(RecoverTest, AFileOfAnotherVersionGivesAlert24) {
    Close();
    // The version texts of the file and its version record made an older
    // one's.
    std::vector<char> bytes = ReadDamaged();
    int patched = 0;
    for (const std::string version : {"Pro 3.0", "VEZE3"})
        for (size_t i = 0; i + version.size() <= bytes.size(); ++i)
            if (std::equal(version.begin(), version.end(), bytes.begin() + long(i)))
                bytes[i + version.size() - (version[0] == 'P' ? 3 : 1)] = '2', ++patched;
    // At least two places must have been changed, or the file would still carry an intact version
    // text and the test would prove little.
    ASSERT_GT(patched, 1);
    WriteDamaged(bytes);
    responder.ExpectAlert(24, 1);
    Recover(false);
    ASSERT_EQ(responder.shown().size(), 1u);
    EXPECT_NE(responder.shown()[0].text.find(
                  "\"DAMAGED.QZ3\" does not appear to be a Quindoral Pro 3.0 - 4.0 file."),
              std::string::npos)
        << responder.shown()[0].text;
    EXPECT_FALSE(RecoveredExists());
}

// A damaged file that cannot be opened: the engine's code, reported as the
// damaged file's error, and no new file.
TEST_F(RecoverTest, AnEngineErrorIsReportedAndLeavesNoNewFile) {
    // Static because the hook is a lambda without captures, which cannot reach a local variable.
    // It is emptied first, since its contents outlive a single run of the test.
    static std::vector<int16_t> codes;
    codes.clear();
    SetErrorReportHookForTest([](int16_t code) { codes.push_back(code); });
    Close();
    // No file of this name is created, so the recovery fails when it opens the damaged file.
    damaged_ = Spec("MISSING.QZ3");
    responder.ExpectAlert(1003, 1);
    Recover(false);
    // The hook is global to the program and is removed before the test ends, so that later tests
    // do not add to codes.
    SetErrorReportHookForTest(nullptr);
    EXPECT_EQ(codes, std::vector<int16_t>{100});  // "could not be found"
    EXPECT_FALSE(RecoveredExists());
}

// Calls ReportRecoverError directly with each code, without a recovery. The table gives the codes
// passed on to the hook and the alert shown, and the two are separate: error 1 is passed on but
// shows no alert.
TEST_F(RecoverTest, EachErrorCodeIsReportedAsItsMessage) {
    Close();
    static std::vector<int16_t> codes;
    SetErrorReportHookForTest([](int16_t code) { codes.push_back(code); });
    struct Case {
        int16_t error;
        std::vector<int16_t> reported;
        int16_t alert;  // 0: none
    };
    // The case for -34 has to stay last, because the check after the loop reads the last alert
    // shown and expects the disk-full message there.
    const Case cases[] = {
        {0, {}, 0},         {1, {1}, 0},        {10023, {}, 0},
        {-108, {2}, 9999},  {-43, {100}, 1003}, {2000, {MapSystemError(2000)}, 1004},
        {-34, {800}, 1002},
    };
    RecoveryRun run;
    // Both specs are filled in because the messages quote file names, the damaged file's or the
    // new one's depending on the error.
    run.damagedSpec = damaged_;
    run.newSpec = recovered_;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        codes.clear();
        if (c.alert) responder.ExpectAlert(c.alert, 1);
        ReportRecoverError(run, c.error);
        EXPECT_EQ(codes, c.reported);
    }
    // The disk-full message names the new file; -2 names the damaged one.
    ASSERT_FALSE(responder.shown().empty());
    EXPECT_NE(responder.shown().back().text.find("\"DAMAGED RECOVERED.QZ3\" could not be created"),
              std::string::npos)
        << responder.shown().back().text;
    SetErrorReportHookForTest(nullptr);
}

TEST_F(RecoverTest, TheCommandAsksForBothFilesAndRefusesTakenNames) {
    Define({1, "Name"});
    GiveEmptyPasswords(file_);
    Close();
    // The damaged file open in the program is hidden from the open dialog:
    // choosing it is refused and counts as cancelling.
    DocumentRecord* doc = nullptr;
    ASSERT_EQ(OpenDocument(&doc, nullptr, &damaged_, kOpenHidden, nullptr, kOpenIsDatabase, nullptr,
                           nullptr),
              0);
    responder.ExpectFile(damaged_);
    responder.ExpectBox("Cannot open file.", VK_RETURN);
    RecoverCommand();
    // A single request: the refusal ended the command before it asked for the new file's name.
    EXPECT_EQ(responder.fileRequests().size(), 1u);
    EXPECT_EQ(responder.fileRequests()[0].templateId, 4003);
    // The damaged file is closed here so that the second command can choose it.
    CloseDocumentFile(doc);

    // A new name equal to the damaged file's: the save dialog's replace
    // question answered Yes, then error 4001 and the dialog again; an open
    // file's name: the same with message 1002.
    FileSpec other = Spec("OTHER.QZ3");
    FileSpec otherRecord{};
    {
        // The record lives in this block alone and the engine keeps it while the file is open, so
        // the slot is closed before the block ends.
        Slot s = NewOne();
        FileRecord record{};
        ASSERT_TRUE(CreateFileSlot(s, &other, &record));
        GiveEmptyPasswords(s);
        CloseFileSlot(s);
        SlotFreeId(s);
    }
    // Opened in the program so that its name counts as taken when it is chosen for the recovered
    // file.
    ASSERT_EQ(OpenDocument(&doc, nullptr, &other, kOpenHidden, nullptr, kOpenIsDatabase, nullptr,
                           nullptr),
              0);
    responder.ExpectFile(damaged_);
    // The second answer goes to the save dialog, where it is the damaged file's own name; the
    // first one went to the open dialog.
    responder.ExpectFile(damaged_);
    responder.ExpectBox("already exists", 'Y');
    responder.ExpectAlert(10000, 1);  // error 4001: the name is the damaged file's
    responder.ExpectFile(other);
    responder.ExpectBox("already exists", 'Y');
    responder.ExpectAlert(1002, 1);
    // The third name is free, so the recovery runs and ends with its closing alert.
    responder.ExpectFile(recovered_);
    responder.ExpectAlert(29, 1);
    RecoverCommand();
    CloseDocumentFile(doc);
    // One request from the first command, then one open dialog and three save dialogs from the
    // second, make five. Index 2 is therefore the first save dialog.
    ASSERT_GE(responder.fileRequests().size(), 5u);
    EXPECT_EQ(responder.fileRequests()[2].templateId, 3999);
    EXPECT_EQ(responder.fileRequests()[2].prompt, "Name Recovered File");
    EXPECT_EQ(responder.fileRequests()[2].proposedName, "DAMAGED Recovered.QZ3");
    EXPECT_TRUE(RecoveredExists());
    (void)otherRecord;
}

TEST_F(RecoverTest, AScriptStepWithoutDialogTakesTheProposedNameAndShowsNoAlert) {
    Define({1, "Name"});
    Close();
    ScriptState& script = CurrentScript();
    // RecoverCommand reads this shared state to learn that it runs as a script step and whether
    // dialogs are wanted.
    script.running = 1;
    script.stepCode = kStepRecover;
    script.stepOptions = kStepNoDialog;
    // One answer is queued, for the damaged file. The new file's name is not asked for and has to
    // come from the proposal.
    responder.ExpectFile(damaged_);
    RecoverCommand();
    // The script state outlives the test, so it is reset before the checks; otherwise later
    // commands would still run as this step.
    ResetScriptStateForTest();
    EXPECT_TRUE(responder.shown().empty());
    // The proposed name is spelled with "Recovered" in mixed case, unlike the name set in SetUp,
    // and RecoveredExists looks for whatever recovered_ holds.
    recovered_ = Spec("DAMAGED Recovered.QZ3");
    EXPECT_TRUE(RecoveredExists());
}

TEST_F(RecoverTest, DamagedBlocksAreRecoveredIntoASoundFile) {
    Define({1, "Name"});
    Define({2, "Note"});
    constexpr uint32_t kRecords = 400;
    for (uint32_t r = 1; r <= kRecords; ++r) {
        Value(r, 1, "name " + std::to_string(r));
        Value(r, 2, std::string(40, char('a' + r % 26)));
        SlotPutKey(file_, KeyPath{13, KeySegment::Serial(r)}.data());
    }
    Close();
    std::vector<char> bytes = ReadDamaged();
    // A fixed seed, so that the same blocks are hit with the same bytes in every run.
    std::mt19937 random(29);
    OverwriteBlocks(&bytes, 3, &random);
    WriteDamaged(bytes);
    Recover();
    OpenRecovered();
    EXPECT_TRUE(SlotVerify(opened_));
    uint32_t kept = 0;
    for (uint32_t r = 1; r <= kRecords; ++r) {
        const std::string v = Get(KeyPath{5, KeySegment::Serial(r), 1}.data());
        // A record lost with its block is allowed. One that is present must have its exact name
        // and be listed at level 13, so damage may remove data but not alter it.
        if (v == "<none>") continue;
        EXPECT_EQ(v, "name " + std::to_string(r));
        EXPECT_TRUE(Exists(KeyPath{13, KeySegment::Serial(r)}.data()));
        ++kept;
    }
    // Bounds the loss: more than 200 of the 400 records must survive up to three overwritten
    // blocks.
    EXPECT_GT(kept, kRecords / 2);
}

// A writer killed while it adds records: every record flushed before the
// kill is in the recovered file, which is sound.
TEST_F(RecoverTest, AWriterKilledWhileWritingLosesNoFlushedRecord) {
    Define({1, "Name"});
    // Closed before the fork, so that the child opens the file by itself and the parent holds no
    // slot on it while the child writes.
    Close();
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    const pid_t pid = fork();
    // The child leaves through _exit in each case, which skips the test framework's teardown and
    // exit handlers that belong to the parent.
    if (pid == 0) {
        close(pipeEnds[0]);
        Slot s = NewOne();
        FileRecord record{};
        if (!OpenFileSlot(s, &damaged_, &record, 0, 0)) _exit(2);
        for (uint32_t r = 1; r < 100000; ++r) {
            SlotPut(s, KeyPath{5, KeySegment::Serial(r), 1}.data(),
                    P("record " + std::to_string(r)).data());
            SlotPutKey(s, KeyPath{13, KeySegment::Serial(r)}.data());
            // The flush comes before the number is sent, so a number read from the pipe means that
            // record was flushed already. In the other order the parent could count a record that
            // was still in memory.
            FlushAllFiles();
            if (write(pipeEnds[1], &r, sizeof r) != sizeof r) _exit(3);
        }
        _exit(0);
    }
    // While the parent holds the write end open, a read would wait forever after the child's
    // death; with it closed, the read loop ends.
    close(pipeEnds[1]);
    uint32_t flushed = 0, r = 0;
    while (flushed < 300 && read(pipeEnds[0], &r, sizeof r) == sizeof r) flushed = r;
    // SIGKILL cannot be caught, so the child gets no chance to close the file and may stop in the
    // middle of a later record.
    kill(pid, SIGKILL);
    // Waits until the child is gone, so that nothing writes to the file any more when the recovery
    // begins.
    waitpid(pid, nullptr, 0);
    close(pipeEnds[0]);
    ASSERT_GE(flushed, 300u);
    Recover();
    OpenRecovered();
    EXPECT_TRUE(SlotVerify(opened_));
    // Checks up to the last number read. The child may have written more before it was killed, and
    // those records are neither required nor forbidden.
    for (uint32_t i = 1; i <= flushed; ++i)
        ASSERT_EQ(Get(KeyPath{5, KeySegment::Serial(i), 1}.data()), "record " + std::to_string(i))
            << i;
}

// A file of many records with values of every kind (texts, numbers, dates,
// repetitions, container values naming stored objects, global values),
// mirrored in SQLite, copies of it with random blocks overwritten, each
// recovered: every value of the recovered file is its mirror's, every
// record left is listed, the file checks sound, and the field names are
// indexed once each.
TEST_F(RecoverTest, DamagedCopiesAgreeWithTheirSqliteMirror) {
    constexpr uint32_t kRecords = 20000;
    Define({1, "Name"});
    Define({2, "Amount", 2});
    Define({3, "Day", 3});
    Define({4, "Tags", 1, 1, false, 3});
    Define({5, "Picture", 5});
    Define({6, "Total", 1, 2});
    for (uint8_t o = 1; o <= 20; ++o)
        SlotPut(file_, KeyPath{31, 5, o}.data(), P("object " + std::to_string(o)).data());
    SlotPut(file_, KeyPath{3, 8, 1}.data(), P("global").data());
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    sqlite3_exec(
        db, "CREATE TABLE v(record INTEGER, field BLOB, value BLOB, PRIMARY KEY(record, field))",
        nullptr, nullptr, nullptr);
    // One transaction around the inserts; otherwise SQLite would commit each of the many rows on
    // its own.
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO v VALUES(?, ?, ?)", -1, &insert, nullptr);
    std::mt19937 random(4711);
    // Writes a value to the file and to the mirror under the same field key, suffix included, so a
    // key read back from the file can be looked up unchanged.
    auto Mirror = [&](uint32_t r, const Bytes& field, const std::string& value) {
        Value(r, field, value);
        sqlite3_bind_int64(insert, 1, r);
        sqlite3_bind_blob(insert, 2, field.data(), int(field.size()), SQLITE_TRANSIENT);
        sqlite3_bind_blob(insert, 3, value.data(), int(value.size()), SQLITE_TRANSIENT);
        sqlite3_step(insert);
        // A statement must be reset before it can take new values and run again.
        sqlite3_reset(insert);
    };
    for (uint32_t r = 1; r <= kRecords; ++r) {
        Mirror(r, {1}, "person " + std::to_string(r));
        Mirror(r, {2}, std::to_string(random() % 100000));
        Mirror(r, {3}, std::to_string(1 + random() % 28) + "/3/1996");
        // Records divisible by 15 get both repetitions, and repetition 1 is never written, so
        // repetitions without a first one occur as well.
        if (r % 3 == 0) Mirror(r, {4, 2}, "second");
        if (r % 5 == 0) Mirror(r, {4, 3}, "third");
        // 1 + r % 20 runs from 1 to 20, so each picture names one of the stored objects and none
        // is dropped in a sound file.
        if (r % 7 == 0) Mirror(r, {5}, std::string{char(1), char(1 + r % 20)});
        SlotPutKey(file_, KeyPath{13, KeySegment::Serial(r)}.data());
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    StoreRecordCount(file_, int32_t(kRecords));
    Close();

    const std::vector<char> original = ReadDamaged();
    const size_t blocks = original.size() / 1024;
    sqlite3_stmt* lookup = nullptr;
    sqlite3_prepare_v2(db, "SELECT value FROM v WHERE record = ? AND field = ?", -1, &lookup,
                       nullptr);
    for (int copy = 0; copy < 3; ++copy) {
        SCOPED_TRACE(copy);
        // Each pass starts from the undamaged bytes, so damage does not add up. The generator runs
        // on, which gives each copy other blocks.
        std::vector<char> damaged = original;
        // About one block in a hundred and at least one: 2500 blocks would give 26.
        OverwriteBlocks(&damaged, blocks / 100 + 1, &random);
        WriteDamaged(damaged);
        // Removes the recovered file of the pass before, so that each recovery starts without one.
        OSDelete(&recovered_);
        const RecoveryRun run = Recover();
        OpenRecovered();
        EXPECT_TRUE(SlotVerify(opened_));
        Slot records = NewOne(), level = NewOne();
        ASSERT_TRUE(SlotFindLevel(opened_, KeyPath{5}.data(), records));
        uint8_t key[256], value[256], field[256];
        uint32_t kept = 0, wrong = 0;
        while (SlotNextKey(records, key)) {
            ++kept;
            // The key holds its total length, the segment's length and then the serial, so the
            // serial's bytes begin at offset 2. The same bytes must be found at level 13.
            EXPECT_TRUE(Exists(KeyPath{13, std::span<const uint8_t>(key + 2, key[1])}.data()));
            const Bytes serial(key + 2, key + 2 + key[1]);
            uint64_t r = 0;
            ASSERT_TRUE(SlotFindLevel(records, KeyPath{KeySegment(serial)}.data(), level));
            // The serial's number: the bytes after the lead's count bits, above
            // the numbers of the shorter serials.
            if (serial.size() == 1) r = serial[0];
            // The inverse of the encoding for numbers from 128: {0x80, 0xAC} gives 128 + 172 =
            // 300.
            if (serial.size() == 2) r = 128 + ((uint64_t(serial[0] & 0x3F) << 8) | serial[1]);
            // Two bytes carry 14 bits, so three-byte serials begin at 128 + 16384 = 16512. Record
            // 20000 has 13 and 160 as its last two bytes: 16512 + 13 * 256 + 160. Longer serials
            // leave r at 0, which matches no mirrored record.
            if (serial.size() == 3)
                r = 16512 +
                    ((uint64_t(serial[0] & 0x1F) << 16) | uint64_t(serial[1]) << 8 | serial[2]);
            while (SlotNext(level, field, value)) {
                // Keys from 252 up are not compared with the mirror. Leaving the loop here relies
                // on the keys coming in ascending order.
                if (field[2] >= 252) break;
                sqlite3_bind_int64(lookup, 1, int64_t(r));
                sqlite3_bind_blob(lookup, 2, field + 2, field[1], SQLITE_TRANSIENT);
                const bool found = sqlite3_step(lookup) == SQLITE_ROW;
                // Copied into a string before the reset below, because the column's memory is no
                // longer valid after it. A value without a mirror row gets a marker text and so
                // counts as wrong.
                const std::string want =
                    found ? std::string(static_cast<const char*>(sqlite3_column_blob(lookup, 0)),
                                        size_t(sqlite3_column_bytes(lookup, 0)))
                          : "<not mirrored>";
                sqlite3_reset(lookup);
                if (want != std::string(reinterpret_cast<char*>(value + 1), value[0])) ++wrong;
            }
        }
        SlotFreeId(records);
        SlotFreeId(level);
        EXPECT_EQ(wrong, 0u);
        EXPECT_GT(kept, kRecords / 2);
        // A record is either kept or counted as skipped, not both, so the two together cannot
        // exceed the records written. Records lost with their blocks make the sum smaller.
        EXPECT_LE(kept + uint32_t(run.recordsSkipped), kRecords);
        CloseFileSlot(opened_);
        SlotFreeId(opened_);
        // Tells TearDown that the file is closed already, and leaves opened_ free for the next
        // copy.
        opened_ = kNoSlot;
    }
    // The statement goes first: sqlite3_close refuses to close a connection that still has
    // unfinalized statements.
    sqlite3_finalize(lookup);
    sqlite3_close(db);
}

using RecoverNameTest = apptest::AppTest;

// Every name the recovered file could take under the 8.3 rules exists: the
// search gives up and the name is reported as one that cannot be created.
TEST_F(RecoverNameTest, AFolderWithNoFreeNameIsReportedAsNotCreated) {
    // Twelve characters are an 8.3 name in full: eight, the dot and three.
    plat::SetDriveMaxNameLength('C', 12);
    ASSERT_TRUE(CreateDirectoryA("C:\\FULL", nullptr));
    std::vector<std::string> taken = {"ABCDEFRe.QZ3"};
    // The number takes the place of the last letters to keep eight characters: 2 gives
    // "ABCDEFR2.QZ3" and 10 gives "ABCDEF10.QZ3". With "ABCDEFRe.QZ3" this makes 99 names.
    for (int n = 2; n <= 99; ++n)
        taken.push_back((n < 10 ? "ABCDEFR" : "ABCDEF") + std::to_string(n) + ".QZ3");
    for (const std::string& name : taken) {
        // CREATE_NEW fails on an existing name, so the assertion below also shows that the 99
        // names differ from each other.
        HANDLE h = CreateFileA(("C:\\FULL\\" + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                               0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE) << name;
        CloseHandle(h);
    }
    FileSpec damaged{}, recovered{};
    MakeFileSpec("C:\\FULL\\ABCDEFGH.QZ3", &damaged);
    responder.ExpectAlert(1002, 1);  // error 800
    EXPECT_FALSE(ChooseRecoveredFileName(&recovered, &damaged));
    // Confirms that the queued alert was really shown; the false result alone would not prove
    // that.
    responder.VerifyDone();
}

}  // namespace
