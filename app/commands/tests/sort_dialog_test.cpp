// The Sort dialog driven by scripted item hits: building an order in the
// two lists, the checks of new fields and of stored orders, what each
// ending button leaves behind, and script steps without the dialog.
#include "app/commands/sort_dialog.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "app/commands/found_sets.h"
#include "app/records/field_uses.h"
#include "app/records/relation_instance.h"
#include "app/records/set_walks.h"
#include "app/records/sort_flavors.h"
#include "app/records/sort_orders.h"
#include "app/records/value_lists.h"
#include "app/scripts/script_state.h"
#include "app/slots/key_paths.h"
#include "app/slots/work_slot.h"
#include "app/support/dialog_items.h"
#include "app/support/responder.h"
#include "dialog_user.h"
#include "field_catalog_support.h"
#include "record_set_support.h"
#include "value_list_support.h"

namespace sortdialogtest {

using namespace recordsettest;
using fieldtest::Text;

// Item numbers of dialogs 5021 and 5022.
enum : int16_t {
    kSort = 1,
    kDone = 2,
    kMove = 3,
    kUnsort = 4,
    kClearAll = 5,
    kFields = 6,
    kOrder = 7,
    // The three order buttons need consecutive numbers, because GetRadioGroup is asked for the
    // range from kAscending to kCustom.
    kAscending = 8,
    kDescending = 9,
    kCustom = 10,
    kSummaries = 14,
    kValueList = 15,
    kOverride = 16,
    kLanguage = 17,
    kCancel = 23,
};

// The level in the writable file where the tests put a stored order and where the dialog is told
// to find and save it.
const Key kOrderKey = FieldKey(10);

// One scripted hit: acts on the running dialog and names the item hit.
using Step = std::function<int16_t(SortDialogState&)>;

// Answers the dialog's hits from the script and passes alerts on to the
// fixture's responder.
class SortScript final : public shell::Responder {
  public:
    // Keeps only a reference, so the fixture's responder must outlive this object.
    explicit SortScript(shell::Responder& alerts) : alerts_(alerts) {}
    std::deque<Step> steps;
    int16_t Answer(const shell::AlertRequest& alert) override { return alerts_.Answer(alert); }
    void ProgressDisplayed(HWND dialog) override { alerts_.ProgressDisplayed(dialog); }
    // Uses up one step for each hit the dialog asks for. The step runs first and may change
    // selections or pop-ups; only then is the item it names checked and handed to the dialog,
    // which handles it after this returns.
    int16_t ItemHit(shell::Dialog& dialog) override {
        SortDialogState* s = RunningSortDialogForTest();
        if (steps.empty() || !s) {
            ADD_FAILURE() << "unscripted hit in dialog " << dialog.id;
            // Cancel ends the dialog, so a script that is too short fails the test instead of
            // leaving the dialog waiting for more hits.
            return kCancel;
        }
        // Moved out before the pop, since pop_front destroys the element and the callable must
        // stay alive while it runs.
        Step step = std::move(steps.front());
        steps.pop_front();
        const int16_t item = step(*s);
        // As the dialog stands after the step.
        const shell::Dialog now = shell::ReadDialogView(dialog.window);
        // The view is read after the step, so a step may itself make its item usable. An item that
        // is hidden or disabled then fails the test, because a user could not have hit it.
        const shell::DialogItem* hit = now.Item(item);
        EXPECT_TRUE(hit && hit->visible && hit->enabled) << "item " << item << " cannot be hit";
        return item;
    }

  private:
    shell::Responder& alerts_;
};

// Reads rows from 0 until ListRowText reports that there is no such row, so an empty list gives an
// empty vector.
std::vector<std::string> Shown(ListHandle list) {
    std::vector<std::string> out;
    uint8_t text[256];
    for (int32_t r = 0; ListRowText(list, r, text); ++r) out.push_back(Text(text));
    return out;
}

// Selects the row that shows the name.
bool Pick(ListHandle list, const std::string& name) {
    // Stops at the first row with that name. A missing name is recorded as a failure here, which
    // is why Field and Entry can ignore the result and still name their item.
    uint8_t text[256];
    for (int32_t r = 0; ListRowText(list, r, text); ++r)
        if (Text(text) == name) {
            SelectListRow(list, r, 1);
            return GetListSelection(list, &r);
        }
    ADD_FAILURE() << name << " is not listed";
    return false;
}

Step Hit(int16_t item) {
    return [item](SortDialogState&) { return item; };
}
// The name is captured by value, because the step runs later, inside the dialog, when the argument
// is gone.
Step Field(const std::string& name) {
    return [name](SortDialogState& s) {
        Pick(s.fieldList, name);
        return kFields;
    };
}
// Selecting in the order list instead of the field list turns the dialog to an existing entry: the
// Move button then clears, and the order buttons change that entry.
Step Entry(const std::string& name) {
    return [name](SortDialogState& s) {
        Pick(s.orderList, name);
        return kOrder;
    };
}
// Chooses the pop-up's menu item, then hits the pop-up.
Step Choose(int16_t item, int16_t menuItem) {
    // Reading the value back shows that the pop-up took it, so a menu with too few items is caught
    // here and not later in the stored order.
    return [item, menuItem](SortDialogState&) {
        SetPopupValue(item, menuItem);
        EXPECT_EQ(GetPopupValue(item), menuItem) << "pop-up " << item;
        return item;
    };
}
// Looks at the dialog, then hits the item.
Step Check(int16_t item, std::function<void(SortDialogState&)> look) {
    // The look comes before the dialog has handled this hit. To see what a hit did, put the look
    // in the step after it.
    return [item, look](SortDialogState& s) {
        look(s);
        return item;
    };
}

// Gives each test an empty catalogue with eight fields and a scripted responder. The field list
// shows the fields in creation order, from Name in row 0 and Total in row 3 to Colour in row 7,
// and several tests use these row numbers, so new fields belong at the end.
class SortDialogTest : public RecordSetTest {
  protected:
    void SetUp() override {
        RecordSetTest::SetUp();
        d_ = File("S.QZ3");
        fieldtest::CreateEmptyCatalogue(d_);
        const struct {
            const char* name;
            uint8_t fieldClass, type;
        } fields[] = {
            {"Name", kFieldData, kFieldText},       {"Age", kFieldData, kFieldNumber},
            {"Born", kFieldData, kFieldDate},       {"Total", kFieldSummary, kFieldNumber},
            {"Count", kFieldSummary, kFieldNumber}, {"Photo", kFieldData, kFieldContainer},
            {"Setting", kFieldGlobal, kFieldText},  {"Colour", kFieldData, kFieldText},
        };
        for (const auto& f : fields) {
            uint8_t id[kFieldIdRoom];
            fieldtest::NewField(d_, f.name, f.fieldClass, f.type, id);
            // A summary takes its result type from its formula, which these
            // fields lack: give them theirs.
            FieldDefSummary def{};
            // The definition is read, changed in one member and written back, so that the rest of
            // what NewField stored is kept.
            FD_GetFieldDefinition(SlotEntry(d_->writableFile).handle, id, &def);
            def.type = f.type;
            FD_PutFieldDefinition(SlotEntry(d_->writableFile).handle, id, &def);
            // An id starts with its count byte, so the key is that byte and the id[0] bytes after
            // it.
            ids_[f.name] = Key(id, id + id[0] + 1);
        }
        script_ = std::make_unique<SortScript>(responder);
        // From here on hits come from the script, while alerts still reach the fixture's
        // responder, where the tests set their expectations.
        shell::SetResponder(script_.get());
    }
    void TearDown() override {
        // The plain responder goes back in before script_ is destroyed with the fixture; otherwise
        // the shell would be left with a dangling pointer.
        shell::SetResponder(&responder);
        // One test marks a script as running without its dialog; left in place, that state would
        // carry over into the next test.
        ResetScriptStateForTest();
        RecordSetTest::TearDown();
    }

    // Replaces any steps left from an earlier run, runs the dialog on the order at kOrderKey and
    // returns its result. Steps left over mean that the dialog closed earlier than the script
    // expected, which fails the test.
    bool Run(uint8_t options, std::vector<Step> steps, int16_t* action) {
        script_->steps.assign(steps.begin(), steps.end());
        const bool result = RunSortDialog(d_, d_->writableFile, kOrderKey.data(), options, action);
        EXPECT_TRUE(script_->steps.empty()) << script_->steps.size() << " hits left";
        return result;
    }

    // The stored order: each entry's number and record, at its stored length.
    std::vector<std::pair<uint16_t, Key>> Stored() {
        std::vector<std::pair<uint16_t, Key>> out;
        WorkSlot level;
        // No level at the key means no stored order, which reads as an empty one.
        if (!SlotFindLevel(d_->writableFile, kOrderKey.data(), level.slot)) return out;
        // The zero-length key stands before the first entry; each SlotNextSized call moves it on
        // to the next.
        uint8_t key[kReturnedKeyRoom + 1] = {};
        std::array<uint8_t, kSortEntryBytes> bytes{};
        uint16_t length = 0;
        while (SlotNextSized(level.slot, key, bytes, &length)) {
            EXPECT_EQ(key[0], 3);
            // The entry number is in the last two of the key's three bytes, high byte first: 0 and
            // 2 give entry 2, 1 and 2 give 258.
            out.emplace_back(uint16_t(key[2] << 8 | key[3]),
                             Key(bytes.begin(), bytes.begin() + length));
            bytes.fill(0);
        }
        return out;
    }
    // The names of the stored entries' fields, in order.
    std::vector<std::string> StoredNames() {
        std::vector<std::string> names;
        for (const auto& [number, bytes] : Stored()) {
            // ReadSortEntry takes an array of the full size, so the shorter stored bytes are
            // copied into one filled with zeros.
            std::array<uint8_t, kSortEntryBytes> b{};
            std::copy(bytes.begin(), bytes.end(), b.begin());
            const SortEntry e = ReadSortEntry(b);
            // Looks the field up backwards by its key. A field that is not in ids_ adds no name,
            // so the result can be shorter than Stored().
            for (const auto& [name, id] : ids_)
                if (Key(e.fieldKey.begin(), e.fieldKey.begin() + e.fieldKey[0] + 1) == id)
                    names.push_back(name);
        }
        return names;
    }
    // Stores entries (field name, flags) as the order at K10.
    void StoreOrder(const std::vector<std::pair<std::string, uint8_t>>& entries) {
        WorkSlot level;
        // Some tests store one order after another, such as a single entry after three, and count
        // on the new level holding none of the earlier entries.
        SlotCreateLevel(d_->writableFile, kOrderKey.data(), level.slot);
        uint16_t n = 0;
        for (const auto& [name, flags] : entries) {
            SortEntry e;
            e.flags = flags;
            std::copy(ids_[name].begin(), ids_[name].end(), e.fieldKey.begin());
            // An entry sorted by value list carries that list's key. No list with this key is
            // created, as the one case that uses it puts the flag on a summary field, where it
            // gets replaced.
            if (flags & kSortByValueList) e.valueListKey = {2, 1, 9};
            std::array<uint8_t, kSortEntryBytes> bytes{};
            // The length written depends on the value-list key at the end: 15 bytes without one,
            // 17 with a key such as {2, 1, 9}. Storing the whole buffer would break the tests'
            // checks of exact lengths.
            const size_t length = WriteSortEntry(e, bytes);
            SlotPutSized(level.slot, NumberedKey(++n).data(),
                         std::span<const uint8_t>(bytes.data(), length));
        }
    }
    // A named object (value list or relationship) listed by name in the
    // kind's stored order at the position.
    void ListObject(uint8_t kind, const Key& key, const std::string& name, uint8_t position) {
        // Listing takes two records: the order level maps a position to the object's key, and the
        // names level maps that key to the name.
        WorkSlot order, names;
        OpenObjectLevel(d_, kind, false, order.slot);
        OpenObjectNames(d_, kind, false, names.slot);
        // The position is the last byte of the key, so lower positions sort first. Two objects of
        // one kind at the same position would share this key.
        const uint8_t orderKey[] = {5, 4, 0, 0, 0, position};
        SlotPut(order.slot, orderKey, key.data());
        uint8_t text[256];
        fieldtest::PStr(name, text);
        SlotPut(names.slot, key.data(), text);
    }
    // A value list of custom values (lines), first in the menu; its key.
    Key AddValueList(const std::string& name, const std::string& lines) {
        const auto key = valuelisttest::SaveCustomValueList(d_, lines);
        // The saved key comes in a larger buffer; only the count byte and the bytes it counts are
        // kept.
        const Key id(key.begin(), key.begin() + key[0] + 1);
        // Position 0 makes the list item 1 of the value-list pop-up. A second list added this way
        // in one file would land on the same position.
        ListObject(objects::kValueList, id, name, 0);
        return id;
    }

    DocumentRecord* d_ = nullptr;
    std::map<std::string, Key> ids_;
    std::unique_ptr<SortScript> script_;
};

TEST_F(SortDialogTest, EmptyOrderDisablesSortAndOkInSpecifySortUnsorts) {
    int16_t action = -1;
    EXPECT_TRUE(Run(
        kSortRecords,
        {Check(kDone,
               [](SortDialogState& s) {
                   EXPECT_FALSE(IsItemEnabled(kSort));
                   EXPECT_FALSE(IsItemEnabled(kClearAll));
                   EXPECT_FALSE(IsItemEnabled(kMove)) << "nothing selected";
                   EXPECT_TRUE(SortOrderIsEmpty(s));
                   EXPECT_EQ(DialogTemplateId(s.dialog), 5022);
                   EXPECT_EQ(GetItemList(kFields), s.fieldList);
                   EXPECT_EQ(GetItemList(kOrder), s.orderList);
                   // Items 20 to 22 share picture 560 and differ only in the index, 0 to 2.
                   for (int16_t i = 0; i < 3; ++i) {
                       EXPECT_EQ(apptest::View(s.dialog).Item(int16_t(20 + i))->pictureId, 560);
                       EXPECT_EQ(apptest::View(s.dialog).Item(int16_t(20 + i))->pictureIndex, i);
                   }
                   ASSERT_EQ(apptest::View(s.dialog).keyEntries.size(), 1u);
                   EXPECT_EQ(apptest::View(s.dialog).keyEntries[0],
                             (shell::DialogKeyEntry{10, kAscending, kDescending, kCustom}));
                   EXPECT_FALSE(apptest::View(s.dialog).Item(kCancel)->visible);
               })},
        &action));
    // The same button ends both dialogs but means different things: with an empty order it gives
    // kSortNothing under Sort Records and kUnsortChosen under Specify Sort.
    EXPECT_EQ(action, kSortNothing);
    EXPECT_TRUE(Run(kSortSpecify,
                    {Check(kDone,
                           [](SortDialogState& s) {
                               EXPECT_EQ(DialogTemplateId(s.dialog), 5021);
                               EXPECT_FALSE(apptest::View(s.dialog).Item(kSort)->visible);
                               EXPECT_FALSE(apptest::View(s.dialog).Item(kUnsort)->visible);
                           })},
                    &action));
    EXPECT_EQ(action, kUnsortChosen);
    // Cancel leaves the stored order as it was.
    StoreOrder({{"Name", kSortAscending}});
    // Clear All has emptied only the dialog's working copy, so after Cancel the level in the file
    // still holds Name.
    EXPECT_FALSE(Run(kSortSpecify, {Hit(kClearAll), Hit(kCancel)}, &action));
    EXPECT_EQ(StoredNames(), std::vector<std::string>{"Name"});
}

TEST_F(SortDialogTest, SummaryFieldsGoLastAndOnlyOneIsAllowed) {
    responder.ExpectAlert(16, 1);
    int16_t action = -1;
    ASSERT_TRUE(Run(
        kSortSpecify,
        {Field("Total"), Hit(kSummaries), Field("Total"), Hit(kMove), Field("Name"),
         Hit(kDescending), Hit(kMove), Field("Age"), Hit(kMove), Field("Count"),
         Check(
             kMove,
             [](SortDialogState& s) {
                 // Total was moved first yet is listed last: each later field goes in ahead of the
                 // summary. This look comes before the Move of Count is handled, so the refusal
                 // itself shows in the alert and in the three stored entries.
                 EXPECT_EQ(Shown(s.orderList), (std::vector<std::string>{"Name", "Age", "Total"}));
                 EXPECT_EQ(s.summaryCount, 1);
             }),
         Hit(kDone)},
        &action));
    EXPECT_EQ(action, kSortChosen);
    EXPECT_NE(
        responder.shown().back().text.find("Only one summary field is allowed in summary sort."),
        std::string::npos);
    // Saved in list order and renumbered; Total (entry 1 of the work copy)
    // comes last with its summary flag.
    const auto stored = Stored();
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Name", "Age", "Total"}));
    // The working copy numbers the entries as they were moved, Total 1, Name 2, Age 3. Saving
    // numbers them by list position, so Name becomes 1, Age 2 and Total 3.
    EXPECT_EQ(stored[0].first, 1);
    EXPECT_EQ(stored[2].first, 3);
    EXPECT_EQ(stored[0].second[1], kSortDescending);
    // Byte 1 of a stored entry holds its flags. kSortSkip marks the summary field, though nobody
    // chose it in the dialog.
    EXPECT_EQ(stored[2].second[1], kSortAscending | kSortSkip);
    EXPECT_EQ(stored[2].second.size(), 15u) << "stored at its exact length";
}

TEST_F(SortDialogTest, OnlySummariesStopSortAndOkButNotDone) {
    // The common start of two runs: check the box, then move Total. The helper below copies it and
    // appends how each run goes on.
    const std::vector<Step> onlyTotal{Hit(kSummaries), Field("Total"), Hit(kMove)};
    const auto then = [&](std::vector<Step> more) {
        std::vector<Step> steps = onlyTotal;
        steps.insert(steps.end(), more.begin(), more.end());
        return steps;
    };
    // Sort Records: Sort shows 4053 and the dialog stays; Done closes it
    // without the check.
    responder.ExpectAlert(9999, 1);
    int16_t action = -1;
    // If the alert had closed the dialog, Done would remain in the script and Run would report it.
    EXPECT_TRUE(Run(kSortRecords, then({Hit(kSort), Hit(kDone)}), &action));
    EXPECT_EQ(action, kSortNothing);
    ASSERT_EQ(responder.shown().size(), 1u);
    EXPECT_EQ(responder.shown()[0].text,
              "You must include at least one non-summary field when sorting.");
    // Specify Sort: OK shows it too. The stored order of only a summary
    // is itself refused when the dialog opens.
    SlotDelete(d_->writableFile, kOrderKey.data());
    responder.ExpectAlert(9999, 1);
    // OK leaves the dialog open after the alert, so Cancel is still needed to end it, and the
    // result is false.
    EXPECT_FALSE(Run(kSortSpecify, then({Hit(kDone), Hit(kCancel)}), &action));
    responder.ExpectAlert(9999, 1);
    StoreOrder({{"Total", kSortAscending | kSortSkip}});
    EXPECT_FALSE(Run(kSortSpecify,
                     {Check(kCancel,
                            [](SortDialogState& s) {
                                EXPECT_FALSE(s.orderValid);
                                // The stored summary entry turns the box on by itself; the script
                                // has not touched it.
                                EXPECT_TRUE(GetCheckBox(kSummaries));
                            })},
                     &action));
    // One alert for each of the three runs: from Sort, from OK and from opening the dialog on the
    // stored order.
    EXPECT_EQ(responder.shown().size(), 3u);
}

TEST_F(SortDialogTest, UncheckingSummariesRemovesTheirEntries) {
    StoreOrder({{"Total", kSortAscending | kSortSkip}, {"Name", kSortAscending}});
    int16_t action = -1;
    ASSERT_TRUE(
        Run(kSortSpecify,
            {Check(kSummaries,
                   [](SortDialogState& s) {
                       // Stored as Total 1, Name 2, but listed with the summary last as soon as
                       // the dialog opens. This look comes before the box is unchecked.
                       EXPECT_EQ(Shown(s.orderList), (std::vector<std::string>{"Name", "Total"}));
                   }),
             Check(kDone,
                   [](SortDialogState& s) {
                       EXPECT_EQ(Shown(s.orderList), std::vector<std::string>{"Name"});
                       EXPECT_EQ(s.summaryCount, 0);
                       EXPECT_TRUE(GetListRowFlag(s.fieldList, 3, shell::kRowNotSelectable))
                           << "Total cannot be chosen";
                   })},
            &action));
    EXPECT_EQ(StoredNames(), std::vector<std::string>{"Name"});
}

TEST_F(SortDialogTest, StoredOrdersAreCheckedAndCorrectedInPlace) {
    // Each case gives the order to store, whether it is usable, the alert for the reporting call
    // and the flags expected afterwards. An empty flagsAfter leaves the stored flags unchecked. In
    // the second case the skip flag moves from Name, a data field, to Total, a summary.
    const struct {
        std::vector<std::pair<std::string, uint8_t>> entries;
        bool usable;
        int16_t alert;  // with report; 0 none
        std::vector<uint8_t> flagsAfter;
    } cases[] = {
        // A summary entry with a custom order becomes ascending.
        {{{"Name", kSortAscending}, {"Total", kSortByValueList | kSortSkip}},
         true,
         0,
         {kSortAscending, kSortAscending | kSortSkip}},
        // Summary flags follow the fields.
        {{{"Name", kSortDescending | kSortSkip}, {"Total", kSortAscending}},
         true,
         0,
         {kSortDescending, kSortAscending | kSortSkip}},
        {{{"Name", kSortAscending}, {"Photo", kSortAscending}}, false, 10000, {}},
        {{{"Setting", kSortAscending}}, false, 10000, {}},
        {{{"Name", kSortAscending}, {"Total", kSortSkip}, {"Count", kSortSkip}}, false, 16, {}},
        {{{"Total", kSortAscending | kSortSkip}}, false, 9999, {}},
        {{}, true, 0, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entries.empty() ? std::string("empty") : c.entries.back().first);
        StoreOrder(c.entries);
        if (c.alert) responder.ExpectAlert(c.alert, 1);
        WorkSlot level;
        SlotOpenLevel(d_->writableFile, kOrderKey.data(), level.slot);
        EXPECT_EQ(CheckSortOrderEntries(d_, level.slot, true), c.usable);
        // Checked between the two calls, so that the expected alert is known to have come from the
        // first one and none is left for the quiet one.
        responder.VerifyDone();
        // The second call meets entries that the first may have corrected, and must reach the same
        // verdict on them.
        EXPECT_EQ(CheckSortOrderEntries(d_, level.slot, false), c.usable) << "quiet";
        if (c.flagsAfter.empty()) continue;
        const auto stored = Stored();
        ASSERT_EQ(stored.size(), c.flagsAfter.size());
        for (size_t i = 0; i < stored.size(); ++i) {
            EXPECT_EQ(stored[i].second[1], c.flagsAfter[i]) << i;
            // Byte 14 counts the value-list key that ends the entry, so the length must always be
            // 15 plus that count: 15 with no list, 17 with a two-byte key.
            EXPECT_EQ(stored[i].second.size(), 15u + stored[i].second[14]);
        }
    }
    // An entry through a relationship that is not there is unusable too.
    WorkSlot level;
    SlotCreateLevel(d_->writableFile, kOrderKey.data(), level.slot);
    SortEntry e;
    e.flags = kSortAscending;
    std::copy(ids_["Name"].begin(), ids_["Name"].end(), e.fieldKey.begin());
    // No relationship with id 77 is created, so the field is fine and only the way to it is
    // missing.
    e.relationKey = {2, 1, 77};
    std::array<uint8_t, kSortEntryBytes> bytes{};
    // The pointer to bytes does not change, and both arguments are complete before the call, so
    // the entry is written by the time it is stored.
    SlotPutSized(level.slot, NumberedKey(1).data(),
                 std::span<const uint8_t>(bytes.data(), WriteSortEntry(e, bytes)));
    EXPECT_FALSE(CheckSortOrderEntries(d_, level.slot, false));
}

TEST_F(SortDialogTest, NewFieldsAreCheckedBeforeTheyJoin) {
    // A field the password may not see.
    uint8_t hiddenId[kFieldIdRoom];
    fieldtest::NewField(d_, "Hidden", kFieldData, kFieldText, hiddenId);
    FieldDefSummary def{};
    FD_GetFieldDefinition(SlotEntry(d_->writableFile).handle, hiddenId, &def);
    // No access bits at all: the field exists, but the dialog must refuse it with the password
    // message.
    def.access = 0;
    FD_PutFieldDefinition(SlotEntry(d_->writableFile).handle, hiddenId, &def);
    const Key hidden(hiddenId, hiddenId + hiddenId[0] + 1);

    // The case without a message must stay last: the texts shown are compared with the cases by
    // index, and four alerts match the first four cases.
    const struct {
        Key field;
        const char* message;  // none: nothing shown (102)
    } cases[] = {
        {ids_["Name"], "This field is already in the sort order."},
        {ids_["Photo"], "Container and global fields cannot be sorted."},
        {ids_["Setting"], "Container and global fields cannot be sorted."},
        {hidden, "Your password does not enable you to do this, or this file is not modifiable."},
        {{2, 1, 99}, nullptr},
    };
    std::vector<Step> steps{
        Check(kFields,
              [](SortDialogState& s) {
                  // Container, global and (with the box unchecked)
                  // summary fields cannot be chosen.
                  for (int32_t row : {3, 4, 5, 6})
                      EXPECT_TRUE(GetListRowFlag(s.fieldList, row, shell::kRowNotSelectable))
                          << row;
                  // Rows 3 to 6 are Total, Count, Photo and Setting. Name in row 0 is chosen here
                  // and joins with the next Move, which makes the first case below a duplicate.
                  EXPECT_FALSE(GetListRowFlag(s.fieldList, 0, shell::kRowNotSelectable));
                  Pick(s.fieldList, "Name");
              }),
        Hit(kMove)};
    for (const auto& c : cases) {
        if (c.message) responder.ExpectAlert(9999, 1);
        // Age can be chosen, so it makes the Move button usable; the next step then puts another
        // field in its place.
        steps.push_back(Field("Age"));
        // The list would not let most of these fields be selected, so the step swaps the key in
        // the dialog's state just before Move is handled. That reaches the check made on joining.
        // Capturing c by reference works because cases outlives the run.
        steps.push_back(Check(kMove, [&c](SortDialogState& s) {
            // Cleared first, so that no bytes of the former key remain behind a shorter one.
            s.fieldKey = {};
            std::copy(c.field.begin(), c.field.end(), s.fieldKey.begin());
        }));
    }
    steps.push_back(Hit(kDone));
    int16_t action = -1;
    ASSERT_TRUE(Run(kSortSpecify, steps, &action));
    std::vector<std::string> texts;
    for (const auto& alert : responder.shown()) texts.push_back(alert.text);
    ASSERT_EQ(texts.size(), 4u);
    for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(texts[i], cases[i].message);
    EXPECT_EQ(StoredNames(), std::vector<std::string>{"Name"});
}

TEST_F(SortDialogTest, OrderAndLanguageOfTheSelectedEntry) {
    int16_t action = -1;
    ASSERT_TRUE(Run(kSortSpecify,
                    {Field("Name"),
                     Check(kOverride,
                           [](SortDialogState&) {
                               // Returning kOverride after this look turns the override on, and
                               // the Move that follows stores it with Name.
                               EXPECT_TRUE(IsItemEnabled(kOverride)) << "a Text field";
                               EXPECT_FALSE(IsItemEnabled(kLanguage)) << "no override yet";
                           }),
                     Hit(kMove), Field("Age"),
                     Check(kMove,
                           [](SortDialogState&) {
                               EXPECT_FALSE(GetCheckBox(kOverride)) << "a Number field";
                               EXPECT_FALSE(IsItemEnabled(kOverride));
                           }),
                     Entry("Name"),
                     Check(kDescending,
                           [](SortDialogState& s) {
                               EXPECT_FALSE(s.moveMode);
                               // Age, chosen in between, showed the box unchecked. Selecting the
                               // Name entry brings back what was stored with it, and the order
                               // buttons now change that entry at once, without another Move.
                               EXPECT_TRUE(GetCheckBox(kOverride)) << "the entry's flag";
                               EXPECT_EQ(GetRadioGroup(kAscending, kCustom), kAscending);
                           }),
                     Hit(kOverride), Entry("Age"),
                     Check(kDone,
                           [](SortDialogState& s) {
                               EXPECT_EQ(s.fieldType, kFieldNumber);
                               EXPECT_FALSE(GetCheckBox(kOverride));
                           })},
                    &action));
    const auto stored = Stored();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].second[1], kSortDescending) << "descending, the override taken off";
    // Byte 0 must be zero as well once the override is off, not just the flag.
    EXPECT_EQ(stored[0].second[0], 0);
    EXPECT_EQ(stored[1].second[1], kSortAscending);
}

TEST_F(SortDialogTest, ClearOfTheSecondOfThreeLeavesEntriesOneAndTwo) {
    int16_t action = -1;
    ASSERT_TRUE(Run(
        kSortSpecify,
        {Field("Name"), Hit(kMove), Field("Age"), Hit(kMove), Field("Born"), Hit(kMove),
         Entry("Age"),
         Check(kMove,
               [](SortDialogState&) {
                   // The window's own text keeps the access key.
                   EXPECT_EQ(GetItemString(kMove), "&Clear");
               }),
         Check(kDone,
               [](SortDialogState& s) {
                   // After the removal the button is Move again. The space after each \xC8 is
                   // needed: a hex escape takes in any hex digits that follow it.
                   EXPECT_EQ(GetItemString(kMove), "\xC8 &Move \xC8") << "Macintosh set";
                   uint8_t text[256];
                   GetItemText(kMove, text);
                   EXPECT_EQ(Text(text), "\xC8 Move \xC8") << "a button's text, its \"&\" left out";
                   EXPECT_EQ(Shown(s.orderList), (std::vector<std::string>{"Name", "Born"}));
               })},
        &action));
    const auto stored = Stored();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].first, 1);
    // Born was entry 3 while the order was built. Removing entry 2 must leave no gap, so it is
    // stored as 2.
    EXPECT_EQ(stored[1].first, 2);
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Name", "Born"}));
}

TEST_F(SortDialogTest, ScriptStepsWithoutTheDialog) {
    // The outcome follows from the step code alone. The last row is a code that is neither sort
    // nor unsort, and it must fail.
    const struct {
        int16_t step;
        bool result;
        int16_t action;
    } cases[] = {{kStepSort, true, kSortChosen},
                 {kStepUnsort, true, kUnsortChosen},
                 {17, false, kSortNothing}};
    for (const auto& c : cases) {
        ScriptState& script = CurrentScript();
        script.running = 1;
        script.stepCode = c.step;
        script.stepOptions = kStepNoDialog;
        int16_t action = -1;
        // The script is empty, so if a dialog did open, its first hit would fail the test as
        // unscripted.
        EXPECT_EQ(Run(kSortRecords, {}, &action), c.result);
        EXPECT_EQ(action, c.action);
    }
}

// The order built in the dialog (a number ascending, a date descending, a
// text by a value list) sorts 10,000 records as SQLite's ORDER BY the same
// columns, with the value list's positions by CASE and unlisted values
// last (in their own order), then the record id.
TEST_F(SortDialogTest, DialogOrderSortsAsSqliteOrderBy) {
    // The lines are separated by carriage returns, and their order, green, red, blue, is the order
    // the sort must follow. Cyan, plum and amber below are left out of the list on purpose.
    AddValueList("Colours", "green\rred\rblue");
    constexpr uint32_t kRecords = 10000;
    const char* colours[] = {"green", "red", "blue", "cyan", "plum", "amber"};
    // A fixed seed gives the same records on each run, so a failure can be repeated.
    std::mt19937 random(28);
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
    sqlite3_exec(db, "CREATE TABLE r (id INTEGER PRIMARY KEY, age REAL, born TEXT, colour TEXT)",
                 nullptr, nullptr, nullptr);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO r VALUES (?, ?, ?, ?)", -1, &insert, nullptr);
    std::map<Key, uint32_t> ids;
    for (uint32_t r = 1; r <= kRecords; ++r) {
        // Few distinct values, so that each field breaks the ties of the one before.
        const int half = int(random() % 60) - 20;
        char age[16];
        std::snprintf(age, sizeof age, "%g", half / 2.0);
        const int month = 1 + int(random() % 3), day = 1 + int(random() % 4);
        const int year = 1995 + int(random() % 3);
        // The field gets the date as month/day/year text. SQLite gets it as year-month-day with
        // leading zeros, where comparing text gives date order. There are 36 dates, so 60 ages and
        // 36 dates make 2,160 pairs for 10,000 records, and ties reach the colour.
        const std::string born =
            std::to_string(month) + "/" + std::to_string(day) + "/" + std::to_string(year);
        const std::string colour = colours[random() % std::size(colours)];
        AddRecord(d_, r,
                  {{ids_["Age"][2], std::string(age)},
                   {ids_["Born"][2], born},
                   {ids_["Colour"][2], colour}});
        // Maps each record's key back to its number, so that the walk can be compared with
        // SQLite's ids.
        ids[RecordKey(r)] = r;
        char iso[16];
        std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", year, month, day);
        sqlite3_bind_int(insert, 1, int(r));
        sqlite3_bind_double(insert, 2, half / 2.0);
        // SQLITE_TRANSIENT makes SQLite take its own copy, so the binding does not depend on this
        // loop's buffer.
        sqlite3_bind_text(insert, 3, iso, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(insert, 4, colour.c_str(), -1, SQLITE_TRANSIENT);
        ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
        // A statement that has been stepped must be reset before it can take new values for the
        // next row.
        sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);

    RelationInstance* all = nullptr;
    const Key allRecords = FieldKey(13);
    ASSERT_TRUE(OpenRelationInstance(d_, nullptr, allRecords.data(), 0, &all));
    // The command is given only the document, so the set of records to sort has to be its main
    // instance.
    d_->mainInstance = all;
    // The command opens the dialog itself, so the script is filled directly instead of through
    // Run, and the check for leftover steps follows by hand. Choosing item 1 of the value-list
    // pop-up picks Colours, which was listed at position 0.
    script_->steps = {Field("Age"), Hit(kMove),      Field("Born"), Hit(kDescending),
                      Hit(kMove),   Field("Colour"), Hit(kCustom),  Choose(kValueList, 1),
                      Hit(kMove),   Hit(kSort)};
    SortRecordsCommand(d_);
    EXPECT_TRUE(script_->steps.empty());
    EXPECT_TRUE(d_->sorted);

    std::vector<uint32_t> walked;
    ASSERT_TRUE(GotoRelatedRecord(all, 1));
    WalkPosition w;
    ASSERT_TRUE(BeginRelationWalk(all, 0, &w));
    // The walk begins on the first record, so that one is taken before the first step; a loop that
    // stepped first would lose it.
    do walked.push_back(ids[Current(all)]);
    while (StepRelationWalk(all, 1));
    EndRelationWalk(all);
    CloseRelationInstance(&all);
    // The instance has just been closed, so the document must not keep pointing to it.
    d_->mainInstance = nullptr;

    std::vector<uint32_t> expected;
    sqlite3_stmt* q = nullptr;
    // CASE turns the colours into list positions 1 to 3 and gives the unlisted ones 4. The plain
    // colour column then orders those as amber, cyan, plum, and the id settles full ties.
    ASSERT_EQ(sqlite3_prepare_v2(db,
                                 "SELECT id FROM r ORDER BY age, born DESC, CASE colour "
                                 "WHEN 'green' THEN 1 WHEN 'red' THEN 2 WHEN 'blue' THEN 3 "
                                 "ELSE 4 END, colour, id",
                                 -1, &q, nullptr),
              SQLITE_OK);
    while (sqlite3_step(q) == SQLITE_ROW) expected.push_back(uint32_t(sqlite3_column_int(q, 0)));
    // The statement goes first, since sqlite3_close refuses a connection that still has open
    // statements.
    sqlite3_finalize(q);
    sqlite3_close(db);
    // The sizes must agree before the comparison, because std::mismatch here reads as many
    // expected values as were walked.
    ASSERT_EQ(walked.size(), expected.size());
    const auto differ = std::mismatch(walked.begin(), walked.end(), expected.begin());
    // The message is evaluated only on failure, so the iterators are not dereferenced when both
    // have reached the end.
    EXPECT_TRUE(differ.first == walked.end())
        << "position " << (differ.first - walked.begin()) << ": record " << *differ.first
        << " but SQLite gives " << *differ.second;
}

std::string Hex(const uint8_t* bytes, size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    // High half first, then the low half: 0x2f becomes "2f".
    for (size_t i = 0; i < n; ++i) out += {digits[bytes[i] >> 4], digits[bytes[i] & 15]};
    return out;
}

// What the dialog stored, and the same order as a relationship's "SORT"
// flavour, decoded by Python's struct: flags, field, relationship and
// value-list keys and the language are what the dialog chose.
TEST_F(SortDialogTest, StoredEntriesAndFlavourDecodeToTheChoices) {
    const Key list = AddValueList("Colours", "green\rred\rblue");
    constexpr uint8_t kSelf = 20;
    // Colour is matched with Colour in the same file, a relationship of the file to itself, so its
    // fields include Name under "::Name".
    Relate(d_, kSelf, ids_["Colour"][2], ids_["Colour"][2]);
    ListObject(objects::kRelationship, FieldKey(kSelf), "Same colour", 0);
    const uint8_t language = d_->format.language;

    // Item 11 is the relationship pop-up. Its third item is the first relationship, after the
    // current file and a line. Ascending is hit again before the last Move because the custom
    // order was still chosen from Colour.
    script_->steps = {Field("Age"),   Hit(kMove),      Field("Born"), Hit(kDescending),
                      Hit(kMove),     Field("Colour"), Hit(kCustom),  Choose(kValueList, 1),
                      Hit(kMove),     Choose(11, 3),   Field("::Name"), Hit(kAscending),
                      Hit(kOverride), Hit(kMove),      Hit(kDone)};
    int16_t action = -1;
    ASSERT_TRUE(RunSortDialog(d_, d_->writableFile, kOrderKey.data(), kSortSpecify, &action));
    EXPECT_EQ(action, kSortChosen);

    // none is a single zero byte, a count of zero, and prints as "00". The table below keeps
    // references to these keys, so they need names that outlive it.
    const Key none{0}, self = FieldKey(kSelf);
    const struct {
        uint8_t flags;
        const char* field;
        const Key& relation;
        const Key& valueList;
        uint8_t language;
    } chosen[] = {
        {kSortAscending, "Age", none, none, 0},
        {kSortDescending, "Born", none, none, 0},
        {kSortByValueList, "Colour", none, list, 0},
        {kSortAscending | kSortOverride, "Name", self, none, language},
    };
    std::string lines;
    for (size_t i = 0; i < std::size(chosen); ++i) {
        const auto& c = chosen[i];
        const Key& field = ids_[c.field];
        char head[32];
        // Three kinds of line go to the script: C for a choice with its number, flags and keys, E
        // for a stored entry's bytes and F for the flavour's bytes. The numbers start at 1 to
        // match the stored entries.
        std::snprintf(head, sizeof head, "C %zu %02x ", i + 1, c.flags);
        lines += head + Hex(field.data(), field.size()) + " " +
                 Hex(c.relation.data(), c.relation.size()) + " " +
                 Hex(c.valueList.data(), c.valueList.size()) + " " + Hex(&c.language, 1) + "\n";
    }
    for (const auto& [number, bytes] : Stored())
        lines += "E " + std::to_string(number) + " " + Hex(bytes.data(), bytes.size()) + "\n";
    Handle flavour = nullptr;
    // On success the handle belongs to the test, which disposes of it once its bytes are in the
    // text.
    ASSERT_TRUE(SortLevelToHandle(d_->writableFile, kOrderKey.data(), false, &flavour));
    lines += "F " +
             Hex(reinterpret_cast<const uint8_t*>(*flavour), size_t(GetHandleSize(flavour))) + "\n";
    DisposeHandle(flavour);
    EXPECT_EQ(fieldtest::ReferenceVerdict("sort_entry_reference.py",
                                          [&](FILE* out) { std::fputs(lines.c_str(), out); }),
              "ok\n");

    // Field deletion finds an entry by its field and relationship.
    EXPECT_FALSE(ProcessKeyRange(d_->writableFile, none.data(), ids_["Name"].data(), true));
    EXPECT_TRUE(ProcessKeyRange(d_->writableFile, self.data(), ids_["Name"].data(), true));
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Age", "Born", "Colour"}));
}

}  // namespace sortdialogtest
