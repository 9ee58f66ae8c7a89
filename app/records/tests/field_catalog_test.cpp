// The field catalogue: name checks, creation and its lists, duplicates,
// repair of missing lists and the stored import orders.
#include "app/records/field_catalog.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "app/files/close_files.h"
#include "app/files/open_files.h"
#include "app/layout/field_layout_updates.h"
#include "app/records/calc_services.h"
#include "app/records/field_definitions.h"
#include "app/records/field_names.h"
#include "app/records/field_records.h"
#include "app/slots/typed_slots.h"
#include "field_catalog_support.h"
#include "slot_test_support.h"

namespace {

using Bytes = std::vector<uint8_t>;
using fieldtest::PStr;
using fieldtest::Text;

// Names ending in a blank are no formula token; the check must strip them.
class BlankEndRefused final : public CalcServices {
  public:
    // The last character is at name[name[0]], because byte 0 holds the length; the length test
    // keeps an empty name from reading its own count byte. A result of 1 refuses the name, so
    // "Total   " passes NameChecks only if its blanks are gone before this is asked.
    int16_t CheckNameAsFormulaToken(DocumentRecord*, const uint8_t* name) override {
        return name[0] > 0 && name[name[0]] == ' ' ? 1 : 0;
    }
};

class FieldCatalogTest : public fieldtest::CatalogueDocumentTest<BlankEndRefused> {
  protected:
    FieldCatalogTest() : CatalogueDocumentTest("C.QZ3") {}

    // The order list as (number, id) pairs in key order.
    std::vector<std::pair<uint16_t, Bytes>> OrderList() {
        // Path {3, 3} holds the order list. A missing level gives an empty result, just like an
        // empty one.
        std::vector<std::pair<uint16_t, Bytes>> out;
        slots::Slot w = slottest::New();
        if (SlotFindLevel(doc_.workingFile, KeyPath{3, 3}.data(), w)) {
            uint8_t key[kReturnedKeyRoom + 1] = {}, value[256];
            while (SlotNextNumbered(w, key, value)) {
                uint16_t n = 0;
                // The key is a length byte, a 2 and the two number bytes, so the number starts at
                // key + 2. SlotNextNumbered hands it over in the machine's byte order, ready to be
                // copied into n.
                std::memcpy(&n, key + 2, 2);
                out.push_back({n, Bytes(value, value + 1 + value[0])});
            }
        }
        SlotFreeId(w);
        return out;
    }
    // The entries of an import order level: (flag, field id) values.
    std::vector<Bytes> ImportOrder(slots::Slot file, const uint8_t* level) {
        // The values come back without their length byte: {1, 1, 1} is flag 1, then a count of 1,
        // then id byte 1. A missing level and an empty one both give an empty vector.
        std::vector<Bytes> out;
        slots::Slot w = slottest::New();
        if (SlotFindLevel(file, level, w)) {
            uint8_t key[kReturnedKeyRoom + 1] = {}, value[256];
            while (SlotNext(w, key, value)) out.push_back(Bytes(value + 1, value + 1 + value[0]));
        }
        SlotFreeId(w);
        return out;
    }
    bool KeyExists(const KeyPath& path) { return SlotKeyExists(doc_.workingFile, path.data()); }
};

TEST_F(FieldCatalogTest, NameChecks) {
    uint8_t amount[kFieldIdRoom];
    fieldtest::NewField(&doc_, "Amount", kFieldData, kFieldNumber, amount);
    // Typed length is 3 + 58 = 61. Folding the two blanks into one would bring it to 60, yet the
    // name is refused, so the length is judged before the inner blanks are folded.
    const std::string sixtyOne = "A  " + std::string(58, 'b');  // canonical: 60 characters
    // Code 3053 answers an empty or overlong name, 3054 a name already taken, and 3201 a name with
    // "::" when the user chooses button 2 in the warning.
    struct Case {
        std::string name;
        bool own;       // checked as the name of Amount itself
        int16_t alert;  // 0: none shown
        int16_t button;
        int16_t code;
    };
    const Case cases[] = {
        {sixtyOne, false, 1510, 1, 3053},
        {"", false, 1510, 1, 3053},
        {std::string(60, 'c'), false, 0, 0, 0},
        {"Amount", false, 1510, 1, 3054},
        {"aMOUNT  ", true, 0, 0, 0},  // its own name in another case and blanks
        {"a::b", false, 6003, 1, 0},  // the user goes on
        {"a::b", false, 6003, 2, 3201},
        {"Total   ", false, 0, 0, 0},  // judged without its trailing blanks
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only cases with an alert script one; VerifyDone then checks that the scripted alert was
        // used.
        if (c.alert) responder.ExpectAlert(c.alert, c.button);
        uint8_t name[256];
        PStr(c.name, name);
        // Passing Amount's own id leaves that field out of the uniqueness test, so "aMOUNT  " is
        // accepted for it although the same name would clash for another field.
        EXPECT_EQ(CheckFieldName(&doc_, name, ReportNamedError, c.own ? amount : nullptr), c.code);
        responder.VerifyDone();
    }
    ASSERT_FALSE(responder.shown().empty());
    // The 60-character name shows no alert, so the third one shown belongs to the fourth case,
    // "Amount".
    EXPECT_EQ(responder.shown()[2].text, "The field name \"Amount\" is not unique.");
}

TEST_F(FieldCatalogTest, FirstFieldIsFiledEverywhere) {
    uint8_t id[kFieldIdRoom];
    fieldtest::NewField(&doc_, "Name", kFieldData, kFieldText, id);
    // A counted id of two bytes, the second being the field's number: the first field is {2, 1,
    // 1}.
    EXPECT_EQ(Bytes(id, id + 3), (Bytes{2, 1, 1}));
    // The order entry's key is stored big-endian: {3, 2, 0, 1}.
    slots::Slot w = slottest::New();
    ASSERT_TRUE(SlotFindLevel(doc_.workingFile, KeyPath{3, 3}.data(), w));
    uint8_t key[kReturnedKeyRoom + 1] = {}, value[256];
    // SlotNext gives the key bytes as they are stored, without the conversion that
    // SlotNextNumbered makes for OrderList.
    ASSERT_TRUE(SlotNext(w, key, value));
    EXPECT_EQ(Bytes(key, key + 4), (Bytes{3, 2, 0, 1}));
    EXPECT_EQ(Bytes(value, value + 3), (Bytes{2, 1, 1}));
    SlotFreeId(w);
    EXPECT_EQ(FieldCount(&doc_), 1);
    // Path {3, 2} groups the fields by type, and there a field goes by the last part of its id
    // alone. A text field is filed under 1 and must not turn up under 2.
    EXPECT_TRUE(KeyExists(KeyPath{3, 2, 1, Bytes{1}}));
    EXPECT_FALSE(KeyExists(KeyPath{3, 2, 2, Bytes{1}}));
    uint8_t owner[kFieldIdRoom], canonical[256];
    // The name index is searched with the canonical, upper-case form, so "Name" is found as "NAME"
    // and the owner's id is returned.
    PStr("NAME", canonical);
    EXPECT_FALSE(FieldNameIsFree(&doc_, canonical, owner));
    EXPECT_EQ(Bytes(owner, owner + 3), (Bytes{2, 1, 1}));
    slots::Slot index = slottest::New();  // its index: a level with nothing in it
    EXPECT_TRUE(SlotFindLevel(doc_.workingFile, KeyPath{1, Bytes{1}}.data(), index));
    // The level must exist but hold nothing: either no key is returned or the returned key has a
    // zero first byte.
    EXPECT_FALSE(SlotNextKey(index, key) && key[1] != 0);
    SlotFreeId(index);
    // A new data field enters the document's import order with flag 1.
    EXPECT_EQ(ImportOrder(doc_.workingFile, KeyPath{11}.data()), (std::vector<Bytes>{{1, 1, 1}}));
    EXPECT_FALSE(doc_.hasContainerFields);
    uint8_t picture[kFieldIdRoom], global[kFieldIdRoom];
    fieldtest::NewField(&doc_, "Logo", kFieldGlobal, kFieldContainer, global);
    // A global container sets only the general mark. The stored one waits for a container among
    // the data fields, which is why Logo is created before Picture.
    EXPECT_TRUE(doc_.hasContainerFields);
    EXPECT_FALSE(doc_.hasStoredContainerFields);
    fieldtest::NewField(&doc_, "Picture", kFieldData, kFieldContainer, picture);
    EXPECT_TRUE(doc_.hasStoredContainerFields);
    // Picture is the third field and is filed under {3, 15}; Logo, the second, is found under 8 in
    // the type lists.
    EXPECT_TRUE(KeyExists(KeyPath{3, 15, Bytes{3}}));
    EXPECT_TRUE(KeyExists(KeyPath{3, 2, 8, Bytes{2}}));
}

TEST_F(FieldCatalogTest, RenameMovesTheIndexEntry) {
    uint8_t id[kFieldIdRoom], name[256], owner[kFieldIdRoom];
    fieldtest::NewField(&doc_, "Old", kFieldData, kFieldText, id);
    // Creating the field may have queued layout updates of its own. Taking them now leaves only
    // the rename for the check below.
    TakeLayoutFieldUpdates();
    std::array<uint16_t, 3> before{}, after{};
    GetFieldChangeCounts(&doc_, id, &before);
    PStr("New Name", name);
    SetFieldName(&doc_, id, name, true);
    const auto told = TakeLayoutFieldUpdates();
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].mode, kLayoutFieldRenamed);
    EXPECT_EQ(Text(told[0].newName.data()), "New Name");
    EXPECT_EQ(Text(told[0].oldName.data()), "Old");
    GetFieldChangeCounts(&doc_, id, &after);
    // A rename raises the second change count by exactly one.
    EXPECT_EQ(after[1], before[1] + 1);
    PStr("OLD", name);
    // The old name's index entry must be gone, or the name could not be used again; the new one is
    // indexed in its canonical form while the field keeps the name as typed.
    EXPECT_TRUE(FieldNameIsFree(&doc_, name, owner));
    PStr("NEW NAME", name);
    EXPECT_FALSE(FieldNameIsFree(&doc_, name, owner));
    GetFieldName(&doc_, id, name);
    EXPECT_EQ(Text(name), "New Name");
}

TEST_F(FieldCatalogTest, DuplicatesGetUniqueNamesAndLandLast) {
    uint8_t a[kFieldIdRoom], b[kFieldIdRoom], copy[kFieldIdRoom], name[256];
    // With " Copy" added, 58 characters become 63, three over the limit of 60, so duplicating this
    // field brings up the dialog. "Amount Copy" has 11 and does not.
    const std::string longName(58, 'x');
    fieldtest::NewField(&doc_, "Amount", kFieldData, kFieldNumber, a);
    fieldtest::NewField(&doc_, longName, kFieldData, kFieldDate, b);
    struct Case {
        const uint8_t* source;
        std::string typed;  // into dialog 5041 when the name is too long
        std::string name;
    };
    const Case cases[] = {
        {a, "", "Amount Copy"},
        {a, "", "Amount Copy2"},  // "Amount Copy" is taken
        {b, "Dates Copy", "Dates Copy"},
        {b, "", std::string(58, 'x') + " C"},  // the candidate cut to 60, as offered
    };
    // The two source fields hold order numbers 1 and 2, so the copies must take 3, 4, 5 and 6.
    uint16_t last = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        using Action = apptest::ScriptedResponder::DialogAction;
        // The dialog is scripted only for the long name. An empty list of actions accepts the
        // offered name, 58 x's and " C"; otherwise the typed text goes into item 2. Both end with
        // button 1.
        if (c.source == b)
            responder.ExpectDialog(
                5041, c.typed.empty() ? std::vector<Action>{} : std::vector<Action>{{2, c.typed}},
                1);
        DuplicateField(&doc_, c.source, copy);
        responder.VerifyDone();
        GetFieldName(&doc_, copy, name);
        EXPECT_EQ(Text(name), c.name);
        EXPECT_LE(name[0], kFieldNameMax);
        const auto order = OrderList();
        ASSERT_FALSE(order.empty());
        // Each copy is appended behind everything else and not placed next to its source.
        EXPECT_EQ(order.back().first, ++last);
        EXPECT_EQ(order.back().second, Bytes(copy, copy + 1 + copy[0]));
        uint8_t sourceClass = 0, sourceType = 0, copyClass = 0, copyType = 0;
        GetFieldClassType(&doc_, c.source, &sourceClass, &sourceType);
        GetFieldClassType(&doc_, copy, &copyClass, &copyType);
        EXPECT_EQ(copyType, sourceType);
        // Starting at copy + 2 skips the length byte and the first id byte, leaving the part under
        // which the type lists file a field.
        EXPECT_TRUE(KeyExists(KeyPath{3, 2, copyType, Bytes(copy + 2, copy + 1 + copy[0])}));
    }
    EXPECT_EQ(FieldCount(&doc_), 6);
}

TEST_F(FieldCatalogTest, RepairAppendsMissingFieldsAtTheEnd) {
    uint8_t ids[5][kFieldIdRoom];
    for (int i = 0; i < 5; ++i)
        fieldtest::NewField(&doc_, "F" + std::to_string(i), kFieldData, kFieldText, ids[i]);
    // Fields 2 and 4 lose their order entries, and the count is gone.
    slots::Slot w = slottest::New();
    ASSERT_TRUE(SlotFindLevel(doc_.workingFile, KeyPath{3, 3}.data(), w));
    for (const uint16_t n : {uint16_t(2), uint16_t(4)}) {
        uint8_t key[4] = {3, 2};
        // SlotDeleteNumbered takes the number in the machine's byte order, so it is copied in as
        // it is, the mirror of what OrderList does when reading.
        std::memcpy(key + 2, &n, 2);
        SlotDeleteNumbered(w, key);
    }
    SlotFreeId(w);
    // Path {3, 4} holds the field count.
    SlotDelete(doc_.workingFile, KeyPath{3, 4}.data());

    // A read-only document must report failure and be left alone: the count stays missing and the
    // order list keeps its three entries.
    doc_.readOnly = 1;
    EXPECT_FALSE(RepairFieldCatalog(&doc_));
    EXPECT_FALSE(KeyExists(KeyPath{3, 4}));
    EXPECT_EQ(OrderList().size(), 3u);

    doc_.readOnly = 0;
    EXPECT_TRUE(RepairFieldCatalog(&doc_));
    const auto order = OrderList();
    std::vector<uint16_t> numbers;
    std::vector<uint8_t> fields;
    for (const auto& [n, id] : order) numbers.push_back(n), fields.push_back(id[2]);
    // Missing fields are numbered on from the highest entry, 5, and do not fill the gaps at 2 and
    // 4. Fields 2 and 4 thus become 6 and 7, and the order of the surviving entries does not
    // change.
    EXPECT_EQ(numbers, (std::vector<uint16_t>{1, 3, 5, 6, 7}));
    EXPECT_EQ(fields, (std::vector<uint8_t>{1, 3, 5, 2, 4}));
    EXPECT_EQ(FieldCount(&doc_), 5);
    EXPECT_TRUE(KeyExists(KeyPath{3, 2, 1, Bytes{4}}));
    // True also means that there was nothing to repair, so a second run must succeed and leave the
    // order list identical.
    EXPECT_TRUE(RepairFieldCatalog(&doc_));  // nothing missing: nothing changes
    EXPECT_EQ(OrderList(), order);
}

TEST_F(FieldCatalogTest, OpeningRepairsTheCatalogue) {
    uint8_t id[kFieldIdRoom];
    fieldtest::NewField(&doc_, "A", kFieldData, kFieldText, id);
    fieldtest::NewField(&doc_, "B", kFieldData, kFieldNumber, id);
    // Both the field count and the whole set of type lists are removed; the field definitions
    // stay, and the repair works from them.
    SlotDelete(doc_.workingFile, KeyPath{3, 4}.data());
    SlotDelete(doc_.workingFile, KeyPath{3, 2}.data());
    // The fixture's slot is closed first, since OpenDocument opens the same file itself.
    CloseFileSlot(doc_.workingFile);
    FileSpec spec = doc_.spec;
    DocumentRecord* opened = nullptr;
    ASSERT_EQ(OpenDocument(&opened, nullptr, &spec, kOpenHidden, nullptr, kOpenIsDatabase, nullptr,
                           nullptr),
              0);
    EXPECT_EQ(FieldCount(opened), 2);
    // B is the second field and a number, so it must be back under type 2 with id 2.
    EXPECT_TRUE(SlotKeyExists(opened->workingFile, KeyPath{3, 2, 2, Bytes{2}}.data()));
    CloseDocumentFile(opened);
    NewSlot(&doc_.workingFile);  // for TearDown
    ASSERT_TRUE(OpenFileSlot(doc_.workingFile, &doc_.spec, &doc_.openInfo, 0, 0));
}

TEST_F(FieldCatalogTest, OpeningBuildsAMissingImportOrderFromTheFields) {
    uint8_t id[kFieldIdRoom];
    fieldtest::NewField(&doc_, "A", kFieldData, kFieldText, id);
    fieldtest::NewField(&doc_, "G", kFieldGlobal, kFieldText, id);
    fieldtest::NewField(&doc_, "B", kFieldData, kFieldNumber, id);
    // Path {11} is the document's own import order. It was filled as the fields were created, so
    // it has to be removed before opening can build it.
    SlotDelete(doc_.workingFile, KeyPath{11}.data());
    CloseFileSlot(doc_.workingFile);
    FileSpec spec = doc_.spec;
    DocumentRecord* opened = nullptr;
    ASSERT_EQ(OpenDocument(&opened, nullptr, &spec, kOpenHidden, nullptr, kOpenIsDatabase, nullptr,
                           nullptr),
              0);
    // Key order of the fields; only data fields receive data.
    const std::vector<Bytes> built{{1, 1, 1}, {0, 1, 2}, {1, 1, 3}};
    EXPECT_EQ(ImportOrder(opened->writableFile, KeyPath{11}.data()), built);
    // A kept order is left as it is.
    {
        slots::Slot w = slottest::New();
        uint8_t first[kReturnedKeyRoom + 1] = {};
        ASSERT_TRUE(SlotFindLevel(opened->writableFile, KeyPath{11}.data(), w));
        ASSERT_TRUE(SlotNextKey(w, first));
        // Removing one entry makes the kept order differ from a freshly built one, so a rebuild on
        // the next opening would show.
        SlotDelete(w, first);
        SlotFreeId(w);
    }
    // Closed before it is opened again, so the second opening reads the changed order from the
    // file.
    CloseDocumentFile(opened);
    ASSERT_EQ(OpenDocument(&opened, nullptr, &spec, kOpenHidden, nullptr, kOpenIsDatabase, nullptr,
                           nullptr),
              0);
    // Only the last two entries are left: a shortened order does not count as a missing one.
    EXPECT_EQ(ImportOrder(opened->writableFile, KeyPath{11}.data()),
              (std::vector<Bytes>{built[1], built[2]}));
    CloseDocumentFile(opened);
    NewSlot(&doc_.workingFile);  // for TearDown
    ASSERT_TRUE(OpenFileSlot(doc_.workingFile, &doc_.spec, &doc_.openInfo, 0, 0));
}

TEST_F(FieldCatalogTest, NewFieldsJoinTheImportOrders) {
    // Script 1 imports into one field, script 2 has an empty import order,
    // script 3 none; the scripts of the third slot are read too.
    slots::Slot w = slottest::New();
    // A length of 3, then flag 1, a count of 1 and id 9. Id 9 is no field of this document, so the
    // existing entry is easy to tell from the added one.
    const uint8_t entry[] = {3, 1, 1, 9};
    SlotCreateLevel(doc_.workingFile, KeyPath{17, 5, 1, 11}.data(), w);
    SlotPut(w, KeyPath{1}.data(), entry);
    SlotCreateLevel(doc_.workingFile, KeyPath{17, 5, 2, 11}.data(), w);
    // Script 3 has a level 12 instead of 11, so it exists without an import order.
    SlotCreateLevel(doc_.workingFile, KeyPath{17, 5, 3, 12}.data(), w);
    SlotFreeId(w);
    uint8_t id[kFieldIdRoom];
    fieldtest::NewField(&doc_, "New", kFieldData, kFieldText, id);
    EXPECT_EQ(ImportOrder(doc_.workingFile, KeyPath{11}.data()), (std::vector<Bytes>{{1, 1, 1}}));
    // The new field is appended with flag 0, whereas the document's own order above takes it with
    // flag 1: an existing script does not start importing into a field it was not set up for.
    EXPECT_EQ(ImportOrder(doc_.workingFile, KeyPath{17, 5, 1, 11}.data()),
              (std::vector<Bytes>{{1, 1, 9}, {0, 1, 1}}));
    // An empty order stays empty; new fields join only orders that already have entries.
    EXPECT_TRUE(ImportOrder(doc_.workingFile, KeyPath{17, 5, 2, 11}.data()).empty());
    EXPECT_TRUE(ImportOrder(doc_.workingFile, KeyPath{17, 5, 3, 11}.data()).empty());
}

TEST_F(FieldCatalogTest, ListOrderComparedWithTheStore) {
    // B is created before A, so creation order differs from name order and the two cannot be
    // confused.
    uint8_t b[kFieldIdRoom], a[kFieldIdRoom];
    fieldtest::NewField(&doc_, "B", kFieldData, kFieldText, b);
    fieldtest::NewField(&doc_, "A", kFieldData, kFieldNumber, a);
    std::vector<ListHandle> made;
    // Builds a list control whose cells are field ids, one row per field, and records it in made
    // so that all of them can be disposed of at the end.
    const auto list = [&made](std::vector<const uint8_t*> ids) {
        ListHandle rows =
            NewListControl(nullptr, nullptr, 0, 0, 0, 0, shell::kListVerticalBar, false);
        rows->style = shell::kListStoredRows;
        AddListRows(rows, -1, int32_t(ids.size()));
        for (size_t r = 0; r < ids.size(); ++r) SetListCell(rows, int32_t(r), ids[r]);
        made.push_back(rows);
        return rows;
    };
    doc_.fieldListOrder = 1;  // by name: A, B
    EXPECT_FALSE(FieldListDiffersFromStore(&doc_, list({a, b})));
    EXPECT_TRUE(FieldListDiffersFromStore(&doc_, list({b, a})));
    EXPECT_TRUE(FieldListDiffersFromStore(&doc_, list({a})));  // a row missing
    // Text has a lower type number than Number, so B comes before A here, the reverse of the order
    // by name.
    doc_.fieldListOrder = 2;                                   // by type: Text B, Number A
    EXPECT_FALSE(FieldListDiffersFromStore(&doc_, list({b, a})));
    EXPECT_TRUE(FieldListDiffersFromStore(&doc_, list({a, b})));
    doc_.fieldListOrder = 0;
    // Under order 0 the rows A, B count as matching although B was created first.
    EXPECT_FALSE(FieldListDiffersFromStore(&doc_, list({a, b})));
    uint8_t highest[kFieldIdRoom];
    HighestFieldId(&doc_, highest);
    // A was created last and so has the highest id, whatever its place by name or type.
    EXPECT_EQ(Bytes(highest, highest + 3), Bytes(a, a + 3));
    for (ListHandle l : made) DisposeListControl(&l);
}

}  // namespace
