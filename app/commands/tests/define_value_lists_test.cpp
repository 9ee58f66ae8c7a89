// Define Value Lists driven as a user drives it: names typed and checked,
// values saved or discarded on leaving, lists of another file's fields
// chosen in Specify Fields, and the uses of the file references they name.
#include "app/commands/define_value_lists.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "app/files/close_files.h"
#include "app/files/documents.h"
#include "app/files/open_files.h"
#include "app/records/file_references.h"
#include "app/records/named_objects.h"
#include "app/records/value_lists.h"
#include "app/support/asking_alerts.h"
#include "app/support/dialog_items.h"
#include "app/support/errors.h"
#include "app/support/memory_calls.h"
#include "dialog_driver.h"
#include "field_catalog_support.h"
#include "field_file_support.h"
#include "list_user.h"
#include "loopback_support.h"

namespace {

using apptest::ItemList;
using apptest::Type;
using Driver = apptest::DialogDriver;
using Key = std::array<uint8_t, objects::kNameRoom>;

// Item numbers of dialog 8200. Specify Fields, dialog 8210, numbers its own items from 1 again, so
// item 7 is the list of value lists here and the list of fields there; a number means something
// only together with its dialog.
constexpr int16_t kDone = 1, kCreate = 2, kSave = 4, kDuplicate = 5, kDelete = 6, kList = 7,
                  kName = 10, kValues = 12, kCustom = 13, kFromField = 14, kSpecify = 18,
                  kFields = 19;
// Specify Fields.
constexpr int16_t kOk = 1, kCancel = 2, kSpecifyFile = 3, kShowSecond = 5, kValuesList = 7,
                  kSecondList = 8;

// Fixture with two open databases: the tests define lists in a_, and b_ is the other file whose
// fields a list can name. A test queues its dialog steps on driver_ and its alert and file answers
// on responder, then runs the command, which uses them up.
class DefineValueListsTest : public loopbacktest::LoopbackTest {
  protected:
    void SetUp() override {
        LoopbackTest::SetUp();
        shell::SetResponder(&driver_);
        a_ = Create("Accounts.QZ3");
        b_ = Create("Bills.QZ3");
        ASSERT_TRUE(a_ && b_);
        fieldtest::NewField(a_, "Id", kFieldData, kFieldText, id_);
        fieldtest::NewField(b_, "Ref", kFieldData, kFieldText, ref_);
        fieldtest::NewField(b_, "Total", kFieldData, kFieldNumber, total_);
    }
    void TearDown() override {
        // Steps still queued here mean the command opened fewer dialogs or took fewer hits than
        // the test scripted, which would otherwise pass unseen.
        EXPECT_TRUE(driver_.Done());
        // driver_ dies with this fixture, so the plain responder goes back first, before the files
        // close. The loop below takes the head of the open list until none is left, and so relies
        // on each close removing its file.
        shell::SetResponder(&responder);
        while (DocumentRecord* d = OpenFileListHead()) CloseDocumentFile(d);
        LoopbackTest::TearDown();
    }
    // Gives a new database a format record and an empty field catalogue, which must be there
    // before SetUp adds fields. Answers null if the database could not be opened, and SetUp then
    // stops the test.
    DocumentRecord* Create(const std::string& name) {
        DocumentRecord* d = loopbacktest::OpenNewDatabase(Spec(name));
        if (!d) return nullptr;
        fieldtest::PutFormatRecord(d->databaseFile);
        fieldtest::CreateEmptyCatalogue(d);
        return d;
    }

    // A step: run the action on the dialog, then hit the item.
    template <typename F>
    void Step(int16_t dialog, int16_t hit, F action) {
        // The action and the hit are captured by copy because the step runs later, inside
        // DefineValueListsCommand, when Step has long returned. Actions that themselves capture by
        // reference need their locals to live until the command returns.
        driver_.Expect(dialog, [=](shell::Dialog& d) {
            action(d);
            return hit;
        });
    }
    void Hit(int16_t dialog, int16_t hit) {
        driver_.Expect(dialog, [=](shell::Dialog&) { return hit; });
    }

    // The lists of the file: name and "LIST" text, in stored order.
    std::vector<std::pair<std::string, std::string>> Lists(DocumentRecord* d) {
        std::vector<std::pair<std::string, std::string>> out;
        Key key{};
        uint8_t name[256] = {};
        // Positions count from 1, and the first one without a key ends the loop, so a file with no
        // lists gives an empty vector.
        for (int32_t n = 1; GetNthObjectKey(d, objects::kValueList, n, key.data()); ++n) {
            GetObjectName(d, objects::kValueList, key.data(), name, true);
            out.push_back({fieldtest::Text(name), Flavor(d, key, "LIST")});
        }
        return out;
    }
    // The array of 5 is four characters and the terminator, so a tag of any other length does not
    // compile.
    static std::string Flavor(DocumentRecord* d, const Key& key, const char (&type)[5]) {
        Handle h = nullptr;
        int32_t length = 0;
        if (!ReadObjectFlavor(d, objects::kValueList, key.data(), FourChars(type), &h, &length))
            return "<none>";
        // Built from the length and not as a C string, because VDEF holds zero bytes. The handle
        // belongs to this function once the read succeeds, so it is disposed after the copy.
        std::string text(*h, size_t(length));
        DisposeHandle(h);
        return text;
    }
    // n counts from 1 in stored order and must name a list that exists, since a failed lookup is
    // not reported to the caller.
    static Key Nth(DocumentRecord* d, int32_t n) {
        Key key{};
        GetNthObjectKey(d, objects::kValueList, n, key.data());
        return key;
    }
    // The uses of the file reference (0 when it is gone).
    static uint32_t Uses(DocumentRecord* d, const uint8_t* reference) {
        FlavorList entry;
        ClearFlavorList(&entry);
        // A length byte of 0 means no reference at all. That also answers 0, so a test that wants
        // to tell it from a reference that is gone must check the length first.
        if (reference[0] == 0 ||
            !LookupNamedEntry(d, objects::kFileReference, reference, &entry, false, false))
            return 0;
        return entry.useCount;
    }

    // In Specify Fields: Specify File chooses Bills, Ref and (with the
    // check box) Total are picked, OK.
    void ChooseBillsFields() {
        // The answer to the file question is queued ahead of the hit on Specify File that asks for
        // it; both are used only when the command runs.
        responder.ExpectFile(b_->spec);
        Hit(8210, kSpecifyFile);
        // Rows are found by the text they show. The name has "::" before it once a file was chosen
        // with Specify File, even when that file is the list's own, as "::Id" in later tests.
        Step(8210, kValuesList, [](shell::Dialog& d) { apptest::PickRow(ItemList(d, 7), "::Ref"); });
        Hit(8210, kShowSecond);
        Step(8210, kSecondList, [](shell::Dialog& d) {
            // Without a second field OK cannot be hit.
            EXPECT_FALSE(d.Item(kOk)->enabled);
            apptest::PickRow(ItemList(d, 8), "::Total");
        });
        Hit(8210, kOk);
    }

    Driver driver_{responder};
    DocumentRecord* a_ = nullptr;
    DocumentRecord* b_ = nullptr;
    // Filled in by NewField. The first byte is the length of the key that follows, so a key takes
    // 1 + id_[0] bytes and the rest of the room is not part of it.
    uint8_t id_[kFieldIdRoom], ref_[kFieldIdRoom], total_[kFieldIdRoom];
};

TEST_F(DefineValueListsTest, NamesAreCheckedAndSavedAsTyped) {
    std::vector<bool> saveEnabled;
    // Reads Save before the step does its own typing, so each entry shows the state that the
    // previous step's name led to.
    const auto look = [&](shell::Dialog& d) { saveEnabled.push_back(d.Item(kSave)->enabled); };
    Step(8200, kCreate, [](shell::Dialog& d) { Type(d, kName, "Colors"); });
    Step(8200, kValues, [](shell::Dialog& d) { Type(d, kValues, "Red\rGreen"); });
    Hit(8200, kSave);
    Step(8200, kCreate, [](shell::Dialog& d) { Type(d, kName, "Sizes"); });
    // Another list's name: Save is not offered; typed over an acceptable
    // name before the click, Save refuses it with 3152.
    Step(8200, kName, [](shell::Dialog& d) { Type(d, kName, "colors"); });
    // look sees the effect of "colors" typed one step earlier, which clashes with "Colors"
    // whatever the case, so the first entry is false. "Hues" is then typed and makes the second
    // entry true.
    Step(8200, kName, [&](shell::Dialog& d) {
        look(d);
        Type(d, kName, "Hues");
    });
    Step(8200, kSave, [&](shell::Dialog& d) {
        look(d);
        Type(d, kName, "colors");
    });
    responder.ExpectAlert(1510, 1);
    // The same name in other case is a rename.
    Step(8200, kName, [](shell::Dialog& d) { Type(d, kName, "SIZES"); });
    Step(8200, kSave, look);
    // An empty name makes nothing.
    Step(8200, kCreate, [](shell::Dialog& d) { Type(d, kName, ""); });
    responder.ExpectAlert(1510, 1);
    // The count is still 2: neither the refused "colors" nor the empty name added a list.
    Step(8200, kDone, [](shell::Dialog& d) { EXPECT_EQ(d.Item(8)->text, "2 value list(s)"); });
    Key key{};
    DefineValueListsCommand(a_, key.data());

    EXPECT_EQ(saveEnabled, (std::vector<bool>{false, true, true}));
    ASSERT_EQ(responder.shown().size(), 2u);
    EXPECT_EQ(responder.shown()[0].text,
              "Value list names must be between 1 and 60 characters and must be unique.  Please "
              "type a valid name before clicking the create button.");
    const std::vector<std::pair<std::string, std::string>> expected = {{"Colors", "Red\rGreen"},
                                                                       {"SIZES", ""}};
    EXPECT_EQ(Lists(a_), expected);
    // A list of custom values stores a definition of the full 40 bytes, all zero, so readers can
    // count on the size.
    EXPECT_EQ(Flavor(a_, Nth(a_, 1), "VDEF"), std::string(40, '\0'));
    EXPECT_EQ(key, Nth(a_, 2)) << "Done hands back the list selected last";
}

TEST_F(DefineValueListsTest, LeavingChangedValuesAsksFirst) {
    Step(8200, kCreate, [](shell::Dialog& d) { Type(d, kName, "One"); });
    Step(8200, kCreate, [](shell::Dialog& d) { Type(d, kName, "Two"); });
    Hit(8200, kDone);
    DefineValueListsCommand(a_, nullptr);
    // The order matters: each case needs "One" to start with no values, so that typing "A2" is a
    // change. Only the last case saves, so it must stay last.
    const struct {
        int16_t answer;
        int32_t selected;  // after the click on the second row
        std::string first;
    } cases[] = {{kSaveCancel, 0, ""}, {kSaveDiscard, 1, ""}, {kSaveFirst, 1, "A2"}};
    for (const auto& c : cases) {
        // No case expects -2, so the check fails if the Done step never ran.
        int32_t selected = -2;
        Step(8200, kValues, [](shell::Dialog& d) { Type(d, kValues, "A2"); });
        Step(8200, kList, [](shell::Dialog& d) { apptest::PickRow(ItemList(d, 7), "Two"); });
        responder.ExpectAlert(8001, c.answer);
        Step(8200, kDone, [&](shell::Dialog& d) { selected = ItemList(d, kList)->selectedRow; });
        // After Cancel the selection stays on "One" and its edit is still pending, so Done asks a
        // second time. That answer discards, leaving the values empty for the next case.
        if (c.answer == kSaveCancel) responder.ExpectAlert(8001, kSaveDiscard);
        // The key passed in picks the list that is selected on opening; the first step types into
        // its values without clicking a row.
        Key key = Nth(a_, 1);
        DefineValueListsCommand(a_, key.data());
        EXPECT_EQ(selected, c.selected) << c.answer;
        EXPECT_EQ(Lists(a_)[0].second, c.first) << c.answer;
    }
    EXPECT_EQ(responder.shown()[0].text, "Save changes to \"One\" first?");
}

TEST_F(DefineValueListsTest, FieldsOfAnotherFileAndTheirUses) {
    std::vector<std::string> described;
    Step(8200, kCreate, [](shell::Dialog& d) { Type(d, kName, "Refs"); });
    // Values from a field on a new list opens Specify Fields; Cancel goes
    // back to custom values.
    Hit(8200, kFromField);
    Hit(8210, kCancel);
    // The checks run before the hit is acted on, so they see what Cancel left. The hit then opens
    // Specify Fields again, this time for ChooseBillsFields.
    Step(8200, kFromField, [](shell::Dialog& d) {
        EXPECT_EQ(d.Item(kCustom)->value, 1);
        EXPECT_FALSE(d.Item(kSpecify)->enabled);
    });
    ChooseBillsFields();
    Step(8200, kSave, [&](shell::Dialog& d) {
        EXPECT_EQ(d.Item(kFromField)->value, 1);
        EXPECT_FALSE(d.Item(kValues)->enabled);
        described.push_back(d.Item(kFields)->text);
    });
    Hit(8200, kDuplicate);
    Step(8200, kDone, [&](shell::Dialog& d) {
        EXPECT_EQ(apptest::ShownRows(ItemList(d, kList)),
                  (std::vector<std::string>{"Refs", "Refs Copy"}));
    });
    DefineValueListsCommand(a_, nullptr);

    EXPECT_EQ(described, std::vector<std::string>{"\"Ref\" and \"Total\" from file \"Bills.QZ3\""});
    // The 40 bytes are read here as 2 of flags, 16 for the first field from offset 2, 16 for the
    // second from 18, and 6 for the file reference from 34.
    const std::string stored = Flavor(a_, Nth(a_, 1), "VDEF");
    ASSERT_EQ(stored.size(), 40u);
    // The length 2 is given because the literal starts with a zero byte and would otherwise make
    // an empty string.
    EXPECT_EQ(stored.substr(0, 2), std::string("\0\3", 2)) << "flags big-endian";
    EXPECT_EQ(stored.substr(2, 1u + ref_[0]), std::string(ref_, ref_ + 1 + ref_[0]));
    EXPECT_EQ(stored.substr(18, 1u + total_[0]), std::string(total_, total_ + 1 + total_[0]));
    const std::string reference = stored.substr(34, 6);
    ASSERT_NE(reference[0], 0);
    // Points into the local copy, so it stays usable after the lists that held the reference are
    // changed or deleted.
    const auto* ref = reinterpret_cast<const uint8_t*>(reference.data());
    EXPECT_EQ(Uses(a_, ref), 2u) << "one use for each list";
    EXPECT_EQ(Flavor(a_, Nth(a_, 2), "VDEF"), stored);

    // Deleting one list gives its use back.
    responder.ExpectAlert(6004, 1);
    Hit(8200, kDelete);
    Hit(8200, kDone);
    // Opens on "Refs Copy", so that is the list Delete removes. Its key is dead afterwards, which
    // is why key is read again below for the list that remains.
    Key key = Nth(a_, 2);
    DefineValueListsCommand(a_, key.data());
    key = Nth(a_, 1);
    EXPECT_EQ(Uses(a_, ref), 1u);
    EXPECT_EQ(Lists(a_).size(), 1u);

    // The list switched to its own file's field, then the change
    // discarded: the reference keeps its use.
    Hit(8200, kSpecify);
    responder.ExpectFile(a_->spec);
    Hit(8210, kSpecifyFile);
    Step(8210, kValuesList, [](shell::Dialog& d) { apptest::PickRow(ItemList(d, 7), "::Id"); });
    // The list already has a second field, so this hit switches it off, and the description
    // becomes "Id" alone.
    Hit(8210, kShowSecond);
    Step(8210, kOk, [](shell::Dialog& d) { EXPECT_EQ(d.Item(4)->text, "\"Accounts.QZ3\""); });
    Step(8200, kDone, [&](shell::Dialog& d) { described.push_back(d.Item(kFields)->text); });
    responder.ExpectAlert(8001, kSaveDiscard);
    DefineValueListsCommand(a_, key.data());
    EXPECT_EQ(described.back(), "\"Id\"");
    // Uses must move only when a definition is saved. Releasing the reference as soon as the other
    // file is chosen would leave 0 here, while the stored list still names Bills.
    EXPECT_EQ(Uses(a_, ref), 1u);
    EXPECT_EQ(Flavor(a_, Nth(a_, 1), "VDEF"), stored);
}

TEST_F(DefineValueListsTest, NothingWithoutThePrivilege) {
    // ~ widens to int, so the result is cast back to the field's 16 bits. The other privileges
    // stay set.
    a_->privileges = uint16_t(a_->privileges & ~kPrivilegeDesign);
    DefineValueListsCommand(a_, nullptr);  // no dialog scripted: none may open
    EXPECT_TRUE(Lists(a_).empty());
}

// Bytes in hex, "-" for none.
std::string Hex(const std::string& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    // unsigned char keeps c >> 4 within 0 to 15. With a signed char a byte such as 0xa3 would be
    // negative and index before the digits; here it gives "a3".
    for (unsigned char c : bytes) out += {kDigits[c >> 4], kDigits[c & 15]};
    // The "-" keeps an empty value as a word of its own, so the columns of the space-separated
    // lines do not shift.
    return out.empty() ? "-" : out;
}
// For keys and names with a length byte in front: {2, 0x41, 0x0d} gives "410d", without the
// length.
std::string Hex(const uint8_t* key) {
    return Hex(std::string(key + 1, key + 1 + key[0]));
}

// One run of the dialog as a user makes it, then what it stored decoded by
// a reader written apart (Python's struct).
TEST_F(DefineValueListsTest, StoredDefinitionsDecodeToTheRun) {
    Step(8200, kCreate, [](shell::Dialog& d) { Type(d, kName, "Colors"); });
    Step(8200, kValues, [](shell::Dialog& d) { Type(d, kValues, "Red\rGreen"); });
    Step(8200, kCreate, [](shell::Dialog& d) { Type(d, kName, "Refs"); });
    // Raised by the Create of "Refs" just above, which leaves Colors unsaved. Alerts are queued
    // apart from dialog steps, so only their order among themselves counts.
    responder.ExpectAlert(8001, kSaveFirst);  // Colors' values
    Hit(8200, kFromField);
    ChooseBillsFields();
    Hit(8200, kSave);
    Hit(8200, kDuplicate);
    Step(8200, kCreate, [](shell::Dialog& d) { Type(d, kName, "Gone"); });
    responder.ExpectAlert(6004, 1);
    Hit(8200, kDelete);
    // DragRow supplies the hit itself, so Step with its fixed item does not fit. Row 0 goes to row
    // 2, giving Refs, Refs Copy, Colors; Colors stays selected and takes the name "Hues" next.
    driver_.Expect(8200,
                   [](shell::Dialog& d) { return apptest::DragRow(ItemList(d, kList), 0, 2); });
    Step(8200, kName, [](shell::Dialog& d) { Type(d, kName, "Hues"); });
    Hit(8200, kSave);
    Step(8200, kList, [](shell::Dialog& d) { apptest::PickRow(ItemList(d, kList), "Refs Copy"); });
    // Refs Copy switched to this file's field, then not saved.
    Hit(8200, kSpecify);
    responder.ExpectFile(a_->spec);
    Hit(8210, kSpecifyFile);
    Step(8210, kValuesList, [](shell::Dialog& d) { apptest::PickRow(ItemList(d, 7), "::Id"); });
    Hit(8210, kShowSecond);
    Hit(8210, kOk);
    Hit(8200, kDone);
    responder.ExpectAlert(8001, kSaveDiscard);
    DefineValueListsCommand(a_, nullptr);

    const std::string reference = Flavor(a_, Nth(a_, 1), "VDEF").substr(34, 6);
    const std::string bills = Hex(reinterpret_cast<const uint8_t*>(reference.data()));
    const std::string fields = " 3 " + Hex(ref_) + " " + Hex(total_) + " " + bills + " -\n";
    // The E lines are what the run should have stored, in order after the drag: name, flags, both
    // fields, file reference and values. The V lines below carry the raw bytes for the script to
    // decode and compare.
    std::string lines = "E " + Hex("Refs") + fields + "E " + Hex("Refs Copy") + fields + "E " +
                        Hex("Hues") + " 0 - - - " + Hex("Red\rGreen") + "\n";
    uint8_t name[256] = {};
    for (int32_t n = 1; n <= 3; ++n) {
        const Key key = Nth(a_, n);
        GetObjectName(a_, objects::kValueList, key.data(), name, true);
        lines += "V " + Hex(name) + " " + Hex(Flavor(a_, key, "VDEF")) + " " +
                 Hex(Flavor(a_, key, "LIST")) + "\n";
    }
    // The use count should be 2, for Refs and Refs Copy, because the switch of Refs Copy to
    // Accounts was discarded.
    lines += "R " + bills + " " +
             std::to_string(Uses(a_, reinterpret_cast<const uint8_t*>(reference.data()))) + "\n";
    EXPECT_EQ(fieldtest::ReferenceVerdict("value_list_reference.py",
                                          [&](FILE* out) { std::fputs(lines.c_str(), out); }),
              "ok\n")
        << lines;
}

}  // namespace
