// Records copied as text through the object model: the cached column lists
// (rebuilt after a Define Fields run or a saved layout, refused while the
// layout is being changed), the cells with their separators, errors, and
// the whole text checked against Python's csv reader.
#include "app/exchange/record_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "app/commands/record_commands.h"
#include "app/layout/layout_lists.h"
#include "app/layout/layout_objects.h"
#include "app/layout/object_records.h"
#include "app/records/set_walks.h"
#include "app/support/memory_calls.h"
#include "record_set_support.h"
#include "win/clipboard.h"
#include "win/memory.h"

namespace {

using namespace recordsettest;

constexpr uint8_t kName = 1, kReps = 2, kCount = 3, kMatch = 4, kKey = 5, kRelation = 9;
constexpr uint16_t kRepeating = 0x0200;
const Key kLayout = {2, 1, 'L'};

class RecordTextTest : public RecordSetTest {
  protected:
    void SetUp() override {
        RecordSetTest::SetUp();
        d_ = File("T.QZ3");
        ASSERT_NE(d_, nullptr);
        Field(kName, kFieldText, 1);
        Field(kReps, kFieldText, 3);
        Field(kCount, kFieldNumber, 1);
        ASSERT_TRUE(OpenRelationInstance(d_, nullptr, Key{2, 1, 13}.data(), 0, &d_->mainInstance));
    }
    void TearDown() override {
        CloseRelationInstance(&d_->mainInstance);
        RecordSetTest::TearDown();
    }

    void Field(uint8_t id, uint8_t type, uint16_t repetitions) {
        FieldDefSummary s{};
        s.fieldClass = kFieldData;
        s.type = type;
        s.access = 1;
        if (repetitions > 1) s.options1 = kRepeating;
        s.repetitions = repetitions;
        FD_PutFieldDefinition(SlotEntry(d_->writableFile).handle, FieldKey(id).data(), &s);
    }
    // Record r: its name, the repetitions of the repeating field, its count.
    void Put(uint32_t r, const std::string& name, const std::vector<std::string>& reps,
             const std::string& count, const std::map<uint8_t, std::string>& more = {}) {
        std::map<uint8_t, std::string> values = more;
        values[kName] = name;
        values[kCount] = count;
        AddRecord(d_, r, values);
        for (size_t i = 0; i < reps.size(); ++i) {
            Key field = FieldKey(kReps);
            field.resize(256);
            AppendRepetitionSuffix(field.data(), uint16_t(i + 1));
            field.resize(size_t(field[0]) + 1);
            uint8_t value[256] = {uint8_t(reps[i].size())};
            std::memcpy(value + 1, reps[i].data(), reps[i].size());
            SlotPut(d_->workingFile, Join({FieldKey(5), RecordKey(r), field}).data(), value);
        }
    }

    // The layout's stored objects: a field object per (field, repetitions
    // shown), top to bottom; its change stamp.
    void StoreLayout(const std::vector<std::pair<uint8_t, int16_t>>& fields) {
        std::vector<LayoutObjectEntry> objects;
        int16_t top = 10;
        for (const auto& [field, shown] : fields) {
            objects.push_back(FieldObject(field, Key{0}, shown, top));
            top = int16_t(top - 5);  // each above the last: the walk orders by position
        }
        StoreObjects(objects);
    }
    static LayoutObjectEntry FieldObject(uint8_t field, const Key& relation, int16_t shown,
                                         int16_t top, int16_t portal = -1) {
        LayoutObjectEntry e{};
        e.bounds = Rect{10, top, 100, int16_t(top + 20)};
        e.kindWord1 = uint16_t(shown);
        e.value20 = portal;
        SetFieldObjectKeys(&e, FieldKey(field).data(), relation.data());
        return e;
    }
    // attributes: the stored attribute record (as stored: big-endian) of
    // every object that names one.
    void StoreObjects(const std::vector<LayoutObjectEntry>& objects,
                      const std::vector<uint8_t>& attributes = {}) {
        const Key body = Join({Key{2, 1, 4}, Key{2, 1, 5}, kLayout});
        SlotDelete(d_->workingFile, body.data());
        const int16_t list =
            CreateLayoutLevel(d_->workingFile, body.data(), Key{2, 1, 4}.data(), false);
        ASSERT_GE(list, 0);
        for (const LayoutObjectEntry& e : objects) {
            ASSERT_TRUE(AddLayoutObject(list, e));
            if (e.ownKey[0]) {
                ASSERT_TRUE(SlotPutSized(LayoutAttributeSlot(list), e.ownKey,
                                         std::span<const uint8_t>(attributes)));
            }
        }
        SaveLayoutObjects(list);
        DisposeLayoutObjectList(list);
    }

    void Stamp(uint32_t n) {
        const uint8_t value[] = {4, 0, 0, uint8_t(n >> 8), uint8_t(n)};
        SlotPut(d_->workingFile, Join({Key{2, 1, 4}, Key{2, 1, 1}, kLayout, Key{2, 1, 0}}).data(),
                value);
    }
    void ShowLayout() { std::copy(kLayout.begin(), kLayout.end(), d_->currentLayoutKey.begin()); }

    // The text of the whole set (or of the current record), or the error.
    std::string Copy(bool whole = true, int16_t* error = nullptr) {
        Handle text = nullptr;
        int32_t length = 0;
        const int16_t e = CopyTableOrRowAsText(d_, whole, &text, &length);
        if (error) *error = e;
        if (e) return "error " + std::to_string(e);
        std::string s(*text, *text + length);
        DisposeHandle(text);
        return s;
    }

    DocumentRecord* d_ = nullptr;
};

TEST_F(RecordTextTest, CellsCarryRepetitionsAndMaskedSeparators) {
    Put(1, "Ada\rLovelace", {"a", "", "c\td"}, "12");
    Put(2, "Bob", {"x"}, "");
    // The list of all fields: name, three repetitions, count.
    EXPECT_EQ(Copy(),
              "Ada\x0BLovelace\ta\x1D\x1D"
              "c d\t12\rBob\tx\x1D\x1D\t");
    // One row: the current record of the window's instance.
    ASSERT_TRUE(GotoRelatedRecord(d_->mainInstance, 2));
    EXPECT_EQ(Copy(false), "Bob\tx\x1D\x1D\t");
}

TEST_F(RecordTextTest, LayoutColumnsFollowTheLayoutAndItsStamp) {
    Put(1, "Ada", {"a", "b", "c"}, "1");
    StoreLayout({{kCount, 1}, {kReps, 2}});
    Stamp(1);
    ShowLayout();
    // Objects by position: the repeating field (two shown) above the count.
    EXPECT_EQ(Copy(),
              "a\x1D"
              "b\t1");
    // Changed but not saved: the cached list stays.
    StoreLayout({{kName, 1}});
    EXPECT_EQ(Copy(),
              "a\x1D"
              "b\t1");
    // Saved: a new list.
    Stamp(2);
    EXPECT_EQ(Copy(), "Ada");
    // Stale while the window holds unsaved changes of that layout: 2002.
    StoreLayout({{kCount, 1}});
    Stamp(3);
    d_->layoutUnsaved = 1;
    int16_t error = 0;
    Copy(true, &error);
    EXPECT_EQ(error, kColumnsUnavailable);
    d_->layoutUnsaved = 0;
    EXPECT_EQ(Copy(), "1");
}

// A number column shows in its object's number format: "$" in front, two
// places, thousands grouped.
TEST_F(RecordTextTest, ColumnsShowTheirObjectsNumberFormat) {
    Put(1, "Ada", {}, "1234.5");
    Put(2, "Bob", {}, "-7");
    LayoutObjectEntry count = FieldObject(kCount, Key{0}, 1, 10);
    const uint8_t own[] = {2, 1, 'a'};
    std::memcpy(count.ownKey, own, sizeof own);
    std::vector<uint8_t> attributes(kObjectAttributeRoom);
    uint8_t* number = attributes.data() + 18;  // big-endian words as stored
    number[0] = 0x08;  // currency in front
    number[1] = 0x0E;  // thousands, symbol, fixed places
    number[4] = 1;
    number[5] = '$';
    number[11] = ',';
    number[13] = '.';
    number[19] = 2;
    StoreObjects({count}, attributes);
    Stamp(1);
    ShowLayout();
    EXPECT_EQ(Copy(), "$1,234.50\r-$7.00");
}

TEST_F(RecordTextTest, DroppedMarkRebuildsBothLists) {
    Put(1, "Ada", {"a"}, "1");
    StoreLayout({{kName, 1}});
    Stamp(1);
    ShowLayout();
    EXPECT_EQ(Copy(), "Ada");
    // A Define Fields run: the field gets one repetition, the mark goes.
    Field(kName, kFieldNumber, 1);
    Field(kReps, kFieldText, 1);
    StoreLayout({{kReps, 1}});
    SlotDelete(d_->scratchFile,
               Join({Key{2, 1, 41}, Key{2, 1, 4}, Key{2, 1, 1}, Key{2, 1, 255}}).data());
    EXPECT_EQ(Copy(), "a");
    d_->currentLayoutKey[0] = 0;
    EXPECT_EQ(Copy(), "Ada\ta\t1");
}

TEST_F(RecordTextTest, EmptyLayoutAndRefusals) {
    Put(1, "Ada", {}, "1");
    Put(2, "Bob", {}, "2");
    StoreLayout({});
    Stamp(1);
    ShowLayout();
    EXPECT_EQ(Copy(), "\r");
    d_->privileges = uint16_t(~kPrivilegeExport);
    int16_t error = 0;
    Copy(true, &error);
    EXPECT_EQ(error, kNotPermitted);
    ObjectSpecifier none;
    OSType type = kTextType;
    Handle data = nullptr;
    int32_t length = 0;
    GetObjectData(none, 0, 0, true, &type, &data, &length, &error);
    EXPECT_EQ(error, kNoDocument);
    EXPECT_EQ(data, nullptr);
}

TEST_F(RecordTextTest, PortalLinesFollowItsRowsUnlessItScrolls) {
    // Three records related to each other through equal match and key.
    Define(d_, kMatch, kFieldData, kFieldText, true);
    Define(d_, kKey, kFieldData, kFieldText, true);
    Relate(d_, kRelation, kMatch, kKey);
    for (uint32_t r = 1; r <= 3; ++r)
        Put(r, std::string(1, char('A' + r - 1)), {}, "", {{kMatch, "g"}, {kKey, "g"}});
    const Key related = FieldKey(kRelation);
    struct Case {
        int16_t rows;
        uint16_t options;
        const char* text;  // the first record's row
    };
    const Case cases[] = {
        {2, 0, "A\tA\r\tB"},
        {2, kPortalShowsAllRows, "A\tA\r\tB\r\tC"},
        {1, kPortalShowsAllRows, "A\tA\r\tB\r\tC"},
        {5, 0, "A\tA\r\tB\r\tC"},
    };
    uint32_t stamp = 0;
    for (const Case& c : cases) {
        LayoutObjectEntry portal{};
        portal.bounds = Rect{10, 40, 200, 100};
        SetPortal(&portal, related.data(), c.rows, c.options);
        StoreObjects(
            {FieldObject(kName, Key{0}, 1, 10), FieldObject(kName, related, 1, 45, 2), portal});
        Stamp(++stamp);
        ShowLayout();
        ASSERT_TRUE(GotoRelatedRecord(d_->mainInstance, 1));
        EXPECT_EQ(Copy(false), c.text) << c.rows << " rows, options " << c.options;
    }
}

std::string Hex(const std::string& v) {
    if (v.empty()) return "-";
    static const char digits[] = "0123456789abcdef";
    std::string h;
    for (const unsigned char c : v) {
        h += digits[c >> 4];
        h += digits[c & 15];
    }
    return h;
}

TEST_F(RecordTextTest, ClipboardTextReadsAsCsv) {
    // Values with returns and tabs, some repetitions empty.
    std::string dump;
    uint32_t seed = 7;
    auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
    auto word = [&](bool special) {
        std::string w(1 + next() % 7, 'a');
        for (char& c : w) c = char('a' + next() % 26);
        if (special && next() % 3 == 0) w.insert(next() % w.size(), next() % 2 ? "\r" : "\t");
        return w;
    };
    // The portal shows the records whose key equals the record's match
    // value: keys r mod 400 against matches r mod 401, so each record has
    // no, two or three related records.
    Define(d_, kMatch, kFieldData, kFieldText, true);
    Define(d_, kKey, kFieldData, kFieldText, true);
    Relate(d_, kRelation, kMatch, kKey);
    constexpr uint32_t kRecords = 1000;
    std::vector<std::string> names(kRecords + 1), lines(kRecords + 1);
    for (uint32_t r = 1; r <= kRecords; ++r) {
        names[r] = word(true) + " " + word(true);
        std::vector<std::string> reps;
        for (int i = 0; i < 3; ++i) reps.push_back(next() % 4 == 0 ? "" : word(true));
        const std::string count = std::to_string(next() % 10000);
        Put(r, names[r], reps, count,
            {{kMatch, "g" + std::to_string(r % 401)}, {kKey, "g" + std::to_string(r % 400)}});
        lines[r] = "R " + Hex(names[r]) + " " + Hex(reps[0]) + " " + Hex(reps[1]) + " " +
                   Hex(reps[2]) + " " + Hex(count) + " |";
    }
    for (uint32_t r = 1; r <= kRecords; ++r) {
        for (uint32_t t = 1; t <= kRecords; ++t)
            if (t % 400 == r % 401) lines[r] += " " + Hex(names[t]);
        dump += lines[r] + "\n";
    }
    const Key related = FieldKey(kRelation);
    LayoutObjectEntry portal{};
    portal.kind = 11;
    portal.bounds = Rect{10, 40, 200, 100};
    portal.kindWord1 = 3;
    SetFieldObjectKeys(&portal, Key{0}.data(), related.data());
    StoreObjects({FieldObject(kName, Key{0}, 1, 10), FieldObject(kReps, Key{0}, 3, 20),
                  FieldObject(kName, related, 1, 45, 4), FieldObject(kCount, Key{0}, 1, 30),
                  portal});
    Stamp(1);
    ShowLayout();
    CopyRecordsAsText(d_, true);
    ASSERT_TRUE(OpenClipboard(nullptr));
    HANDLE h = GetClipboardData(CF_TEXT);
    ASSERT_NE(h, nullptr);
    const std::string text(static_cast<const char*>(GlobalLock(h)), GlobalSize(h));
    GlobalUnlock(h);
    CloseClipboard();
    dump += "T " + Hex(text) + "\n";
    EXPECT_EQ(fieldtest::ReferenceVerdict("record_text_reference.py",
                                          [&](FILE* out) { std::fputs(dump.c_str(), out); }),
              "ok\n");
}

}  // namespace
