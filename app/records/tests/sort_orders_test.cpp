// Sort keys of field values: inverted keys, descending and custom orders,
// the sort work level, and keys of many random values checked in Python.
#include "app/records/sort_orders.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "app/files/documents.h"
#include "app/records/named_objects.h"
#include "app/support/memory_calls.h"
#include "engine/intl.h"
#include "engine/key_path.h"
#include "field_file_support.h"
#include "slot_test_support.h"
#include "value_list_support.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Each value serves twice in this file: as a field type and, through KeyPath{type}, as the id of
// the one field of that type.
enum : uint8_t { kText = 1, kNumber = 2, kDate = 3, kTime = 4 };

// Gives each test a fresh one-slot document with a text, number, date and time field, plus helpers
// that build a descriptor and turn a value into key bytes.
class SortOrderTest : public apptest::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        doc_.spec = Spec("S.QZ3");
        ASSERT_TRUE(fieldtest::CreateOneSlotDocument(&doc_));
        fieldtest::PutFormatRecord(doc_.databaseFile);
        for (uint8_t type : {kText, kNumber, kDate, kTime})
            fieldtest::DefineField(doc_.databaseFile, KeyPath{type}.data(), type);
    }
    // The working file is closed first, while the environment that the base class tears down still
    // stands.
    void TearDown() override {
        CloseFileSlot(doc_.workingFile);
        AppTest::TearDown();
    }

    // Builds a descriptor by hand, without a stored sort order. The definition must already be in
    // the database file, since the summary is read from there, and sortsByKeys is set here because
    // PrepareSortOrder is not involved.
    SortFieldDescriptor Field(uint8_t id, uint8_t flags) {
        SortFieldDescriptor d;
        d.flags = flags;
        d.document = &doc_;
        const KeyPath key{id};
        // Byte 0 of a key path is its length, so length + 1 bytes copy the whole path.
        std::memcpy(d.fieldKey.data(), key.data(), key.data()[0] + 1u);
        FD_GetFieldDefinition(SlotEntry(doc_.databaseFile).handle, key.data(), &d.summary);
        d.sortsByKeys = true;
        return d;
    }
    // Returns the key without its length byte. Vectors then compare byte by byte as unsigned
    // values, with a prefix before the longer key, which is the order the tests rely on.
    static Bytes Key(const SortFieldDescriptor& d, const std::string& value) {
        uint8_t out[kSortKeyRoom];
        SortKeyOfValue(d, reinterpret_cast<const uint8_t*>(value.data()), uint32_t(value.size()),
                       out);
        return Bytes(out + 1, out + 1 + out[0]);
    }

    DocumentRecord doc_;
};

TEST_F(SortOrderTest, InvertSortKeyTurnsBytesAndMarksPrefixes) {
    struct Case {
        Bytes key;
        uint8_t kind;
        Bytes inverted;
    };
    // Inverting takes the complement of each byte, then adjusts the end. 0x10 0x21 becomes 0xEF
    // 0xDE, and the added 0xFF keeps this key behind any longer one that starts with the same two
    // bytes. Text gets the 0xFF even when empty, while the date key gets no end byte.
    const Case cases[] = {
        {{0x80}, kNumber, {0x80}},                    // a lone 0x7F becomes 0x80
        {{0x10, 0xFF}, kNumber, {0xEF}},              // a last 0 is dropped
        {{0x10, 0x21}, kNumber, {0xEF, 0xDE, 0xFF}},  // low bits not all set: FF added
        {{0x10, 0x30}, kNumber, {0xEF, 0xCF}},        // low bits all set: nothing added
        {{'A', 'B'}, kText, {0xBE, 0xBD, 0xFF}},
        {{}, kText, {0xFF}},
        {{0x01, 0x02}, kDate, {0xFE, 0xFD}},
    };
    for (const Case& c : cases) {
        // Byte 0 carries the length and is read again after the call, because inversion works in
        // place and can make the key one byte longer or shorter.
        uint8_t key[kSortKeyRoom] = {uint8_t(c.key.size())};
        std::copy(c.key.begin(), c.key.end(), key + 1);
        InvertSortKey(key, c.kind);
        EXPECT_EQ(Bytes(key + 1, key + 1 + key[0]), c.inverted) << int(c.kind);
    }
}

// Plain comparison puts a prefix first, so merely complementing the bytes would leave "apple"
// ahead of "apple pie" in descending order too. The keys must reverse that case as well.
TEST_F(SortOrderTest, DescendingTextPutsAPrefixAfterTheLongerValue) {
    const SortFieldDescriptor down = Field(kText, kSortDescending);
    EXPECT_GT(Key(down, "apple"), Key(down, "apple pie"));
    EXPECT_GT(Key(down, "apple"), Key(down, "applesauce"));
    EXPECT_LT(Key(down, "pear"), Key(down, "apple"));
}

TEST_F(SortOrderTest, SlotSortKeyAndHasSortKey) {
    uint8_t out[kSortKeyRoom];
    const uint8_t value[] = {3, '1', '.', '5'};
    // The value is passed with its length byte in front. The result must equal the key made
    // through a descriptor, so both routes have to agree byte for byte.
    SlotSortKey(doc_.databaseFile, KeyPath{kNumber}.data(), value, out);
    EXPECT_EQ(Bytes(out + 1, out + 1 + out[0]), Key(Field(kNumber, kSortAscending), "1.5"));
    EXPECT_TRUE(HasSortKey(&doc_, KeyPath{kNumber}.data(), value));
    // "1/x" is no date and an empty text has nothing to sort by, so neither gets a key.
    const uint8_t invalid[] = {3, '1', '/', 'x'};
    EXPECT_FALSE(HasSortKey(&doc_, KeyPath{kDate}.data(), invalid)) << "0x00 0x01";
    const uint8_t empty[] = {0};
    EXPECT_FALSE(HasSortKey(&doc_, KeyPath{kText}.data(), empty)) << "0x00 0x02";
}

TEST_F(SortOrderTest, ValueListOrderPutsUnlistedValuesLastInKeyOrder) {
    uint8_t work[64];
    NewSortWorkLevel(&doc_, work);
    SortFieldDescriptor field = Field(kText, kSortByValueList);
    const std::string list[] = {"Small", "Medium", "Large"};
    std::vector<std::span<const uint8_t>> items;
    // The spans only point into the strings of list, which therefore has to outlive the
    // BuildCustomOrder call.
    for (const std::string& s : list)
        items.emplace_back(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    // Extends the work level by one component. In a fresh document work is {6, 1, 240, 1, 8, 1,
    // 1}; the bytes 1, 1 go to the first free place after it, and the length then rises from 6 to
    // 8. The copy has to come before the length changes, since the old length gives that place.
    uint8_t level[64];
    std::memcpy(level, work, work[0] + 1u);
    const uint8_t component[] = {2, 1, 1};
    std::memcpy(level + 1 + level[0], component + 1, component[0]);
    level[0] = uint8_t(level[0] + component[0]);
    // The descriptor is passed by address and completed here, so keys that should follow the list
    // may be made only after this call.
    BuildCustomOrder(&field, level, items);

    const std::vector<std::string> values = {"large", "Zebra", "Small", "apple", "Medium", "Mango"};
    std::vector<std::pair<Bytes, std::string>> keyed;
    for (const std::string& v : values) keyed.emplace_back(Key(field, v), v);
    // Pairs compare by key first; the value itself decides only between equal keys.
    std::sort(keyed.begin(), keyed.end());
    std::vector<std::string> order;
    for (const auto& k : keyed) order.push_back(k.second);
    // "large" takes the place of the listed "Large", so matching ignores case. The unlisted values
    // follow as apple, Mango, Zebra, in the order of their own text keys.
    EXPECT_EQ(order,
              (std::vector<std::string>{"Small", "Medium", "large", "apple", "Mango", "Zebra"}));
    const Bytes small = Key(field, "Small");
    // The first listed value starts with 0, 0, 1 and an unlisted one with three 0xFE bytes, so the
    // first byte already separates the two groups.
    EXPECT_EQ(Bytes(small.begin(), small.begin() + 3), (Bytes{0, 0, 1}));
    const Bytes zebra = Key(field, "Zebra");
    EXPECT_EQ(Bytes(zebra.begin(), zebra.begin() + 3), (Bytes{0xFE, 0xFE, 0xFE}));
}

// A stored sort order: its entries become descriptors, summary entries and
// fields that cannot sort are left out, and a value-list entry gets its
// custom order table.
TEST_F(SortOrderTest, PreparedSortOrders) {
    // Field 7 is a container, which cannot sort. Field 9, used by an entry below, is defined
    // neither here nor in SetUp.
    const uint8_t container[] = {2, 1, 7};
    fieldtest::DefineField(doc_.databaseFile, container, kFieldContainer);
    // A value list of kind 5 whose custom values are "b" and "a".
    const auto valueList = valuelisttest::SaveCustomValueList(&doc_, "b\ra");

    // Lays out one stored entry: flags in byte 1, the length-prefixed field key {2, 1, field} from
    // byte 2 and the value list key from byte 14. The copy of that key is capped at six bytes, and
    // whatever is not set stays zero.
    auto entry = [&](uint8_t flags, uint8_t field) {
        std::array<uint8_t, kSortEntryBytes> e{};
        e[1] = flags;
        e[2] = 2, e[3] = 1, e[4] = field;
        if (flags & kSortByValueList)
            std::memcpy(&e[14], valueList.data(), std::min<size_t>(valueList[0] + 1u, 6));
        return e;
    };
    // Of these six, the skipped text entry, the container and field 9 drop out. Number, text by
    // value list and date remain, in that order.
    const std::array<uint8_t, kSortEntryBytes> entries[] = {
        entry(kSortDescending, kNumber), entry(kSortAscending | kSortSkip, kText),
        entry(kSortAscending, 7),        entry(kSortAscending, 9),
        entry(kSortByValueList, kText),  entry(kSortAscending | kSortOverride, kDate)};
    const uint8_t level[] = {4, 1, 240, 1, 10};
    slots::Slot order = slottest::New();
    SlotCreateLevel(doc_.scratchFile, level, order);
    for (size_t i = 0; i < std::size(entries); ++i) {
        // The last key byte counts from 1, so the order of the keys in the level is the order of
        // the entries.
        const uint8_t key[] = {3, 2, 0, uint8_t(i + 1)};
        ASSERT_TRUE(SlotPutSized(order, key, entries[i]));
    }
    // PrepareSortOrder appends to the list it is given, so the first run has to start from null.
    SortFieldDescriptor* fields = nullptr;
    ASSERT_TRUE(SlotFindLevel(doc_.scratchFile, level, order));
    PrepareSortOrder(&doc_, &fields, order);
    std::vector<uint8_t> ids;
    // A field key here is {2, 1, id}, which puts the id at index 2.
    for (const SortFieldDescriptor* d = fields; d; d = d->next) ids.push_back(d->fieldKey[2]);
    EXPECT_EQ(ids, (std::vector<uint8_t>{kNumber, kText, kDate}));
    // Kept because the second run replaces the document's work key.
    const Bytes firstWork(doc_.sortWorkKey.begin(), doc_.sortWorkKey.begin() + 8);
    ASSERT_NE(fields, nullptr);
    EXPECT_TRUE(fields->sortsByKeys);
    const SortFieldDescriptor& byList = *fields->next;
    // The list holds "b" before "a", the reverse of their text order, so this passes only if the
    // custom order table is used. "0" is not listed and comes last, though it would precede both
    // as plain text.
    EXPECT_LT(Key(byList, "b"), Key(byList, "a")) << "the list's order";
    EXPECT_LT(Key(byList, "a"), Key(byList, "0")) << "unlisted after listed";

    // A second run appends to the list and works in a level of its own.
    ASSERT_TRUE(SlotFindLevel(doc_.scratchFile, level, order));
    PrepareSortOrder(&doc_, &fields, order);
    size_t count = 0;
    for (const SortFieldDescriptor* d = fields; d; d = d->next) ++count;
    // Three descriptors from the first run and three from the second.
    EXPECT_EQ(count, 6u);
    EXPECT_NE(Bytes(doc_.sortWorkKey.begin(), doc_.sortWorkKey.begin() + 8), firstWork);
    DisposeSortDescriptors(&fields);
    EXPECT_EQ(fields, nullptr);
    SlotFreeId(order);
}

// The last path byte counts up, from 1 to 2, so two sorts in one document do not share a level.
// The level is also created in the scratch file, not just named.
TEST_F(SortOrderTest, EachSortWorkLevelIsNew) {
    uint8_t first[64], second[64];
    NewSortWorkLevel(&doc_, first);
    NewSortWorkLevel(&doc_, second);
    EXPECT_EQ(Bytes(first, first + 1 + first[0]), (Bytes{6, 1, 240, 1, 8, 1, 1}));
    EXPECT_EQ(Bytes(second, second + 1 + second[0]), (Bytes{6, 1, 240, 1, 8, 1, 2}));
    EXPECT_TRUE(SlotKeyExists(doc_.scratchFile, first));
}

TEST_F(SortOrderTest, SortEntryReadsItsThreeKeys) {
    std::array<uint8_t, kSortEntryBytes> raw{};
    // The language is byte 0, the flags byte 1, the field key starts at byte 2 and the value list
    // key at byte 14. The zeros between them give a relation key of length 0.
    const uint8_t bytes[] = {
        7, kSortByValueList | kSortOverride, 2, 1, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 2, 0x80, 1};
    std::copy(std::begin(bytes), std::end(bytes), raw.begin());
    const SortEntry e = ReadSortEntry(raw);
    EXPECT_EQ(e.language, 7);
    EXPECT_EQ(e.flags, kSortByValueList | kSortOverride);
    EXPECT_EQ(Bytes(e.fieldKey.begin(), e.fieldKey.begin() + 3), (Bytes{2, 1, 5}));
    EXPECT_EQ(e.relationKey[0], 0);
    EXPECT_EQ(Bytes(e.valueListKey.begin(), e.valueListKey.begin() + 4), (Bytes{3, 2, 0x80, 1}));
}

// Two lowercase digits for each byte. As '0' to '9' come before 'a' to 'f' in ASCII, the strings
// sort just as the bytes do.
std::string Hex(const Bytes& b) {
    std::string s;
    char two[3];
    for (uint8_t c : b) {
        std::snprintf(two, sizeof two, "%02x", c);
        s += two;
    }
    return s;
}

// 10,000 random values of each kind, keyed ascending and descending; Python
// sorts the lines by their keys and compares with its own order.
TEST_F(SortOrderTest, KeysOfRandomValuesSortAsPythonSortsTheValues) {
    // The fixed seed makes the engine deliver the same numbers on each run, so a failure can be
    // repeated.
    std::mt19937 random(22);
    auto uniform = [&](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(random);
    };
    const std::string verdict =
        fieldtest::ReferenceVerdict("sort_key_reference.py", [&](FILE* out) {
            for (uint8_t type : {kNumber, kDate, kTime}) {
                const SortFieldDescriptor up = Field(type, kSortAscending);
                const SortFieldDescriptor down = Field(type, kSortDescending);
                for (int i = 0; i < 10000; ++i) {
                    char text[64];
                    if (type == kNumber) {
                        // Whole numbers of up to nine digits, some with up to four decimals.
                        const int decimals = uniform(0, 4);
                        // Dividing by 100000 about half the time leaves at most 9999, which mixes
                        // short numbers with long ones.
                        const int whole = uniform(0, 999999999) / (uniform(0, 1) ? 1 : 100000);
                        std::string t = (uniform(0, 1) ? "-" : "") + std::to_string(whole);
                        if (decimals)
                            t += "." + std::to_string(uniform(0, 9999)).substr(0, size_t(decimals));
                        std::snprintf(text, sizeof text, "%s", t.c_str());
                    } else if (type == kDate) {
                        // Days stop at 28, so every month and year drawn gives a valid date.
                        std::snprintf(text, sizeof text, "%d/%d/%d", uniform(1, 12), uniform(1, 28),
                                      uniform(1000, 3000));  // typed with four digits
                    } else {
                        // Hours run to 99, so times beyond one day are keyed too.
                        std::snprintf(text, sizeof text, "%d:%02d:%02d", uniform(0, 99),
                                      uniform(0, 59), uniform(0, 59));
                    }
                    // The two leading spaces fill indexes 0 and 1, so type 2 gives N, 3 gives D
                    // and 4 gives T. The line goes on with the value, its ascending key and its
                    // descending key.
                    std::fprintf(out, "%c\t%s\t%s\t%s\n", "  NDT"[type], text,
                                 Hex(Key(up, text)).c_str(), Hex(Key(down, text)).c_str());
                }
            }
        });
    EXPECT_EQ(verdict, "ok\n");
}

}  // namespace
