// Field and layout access under passwords and groups, from privilege
// records and group lists written as a file keeps them.
#include "app/records/access.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/files/access_privileges.h"
#include "app/files/group_lists.h"
#include "app/files/privileges.h"
#include "app/records/field_definitions.h"
#include "app/records/field_records.h"
#include "app/slots/catalog_ids.h"
#include "app/support/memory_calls.h"
#include "field_catalog_support.h"
#include "slot_test_support.h"

namespace {

namespace pv = catalog::privileges;

// A group list: each group (a serial) with its byte (0: none stored).
struct Grant {
    // Serial of the group, used as the last key of the entry's path.
    uint8_t group;
    // 1 gives full access and 2 read only. 0 writes the key without a value, which the tests below
    // expect to count as full access.
    uint8_t access;
};
using Grants = std::vector<Grant>;

// Each test gets a document with three number fields, F0 to F2, and writes passwords, groups and
// lists straight into its working file. The access code then reads them as it would from any
// stored file.
class AccessTest : public apptest::AppTest {
  protected:
    // The format record and the empty catalogue are written before the fields, because new fields
    // are filed in that catalogue. Tests with case tables also call this by hand to start each
    // case from a fresh document.
    void SetUp() override {
        AppTest::SetUp();
        doc_.spec = Spec("P.QZ3");
        ASSERT_TRUE(fieldtest::CreateOneSlotDocument(&doc_));
        fieldtest::PutFormatRecord(doc_.databaseFile);
        fieldtest::CreateEmptyCatalogue(&doc_);
        for (int i = 0; i < 3; ++i)
            fieldtest::NewField(&doc_, "F" + std::to_string(i), kFieldData, kFieldNumber,
                                fields_[i]);
    }
    // The working file is closed before the base fixture takes down what lies beneath it.
    void TearDown() override {
        CloseFileSlot(doc_.workingFile);
        AppTest::TearDown();
    }

    // The path is taken by value, so adding the group's serial does not change the caller's copy
    // and PutList can pass the same path for every grant.
    void PutKey(KeyPath path, const Grant& g) {
        path.Add(KeySegment::Serial(g.group));
        if (g.access == 0) {
            ASSERT_TRUE(SlotPutKey(doc_.workingFile, path.data()));
        } else {
            const uint8_t value[] = {g.access};
            ASSERT_TRUE(SlotPutSized(doc_.workingFile, path.data(), value));
        }
    }
    // A group list under the path; an empty one keeps its placeholder.
    void PutList(KeyPath path, const Grants& grants) {
        path.Add(pv::kGroupList);
        // The placeholder makes the level exist even when there are no grants. That keeps an empty
        // list, which admits no listed group, apart from no list at all, which leaves the field
        // open.
        PutKey(path, {pv::kListPlaceholder, 0});
        for (const Grant& g : grants) PutKey(path, g);
    }
    KeyPath PasswordPath(uint8_t serial) {
        return KeyPath{catalog::top::kPrivileges, pv::kPasswords, pv::kEntries}.Add(
            KeySegment::Serial(serial));
    }
    // Password `serial` is the current one; groups: its list (none: no list).
    void Password(uint8_t serial, const std::vector<uint8_t>* groups) {
        const KeyPath path = PasswordPath(serial);
        // A counted string: serial 1 gives {2, 'p', '1'}, so different serials have different
        // passwords.
        const uint8_t text[] = {2, 'p', uint8_t('0' + serial)};
        std::array<uint8_t, kHashedRecordBytes> record{};
        ASSERT_TRUE(BuildPasswordRecord(text, kPrivilegeBrowse, &record, doc_.fileKey));
        ASSERT_TRUE(
            SlotPutSized(doc_.workingFile, KeyPath(path).Add(pv::kPasswordRecord).data(), record));
        // A null pointer writes no list, while an empty vector writes a list holding only its
        // placeholder. The cases below expect opposite answers: every group against none.
        if (groups) {
            Grants g;
            // Membership is carried by the key alone, so the byte is 0 and no value is stored.
            for (uint8_t group : *groups) g.push_back({group, 0});
            PutList(path, g);
        }
        // The document holds the same record bytes that were just filed, which makes this password
        // the current one. ForgetCurrent later breaks that match by replacing only the document's
        // copy.
        doc_.passwordRecord = record;
        doc_.passwordRecordLength = record[0];
    }
    // The current password's record is no longer in the file.
    void ForgetCurrent() {
        const uint8_t text[] = {4, 'g', 'o', 'n', 'e'};
        std::array<uint8_t, kHashedRecordBytes> record{};
        ASSERT_TRUE(BuildPasswordRecord(text, kPrivilegeBrowse, &record, doc_.fileKey));
        doc_.passwordRecord = record;
    }
    // The name is stored as bare characters without a length byte, since the stored value carries
    // its own size.
    void Group(uint8_t serial, const std::string& name) {
        const KeyPath path = KeyPath{catalog::top::kPrivileges, pv::kGroups, pv::kEntries}.Add(
            KeySegment::Serial(serial));
        ASSERT_TRUE(
            SlotPutSized(doc_.workingFile, path.data(),
                         std::span(reinterpret_cast<const uint8_t*>(name.data()), name.size())));
    }
    // A field's group list lies beneath its definition, under the field's id.
    void FieldList(int field, const Grants& grants) {
        PutList(KeyPath{catalog::top::kFields, catalog::fields::kDefinitions}.Add(
                    KeyPathView::At(fields_[field])),
                grants);
    }
    // Reads the byte kept in the definition. FieldIsAccessible can answer differently, because the
    // whole-file privilege overrides the stored byte.
    uint8_t StoredAccess(int field) {
        FieldDefSummary s{};
        GetFieldDefinition(&doc_, fields_[field], &s);
        return s.access;
    }

    DocumentRecord doc_;
    // Counted ids of F0 to F2, filled in by NewField during SetUp.
    uint8_t fields_[3][kFieldIdRoom] = {};
};

TEST_F(AccessTest, FieldsTakeWhatTheirGroupListsGiveThePassword) {
    const std::vector<uint8_t> groupsAB{1, 2}, groupA{1}, noGroups{};
    struct Case {
        const char* name;
        bool fullAccess;
        bool passwords;  // the file has a password level
        const std::vector<uint8_t>* groups;
        bool recordMissing;
        // An empty vector here still writes a list, one with only the placeholder.
        Grants lists[3];  // per field; an entry {0, 0} alone: no list
        std::vector<uint8_t> access;
        // 0 when the current password was found or not needed, 1 when it could not be found.
        int16_t result;
    };
    // Group 0 with byte 0 is a marker for the loop below and is not written to the file.
    const Grants none{{0, 0}};
    // Grants combine in the password's favour, whatever their order. With groups 1 and 2, the list
    // {1: 2, 2: 1} gives 1 and {2: 2, 1: 1} gives 1 too; only {1: 2, 2: 2}, read only in both,
    // gives 2.
    const Case cases[] = {
        {"the whole-file privilege opens every field",
         true,
         true,
         &groupA,
         false,
         {{{2, 2}}, {}, {{1, 2}}},
         {1, 1, 1},
         0},
        {"a missing passwords level opens nothing",
         false,
         false,
         nullptr,
         true,
         {{{2, 2}}, none, {}},
         {0, 0, 0},
         1},
        {"a field without a list is open to every password",
         false,
         true,
         &groupA,
         false,
         {none, {{1, 0}}, {{2, 1}}},
         {1, 1, 0},
         0},
        {"read only in one group, full in another: full",
         false,
         true,
         &groupsAB,
         false,
         {{{1, 2}, {2, 1}}, {{2, 2}, {1, 1}}, {{1, 2}, {2, 2}}},
         {1, 1, 2},
         0},
        {"a password without a group list is in every group",
         false,
         true,
         nullptr,
         false,
         {{{1, 2}}, {}, none},
         {1, 1, 1},
         0},
        {"a password in no group reaches only unlisted fields",
         false,
         true,
         &noGroups,
         false,
         {{{1, 1}}, none, {}},
         {0, 1, 0},
         0},
        {"a missing password record opens nothing",
         false,
         true,
         &groupA,
         true,
         {none, {{1, 1}}, {}},
         {0, 0, 0},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fixture is rebuilt for each case, because lists and passwords left in the file would
        // otherwise add to those of the next one.
        TearDown();
        SetUp();
        // The restricted value clears only the full access bit, so the outcome depends on the
        // lists and not on other missing privileges.
        doc_.privileges = c.fullAccess ? 0xFFFF : uint16_t(~kPrivilegeFullAccess);
        if (c.passwords) Password(1, c.groups);
        // This has to follow Password, which sets the document's record itself.
        if (c.recordMissing) ForgetCurrent();
        for (int f = 0; f < 3; ++f)
            if (!(c.lists[f].size() == 1 && c.lists[f][0].group == 0)) FieldList(f, c.lists[f]);
        EXPECT_EQ(UpdateFieldAccessFlags(&doc_), c.result);
        EXPECT_EQ(doc_.privilegesNotFound, c.recordMissing ? 1 : 0);
        for (int f = 0; f < 3; ++f) {
            EXPECT_EQ(StoredAccess(f), c.access[f]) << "field " << f;
            // With the whole-file privilege the answer is 1 whatever the definition holds.
            EXPECT_EQ(FieldIsAccessible(&doc_, fields_[f]), c.fullAccess ? 1 : c.access[f]);
        }
    }
}

// A field whose language is not offered answers 2014, and the fields after
// it still get the current password's bytes, not an earlier one's.
TEST_F(AccessTest, AnUnofferedLanguageDoesNotStopTheWalk) {
    // Without the full access bit the group lists are consulted.
    doc_.privileges = uint16_t(~kPrivilegeFullAccess);
    const std::vector<uint8_t> groupA{1};
    Password(1, &groupA);
    // Only group 2 is listed and the password is in group 1, so the right byte for field 2 is 0.
    FieldList(2, {{2, 1}});
    FieldDefSummary s{};
    GetFieldDefinition(&doc_, fields_[1], &s);
    s.type = kFieldText;
    s.indexLanguage = 103;
    // Field 1 now has the unoffered language and lies between the two fields checked below. Had
    // the walk ended there, field 2 would keep the 1 planted next.
    PutFieldDefinition(&doc_, fields_[1], &s);
    GetFieldDefinition(&doc_, fields_[2], &s);
    s.access = 1;  // left by an earlier, wider password
    PutFieldDefinition(&doc_, fields_[2], &s);
    // The error is still reported although the walk goes on to the last field.
    EXPECT_EQ(UpdateFieldAccessFlags(&doc_), 2014);
    EXPECT_EQ(StoredAccess(0), 1);
    EXPECT_EQ(StoredAccess(2), 0);

    struct Case {
        uint8_t fieldClass, type, language;
        bool supported;
    } languages[] = {
        {kFieldData, kFieldText, 103, false},  {kFieldSummary, kFieldText, 103, true},
        {kFieldGlobal, kFieldText, 103, true}, {kFieldData, kFieldNumber, 103, true},
        {kFieldData, kFieldText, 0, true},
    };
    // Language 103 is refused only for a text data field. The same number passes for a summary, a
    // global and a number field, and language 0 passes for text.
    for (const Case& c : languages) {
        FieldDefSummary f{};
        f.fieldClass = c.fieldClass;
        f.type = c.type;
        f.indexLanguage = c.language;
        EXPECT_EQ(FieldLanguageSupported(f), c.supported)
            << int(c.fieldClass) << " " << int(c.type) << " " << int(c.language);
    }
}

TEST_F(AccessTest, TheWholeFilePrivilegeGoesWhenTheDocumentAsks) {
    // These are the privileges of a file without passwords, and no password is written in this
    // test.
    doc_.privileges = kNoPasswordsPrivileges;
    doc_.clearFullAccessAfter = 1;
    EXPECT_EQ(UpdateFieldAccessFlags(&doc_), 0);
    // The design layouts and create privileges go together with full access; the other bits stay.
    EXPECT_EQ(doc_.privileges, kNoPasswordsPrivileges & ~(kPrivilegeDesignLayouts |
                                                          kPrivilegeFullAccess | kPrivilegeCreate));
    EXPECT_EQ(StoredAccess(0), 1);  // computed while the privilege held
}

// A list written while the file is open (Define Groups, the overview)
// changes the fields' bytes at once, not at the next open.
TEST_F(AccessTest, NewListsTakeEffectWhenWritten) {
    doc_.privileges = uint16_t(~kPrivilegeFullAccess);
    const std::vector<uint8_t> groupA{1};
    Password(1, &groupA);
    // The first pass gives all three fields access, as none has a list yet.
    EXPECT_EQ(UpdateFieldAccessFlags(&doc_), 0);
    EXPECT_EQ(FieldIsAccessible(&doc_, fields_[1]), kAccessAllowed);
    FieldList(1, {{1, 2}});
    FieldList(2, {{2, 1}});
    // UpdateFieldAccessFlags is not called again here, so the new answers must come from this
    // call. Field 0 stays open without a list, field 1 becomes read only through group 1, and
    // field 2 closes because it names only group 2.
    AccessDefinitionsWritten(&doc_);
    EXPECT_EQ(FieldIsAccessible(&doc_, fields_[0]), kAccessAllowed);
    EXPECT_EQ(FieldIsAccessible(&doc_, fields_[1]), kAccessReadOnly);
    EXPECT_EQ(FieldIsAccessible(&doc_, fields_[2]), kAccessNone);
}

TEST_F(AccessTest, LayoutsByKey) {
    // Counted keys: a length byte, then the id. The layout with id 9 is not written to the file,
    // so it stands for one that is gone.
    const uint8_t listed[] = {1, 7}, open[] = {1, 8}, missing[] = {1, 9}, empty[] = {0},
                  past[] = {1, catalog::kPastLast};
    const auto layout = [](const uint8_t* key) {
        return KeyPath{catalog::top::kLayouts, catalog::kind::kItems}.Add(
            std::span<const uint8_t>(key + 1, key[0]));
    };
    struct Case {
        const char* name;
        bool fullAccess;
        int password;  // 0: the file has none; -1: the current one is missing
        const uint8_t* key;
        uint8_t access;
    };
    // An empty key, key 255 and a layout without a list are all open even though the current
    // password is missing. The password matters only once a list has to be judged.
    const Case cases[] = {
        {"whole-file privilege", true, -1, listed, 1},
        {"an empty key", false, -1, empty, 1},
        {"key 255", false, -1, past, 1},
        {"a missing layout", false, 1, missing, 0},
        {"a layout without a list", false, -1, open, 1},
        {"restricted: the list decides, a later entry overrides", false, 1, listed, 2},
        {"no passwords level: nothing", false, 0, listed, 0},
        {"not found", false, -1, listed, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // Some key must lie beneath the layout for it to exist; this one is not a group list, so
        // the layout stays unlisted.
        ASSERT_TRUE(SlotPutKey(doc_.workingFile, layout(open).Add(uint8_t(1)).data()));
        // Both calls write into the same list. Group 1 is first stored without a byte, which would
        // mean full access, and then with 2, so a password in group 1 must get 2.
        PutList(layout(listed), {{3, 1}, {1, 0}});
        PutList(layout(listed), {{1, 2}, {2, 2}});
        doc_.privileges = c.fullAccess ? 0xFFFF : uint16_t(~kPrivilegeFullAccess);
        const std::vector<uint8_t> groups{1};
        if (c.password != 0) Password(1, &groups);
        if (c.password < 0) ForgetCurrent();
        EXPECT_EQ(CheckAccessByName(&doc_, c.key), c.access);
        // The password is reported as not found only where it was needed: on the listed layout,
        // without full access. The open cases leave the mark at 0.
        EXPECT_EQ(doc_.privilegesNotFound, c.password <= 0 && c.access == 0 && c.key == listed);
    }
}

TEST_F(AccessTest, GroupNamesOfTheCurrentPassword) {
    doc_.privileges = kPrivilegeBrowse;
    Group(1, "Sales");
    Group(2, "Staff");
    Group(3, "Board");
    // Copies the names out and disposes of the handle, which belongs to the caller. Each name ends
    // in a return character.
    const auto names = [&] {
        Handle h = CurrentGroupNames(&doc_);
        EXPECT_NE(h, nullptr);
        std::string s(*h, *h + GetHandleSize(h));
        DisposeHandle(h);
        return s;
    };
    // Given as 3, 1 but answered in the order of the group serials: Sales before Board.
    const std::vector<uint8_t> groups{3, 1};
    Password(1, &groups);
    EXPECT_EQ(names(), "Sales\rBoard\r");
    // A password without a list belongs to every group, so all three names come back.
    Password(2, nullptr);
    EXPECT_EQ(names(), "Sales\rStaff\rBoard\r");
    ForgetCurrent();
    // An unknown password gives an empty handle, not a null one.
    EXPECT_EQ(names(), "");
}

}  // namespace
