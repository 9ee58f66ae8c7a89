// The design functions over open files: names of files, layouts, fields,
// value lists, scripts and relationships, a relationship's description, a
// field's kind and how a layout shows it; and the value-list name walk as
// plug-ins call it through the call-back table.
#include <array>
#include <string>
#include <vector>

#include "app/calc/formula_code.h"
#include "app/calc/formula_evaluator.h"
#include "app/exchange/plugin_callbacks.h"
#include "app/files/layout_records.h"
#include "app/layout/layout_lists.h"
#include "app/layout/object_records.h"
#include "app/records/field_options.h"
#include "app/records/named_list_walk.h"
#include "app/records/relation_table.h"
#include "app/slots/work_slot.h"
#include "design_test_support.h"
#include "field_catalog_support.h"
#include "value_list_support.h"

namespace {

using recordsettest::FieldKey;
using recordsettest::Join;
using recordsettest::Key;
using recordsettest::RecordKey;

// The design functions put one item on each line with this character between them, and the
// expected texts are joined with it.
constexpr char kCr = 13;
constexpr uint8_t kLayoutObjects = 4, kAttributes = 3;

// Set-up creates one file with four named fields. The helpers add layouts, field objects and value
// lists by writing their records directly, and each test then calls a design function by opcode
// and compares the text it returns.
class DesignFunctionsTest : public designtest::DesignTest {
  protected:
    void SetUp() override {
        DesignTest::SetUp();
        fieldtest::CreateEmptyCatalogue(d_);
        // Ids are given in the order of creation and the tests use them as plain numbers:
        // FieldKey(2) is Amount. New fields must therefore go after these four.
        NamedField("Name", kFieldData, kFieldText);        // id 1
        NamedField("Amount", kFieldData, kFieldNumber);    // id 2
        NamedField("Rate", kFieldGlobal, kFieldNumber);    // id 3
        NamedField("Total", kFieldSummary, kFieldNumber);  // id 4
        FirstRecord();
    }
    Key NamedField(const std::string& name, uint8_t fieldClass, uint8_t type) {
        uint8_t id[kFieldIdRoom] = {};
        fieldtest::NewField(d_, name, fieldClass, type, id);
        // The key is returned with its length byte, so it can be compared and joined like those
        // from FieldKey.
        return Key(id, id + id[0] + 1);
    }

    // Layout id with its name record.
    void Layout(uint8_t id, const std::string& name) {
        const uint8_t component[] = {1, id};
        // The layout's own records are made before the name is put beneath them.
        CreateLayoutRecords(d_->workingFile, component, nullptr);
        uint8_t text[256];
        PStr(name, text);
        SlotPut(d_->workingFile, Join({FieldKey(4), FieldKey(5), FieldKey(id), FieldKey(1)}).data(),
                text);
    }
    // A field object on layout id: style, repetitions shown, the value
    // list's key in its attribute record, bounds and rotation.
    void FieldObject(uint8_t layout, uint8_t own, const Key& field, uint8_t style,
                     int16_t repetitions, const std::array<uint8_t, 16>& valueList = {},
                     Rect bounds = {}, int16_t rotation = 0) {
        const Key level = Join({FieldKey(4), FieldKey(5), FieldKey(layout)});
        const Key list = FieldKey(kLayoutObjects);
        // The index refers to a list of objects held in memory. Objects are added to that list and
        // reach the file only when it is saved, so the order is create, add, save, dispose.
        const int16_t index = CreateLayoutLevel(d_->workingFile, level.data(), list.data(), false);
        ASSERT_GE(index, 0);
        LayoutObjectEntry e{};
        e.kind = 0;
        e.bounds = bounds;
        e.rotation = rotation;
        // A negative count keeps its bits in the unsigned word: -3 is stored as 0xFFFD. The sign
        // carries the direction in which the repetitions run.
        e.kindWord1 = uint16_t(repetitions);
        e.kindBytes[1] = style;
        // The attribute record further down is stored under this same key, which is what ties the
        // two together.
        e.ownKey[0] = 2, e.ownKey[1] = 1, e.ownKey[2] = own;
        const uint8_t none[] = {0};
        // The keys have to be in the entry before it is added to the list.
        SetFieldObjectKeys(&e, field.data(), none);
        ASSERT_TRUE(AddLayoutObject(index, e));
        SaveLayoutObjects(index);
        DisposeLayoutObjectList(index);
        std::array<uint8_t, kObjectAttributeRoom> attributes{};
        // The key is copied with its length byte. The default argument has length 0, so an object
        // without a value list gets just a zero there.
        std::copy_n(valueList.begin(), 1 + valueList[0], attributes.begin() + kObjectValueListAt);
        WorkSlot stored;
        SlotOpenLevel(d_->workingFile, Join({level, FieldKey(kAttributes)}).data(), stored.slot);
        const Key ownKey = {2, 1, own};
        ASSERT_TRUE(SlotPutSized(stored.slot, ownKey.data(), attributes));
    }
    // A value list of custom values, with its name and place in the order.
    std::array<uint8_t, 16> ValueList(const std::string& name, const std::string& lines,
                                      uint32_t place) {
        // Saving the values yields the key under which the name and the order entry are then
        // filed.
        const auto key = valuelisttest::SaveCustomValueList(d_, lines);
        const KeyPath prefix = GetNameIndexPrefix(objects::kValueList);
        uint8_t text[256];
        PStr(name, text);
        KeyPath names = prefix;
        names.Add(catalog::kind::kDisplayNames).Add(KeyPathView::At(key.data()));
        // The order entry maps a place to the list's key, so the place decides where the name
        // appears and not the order of the calls.
        KeyPath order = prefix;
        order.Add(catalog::kind::kOrder).Add(IdKey(place).view());
        {
            WorkSlot levels;  // both levels made when missing
            OpenObjectNames(d_, objects::kValueList, false, levels.slot);
            OpenObjectLevel(d_, objects::kValueList, false, levels.slot);
        }
        SlotPut(d_->databaseFile, names.data(), text);
        SlotPut(d_->databaseFile, order.data(), key.data());
        return key;
    }
};

TEST_F(DesignFunctionsTest, NamesOfFilesLayoutsAndFields) {
    DocumentRecord* second = File("Second.QZ3");
    ASSERT_NE(second, nullptr);
    // The open-file list, newest first, no return after the last.
    EXPECT_EQ(Call(125, {}), std::string("Second.QZ3") + kCr + "E.QZ3");
    // The layout with the higher key is made first, so the answer shows that creation order does
    // not count.
    Layout(7, "Entry");
    Layout(3, "List");
    // In layout order (here the order of their keys).
    EXPECT_EQ(Call(126, {"e.qz3"}), std::string("List") + kCr + "Entry");
    EXPECT_EQ(Call(126, {"Closed.QZ3"}), "");
    // Only the first line of an argument is used; the rest after the return is ignored.
    EXPECT_EQ(Call(126, {std::string("E.QZ3") + kCr + "ignored"}),
              std::string("List") + kCr + "Entry");
    // Every field in key order; a layout's field objects, each time shown.
    EXPECT_EQ(Call(127, {"E.QZ3", ""}),
              std::string("Name") + kCr + "Amount" + kCr + "Rate" + kCr + "Total");
    // The objects refer to fields 2, 1 and 2 in turn. The answer must repeat Amount and follow the
    // objects, not the field order.
    FieldObject(7, 1, FieldKey(2), 0, 1);
    FieldObject(7, 2, FieldKey(1), 0, 1);
    FieldObject(7, 3, FieldKey(2), 0, 1);
    EXPECT_EQ(Call(127, {"E.QZ3", "entry"}), std::string("Amount") + kCr + "Name" + kCr + "Amount");
    // An unknown layout gives nothing, unlike an empty layout name, which asks for all the fields.
    EXPECT_EQ(Call(127, {"E.QZ3", "Nowhere"}), "");
}

TEST_F(DesignFunctionsTest, FieldTypesAndHowALayoutShowsAField) {
    const struct {
        std::string field, type;
    } types[] = {
        {"Name", "Standard Text Unindexed 1"},
        {"Rate", "Global Number Unindexed 1"},
        {"amount", "Standard Number Indexed 4"},
        {"Missing", ""},
    };
    // Amount is read, changed and written back, which keeps its name, class and type. These
    // changes account for "Indexed" and the 4 in the expected text; the untouched fields show
    // "Unindexed 1".
    FieldDefSummary amount{};
    FD_GetFieldDefinition(SlotEntry(d_->writableFile).handle, FieldKey(2).data(), &amount);
    amount.indexFlags = kFieldIndexed;
    amount.options1 = field_options::kRepeating;
    amount.repetitions = 4;
    FD_PutFieldDefinition(SlotEntry(d_->writableFile).handle, FieldKey(2).data(), &amount);
    for (const auto& t : types) EXPECT_EQ(Call(133, {"E.QZ3", t.field}), t.type) << t.field;

    Layout(7, "Entry");
    const auto colors = ValueList("Colors", "Red\rGreen\r", 0);
    // This one object feeds three answers. Style 2 with a value list reads "Popupmenu Colors", -3
    // repetitions read "3 horizontal", and the bounds come back in the order given here, followed
    // by the rotation 455 without its last digit, 45.
    FieldObject(7, 1, FieldKey(1), 2, -3, colors, Rect{10, 20, 110, 40}, 455);
    // A positive count reads as vertical, and a style that uses no value list is answered by its
    // name alone.
    FieldObject(7, 2, FieldKey(2), 5, 2);
    FieldObject(7, 3, FieldKey(3), 9, 1);  // a style no field has
    const struct {
        uint8_t opcode;
        std::string field, answer;
    } shown[] = {
        {134, "Name", "Popupmenu Colors"},
        {135, "Name", "3 horizontal"},
        {136, "Name", "10 20 110 40 45"},
        {134, "Amount", "Scrolling"},
        {135, "Amount", "2 vertical"},
        {134, "Rate", ""},
        {134, "Total", ""},  // not on the layout
    };
    for (const auto& s : shown)
        EXPECT_EQ(Call(s.opcode, {"E.QZ3", "Entry", s.field}), s.answer)
            << int(s.opcode) << " " << s.field;
    EXPECT_EQ(Call(134, {"E.QZ3", "", "Name"}), "");  // a layout must be named
}

TEST_F(DesignFunctionsTest, ValueListsByNameWalkAndKey) {
    // Colors is made first but has the later place, so Sizes has to lead in each listing below.
    const auto colors = ValueList("Colors", "Red\rGreen\r", 1);
    const auto sizes = ValueList("Sizes", "S\rM\rL\r", 0);
    EXPECT_EQ(Call(128, {"E.QZ3"}), std::string("Sizes") + kCr + "Colors");
    // The stored text ends with a return, the answer does not.
    EXPECT_EQ(Call(129, {"E.QZ3", "colors"}), std::string("Red") + kCr + "Green");
    EXPECT_EQ(Call(129, {"E.QZ3", "Shapes"}), "");

    // As a plug-in calls the walk through the table.
    auto open = reinterpret_cast<PluginOpenNamedListFn>(GetPluginCallback(182));
    // Only the cast pairs a callback number with its function type. A wrong pairing would still
    // compile and go wrong at the call, so number and type must be changed together.
    auto next = reinterpret_cast<PluginNextNamedListItemFn>(GetPluginCallback(183));
    auto close = reinterpret_cast<PluginCloseNamedListFn>(GetPluginCallback(184));
    auto byKey = reinterpret_cast<PluginGetNamedListItemFn>(GetPluginCallback(185));
    auto find = reinterpret_cast<PluginFindNamedListItemFn>(GetPluginCallback(188));
    ASSERT_TRUE(open && next && close && byKey && find);
    Handle walk = nullptr;
    // Opening hands back a walk that carries the position between calls; it must be closed once
    // the items have been read.
    ASSERT_TRUE(open(d_, &walk));
    uint8_t name[256], key[16];
    std::vector<std::string> names;
    while (next(walk, name, key)) {
        names.push_back(edittest::Text(name));
        // The name has already been added, so a size of 1 means the first item, Sizes, and
        // anything later is compared with Colors.
        EXPECT_TRUE(SameKey(key, names.size() == 1 ? sizes.data() : colors.data()));
    }
    close(walk);
    EXPECT_EQ(names, (std::vector<std::string>{"Sizes", "Colors"}));
    byKey(d_, colors.data(), name);
    EXPECT_EQ(edittest::Text(name), "Colors");
    // These bytes serve twice: as a key that no list has, and below as the one-letter name "c".
    // That Colors is not found by it shows that a name must match as a whole.
    const uint8_t none[] = {1, 99};
    byKey(d_, none, name);
    EXPECT_EQ(name[0], 0);
    // The name is given in lower case and still finds Sizes.
    const uint8_t wanted[] = {5, 's', 'i', 'z', 'e', 's'};
    ASSERT_TRUE(find(d_, wanted, key));
    EXPECT_TRUE(SameKey(key, sizes.data()));
    EXPECT_FALSE(find(d_, none, nullptr));
}

TEST_F(DesignFunctionsTest, ScriptsAndRelationships) {
    for (const auto& [id, name] : {std::pair{2, "Print"}, {5, "Report"}}) {
        uint8_t text[256];
        PStr(name, text);
        // Script names lie on a path of the same form as layout names, with 17 in place of 4 at
        // the top.
        SlotPut(d_->workingFile,
                Join({FieldKey(17), FieldKey(5), FieldKey(uint8_t(id)), FieldKey(1)}).data(), text);
    }
    EXPECT_EQ(Call(130, {"E.QZ3"}), std::string("Print") + kCr + "Report");

    // Two relationships to files: one open, one closed.
    DocumentRecord* other = File("Other.QZ3");
    ASSERT_NE(other, nullptr);
    // The second file needs its own catalogue, because the related field's name is looked up there
    // and not in the file that holds the relationship.
    fieldtest::CreateEmptyCatalogue(other);
    uint8_t id[kFieldIdRoom] = {};
    fieldtest::NewField(other, "Code", kFieldData, kFieldText, id);
    const Key code(id, id + id[0] + 1);
    const uint8_t none[] = {0};
    const struct {
        uint8_t id;
        const char* name;
        DocumentRecord* target;
        uint16_t options;
    } relations[] = {{20, "Orders", other, 0x5}, {21, "Lines", nullptr, 0}};
    for (const auto& r : relations) {
        RelationshipRecord record;
        FillRelationRecord(&record, FieldKey(2).data(), none, code.data(), nullptr, r.options,
                           true);
        SetRelationshipEntry(d_, FieldKey(r.id).data(), record);
        // The table is fetched again on each turn, since adding an entry may move the block behind
        // the handle.
        auto* entries = reinterpret_cast<RelationshipEntry*>(*d_->relationships);
        for (int16_t i = 0; i < d_->relationshipCount; ++i)
            if (SameKey(entries[i].key, FieldKey(r.id).data())) {
                // Target and state are set by hand and must agree: a document goes with resolved,
                // none with unresolved. No file has to be closed to test the missing case.
                entries[i].target = r.target;
                entries[i].state = r.target ? relations::kResolved : relations::kUnresolved;
            }
        uint8_t text[256];
        PStr(r.name, text);
        KeyPath names = GetNameIndexPrefix(objects::kRelationship);
        names.Add(catalog::kind::kDisplayNames).Add(KeyPathView::At(FieldKey(r.id).data()));
        WorkSlot levels;
        // The level for the names is opened first, which makes it when missing, so the name has a
        // place to go.
        OpenObjectNames(d_, objects::kRelationship, false, levels.slot);
        SlotPut(d_->databaseFile, names.data(), text);
    }
    EXPECT_EQ(Call(131, {"E.QZ3"}), std::string("Orders") + kCr + "Lines");
    const auto lines = [](const std::string& info) {
        // Starting with one empty line makes n returns give n + 1 lines. An empty last line is
        // therefore counted, and the closed file's answer still has four.
        std::vector<std::string> out(1);
        for (const char ch : info) {
            if (ch == kCr)
                out.emplace_back();
            else
                out.back().push_back(ch);
        }
        return out;
    };
    const auto orders = lines(Call(132, {"E.QZ3", "orders"}));
    ASSERT_EQ(orders.size(), 4u);
    EXPECT_EQ(orders[1], "Amount");
    EXPECT_EQ(orders[2], "Code");
    // Both words come from the options value 0x5 given to Orders; Lines has options 0 and an empty
    // last line.
    EXPECT_EQ(orders[3], "Delete Sorted");
    const auto missing = lines(Call(132, {"E.QZ3", "Lines"}));
    ASSERT_EQ(missing.size(), 4u);
    // With the target closed, its field cannot be named, so this text takes the place of the field
    // name while the number of lines stays the same.
    EXPECT_EQ(missing[2], "<File Missing>");
    EXPECT_EQ(missing[3], "");
    EXPECT_EQ(Call(132, {"E.QZ3", "Nothing"}), "");
}

TEST_F(DesignFunctionsTest, AListPastTheLongestTextGivesNoResult) {
    std::string items;
    // Counting from 10000 keeps each number at five digits, so the text is exactly 6000 * 11 =
    // 66,000 characters long.
    for (int i = 0; i < 6000; ++i) items += "item " + std::to_string(10000 + i) + "\r";
    ValueList("Long", items, 0);  // 6000 lines of 10 characters and a return
    EXPECT_EQ(Call(129, {"E.QZ3", "Long"}), "");
    // A short list asked for right afterwards shows that the refusal concerns only the long text
    // and leaves the function working.
    ValueList("Short", "a\rb\r", 1);
    EXPECT_EQ(Call(129, {"E.QZ3", "Short"}), std::string("a") + kCr + "b");
}

}  // namespace
