// The named-definitions list dialog with a handler of its own: creating,
// deleting and leaving definitions, the count text, and what is stored.
#include "app/commands/named_items_dialog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "app/files/close_files.h"
#include "app/files/documents.h"
#include "app/files/host_locks.h"
#include "app/files/open_files.h"
#include "app/records/field_lists.h"
#include "app/records/named_objects.h"
#include "app/support/memory_calls.h"
#include "dialog_driver.h"
#include "list_user.h"
#include "loopback_support.h"
#include "plat/control.h"
#include "win/input.h"

namespace {

using apptest::ItemList;
using apptest::ShownRows;

// Definitions named from a list, each with a one-byte "TEXT" flavour.
struct TestKind {
    // Handler takes these in order, one per Create, through `created`; nothing checks the bound,
    // so a run must not press Create more often than there are names.
    std::vector<std::string> names;
    // Index of the next name. It carries over when one TestKind serves several dialog runs, so a
    // later run goes on where the last stopped.
    size_t created = 0;
    bool refuseLeaving = false;
    std::vector<int16_t> messages;
};

// The dialog calls this for each message; the TestKind comes back through `kindState`, being the
// last argument of DefineNamedItemsDialog. The message is logged before it is acted on, so an
// empty log means that the handler was not called at all.
bool Handler(int16_t message, NamedItemsDialogState* s) {
    auto* k = static_cast<TestKind*>(s->kindState);
    k->messages.push_back(message);
    switch (message) {
        case kNamedMakeList:
            return NewObjectOrderList(s->document, s->dialog, 7, &s->list, objects::kValueList) &&
                   s->list;
        case kNamedLeaving:
            // Returning false keeps the current definition current, so a click on another row has
            // no effect.
            return !k->refuseLeaving;
        case kNamedCreate: {
            const std::string& name = k->names[k->created++];
            // Names are length-prefixed: "Sizes" is stored as 5 followed by its five letters,
            // which limits a name to 255 bytes.
            s->currentName[0] = uint8_t(name.size());
            std::copy(name.begin(), name.end(), s->currentName.begin() + 1);
            Handle h = NewHandle(1);
            **h = char(k->created);
            // `created` was already advanced when the byte was written, so the first definition
            // holds 1 and the second 2. StoredOrderAndNamesFollowTheList relies on this when it
            // reads back "Two".
            AddScrapFlavor(&s->currentValues, FourChars("TEXT"), uintptr_t(h), kFlavorHandle);
            return true;
        }
        default:
            return true;
    }
}

// Scripts the dialog: each Expect queues a step that gets the open dialog and returns the item to
// press. The driver is built on the base fixture's `responder`, which still answers the alerts. In
// these dialogs item 1 is Done, 2 Create, 6 Delete, 7 the list and 8 the count text.
class NamedItemsDialogTest : public apptest::AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        shell::SetResponder(&driver_);
        loopbacktest::CreateDatabase(Spec("V.QZ3"));
        FileSpec spec = Spec("V.QZ3");
        ASSERT_EQ(OpenDocument(&doc_, nullptr, &spec, kOpenHidden, nullptr, kOpenIsDatabase,
                               nullptr, nullptr),
                  0);
    }
    void TearDown() override {
        EXPECT_TRUE(driver_.Done());
        // The driver is a member of this fixture, so the shell must stop pointing at it before the
        // fixture is destroyed.
        shell::SetResponder(&responder);
        while (DocumentRecord* d = OpenFileListHead()) CloseDocumentFile(d);
        AppTest::TearDown();
    }
    // A step that records the rows, the selected row and the count text.
    apptest::DialogDriver::Step Look(int16_t hit) {
        // The state is recorded before the hit is returned, so each look shows the result of the
        // steps before it, not of its own press.
        return [this, hit](shell::Dialog& d) {
            ListHandle list = ItemList(d, 7);
            // A missing list is recorded as -2, to tell it apart from -1, a list with no selected
            // row.
            looks_.push_back(
                {ShownRows(list), list ? list->selectedRow : -2, d.Item(8)->text, d.focus});
            return hit;
        };
    }

    // Look fills this by position, so the order of the fields matters.
    struct Seen {
        std::vector<std::string> rows;
        int32_t selected;
        std::string count;
        int16_t focus;
    };
    apptest::DialogDriver driver_{responder};
    DocumentRecord* doc_ = nullptr;
    std::vector<Seen> looks_;
};

// Looks 0 to 2 precede the Creates, 3 and 4 the cancelled and the confirmed delete of Shapes, 5
// the delete of Sizes, 6 that of Colours and 7 Done. The refused click records no look, which is
// why nine steps give eight looks.
TEST_F(NamedItemsDialogTest, CreateDeleteAndLeave) {
    TestKind kind;
    kind.names = {"Colours", "Sizes", "Shapes"};
    for (int i = 0; i < 3; ++i) driver_.Expect(8000, Look(2));  // Create three
    responder.ExpectAlert(6004, 2);                             // Delete? Cancel
    driver_.Expect(8000, Look(6));
    responder.ExpectAlert(6004, 1);  // Delete the last row
    driver_.Expect(8000, Look(6));
    // A click on the first row while the handler keeps the current one.
    driver_.Expect(8000, [&](shell::Dialog& d) {
        // The refusal has to be in force before the row is selected and the hit returned, as the
        // handler is asked about leaving in response to them.
        kind.refuseLeaving = true;
        SelectListRow(ItemList(d, 7), 0, 1);
        return int16_t(7);
    });
    driver_.Expect(8000, [&](shell::Dialog& d) {
        // Leaving is allowed again before this step's Delete is handled; Look(6) is built and run
        // on the spot to record the rows as well.
        kind.refuseLeaving = false;
        return Look(6)(d);
    });
    responder.ExpectAlert(6004, 1);
    responder.ExpectAlert(6004, 1);
    driver_.Expect(8000, Look(6));
    driver_.Expect(8000, Look(1));
    uint8_t key[6] = {0};
    EXPECT_TRUE(DefineNamedItemsDialog(doc_, 8000, Handler, objects::kValueList, key, &kind));

    ASSERT_EQ(looks_.size(), 8u);
    EXPECT_EQ(looks_[0].count, "0 relationship(s)");
    EXPECT_EQ(looks_[3].rows, (std::vector<std::string>{"Colours", "Sizes", "Shapes"}));
    EXPECT_EQ(looks_[3].selected, 2);
    EXPECT_EQ(looks_[3].count, "3 relationship(s)");
    // Cancelling the delete changed nothing; deleting the last row selects
    // the new last row.
    EXPECT_EQ(looks_[4].rows, looks_[3].rows);
    EXPECT_EQ(looks_[5].rows, (std::vector<std::string>{"Colours", "Sizes"}));
    EXPECT_EQ(looks_[5].selected, 1);
    EXPECT_EQ(looks_[5].count, "2 relationship(s)");
    // Focus stays on Delete while a row remains to be deleted.
    EXPECT_EQ(looks_[5].focus, 6);
    // The refused click left the current row selected: Delete took Sizes.
    EXPECT_EQ(responder.shown()[2].text,
              "Permanently deleting \"Sizes\" will invalidate all references to it.  Proceed "
              "anyway?");
    EXPECT_EQ(looks_[6].rows, std::vector<std::string>{"Colours"});
    EXPECT_EQ(looks_[6].selected, 0);
    // Deleting the only row: no current row, the focus on Create.
    EXPECT_TRUE(looks_[7].rows.empty());
    EXPECT_EQ(looks_[7].selected, -1);
    EXPECT_EQ(looks_[7].focus, 2);
    EXPECT_EQ(key[0], 0);
    EXPECT_EQ(GetNthObjectKey(doc_, objects::kValueList, 1, key), false);
    // Checks that each of these messages arrived at least once; their order and number are left
    // open.
    for (int16_t m :
         {kNamedMakeList, kNamedSetUp, kNamedCreated, kNamedDeleted, kNamedDone, kNamedClosing})
        EXPECT_NE(std::find(kind.messages.begin(), kind.messages.end(), m), kind.messages.end())
            << m;
}

TEST_F(NamedItemsDialogTest, StoredOrderAndNamesFollowTheList) {
    TestKind kind;
    kind.names = {"One", "Two"};
    driver_.Expect(8000, Look(2));
    driver_.Expect(8000, Look(2));
    // Create leaves the new row "Two" current, so row 0 is selected here to make Done return a
    // different key from the one it would return anyway.
    driver_.Expect(8000, [](shell::Dialog& d) {
        SelectListRow(ItemList(d, 7), 0, 1);
        return int16_t(7);
    });
    driver_.Expect(8000, Look(1));
    uint8_t key[6] = {0};
    EXPECT_TRUE(DefineNamedItemsDialog(doc_, 8000, Handler, objects::kValueList, key, &kind));
    EXPECT_EQ(looks_.back().selected, 0);
    // Keys and names carry their length in the first byte, so comparisons run over 1 + key[0]
    // bytes and ignore the rest of the buffer.
    uint8_t first[16] = {}, second[16] = {}, name[256] = {};
    ASSERT_TRUE(GetNthObjectKey(doc_, objects::kValueList, 1, first));
    ASSERT_TRUE(GetNthObjectKey(doc_, objects::kValueList, 2, second));
    // Done hands back the row selected last.
    EXPECT_EQ(std::vector<uint8_t>(key, key + 1 + key[0]),
              std::vector<uint8_t>(first, first + 1 + first[0]));
    ASSERT_TRUE(GetObjectName(doc_, objects::kValueList, second, name, true));
    EXPECT_EQ(std::string(name + 1, name + 1 + name[0]), "Two");
    Handle h = nullptr;
    int32_t length = 0;
    ASSERT_TRUE(
        ReadObjectFlavor(doc_, objects::kValueList, second, FourChars("TEXT"), &h, &length));
    EXPECT_EQ(length, 1);
    EXPECT_EQ(**h, 2);
    DisposeHandle(h);

    // The dialog opens on the definition asked for.
    driver_.Expect(8000, Look(1));
    // Nothing is created, deleted or moved in this run, and the result is false, unlike the runs
    // that change something.
    EXPECT_FALSE(DefineNamedItemsDialog(doc_, 8000, Handler, objects::kValueList, second, &kind));
    EXPECT_EQ(looks_.back().rows, (std::vector<std::string>{"One", "Two"}));
    EXPECT_EQ(looks_.back().selected, 1);
}

// A drag alone stores the new order; the delete keys press Delete.
TEST_F(NamedItemsDialogTest, DragAndDeleteKeyOfTheList) {
    TestKind kind;
    kind.names = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i) driver_.Expect(8000, Look(2));
    driver_.Expect(8000, [](shell::Dialog&) { return int16_t(1); });
    EXPECT_TRUE(DefineNamedItemsDialog(doc_, 8000, Handler, objects::kValueList, nullptr, &kind));

    // Moving row 2 to row 0 turns A, B, C into C, A, B. No name is consumed, as Create is not
    // pressed.
    driver_.Expect(8000, [](shell::Dialog& d) { return apptest::DragRow(ItemList(d, 7), 2, 0); });
    driver_.Expect(8000, Look(1));
    EXPECT_TRUE(DefineNamedItemsDialog(doc_, 8000, Handler, objects::kValueList, nullptr, &kind));
    EXPECT_EQ(looks_.back().rows, (std::vector<std::string>{"C", "A", "B"}));
    EXPECT_EQ(looks_.back().selected, 0) << "the dragged row stays selected";

    responder.ExpectAlert(6004, 1);
    driver_.Expect(
        8000, [](shell::Dialog& d) { return apptest::PressInList(ItemList(d, 7), VK_DELETE); });
    driver_.Expect(8000, Look(1));
    uint8_t first[16] = {};
    // Read after the drag was stored, so the first key is that of "C". Opening on it makes C the
    // current row, and the delete key leaves A and B.
    ASSERT_TRUE(GetNthObjectKey(doc_, objects::kValueList, 1, first));
    EXPECT_TRUE(DefineNamedItemsDialog(doc_, 8000, Handler, objects::kValueList, first, &kind));
    EXPECT_EQ(looks_.back().rows, (std::vector<std::string>{"A", "B"}));
}

// Guests of one shared file: the definitions of a kind are edited by one
// guest at a time.
class NamedItemsLockTest : public loopbacktest::LoopbackTest {
  protected:
    // Opens the file once as host and twice as guest, so one guest can hold a lock that the other
    // runs into. The prefix is the key under which the value lists' name index lies; it must fit
    // the 32 bytes of `prefix_`.
    void SetUp() override {
        LoopbackTest::SetUp();
        shell::SetResponder(&driver_);
        host_ = HostFile("Shared.QZ3");
        ASSERT_NE(host_, nullptr);
        ASSERT_EQ(OpenGuest("Shared.QZ3", &first_), 0);
        ASSERT_EQ(OpenSecondGuest("Shared.QZ3", first_, &second_), 0);
        const KeyPath prefix = GetNameIndexPrefix(objects::kValueList);
        std::memcpy(prefix_, prefix.data(), prefix.bytes().size());
    }
    void TearDown() override {
        EXPECT_TRUE(driver_.Done());
        shell::SetResponder(&responder);
        while (DocumentRecord* d = OpenFileListHead()) CloseDocumentFile(d);
        LoopbackTest::TearDown();
    }
    apptest::DialogDriver driver_{responder};
    DocumentRecord *host_ = nullptr, *first_ = nullptr, *second_ = nullptr;
    uint8_t prefix_[32] = {};
};

TEST_F(NamedItemsLockTest, AnotherGuestsDialogIsRefused) {
    // Stands in for a dialog open at the first guest: an update lock on the prefix is enough to
    // turn the second guest away.
    ASSERT_TRUE(RequestHostLock(first_->workingFile, prefix_, kLockUpdate));
    responder.ExpectAlert(8201, 1);
    TestKind kind;
    EXPECT_FALSE(
        DefineNamedItemsDialog(second_, 8000, Handler, objects::kValueList, nullptr, &kind));
    EXPECT_TRUE(kind.messages.empty()) << "the dialog did not open";
    ASSERT_EQ(responder.shown().size(), 1u);
    // Only the middle of the message is matched, since the text around it varies.
    EXPECT_NE(responder.shown()[0].text.find(" is modifying these items. You cannot use these "
                                             "items until "),
              std::string::npos);
    ReleaseHostLock(first_->workingFile, prefix_);
}

// A holder that does not let go at close: the user stops waiting, 305 is
// reported and the stored definitions stay on the editing copy.
TEST_F(NamedItemsLockTest, StoppedWaitAtCloseKeepsTheEditingCopy) {
    TestKind kind;
    kind.names = {"Kept"};
    // The lock is requested from within the step because the dialog must already be open: this
    // conflict is meant for the close, not for the opening.
    driver_.Expect(8000, [&](shell::Dialog&) {
        uint8_t inside[32];
        std::memcpy(inside, prefix_, sizeof inside);
        const uint8_t more[] = {1, 7};
        // Appends one more key part, a length of 1 and the byte 7, to get a key below the prefix.
        // The old length in inside[0] locates the end, so it may be raised by 2 only after the
        // copy.
        std::memcpy(inside + 1 + inside[0], more, sizeof more);
        inside[0] = uint8_t(inside[0] + sizeof more);
        EXPECT_TRUE(RequestHostLock(first_->workingFile, inside, kLockShared));
        return int16_t(2);
    });
    driver_.Expect(8000, [](shell::Dialog&) { return int16_t(1); });
    // The user holds Escape down while the close waits for the lock.
    plat::SetKeyDown(VK_ESCAPE, true);
    responder.ExpectAlert(8201, 1);
    EXPECT_TRUE(
        DefineNamedItemsDialog(second_, 8000, Handler, objects::kValueList, nullptr, &kind));
    // The key state outlives the dialog, so Escape is let go here to keep it from affecting what
    // runs later.
    plat::SetKeyDown(VK_ESCAPE, false);
    uint8_t key[16] = {};
    EXPECT_FALSE(GetNthObjectKey(host_, objects::kValueList, 1, key)) << "the file is unchanged";
    // The result above is true even though the host got nothing: the new definition is still found
    // in the second guest's own file.
    EXPECT_TRUE(SlotKeyExists(second_->perUserFile, prefix_));
    // The lock taken at opening was given back.
    EXPECT_TRUE(RequestHostLock(first_->workingFile, prefix_, kLockUpdate));
}

}  // namespace
