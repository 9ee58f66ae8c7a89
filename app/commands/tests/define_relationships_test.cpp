// Define Relationships driven as a user drives it: the list dialog, the
// Edit Relationship dialog with its field lists, the checks before saving,
// and the relationship's flavours moved to and from the sort edit level.
#include "app/files/close_files.h"
#include "app/files/open_files.h"
#include "app/commands/define_relationships.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "app/commands/relationship_menu.h"
#include "app/files/documents.h"
#include "app/records/calc_services.h"
#include "app/records/named_objects.h"
#include "app/records/sort_flavors.h"
#include "app/records/sort_orders.h"
#include "app/support/dialog_items.h"
#include "app/support/memory_calls.h"
#include "app/support/menu_calls.h"
#include "dialog_driver.h"
#include "field_catalog_support.h"
#include "loopback_support.h"
#include "menu_test_support.h"

namespace {

using fieldtest::PStr;
using fieldtest::Text;

using apptest::ItemList;
using Driver = apptest::DialogDriver;

// With the network loaded every file keeps a per-user file of its own, so
// the dialog edits a copy of the relationships and copies it back.
class DefineRelationshipsTest : public loopbacktest::LoopbackTest {
  protected:
    // Gives both files one usable match field, Id and Ref, and one that the checks object to:
    // Photo, a container, and Total, a summary. The driver becomes the responder after the base
    // set-up and wraps the base's one, on which the tests still queue alerts and file choices.
    void SetUp() override {
        LoopbackTest::SetUp();
        shell::SetResponder(&driver_);
        a_ = Create("Accounts.QZ3");
        b_ = Create("Bills.QZ3");
        ASSERT_TRUE(a_ && b_);
        fieldtest::NewField(a_, "Id", kFieldData, kFieldText, id_);
        fieldtest::NewField(a_, "Photo", kFieldData, kFieldContainer, photo_);
        fieldtest::NewField(b_, "Ref", kFieldData, kFieldText, ref_);
        fieldtest::NewField(b_, "Total", kFieldSummary, kFieldNumber, total_);
    }
    void TearDown() override {
        // Fails the test if a queued dialog step was not used, for example because a dialog closed
        // earlier than scripted.
        EXPECT_TRUE(driver_.Done());
        // The driver is a member and goes away with the fixture, so the base responder is put back
        // before the files are closed and the base tears down.
        shell::SetResponder(&responder);
        while (DocumentRecord* d = OpenFileListHead()) CloseDocumentFile(d);
        LoopbackTest::TearDown();
    }

    DocumentRecord* Create(const std::string& name) {
        DocumentRecord* d = loopbacktest::OpenNewDatabase(Spec(name), true);
        if (!d) return nullptr;
        // Checks the premise of the class: with one file in both roles, the tests of copying back
        // would prove nothing.
        EXPECT_NE(d->perUserFile, d->workingFile);
        fieldtest::PutFormatRecord(d->databaseFile);
        fieldtest::CreateEmptyCatalogue(d);
        return d;
    }

    // The list dialog: New, then the file, then in Edit Relationship the
    // two match fields picked and OK; then Done.
    void ScriptNew(DocumentRecord* related, const std::string& here, const std::string& there,
                   std::string* proposed = nullptr) {
        // Queues the answers without running a dialog. The last step returns to the list dialog,
        // which is still open, so the caller must queue at least one more visit to 8000, such as
        // item 1 for Done. The lambdas copy the names, but proposed is a pointer and must outlive
        // the command.
        responder.ExpectFile(related->spec);
        driver_.Expect(8000, [](shell::Dialog&) { return int16_t(2); });
        driver_.Expect(8005, [=](shell::Dialog& d) {
            // Read on the first visit, before the script touches the dialog, so this is the name
            // the dialog itself put in.
            if (proposed) *proposed = d.Item(4)->text;
            apptest::PickRow(ItemList(d, 11), here);
            return int16_t(11);
        });
        driver_.Expect(8005, [=](shell::Dialog& d) {
            // The related file's fields are listed with a leading "::", as in "::Ref".
            apptest::PickRow(ItemList(d, 12), "::" + there);
            return int16_t(12);
        });
        driver_.Expect(8005, [](shell::Dialog&) { return int16_t(1); });
    }

    // The relationships of the table: (key, record).
    static std::vector<std::pair<std::vector<uint8_t>, RelationshipRecord>> Table(
        DocumentRecord* d) {
        std::vector<std::pair<std::vector<uint8_t>, RelationshipRecord>> out;
        // The walk starts before the first entry, and NextRelationship moves the index on until it
        // answers false.
        int16_t index = -1;
        DocumentRecord* target = nullptr;
        uint8_t key[relations::kKeyRoom] = {};
        RelationshipRecord record;
        while (NextRelationship(d, &index, &target, key, &record))
            out.push_back({{key, key + 1 + key[0]}, record});
        return out;
    }
    static std::string Name(DocumentRecord* d, const std::vector<uint8_t>& key) {
        // Zeroed, so an object without a name reads as empty text.
        uint8_t name[256] = {};
        GetObjectName(d, objects::kRelationship, key.data(), name, true);
        return Text(name);
    }
    // The file references the document keeps (objects of kind 3).
    static int References(DocumentRecord* d) {
        const KeyPath path = GetNameIndexPrefix(objects::kFileReference).Add(catalog::kind::kItems);
        int count = 0;
        slots::Slot walk = slots::kNoSlot;
        NewSlot(&walk);
        uint8_t key[256];
        // A file that holds no reference may lack the level altogether; the count then stays 0.
        if (SlotFindLevel(d->workingFile, path.data(), walk))
            while (SlotNextKey(walk, key)) ++count;
        SlotFreeId(walk);
        return count;
    }
    static bool Same(const uint8_t* a, const uint8_t* b) {
        // The length byte is compared along with the contents, so keys of different lengths differ
        // at the first byte.
        return std::memcmp(a, b, a[0] + 1u) == 0;
    }

    Driver driver_{responder};
    DocumentRecord* a_ = nullptr;
    DocumentRecord* b_ = nullptr;
    uint8_t id_[kFieldIdRoom], photo_[kFieldIdRoom], ref_[kFieldIdRoom], total_[kFieldIdRoom];
};

TEST_F(DefineRelationshipsTest, RelatingAFileToItselfStoresNoFileReference) {
    std::string proposed;
    ScriptNew(a_, "Id", "Id", &proposed);
    std::vector<std::string> counts;
    // This visit comes after the relationship is saved and the list is back, so item 8 already
    // shows the new count. Item 1 ends the command.
    driver_.Expect(8000, [&](shell::Dialog& d) {
        counts.push_back(d.Item(8)->text);
        return int16_t(1);
    });
    // An empty key going in: no relationship is selected yet. The command writes the final
    // selection to it.
    uint8_t key[6] = {0};
    DefineRelationshipsCommand(a_, key);

    EXPECT_EQ(proposed, "Accounts");
    ASSERT_EQ(responder.fileRequests().size(), 1u);
    // The user is asked to open a file, not to name one for saving.
    EXPECT_FALSE(responder.fileRequests()[0].save);
    EXPECT_EQ(References(a_), 0);
    EXPECT_EQ(counts, std::vector<std::string>{"1 relationship(s)"});
    const auto table = Table(a_);
    ASSERT_EQ(table.size(), 1u);
    // An empty reference is how a relationship to its own file is stored; one to another file has
    // a key here, as the Photo test checks.
    EXPECT_EQ(table[0].second.fileReference[0], 0);
    EXPECT_TRUE(Same(table[0].second.matchHere, id_));
    EXPECT_TRUE(Same(table[0].second.matchThere, id_));
    EXPECT_EQ(Name(a_, table[0].first), "Accounts");
    // Done hands back the relationship selected last.
    EXPECT_EQ(std::vector<uint8_t>(key, key + 1 + key[0]), table[0].first);
    EXPECT_EQ(ObjectOrderIndex(a_, objects::kRelationship, key, false), 0);
    // The per-user copy the dialog edited went back into the file and is gone.
    EXPECT_FALSE(SlotKeyExists(a_->perUserFile, GetNameIndexPrefix(objects::kRelationship).data()));
}

// Field dependencies rebuilt: one entry under K14 of the file reads go
// through (a guest's local copy).
class DependencyBuilder final : public CalcServices {
  public:
    void RebuildFieldDependencies(DocumentRecord* d) override {
        slots::Slot level = slots::kNoSlot;
        NewSlot(&level);
        // The two parts make up the path the test looks for in the host's file: level {1, 14} with
        // entry {1, 9} below it gives {4, 1, 14, 1, 9}, where 4 is the length of the rest.
        const uint8_t dependencies[] = {2, 1, 14}, entry[] = {2, 1, 9};
        SlotCreateLevel(d->databaseFile, dependencies, level);
        SlotPutKey(level, entry);
        SlotFreeId(level);
        ++rebuilt;
    }
    int rebuilt = 0;
};

// A guest edits its local copy under the host's lock on the relationships
// and copies the result to the host's file at close; the host's file takes
// the guest's rebuilt dependency lists.
TEST_F(DefineRelationshipsTest, GuestDuplicatesARelationshipOfTheHostsFile) {
    ScriptNew(a_, "Id", "Id");
    driver_.Expect(8000, [](shell::Dialog&) { return int16_t(1); });
    uint8_t key[6] = {0};
    // First run, by the owner while the file is not yet shared: it makes the relationship the
    // guest will duplicate, and leaves its key for the guest's run.
    DefineRelationshipsCommand(a_, key);
    a_->hosted = 1;
    DocumentRecord* guest = nullptr;
    ASSERT_EQ(OpenGuest("Accounts.QZ3", &guest), 0);
    // The guest needs a file of its own for the edit, or the checks on the host's file below would
    // not show a copy.
    ASSERT_NE(guest->perUserFile, guest->workingFile);

    driver_.Expect(8000, [](shell::Dialog& d) {
        // The guest's list already shows the relationship made in the host's file. Item 5 then
        // duplicates it.
        EXPECT_EQ(apptest::ShownRows(ItemList(d, 7)), std::vector<std::string>{"Accounts"});
        return int16_t(5);
    });
    driver_.Expect(8000, [](shell::Dialog&) { return int16_t(1); });
    DependencyBuilder calc;
    // The builder is a local object, so the previous services are put back before it goes out of
    // scope.
    CalcServices* previous = InstallCalcServices(&calc);
    DefineRelationshipsCommand(guest, key);
    InstallCalcServices(previous);
    EXPECT_EQ(calc.rebuilt, 1);
    const uint8_t dependency[] = {4, 1, 14, 1, 9};
    // The builder wrote this entry through the guest's document; finding it in the host's working
    // file shows that it was carried over.
    EXPECT_TRUE(SlotKeyExists(a_->workingFile, dependency));

    std::vector<std::string> names;
    uint8_t nth[16] = {}, name[256] = {};
    // Objects are numbered from 1, and the loop ends at the first number without one. The names
    // are read from the host's document, so the copy must have arrived there too.
    for (int32_t n = 1; GetNthObjectKey(a_, objects::kRelationship, n, nth); ++n) {
        EXPECT_TRUE(GetObjectName(a_, objects::kRelationship, nth, name, true));
        names.push_back(Text(name));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Accounts", "Accounts Copy"}));
    EXPECT_EQ(Table(guest).size(), 2u);
}

TEST_F(DefineRelationshipsTest, ContainerMatchFieldWarnsAndIsSavedWhenTheUserGoesOn) {
    ScriptNew(b_, "Photo", "Ref");
    responder.ExpectAlert(6002, 2);  // 3210, Cancel: the dialog stays open
    // Cancelling the warning brings the dialog back with the same fields chosen, so a second OK
    // raises the same question.
    driver_.Expect(8005, [](shell::Dialog&) { return int16_t(1); });
    responder.ExpectAlert(6002, 1);  // 3210 again, OK: saved
    driver_.Expect(8000, [](shell::Dialog&) { return int16_t(1); });
    DefineRelationshipsCommand(a_, nullptr);

    const auto& shown = responder.shown();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].text,
              "This relationship will not work because the field \"Photo\" is a container "
              "field.  Proceed anyway?");
    const auto table = Table(a_);
    ASSERT_EQ(table.size(), 1u);
    // Going on saves the container as the match field unchanged; the warning does not replace or
    // drop it.
    EXPECT_TRUE(Same(table[0].second.matchHere, photo_));
    EXPECT_TRUE(Same(table[0].second.matchThere, ref_));
    EXPECT_NE(table[0].second.fileReference[0], 0);
    EXPECT_EQ(Name(a_, table[0].first), "Bills");
}

TEST_F(DefineRelationshipsTest, MatchFieldThatCannotBeIndexedAsksToo) {
    ScriptNew(b_, "Id", "Total");
    responder.ExpectAlert(6002, 2);  // 3207, Cancel
    // After the refusal the user cancels the dialog itself, so no relationship is stored, and the
    // list is left with Done.
    driver_.Expect(8005, [](shell::Dialog&) { return int16_t(2); });
    driver_.Expect(8000, [](shell::Dialog&) { return int16_t(1); });
    DefineRelationshipsCommand(a_, nullptr);
    ASSERT_EQ(responder.shown().size(), 1u);
    EXPECT_EQ(responder.shown()[0].text,
              "This relationship will not work because the field \"::Total\" cannot be "
              "indexed.  Proceed anyway?");
    EXPECT_TRUE(Table(a_).empty());
    // Cancelling the new relationship gave back the reference to the file.
    EXPECT_EQ(References(a_), 0);
}

// Names are checked against the copy the dialog edits, while it is open.
TEST_F(DefineRelationshipsTest, RelationshipNames) {
    ScriptNew(b_, "Id", "Ref");
    // The cases run inside a visit to the list dialog, after Bills has been saved, because the
    // copy that names are checked against exists just while the dialog is open.
    driver_.Expect(8000, [&](shell::Dialog&) {
        const auto table = Table(a_);
        EXPECT_EQ(table.size(), 1u);
        // Keeps the relationship's key for the "BILLS" case, which points into this vector. The
        // fallback, an empty key, spares the cases a read from an empty table if the size check
        // fails.
        const std::vector<uint8_t> own = table.empty() ? std::vector<uint8_t>{0} : table[0].first;
        const struct {
            std::string name;
            const uint8_t* ownKey;
            int16_t alert;  // 0: accepted
        } cases[] = {
            {"Open:Items", nullptr, 1510},  // a colon
            {"Open Items", nullptr, 0},     // the same with a blank
            {"", nullptr, 1510},
            {"   ", nullptr, 1510},
            {std::string(61, 'x'), nullptr, 1510},
            {std::string(60, 'x'), nullptr, 0},
            {"bills", nullptr, 1510},  // another relationship's name
            {"BILLS", own.data(), 0},  // its own
        };
        for (const auto& c : cases) {
            // The cases sit on the limits: 60 characters pass and 61 fail, blanks alone count as
            // no name, and letter case does not make a name unique. "BILLS" passes because the key
            // given with it is that of the relationship which has the name.
            SCOPED_TRACE(c.name);
            if (c.alert) responder.ExpectAlert(c.alert, 1);
            uint8_t name[256];
            PStr(c.name, name);
            EXPECT_EQ(CheckRelationshipName(a_, name, c.ownKey), c.alert == 0);
            // Checked per case, so a missing alert is reported under the case that should have
            // raised it and cannot be used up by the next one.
            responder.VerifyDone();
        }
        return int16_t(1);
    });
    DefineRelationshipsCommand(a_, nullptr);
    const auto& shown = responder.shown();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front().text,
              "Relationship names must be between 1 and 60 characters and may not contain a "
              "\":\".  Please type in a valid relationship name.");
    // The last refused case is "bills"; "BILLS" after it is accepted and shows no alert.
    EXPECT_EQ(shown.back().text, "The relationship name \"bills\" is not unique.");
}

TEST_F(DefineRelationshipsTest, DuplicateAndDelete) {
    ScriptNew(b_, "Id", "Ref");
    driver_.Expect(8000, [](shell::Dialog&) { return int16_t(5); });  // Duplicate
    responder.ExpectAlert(6004, 2);                                   // Delete? Cancel
    // Delete acts on the current row, which after duplicating is the copy, as the alert's text
    // shows. Cancelling leaves it in place, so the second Delete asks about it again.
    driver_.Expect(8000, [](shell::Dialog&) { return int16_t(6); });
    responder.ExpectAlert(6004, 1);  // Delete
    driver_.Expect(8000, [](shell::Dialog&) { return int16_t(6); });
    std::string count;
    int16_t defaultItem = 0;
    // Reads the list after the deletion: one relationship is left and a row is still current, so
    // the default button is Edit.
    driver_.Expect(8000, [&](shell::Dialog& d) {
        count = d.Item(8)->text;
        defaultItem = d.defaultItem;
        return int16_t(1);
    });
    DefineRelationshipsCommand(a_, nullptr);

    EXPECT_EQ(responder.shown()[0].text,
              "Permanently deleting \"Bills Copy\" will invalidate all references to it.  "
              "Proceed anyway?");
    EXPECT_EQ(count, "1 relationship(s)");
    EXPECT_EQ(defaultItem, 3);  // a row is current: Edit
    const auto table = Table(a_);
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(Name(a_, table[0].first), "Bills");
    // The file reference was taken once more for the copy and given back
    // with it: the relationship still resolves.
    DocumentRecord* target = nullptr;
    // Had the deletion removed the shared reference outright, the remaining relationship would no
    // longer lead to Bills.
    EXPECT_TRUE(FindRelationship(a_, table[0].first.data(), true, &target));
    EXPECT_EQ(target, b_);
}

// Every new match field of this file is the destination of a lookup.
class LookupEverywhere final : public CalcServices {
  public:
    bool CheckMatchFieldLookup(DocumentRecord*, const uint8_t*, const uint8_t*,
                               const uint8_t*) override {
        // Counted so that the test can tell on which OK the check was made.
        ++asked;
        return true;
    }
    int asked = 0;
};

TEST_F(DefineRelationshipsTest, EditChangesNameAndOptionsButNotALookupsMatchField) {
    ScriptNew(b_, "Id", "Ref");
    driver_.Expect(8000, [](shell::Dialog&) { return int16_t(1); });
    uint8_t key[6] = {0};
    // The first run makes the relationship to edit and leaves its key, with which the second run
    // starts on that row. The services are installed after it, so its own OK does not count.
    DefineRelationshipsCommand(a_, key);

    // Edit: the match field here changed to one a lookup fills (refused,
    // the dialog stays), then back, a new name and an option: OK.
    LookupEverywhere calc;
    CalcServices* previous = InstallCalcServices(&calc);
    driver_.Expect(8000, [](shell::Dialog& d) {
        EXPECT_EQ(d.defaultItem, 3);
        return int16_t(3);
    });
    driver_.Expect(8005, [](shell::Dialog& d) {
        EXPECT_EQ(d.Item(10)->text, "Bills.QZ3");
        apptest::PickRow(ItemList(d, 11), "Photo");
        return int16_t(11);
    });
    driver_.Expect(8005, [](shell::Dialog&) { return int16_t(1); });
    responder.ExpectAlert(1510, 1);  // 3156
    driver_.Expect(8005, [](shell::Dialog& d) {
        apptest::PickRow(ItemList(d, 11), "Id");
        return int16_t(11);
    });
    driver_.Expect(8005, [](shell::Dialog& d) {
        // The trailing blanks are there on purpose: the stored name is expected without them.
        d.Item(4)->text = "Open Bills  ";
        return int16_t(13);
    });
    driver_.Expect(8005, [](shell::Dialog&) { return int16_t(1); });
    driver_.Expect(8000, [](shell::Dialog&) { return int16_t(1); });
    DefineRelationshipsCommand(a_, key);
    InstallCalcServices(previous);

    // OK is pressed twice, but the check is made once, for Photo. On the second OK the field is Id
    // again, the one already stored, and is not asked about, although these services would refuse
    // it as well.
    EXPECT_EQ(calc.asked, 1);
    EXPECT_EQ(responder.shown()[0].text,
              "\"Photo\", which is a match field in this relationship, is also the destination "
              "of a lookup. This circular definition is not allowed.");
    const auto table = Table(a_);
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(Name(a_, table[0].first), "Open Bills");
    // Item 13, hit in the same visit as the new name, is the option that gives this flag.
    EXPECT_EQ(table[0].second.options, relations::kDeleteRelated);
    EXPECT_TRUE(Same(table[0].second.matchHere, id_));
}

TEST_F(DefineRelationshipsTest, SpecifyFileMovesTheRelationshipToAnotherFile) {
    ScriptNew(b_, "Id", "Ref");
    driver_.Expect(8000, [](shell::Dialog&) { return int16_t(1); });
    uint8_t key[6] = {0};
    DefineRelationshipsCommand(a_, key);
    // The starting point for the last check: one reference to Bills, which must be gone once the
    // relationship leads to this file.
    EXPECT_EQ(References(a_), 1);

    // Edit: Specify File picks this file; the related list now shows its
    // fields and no related match field is chosen (OK disabled).
    responder.ExpectFile(a_->spec);
    driver_.Expect(8000, [](shell::Dialog&) { return int16_t(3); });
    driver_.Expect(8005, [](shell::Dialog&) { return int16_t(6); });
    driver_.Expect(8005, [](shell::Dialog& d) {
        EXPECT_EQ(d.Item(10)->text, "Accounts.QZ3");
        // Ref belongs to the file just left, so the old choice cannot stand, and OK waits until a
        // field of the new file is picked.
        EXPECT_FALSE(d.Item(1)->enabled);
        EXPECT_EQ(apptest::ShownRows(ItemList(d, 12)),
                  (std::vector<std::string>{"::Id", "::Photo"}));
        apptest::PickRow(ItemList(d, 12), "::Id");
        return int16_t(12);
    });
    driver_.Expect(8005, [](shell::Dialog&) { return int16_t(1); });
    driver_.Expect(8000, [](shell::Dialog&) { return int16_t(1); });
    DefineRelationshipsCommand(a_, key);

    const auto table = Table(a_);
    ASSERT_EQ(table.size(), 1u);
    // Moving to its own file leaves the relationship with an empty reference, as if it had been
    // made there.
    EXPECT_EQ(table[0].second.fileReference[0], 0);
    EXPECT_TRUE(Same(table[0].second.matchThere, id_));
    EXPECT_EQ(References(a_), 0);
}

TEST_F(DefineRelationshipsTest, RelatedFileWithoutDesignAccessIsRefused) {
    RelationshipRecord record;
    uint8_t reference[relations::kKeyRoom] = {};
    // A copy, as the call takes a pointer to a spec it may change.
    FileSpec spec = b_->spec;
    ASSERT_TRUE(ChooseRelatedFileReference(a_, &spec, reference));
    FillRelationRecord(&record, id_, reference, ref_, nullptr, 0, true);
    // Clears one bit, 0x10, and leaves the other privileges as they are, so the refusal can be put
    // down to that bit.
    b_->privileges = uint16_t(b_->privileges & ~0x10);
    responder.ExpectAlert(1587, 1);
    uint8_t name[256] = {5, 'B', 'i', 'l', 'l', 's'}, sortChanged = 0;
    // Called directly rather than through the list dialog. No visit to 8005 is queued: the refusal
    // is the alert and a false answer, without the dialog.
    EXPECT_FALSE(EditRelationshipDialog(a_, nullptr, &record, name, &sortChanged));
    EXPECT_EQ(responder.shown()[0].text,
              "Your password to file \"Bills.QZ3\" does not allow you to edit this "
              "relationship.");
}

// The sort order: 20-byte entries in the "SORT" flavour, each entry at its
// exact length (15 + n) in the edit level, every entry kept on loading.
TEST_F(DefineRelationshipsTest, SortOrderTravelsBetweenFlavourAndEditLevel) {
    const uint8_t* level = RelationshipSortLevel();
    slots::Slot scratch = a_->scratchFile;
    // Stores one entry below the sort level. The entry's key is two bytes, high byte first, so
    // entry 1 adds 2, 0, 1 to the path, and the path's own length byte grows by those three.
    const auto put = [&](uint16_t number, const std::vector<uint8_t>& entry) {
        const uint8_t key[] = {3, 2, uint8_t(number >> 8), uint8_t(number)};
        std::vector<uint8_t> path(level, level + 1 + level[0]);
        path.insert(path.end(), key + 1, key + 4);
        path[0] = uint8_t(path[0] + 3);
        // The level is created along with entry 1, so entry 1 has to be put first.
        if (number == 1) {
            slots::Slot made = slots::kNoSlot;
            NewSlot(&made);
            SlotCreateLevel(scratch, level, made);
            SlotFreeId(made);
        }
        SlotPutSized(scratch, path.data(), entry);
    };
    // Byte 14 holds n, the number of bytes after it. In plain it is 0, for 15 bytes in all; in
    // listed it is 3, followed by 2, 1, 9, for 18. The flags are in byte 1 and the field id starts
    // at byte 2.
    std::vector<uint8_t> plain(15, 0), listed(18, 0);
    plain[1] = kSortAscending;
    std::copy(photo_, photo_ + photo_[0] + 1, plain.begin() + 2);  // a container: kept
    listed[1] = kSortByValueList;
    std::copy(id_, id_ + id_[0] + 1, listed.begin() + 2);
    listed[14] = 3, listed[15] = 2, listed[16] = 1, listed[17] = 9;
    put(1, plain);
    put(2, listed);

    FlavorList values;
    ClearFlavorList(&values);
    RelationshipRecord record;
    FillRelationRecord(&record, id_, nullptr, id_, nullptr, relations::kSortRelated, true);
    StoreRelationshipFromEdit(a_, &values, record, true);
    // Storing takes the sort order out of the scratch file: the entries now live in the flavour,
    // and the level is removed.
    EXPECT_FALSE(SlotKeyExists(scratch, level));
    ASSERT_EQ(values.count, 2);
    const auto bytes = [&](int i) {
        // The flavour keeps its data as a number that is really a handle, so it is turned back
        // before it can be read.
        Handle h = reinterpret_cast<Handle>(uintptr_t(values.items[i].data));
        const auto* p = reinterpret_cast<const uint8_t*>(*h);
        return std::vector<uint8_t>(p, p + GetHandleSize(h));
    };
    EXPECT_EQ(values.items[0].type, FourChars("QXRL"));
    EXPECT_EQ(bytes(0).size(), relations::kRecordSize);
    EXPECT_EQ(values.items[1].type, FourChars("SORT"));
    std::vector<uint8_t> expected = plain;
    // Padding with zeros to the fixed entry size: plain grows from 15 bytes to 20, so listed
    // starts at offset 20, and its 18 bytes are padded to end at 40.
    expected.resize(20);
    expected.insert(expected.end(), listed.begin(), listed.end());
    expected.resize(40);
    EXPECT_EQ(bytes(1), expected);

    RelationshipRecord loaded;
    // The way back: loading rebuilds the level in the scratch file that storing had removed.
    ASSERT_TRUE(LoadRelationshipForEdit(a_, values, &loaded));
    EXPECT_EQ(loaded.options, relations::kSortRelated);
    Handle back = nullptr;
    std::vector<uint16_t> lengths;
    {
        slots::Slot walk = slots::kNoSlot;
        NewSlot(&walk);
        ASSERT_TRUE(SlotFindLevel(scratch, level, walk));
        uint8_t key[kReturnedKeyRoom + 1] = {};
        std::array<uint8_t, 64> value{};
        uint16_t length = 0;
        while (SlotNextSized(walk, key, value, &length)) lengths.push_back(length);
        SlotFreeId(walk);
    }
    // The padding is gone again: each entry is cut to 15 plus the count in its byte 14, so 20 and
    // 20 become 15 and 18.
    EXPECT_EQ(lengths, (std::vector<uint16_t>{15, 18}));
    // Writing the level out once more must give the same 40 bytes, which closes the round trip.
    // The handle belongs to the test, which disposes of it below.
    ASSERT_TRUE(SortLevelToHandle(scratch, level, false, &back));
    EXPECT_EQ(std::vector<uint8_t>(reinterpret_cast<uint8_t*>(*back),
                                   reinterpret_cast<uint8_t*>(*back) + GetHandleSize(back)),
              expected);
    DisposeHandle(back);

    // Without the sort option the level goes; a "SORT" flavour with no
    // entries clears the option.
    FillRelationRecord(&record, id_, nullptr, id_, nullptr, 0, true);
    // The level is present at this point, rebuilt by the load above, so its absence after the next
    // load shows that a record without the sort option does not keep it.
    StoreRelationshipFromEdit(a_, &values, record, false);
    ASSERT_TRUE(LoadRelationshipForEdit(a_, values, &loaded));
    EXPECT_FALSE(SlotKeyExists(scratch, level));
    FillRelationRecord(&record, id_, nullptr, id_, nullptr, relations::kSortRelated, true);
    StoreRelationshipFromEdit(a_, &values, record, true);  // the level is gone: no entries
    ASSERT_TRUE(LoadRelationshipForEdit(a_, values, &loaded));
    // The record was stored with the option set, but there was no level to take entries from, so
    // loading drops the option.
    EXPECT_EQ(loaded.options, 0);
    DisposeFlavorList(&values);

    ClearFlavorList(&values);
    // An empty list has no relationship record, and loading says so with false.
    EXPECT_FALSE(LoadRelationshipForEdit(a_, values, &loaded));
}

}  // namespace

namespace {

// The relationship pop-up's last item runs Define Relationships from inside
// a dialog; the answer says whether the choice changed or now leads to
// another file.
TEST_F(DefineRelationshipsTest, PopupDefinesRelationshipsFromInsideADialog) {
    constexpr int16_t kItem = 13;  // the pop-up of dialog 1500
    ASSERT_EQ(InitShellMenus(nullptr, nullptr), noErr);
    DialogPtr dialog = OpenDialog(1500, 0);
    ASSERT_NE(dialog, nullptr);
    MenuHandle menu = nullptr;
    uint8_t key[relations::kKeyRoom] = {0};
    BuildRelationshipMenu(a_, kItem, dialog, &menu, true, key);
    // With no relationships yet the menu has the current file, a separator and the defining item.
    ASSERT_EQ(CountMItems(menu), 3);
    const auto define = [&] {
        // The last item is looked up on each call because the menu is rebuilt as relationships are
        // added: it is item 3 at first and item 5 once Bills is listed.
        SetPopupValue(kItem, CountMItems(menu));
        return ReadRelationshipPopup(a_, kItem, dialog, menu, true, key);
    };

    // A new relationship to Bills, selected at Done.
    ScriptNew(b_, "Id", "Ref");
    driver_.Expect(8000, [](shell::Dialog&) { return int16_t(1); });
    // True because the choice went from the current file, an empty key, to the new relationship.
    EXPECT_TRUE(define());
    ASSERT_NE(key[0], 0);
    EXPECT_EQ(apptest::MenuItemTexts(menu),
              (std::vector<std::string>{"Current File (\"Accounts.QZ3\")", "-", "Bills", "-",
                                        "Define Relationships..."}));
    // Menu items count from 1 and the separator takes a number, so Bills is item 3.
    EXPECT_EQ(GetPopupValue(kItem), 3);
    // Kept because key is written again by the later calls and has to be compared with this value.
    const std::vector<uint8_t> bills(key, key + 1 + key[0]);

    // Done with nothing changed.
    driver_.Expect(8000, [](shell::Dialog&) { return int16_t(1); });
    EXPECT_FALSE(define());

    // The same relationship moved to this file: the key stays, the file
    // it leads to does not.
    responder.ExpectFile(a_->spec);
    driver_.Expect(8000, [](shell::Dialog&) { return int16_t(3); });
    driver_.Expect(8005, [](shell::Dialog&) { return int16_t(6); });
    driver_.Expect(8005, [](shell::Dialog& d) {
        apptest::PickRow(ItemList(d, 12), "::Id");
        return int16_t(12);
    });
    driver_.Expect(8005, [](shell::Dialog&) { return int16_t(1); });
    driver_.Expect(8000, [](shell::Dialog&) { return int16_t(1); });
    // Comparing keys alone would miss this change, since the key is the same before and after; the
    // answer has to take in the file the relationship leads to.
    EXPECT_TRUE(define());
    EXPECT_EQ(std::vector<uint8_t>(key, key + 1 + key[0]), bills);
    // The document remembers the relationship last selected, in the same length-prefixed form.
    EXPECT_EQ(std::vector<uint8_t>(a_->lastRelationshipKey.begin(),
                                   a_->lastRelationshipKey.begin() + 1 + key[0]),
              bills);

    // Released in the reverse of the order in which they were made: the pop-up's menu, its dialog,
    // then the shell's menus.
    DisposeRelationshipMenu(&menu);
    DisposeDialog(&dialog);
    DisposeShellMenus();
}

}  // namespace
