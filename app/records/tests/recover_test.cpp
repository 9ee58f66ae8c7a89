// Recover: files built here, damaged on purpose, recovered and checked.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "app/docwindow/document_state.h"
#include "app/files/documents.h"
#include "app/records/catalog_keys.h"
#include "app/records/field_refs.h"
#include "app/records/recovery.h"
#include "app/records/slots.h"
#include "app/records/typed_slots.h"
#include "app/shell/errors.h"
#include "app/shell/progress.h"
#include "app_fixture.h"
#include "engine/field_defs.h"
#include "engine/file_layer.h"
#include "engine/key_path.h"
#include "plat/control.h"
#include "win/files.h"

namespace {

using slots::kNoSlot;
using slots::Slot;
using Bytes = std::vector<uint8_t>;

// The caller owns the slot it gets and has to release it with SlotFreeId, as Close and TearDown do
// for file_ and opened_.
Slot NewOne() {
    Slot s = kNoSlot;
    NewSlot(&s);
    return s;
}

// Builds a counted string, length byte first, so "City" becomes 4, 'C', 'i', 't', 'y'. The string
// may hold at most 255 bytes, as the count is one byte and the array has 256.
std::array<uint8_t, 256> P(const std::string& s) {
    std::array<uint8_t, 256> p{};
    p[0] = uint8_t(s.size());
    std::memcpy(p.data() + 1, s.data(), s.size());
    return p;
}

// A one-segment key of the bytes.
std::array<uint8_t, 256> Key(Bytes b) {
    // The outer count takes in the segment's own length byte: {0xFF, 0xFE} becomes 3, 2, 0xFF,
    // 0xFE. With two bytes of lengths in front, b may hold at most 254.
    std::array<uint8_t, 256> k{};
    k[0] = uint8_t(b.size() + 1), k[1] = uint8_t(b.size());
    std::memcpy(k.data() + 2, b.data(), b.size());
    return k;
}

struct FieldSpec {
    uint8_t id;
    std::string name;
    uint8_t type = 1;  // Text
    uint8_t fieldClass = 1;
    bool indexed = false;
    uint16_t repetitions = 1;
};

// Each test fills the damaged file through file_, has Recover close it and write the recovered
// file, then reads the result through opened_.
class RecoverTest : public apptest::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        damaged_ = Spec("DAMAGED.QZ3");
        recovered_ = Spec("DAMAGED RECOVERED.QZ3");
        file_ = NewOne();
        ASSERT_TRUE(CreateFileSlot(file_, &damaged_, &record_));
    }
    void TearDown() override {
        // A test that stops early can leave either file open, so both slots are checked; kNoSlot
        // marks one that is not in use.
        if (file_ != kNoSlot) Close();
        if (opened_ != kNoSlot) {
            CloseFileSlot(opened_);
            SlotFreeId(opened_);
        }
        SetProgressTextObserverForTest(nullptr);
        AppTest::TearDown();
    }
    void Close() {
        CloseFileSlot(file_);
        SlotFreeId(file_);
        // Without this reset TearDown, or Recover, would close and free the same slot a second
        // time.
        file_ = kNoSlot;
    }

    // Writes the field's definition under {3, 5, id, 2} and its name under {3, 5, id, 1}. It
    // writes neither a name index entry nor a field counter, which tests look for in the recovered
    // file.
    void Define(const FieldSpec& f) {
        FieldDefSummary s{};
        s.fieldClass = f.fieldClass;
        s.type = f.type;
        s.indexFlags = f.indexed ? 1 : 0;
        s.access = 1;
        // Bit 9 marks the field as repeating and goes together with the count; a field with one
        // repetition leaves both at zero.
        if (f.repetitions > 1) s.options1 = 1u << 9, s.repetitions = f.repetitions;
        uint8_t bytes[12];
        WriteFieldDefSummary(&s, bytes);
        SlotPutSized(file_, KeyPath{3, 5, KeySegment::Serial(f.id), 2}.data(), bytes);
        SlotPut(file_, KeyPath{3, 5, KeySegment::Serial(f.id), 1}.data(), P(f.name).data());
    }
    // Record r's value of field f (repetition rep).
    void Value(uint32_t r, const Bytes& fieldKey, const std::string& v) {
        const auto path = KeyPath{5, KeySegment::Serial(r), KeySegment(fieldKey)};
        SlotPut(file_, path.data(), P(v).data());
    }
    // The braces matter: Bytes{f} is one byte of value f, while Bytes(f) would be f zero bytes.
    void Value(uint32_t r, uint8_t f, const std::string& v) { Value(r, Bytes{f}, v); }

    // Runs the command's steps on the two files; the closing alert expected.
    RecoveryRun Recover(bool expectAlert = true) {
        if (file_ != kNoSlot) Close();
        // The alert comes up while RecoverFile runs, so it has to be announced before the call.
        if (expectAlert) responder.ExpectAlert(29, 1);
        RecoveryRun run;
        run.damagedSpec = damaged_;
        run.newSpec = recovered_;
        RecoverFile(run, false);
        return run;
    }
    Slot OpenRecovered() {
        // The slot is kept in opened_ because Exists and Get read from it and TearDown closes it;
        // call this before either of them.
        opened_ = NewOne();
        EXPECT_TRUE(OpenFileSlot(opened_, &recovered_, &openedRecord_, 0, 0));
        return opened_;
    }
    bool Exists(const uint8_t* key) { return SlotKeyExists(opened_, key); }
    std::string Get(const uint8_t* key) {
        uint8_t v[256] = {};
        // A missing key gets a text of its own, so it cannot be mistaken for a stored empty value.
        if (!SlotGet(opened_, key, v)) return "<none>";
        return std::string(reinterpret_cast<char*>(v + 1), v[0]);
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

TEST_F(RecoverTest, ASoundFileComesBackWithItsRecordsAndTheClosingCounts) {
    Define({1, "Name"});
    Define({2, "City"});
    for (uint32_t r = 1; r <= 3; ++r) {
        Value(r, 1, "name " + std::to_string(r));
        Value(r, 2, "city");
        SlotPutKey(file_, KeyPath{13, KeySegment::Serial(r)}.data());
    }
    StoreWindowStateItem(file_, 3);
    const RecoveryRun run = Recover();
    // This has to stop the test on failure, because the next check indexes the first alert.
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
    // Get drops the value's count byte, which leaves the number's own length, 1, and the number: 3
    // for three records. The explicit length 2 keeps the string exact whatever the bytes are.
    EXPECT_EQ(Get(KeyPath{0}.data()), std::string("\x01\x03", 2)) << "the record counter";
    EXPECT_EQ(Get(KeyPath{3, 0}.data()), std::string("\x01\x02", 2)) << "the field counter";
    // The name defined as "City" is looked up in capitals and leads to field 2, an entry that
    // Define did not write.
    EXPECT_EQ(Get(KeyPath{3, 1, "CITY"}.data()), std::string("\x01\x02", 2));
    EXPECT_EQ(Get(KeyPath{2, 5}.data()), "Pro 3.0 - 4.0");
}

}  // namespace
