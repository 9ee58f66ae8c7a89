// Lists linked to what a file stores: rows reached by stepping from the
// row read last (a test hook counts the keys stepped over), the row texts
// of the link kinds, and the password rows.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "app/files/password_rows.h"
#include "app/records/field_definitions.h"
#include "app/records/field_options.h"
#include "app/records/field_records.h"
#include "app/records/list_data.h"
#include "app/slots/catalog_ids.h"
#include "app/slots/key_paths.h"
#include "app/slots/slots.h"
#include "app/support/scrambling.h"
#include "engine/records.h"
#include "field_catalog_support.h"
#include "slot_test_support.h"

namespace {

using fieldtest::PStr;
using fieldtest::Text;

// Style of a list whose cell holds the key of the row's record. SetListCell names the record and
// the link turns it into text, while kListRecordRows alone takes the rows from the level in key
// order.
constexpr uint16_t kStoredKeys =
    shell::kListRecordRows | shell::kListStoredRows | shell::kListKeyRows;

// Holds one document, one level slot and one list for a test. Attach and FieldRowCells both put a
// new list in list_ without disposing of the old one, so a test that needs a second list disposes
// of the first.
class ListLinksTest : public apptest::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        doc_.spec = Spec("LINKS.QZ3");
        ASSERT_TRUE(fieldtest::CreateOneSlotDocument(&doc_));
        fieldtest::PutFormatRecord(doc_.databaseFile);
        fieldtest::CreateEmptyCatalogue(&doc_);
        // The slot stands on no level yet. A test gives it one with MakeLevel or SlotCreateLevel
        // before it puts records or attaches a list.
        level_ = slottest::New();
    }
    void TearDown() override {
        // The list goes first because it is linked to the level and the document released below.
        // After FieldRowCells the list has been disposed of already, so this call must also accept
        // a list_ that went through it before.
        DisposeListControl(&list_);
        SlotFreeId(level_);
        CloseFileSlot(doc_.workingFile);
        AppTest::TearDown();
    }
    // A level of the file (one-byte catalogue key) that level_ stands on.
    void MakeLevel(uint8_t id) { SlotCreateLevel(doc_.databaseFile, KeyPath{id}.data(), level_); }
    // An empty list of the style, attached to level_ with the kind.
    bool Attach(uint16_t style, int16_t kind, int32_t rows, slots::Slot second = slots::kNoSlot) {
        list_ = NewListControl(nullptr, nullptr, 4, 0, 9, 0, shell::kListVerticalBar, false);
        list_->style = style;
        // The list's row count is set by the test and not taken from the level, so a list can have
        // more rows than the level has keys.
        if (rows > 0) AddListRows(list_, -1, rows);
        return AttachListData(list_, &doc_, level_, second, kind);
    }
    std::string Row(int32_t row) {
        uint8_t text[256];
        // The row must exist in the list, but its text may be empty: a row with no record behind
        // it still passes here and gives "".
        EXPECT_TRUE(ListRowText(list_, row, text));
        return Text(text);
    }
    // The cells of the Define Fields row of a field: a one-row list of three
    // columns over the field definitions' level.
    std::vector<std::string> FieldRowCells(slots::Slot fields, const uint8_t* field) {
        list_ = NewListControl(nullptr, nullptr, 4, 0, 9, 0, shell::kListVerticalBar, false);
        list_->style = kStoredKeys | shell::kListColumns;
        uint8_t layout[256] = {};
        // One column for each cell the callers expect: name, type and options.
        for (const int16_t x : {int16_t{0}, int16_t{100}, int16_t{200}})
            AppendTextColumn(100, x, false, layout);
        SetListColumnLayout(list_, layout);
        AddListRows(list_, -1, 1);
        SetListCell(list_, 0, field);
        std::vector<std::string> cells;
        uint8_t row[256];
        // If attaching fails or the row has no text, the result stays empty and the caller's
        // comparison reports it. The list is disposed of in either case.
        if (AttachListData(list_, &doc_, fields, slots::kNoSlot, kLinkFieldDefinition) &&
            RowDisplayText(list_, 0, row)) {
            // The row is one length-prefixed string made of length-prefixed cells. For "Age",
            // "Number" and "" the bytes are 3 Age 6 Number 0, so row[0] is 12 and the cells start
            // at 1, 5 and 12; the next start, 13, ends the loop. An empty cell still counts as a
            // cell.
            for (size_t at = 1; at <= row[0]; at += 1u + row[at])
                cells.emplace_back(reinterpret_cast<const char*>(row + at + 1), row[at]);
        }
        DisposeListControl(&list_);
        return cells;
    }

    DocumentRecord doc_;
    slots::Slot level_ = slots::kNoSlot;
    ListHandle list_ = nullptr;
};

// Keys n + 1 (two bytes, big-endian) holding the text of n.
void PutNumberedRows(slots::Slot level, int count) {
    for (int n = 0; n < count; ++n) {
        uint8_t text[256];
        PStr(std::to_string(n), text);
        // With the high byte first, the byte order of the keys is their number order: key 256 (1,
        // 0) follows key 255 (0, 255). That makes the text of n the text of row n.
        SlotPut(level, NumberedKey(uint16_t(n + 1)).data(), text);
    }
}

TEST_F(ListLinksTest, KeyWalkStepsFromTheNearestPlace) {
    MakeLevel(250);
    PutNumberedRows(level_, 1000);
    ASSERT_TRUE(Attach(shell::kListRecordRows, kLinkPlainText, 1000));
    list_->visibleRows = 20;
    // Taking the count also resets it, so steps made while attaching are not charged to the first
    // row below.
    TakeListLinkStepsForTest();
    // The order of these cases matters, since each bound counts from the row read by the case
    // before it. After row 3, row 500 is 497 steps on; the second read of 999 needs none because
    // the walk already stands there.
    const struct {
        int32_t row;
        int32_t mostSteps;
    } steps[] = {
        {980, 22},  // the last page: from the end of the level, not 981 keys
        {981, 1},  {999, 18},  {999, 0}, {990, 9},  // back
        {3, 4},                                     // nearer the start than the cached row
        {3, 0},    {500, 497},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.row);
        EXPECT_EQ(Row(s.row), std::to_string(s.row));
        // The bounds are upper limits, so a shorter way to the row also passes.
        EXPECT_LE(TakeListLinkStepsForTest(), s.mostSteps);
    }
    // Random rows against the model; a row past the level's end is empty.
    std::mt19937 random(7);
    // Only the texts are checked here. The jumps go both ways and over any distance, so a walk
    // that loses its place by one key shows up as a wrong number.
    for (int i = 0; i < 300; ++i) {
        const int32_t row = int32_t(random() % 1000);
        ASSERT_EQ(Row(row), std::to_string(row)) << row;
    }
    // Gives the list a row 1000 while the level ends with row 999. Reading it must not spoil the
    // remembered place, which the read of row 17 checks.
    AddListRows(list_, -1, 1);
    EXPECT_EQ(Row(1000), "");
    EXPECT_EQ(Row(17), "17");

    // The keys start at 1, so key 5 is row 4. A key that is not in the level gives -1, not the
    // place where it would be.
    EXPECT_EQ(FindListRowForKey(list_, NumberedKey(5).data()), 4);
    EXPECT_EQ(FindListRowForKey(list_, NumberedKey(2000).data()), -1);
    SelectListRow(list_, 7, 1);
    uint8_t key[256];
    int16_t length = 0;
    ASSERT_TRUE(GetListSelectionData(list_, key, &length));
    // In a list of record rows the selection's data is the key of the record, not its text: row 7
    // gives key 8.
    EXPECT_TRUE(SameKey(key, NumberedKey(8).data()));
}

// A key longer than the cache holds is not cached: the next row is
// reached from the start rather than from a cut key.
TEST_F(ListLinksTest, LongKeysAreReachedFromTheStart) {
    MakeLevel(250);
    std::vector<std::string> texts;
    for (char c = 'a'; c <= 'e'; ++c) {
        // The names share their first 62 letters and differ only in the 63rd, so a key cut
        // anywhere would no longer tell the five records apart.
        const std::string name = std::string(62, 'k') + c;
        uint8_t text[256];
        PStr(std::string(1, c), text);
        SlotPut(level_,
                KeyPath{std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(name.data()),
                                                 name.size())}
                    .data(),
                text);
    }
    ASSERT_TRUE(Attach(shell::kListRecordRows, kLinkPlainText, 5));
    // The order covers a step to the next row, a skip, a step back, a return to the first row and
    // a jump forward.
    for (int32_t row : {1, 2, 4, 3, 0, 2})
        EXPECT_EQ(Row(row), std::string(1, char('a' + row))) << row;
    // -1 means that no row is cached, even after six successful reads.
    EXPECT_EQ(list_->dataLink->cachedRow, -1);
}

TEST_F(ListLinksTest, RowTextsByKind) {
    uint8_t age[kFieldIdRoom], name[kFieldIdRoom];
    fieldtest::NewField(&doc_, "Age", kFieldData, kFieldNumber, age);
    fieldtest::NewField(&doc_, "Name", kFieldData, kFieldText, name);
    MakeLevel(252);
    // Row key {2, 1, 1}: a pair of fields apart by zero bytes; {2, 1, 2}: a
    // plain text.
    uint8_t pair[256] = {0};
    std::memcpy(pair + 1, name, name[0] + 1u);
    // The first id takes name[0] + 1 bytes with its length byte, and two of the array's zero bytes
    // follow as the separator. With two-byte ids pair[0] is 5 here, the second id is copied to
    // pair + 6, and the final length is 8.
    pair[0] = uint8_t(name[0] + 1 + 2);
    std::memcpy(pair + pair[0] + 1, age, age[0] + 1u);
    pair[0] = uint8_t(pair[0] + age[0] + 1);
    const uint8_t pairKey[] = {2, 1, 1}, textKey[] = {2, 1, 2}, missing[] = {2, 1, 0x7E};
    SlotPut(level_, pairKey, pair);
    uint8_t plain[256];
    PStr("plain", plain);
    SlotPut(level_, textKey, plain);
    slots::Slot fields = slottest::New();
    // The level of the field definitions. The cases marked onFields attach to it and look up a
    // field's own id there; the others attach to level_.
    ASSERT_TRUE(SlotFindLevel(doc_.databaseFile, KeyPath{3, 5}.data(), fields));

    const struct {
        int16_t kind;
        bool onFields;
        const uint8_t* key;
        const char* shown;
    } cases[] = {
        {kLinkNamedObject, true, age, "Age"},
        {kLinkRelatedName, true, name, "::Name"},
        {kLinkCachedField, false, age, "Age"},
        {kLinkFieldPair, false, pairKey, "Name by Age"},
        {kLinkPlainText, false, textKey, "plain"},
        {kLinkSecondLevel, false, textKey, "<Item Missing>"},  // no second level
        {kLinkNamedObject, true, missing, ""},                 // a missing record
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        list_ = NewListControl(nullptr, nullptr, 4, 0, 9, 0, shell::kListVerticalBar, false);
        list_->style = kStoredKeys;
        AddListRows(list_, -1, 1);
        SetListCell(list_, 0, c.key);
        ASSERT_TRUE(
            AttachListData(list_, &doc_, c.onFields ? fields : level_, slots::kNoSlot, c.kind));
        EXPECT_EQ(Row(0), c.shown);
        // Each case has its own list, and TearDown would dispose of the last one only.
        DisposeListControl(&list_);
    }
    // Kind 14 with its second level: the value under the row's key there.
    ASSERT_TRUE(Attach(kStoredKeys, kLinkSecondLevel, 1, level_));
    // The same level serves as first and second here. The cell is filled after attaching, unlike
    // in the loop above, so the text has to be looked up when the row is read.
    SetListCell(list_, 0, textKey);
    EXPECT_EQ(Row(0), "plain");
    SlotFreeId(fields);
}

TEST_F(ListLinksTest, FieldDefinitionRowsNameTypeAndOptions) {
    namespace fo = field_options;
    uint8_t amount[kFieldIdRoom], region[kFieldIdRoom], share[kFieldIdRoom], code[kFieldIdRoom],
        total[kFieldIdRoom];
    fieldtest::NewField(&doc_, "Amount", kFieldData, kFieldNumber, amount, kFieldIndexed);
    fieldtest::NewField(&doc_, "Region", kFieldData, kFieldText, region);
    fieldtest::NewField(&doc_, "Share", kFieldSummary, kFieldNumber, share);
    fieldtest::NewField(&doc_, "Total", kFieldSummary, kFieldNumber, total);
    fieldtest::NewField(&doc_, "Code", kFieldData, kFieldDate, code);
    uint8_t serial[kFieldIdRoom];
    fieldtest::NewField(&doc_, "Serial", kFieldData, kFieldNumber, serial);
    FieldDefSummary sd{};
    // The stored definition is read first and only the option words are changed, so what NewField
    // stored in the rest of it is kept.
    GetFieldDefinition(&doc_, serial, &sd);
    sd.options1 = fo::kAutoEnterSerial;
    sd.options2 = fo::kValidateUnique;
    StoreFieldDefinition(&doc_, serial, &sd, kAutoEnterDefault);
    SummaryRecord fraction;
    fraction.kind = fo::kSummaryFraction;
    // The option adds the "when sorted by" part of the text, which names the second field. The
    // plain total below sets neither and shows only "Total of Amount".
    fraction.option = 1;
    SetKey(fraction.field, amount);
    SetKey(fraction.second, region);
    PutFieldRecord5(&doc_, share, fraction);
    SummaryRecord sum;
    sum.kind = fo::kSummaryTotal;
    SetKey(sum.field, amount);
    PutFieldRecord5(&doc_, total, sum);
    FieldDefSummary d{};
    GetFieldDefinition(&doc_, code, &d);
    d.options1 = fo::kAutoEnterVariable;
    d.options2 = fo::kValidateNotEmpty | fo::kValidateStrictType;
    // The option bits say which parts appear, and this record says what they are: the variable
    // kind gives "Modification Date" and strict type 3 gives the closing "Date".
    AutoEnterRecord entry = kAutoEnterDefault;
    entry.variableKind = fo::kAutoModificationDate;
    entry.strictType = 3;
    StoreFieldDefinition(&doc_, code, &d, entry);

    slots::Slot fields = slottest::New();
    ASSERT_TRUE(SlotFindLevel(doc_.databaseFile, KeyPath{3, 5}.data(), fields));
    const struct {
        const uint8_t* field;
        const char* name;
        const char* type;
        const char* options;
    } cases[] = {
        {amount, "Amount", "Number", "Indexed"},
        {region, "Region", "Text", ""},
        {share, "Share", "Summary", "Fraction of Total of Amount, when sorted by Region"},
        {total, "Total", "Summary", "Total of Amount"},
        {code, "Code", "Date", "Modification Date, Required Value, Date"},
        {serial, "Serial", "Number", "Auto-enter Serial, Unique"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FieldRowCells(fields, c.field),
                  (std::vector<std::string>{c.name, c.type, c.options}));
    }
    SlotFreeId(fields);
}

// The Define Fields rows of a file of many fields, against a reading of the
// file's field definitions (qxdump's listing) by a Python transcription of
// the rows' rules: option words at random, every summary kind with and
// without its option, calculations and repeating globals.
TEST_F(ListLinksTest, FieldDefinitionRowsEqualAReadingOfTheStoredFile) {
    namespace fo = field_options;
    // The fixed seed makes a failing run repeatable. The expected rows are not written down here,
    // because both sides read the same stored definitions.
    std::mt19937 random(20261218);
    const auto pick = [&](int from, int to) {
        return std::uniform_int_distribution<int>(from, to)(random);
    };
    std::vector<std::array<uint8_t, kFieldIdRoom>> ids;
    // The pointer returned points into ids, and the next call may move the vector's storage. Use
    // it only until add is called again.
    const auto add = [&](uint8_t fieldClass, uint8_t type, uint8_t indexFlags) {
        ids.emplace_back();
        // The size is taken after the new entry is added, so the first field is F1 and field Fn
        // has its id in ids[n - 1].
        fieldtest::NewField(&doc_, "F" + std::to_string(ids.size()), fieldClass, type,
                            ids.back().data(), indexFlags);
        return ids.back().data();
    };
    // Field 36, a Text field, has every option: its row passes 255 bytes.
    for (int n = 0; n < 40; ++n) {
        // The types go round in fives, so n = 35 comes back to kFieldText, as the field with every
        // option needs.
        uint8_t* field = add(kFieldData, uint8_t(kFieldText + n % 5), uint8_t(pick(0, 1)));
        FieldDefSummary d{};
        GetFieldDefinition(&doc_, field, &d);
        d.options1 = uint16_t(n == 35 ? 0x7FF : pick(0, 0x7FF));
        d.options2 = uint16_t(n == 35 ? 0x1FF : pick(0, 0x1FF));
        AutoEnterRecord entry = kAutoEnterDefault;
        // Both values are stored whether or not the option words use them, so a row must show them
        // only when its bits ask for it.
        entry.variableKind = uint8_t(pick(0, 5));
        entry.strictType = uint8_t(pick(2, 4));
        StoreFieldDefinition(&doc_, field, &d, entry);
    }
    for (const uint8_t fieldClass : {kFieldStoredCalc, kFieldUnstoredCalc})
        for (const uint8_t indexFlags : {uint8_t{0}, uint8_t{1}})
            add(fieldClass, kFieldNumber, indexFlags);
    for (uint8_t kind = fo::kSummaryTotal; kind <= fo::kSummaryFraction; ++kind) {
        for (const uint8_t option : {uint8_t{0}, uint8_t{1}}) {
            uint8_t* field = add(kFieldSummary, kFieldNumber, 0);
            SummaryRecord summary;
            summary.kind = kind;
            summary.option = option;
            // Indexes 0 to 39 are the data fields made first, so a summary never refers to a
            // calculation or to another summary. Both picks may be the same field.
            SetKey(summary.field, ids[size_t(pick(0, 39))].data());
            SetKey(summary.second, ids[size_t(pick(0, 39))].data());
            PutFieldRecord5(&doc_, field, summary);
        }
    }
    for (const int repetitions : {1, 3, 1, 2, 9}) {
        uint8_t* field = add(kFieldGlobal, uint8_t(kFieldText + ids.size() % 5), 0);
        FieldDefSummary d{};
        GetFieldDefinition(&doc_, field, &d);
        d.repetitions = uint16_t(repetitions);
        PutFieldDefinition(&doc_, field, &d);
    }

    slots::Slot fields = slottest::New();
    ASSERT_TRUE(SlotFindLevel(doc_.databaseFile, KeyPath{3, 5}.data(), fields));
    std::vector<std::string> rows;
    for (const auto& id : ids) {
        std::string row;
        // A tab follows each cell, the last one too, so empty options still leave their mark in
        // the row and in the reader's lines.
        for (const std::string& cell : FieldRowCells(fields, id.data())) row += cell + "\t";
        rows.push_back(row);
    }
    SlotFreeId(fields);
    // The dump runs as another process and reads the file itself, so changes still held in memory
    // must be written out first.
    LocalFlushFile(SlotEntry(doc_.workingFile).handle);

    // The reader's error output joins its rows, so a Python failure appears among the compared
    // lines. The exit status is that of the reader, the last command of the pipe.
    const std::string command =
        std::string(QX_QXDUMP) + " --values 0 --no-verify '" + host("LINKS.QZ3") +
        "' | /usr/bin/python3 " QX_TEST_SCRIPTS "/field_rows_reader.py 2>&1";
    FILE* out = popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::vector<std::string> read;
    char line[1024];
    while (std::fgets(line, sizeof line, out)) read.emplace_back(line, std::strcspn(line, "\n"));
    EXPECT_EQ(pclose(out), 0) << command;
    // The counts must agree before the rows are compared by index.
    ASSERT_EQ(read.size(), rows.size());
    for (size_t n = 0; n < rows.size(); ++n) EXPECT_EQ(read[n], rows[n]) << "field " << n + 1;
}

// A stored password record in the older scrambled form (length byte n + 36).
void PutScrambledPassword(slots::Slot passwords, uint8_t entry, const std::string& text,
                          uint32_t fileKey) {
    uint8_t typed[256], scrambled[256];
    PStr(text, typed);
    ScramblePString(typed, scrambled, fileKey);
    // The record is 37 + n bytes: the length byte and the 36 + n it counts. For "secret" that is
    // 43 bytes with record[0] = 42; the scrambled string with its length byte fills 4 to 10, and
    // 32 zero bytes follow. The length byte limits the text to 219 characters.
    std::vector<uint8_t> record(37 + text.size(), 0);
    record[0] = uint8_t(36 + text.size());
    record[2] = 0, record[3] = 0x1F;
    std::copy(scrambled, scrambled + 1 + text.size(), record.begin() + 4);
    const KeyPath path = KeyPath{entry}.Add(catalog::privileges::kPasswordRecord);
    SlotPutSized(passwords, path.data(), record);
}

TEST_F(ListLinksTest, PasswordRowsOnlyForTheWholeFile) {
    SlotCreateLevel(doc_.databaseFile, KeyPath{23, 5, 5}.data(), level_);
    // The key is set before the records are made, since the rows are read back with the document's
    // key and must meet the one used for scrambling.
    doc_.fileKey = 0x12345678;
    PutScrambledPassword(level_, 1, "", doc_.fileKey);
    PutScrambledPassword(level_, 2, "secret", doc_.fileKey);
    const uint8_t first[] = {2, 1, 1}, second[] = {2, 1, 2};

    doc_.privileges = kPrivilegeBrowse | kPrivilegeEdit;
    EXPECT_FALSE(Attach(shell::kListRecordRows, kLinkPassword, 2));
    uint8_t text[256];
    // The row text is asked for directly, without a list, to show that it checks the privileges
    // itself and does not rely on the refused attachment.
    PasswordRowText(&doc_, level_, second, text);
    EXPECT_EQ(Text(text), "");
    // Attach has made the list even though linking it failed, so it must go before the next Attach
    // replaces list_.
    DisposeListControl(&list_);

    doc_.privileges = kPrivilegeBrowse | kPrivilegeFullAccess;
    ASSERT_TRUE(Attach(shell::kListRecordRows, kLinkPassword, 2));
    EXPECT_EQ(Row(0), "(no password)");
    EXPECT_EQ(Row(1), "secret");
    EXPECT_EQ(FindListRowForKey(list_, first), 0);
    // The privilege taken away later: the rows show nothing.
    doc_.privileges = kPrivilegeBrowse;
    // The same row showed its password a moment ago on this list, so the privilege has to be
    // checked at each read and not only when attaching.
    EXPECT_EQ(Row(1), "");
}

}  // namespace
