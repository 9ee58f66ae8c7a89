// The Sort dialog driven by scripted item hits: building an order in the
// two lists, the checks of new fields and of stored orders, what each
// ending button leaves behind, and script steps without the dialog.
#include "app/records/sort_dialog.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "app/records/found_sets.h"
#include "app/records/sort_orders.h"
#include "app/records/work_slot.h"
#include "app/scripts/script_state.h"
#include "app/shell/dialogs.h"
#include "app/shell/responder.h"
#include "field_catalog_support.h"
#include "record_set_support.h"

namespace sortdialogtest {

using namespace recordsettest;
using fieldtest::Text;

// Item numbers of dialogs 5021 and 5022.
enum : int16_t {
    kSort = 1,
    // One item with two roles: under kSortSpecify it is the OK that checks the order before
    // closing, under kSortRecords the Done that closes without that check.
    kDone = 2,
    // The same button moves a field into the order or clears the selected entry, depending on
    // which list was hit last; its title changes with it.
    kMove = 3,
    kUnsort = 4,
    kClearAll = 5,
    kFields = 6,
    kOrder = 7,
    kAscending = 8,
    kDescending = 9,
    kCustom = 10,
    kSummaries = 14,
    kValueList = 15,
    kOverride = 16,
    kLanguage = 17,
    kCancel = 23,
};

// The one key at which these tests store, edit and read back an order, in the document's writable
// file.
const Key kOrderKey = FieldKey(10);

// One scripted hit: acts on the running dialog and names the item hit.
using Step = std::function<int16_t(SortDialogState&)>;

// Answers the dialog's hits from the script and passes alerts on to the
// fixture's responder.
class SortScript final : public shell::Responder {
  public:
    // Keeps a reference, so the wrapped responder must outlive the script. Alerts and progress go
    // through to it, which is why tests can still call ExpectAlert() and shown() on the fixture's
    // responder while a script is installed.
    explicit SortScript(shell::Responder& alerts) : alerts_(alerts) {}
    std::deque<Step> steps;
    int16_t Answer(const shell::AlertRequest& alert) override { return alerts_.Answer(alert); }
    bool Stop(const shell::ProgressRequest& progress) override { return alerts_.Stop(progress); }
    // Plays one step per hit the dialog asks for. When the script has run dry, or no Sort dialog
    // is running, the test fails and Cancel is answered, since there is no step left to name an
    // item.
    int16_t ItemHit(shell::Dialog& dialog) override {
        SortDialogState* s = RunningSortDialogForTest();
        if (steps.empty() || !s) {
            ADD_FAILURE() << "unscripted hit in dialog " << dialog.id;
            return kCancel;
        }
        // Taken off the queue before it runs, so that after the last step the queue is empty and
        // Run() can tell a finished script from one cut short.
        Step step = std::move(steps.front());
        steps.pop_front();
        // The step runs before the item is looked up, so the test below sees what the step itself
        // changed. A step may therefore enable an item and then hit it, as the summary test does
        // with Sort.
        const int16_t item = step(*s);
        const shell::DialogItem* hit = dialog.Item(item);
        EXPECT_TRUE(hit && hit->visible && hit->enabled) << "item " << item << " cannot be hit";
        return item;
    }

  private:
    shell::Responder& alerts_;
};

// Reads rows from 0 until ListRowText() refuses one, so an empty list gives an empty vector.
std::vector<std::string> Shown(ListHandle list) {
    std::vector<std::string> out;
    uint8_t text[256];
    for (int32_t r = 0; ListRowText(list, r, text); ++r) out.push_back(Text(text));
    return out;
}

// Selects the row that shows the name.
bool Pick(ListHandle list, const std::string& name) {
    uint8_t text[256];
    for (int32_t r = 0; ListRowText(list, r, text); ++r)
        if (Text(text) == name) {
            // The answer reads the selection back instead of assuming that the row took it. The
            // steps ignore the answer, so a row that refuses selection does not fail the test
            // here.
            SelectListRow(list, r, 1);
            return GetListSelection(list, &r);
        }
    // A missing name marks the test as failed but does not stop it: the calling step still returns
    // its item and the script plays on.
    ADD_FAILURE() << name << " is not listed";
    return false;
}

Step Hit(int16_t item) {
    return [item](SortDialogState&) { return item; };
}
// Selects the row while the hit is being answered, so the dialog finds the new selection when it
// handles kFields. The name is captured by value because the step runs long after the caller's
// argument is gone.
Step Field(const std::string& name) {
    return [name](SortDialogState& s) {
        Pick(s.fieldList, name);
        return kFields;
    };
}
// The counterpart for the order list. Selecting an entry takes the dialog out of move mode, so the
// next kMove clears that entry, and hits on the order items change it in place.
Step Entry(const std::string& name) {
    return [name](SortDialogState& s) {
        Pick(s.orderList, name);
        return kOrder;
    };
}
// Looks at the dialog, then hits the item.
Step Check(int16_t item, std::function<void(SortDialogState&)> look) {
    // The look comes before the dialog handles this item, so it sees the state left by the
    // previous hit. To examine what a move did, put the Check on the step after the move.
    return [item, look](SortDialogState& s) {
        look(s);
        return item;
    };
}

// Runs the dialog on a file with eight fields. Tests count on the creation order as list rows:
// Name 0, Age 1, Born 2, Total 3, Count 4, Photo 5, Setting 6, Colour 7. A field inserted among
// them shifts the row numbers used below; one added at the end does not.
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
            // The definition is read, given its type and written back whole, so the other settings
            // made by NewField() survive.
            FD_GetFieldDefinition(SlotEntry(d_->writableFile).handle, id, &def);
            def.type = f.type;
            FD_PutFieldDefinition(SlotEntry(d_->writableFile).handle, id, &def);
            // The first byte of an id counts the bytes after it, hence the + 1: an id {2, 1, 9} is
            // copied as three bytes.
            ids_[f.name] = Key(id, id + id[0] + 1);
        }
        script_ = std::make_unique<SortScript>(responder);
        shell::SetResponder(script_.get());
    }
    void TearDown() override {
        // The shell must let go of the script before the fixture destroys it, and the base class's
        // teardown should meet its own responder again.
        shell::SetResponder(&responder);
        // ScriptStepsWithoutTheDialog leaves the current script running with a step set; without
        // the reset the next test would start inside that step.
        ResetScriptStateForTest();
        RecordSetTest::TearDown();
    }

    // Plays the steps through one run of the dialog and passes on its result and action. Steps
    // left over fail the test: the dialog ended sooner than the script expected, or never asked
    // for a hit.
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
        // No level at the key reads as an empty order, so a caller cannot tell the two apart.
        if (!SlotFindLevel(d_->writableFile, kOrderKey.data(), level.slot)) return out;
        uint8_t key[kReturnedKeyRoom + 1] = {};
        std::array<uint8_t, kSortEntryBytes> bytes{};
        uint16_t length = 0;
        while (SlotNextSized(level.slot, key, bytes, &length)) {
            // An entry's key has three bytes after its count, the last two being the number with
            // the high byte first: {3, 2, 0, 2} is entry 2.
            EXPECT_EQ(key[0], 3);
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
            // Entries are stored shortened, often to 15 bytes, but ReadSortEntry() takes the full
            // size, so the rest is padded with zeros.
            std::array<uint8_t, kSortEntryBytes> b{};
            std::copy(bytes.begin(), bytes.end(), b.begin());
            const SortEntry e = ReadSortEntry(b);
            // An entry whose field is not in ids_ adds no name, so the result can be shorter than
            // Stored().
            for (const auto& [name, id] : ids_)
                if (Key(e.fieldKey.begin(), e.fieldKey.begin() + e.fieldKey[0] + 1) == id)
                    names.push_back(name);
        }
        return names;
    }
    // Stores entries (field name, flags) as the order at K10.
    void StoreOrder(const std::vector<std::pair<std::string, uint8_t>>& entries) {
        WorkSlot level;
        // Tests store one order after another at this key and count on each starting empty;
        // entries left from a longer order would otherwise follow the new ones.
        SlotCreateLevel(d_->writableFile, kOrderKey.data(), level.slot);
        uint16_t n = 0;
        for (const auto& [name, flags] : entries) {
            SortEntry e;
            e.flags = flags;
            // Use only names that SetUp() defined: for an unknown one, ids_[name] would add an
            // empty id and the entry would be stored without a field.
            std::copy(ids_[name].begin(), ids_[name].end(), e.fieldKey.begin());
            // The value list key makes the entry longer. Its count sits at byte 14, so the stored
            // length is 15 plus that count: 17 with this key, 15 without one.
            if (flags & kSortByValueList) e.valueListKey = {2, 1, 9};
            std::array<uint8_t, kSortEntryBytes> bytes{};
            const size_t length = WriteSortEntry(e, bytes);
            SlotPutSized(level.slot, SortEntryKey(++n).data(),
                         std::span<const uint8_t>(bytes.data(), length));
        }
    }
    static Step Add(const std::string& name) { return Field(name); }

    DocumentRecord* d_ = nullptr;
    std::map<std::string, Key> ids_;
    std::unique_ptr<SortScript> script_;
};

// The same button on the same empty order gives two answers: sorting records reports nothing to
// do, while specifying an order reports that the records are to be unsorted.
TEST_F(SortDialogTest, EmptyOrderDisablesSortAndOkInSpecifySortUnsorts) {
    int16_t action = -1;
    EXPECT_TRUE(Run(kSortRecords,
                    {Check(kDone,
                           [](SortDialogState& s) {
                               EXPECT_FALSE(IsItemEnabled(kSort));
                               EXPECT_FALSE(IsItemEnabled(kClearAll));
                               EXPECT_FALSE(IsItemEnabled(kMove)) << "nothing selected";
                               EXPECT_TRUE(SortOrderIsEmpty(s));
                               EXPECT_EQ(s.dialog->id, 5022);
                               EXPECT_FALSE(s.dialog->Item(kCancel)->visible);
                           })},
                    &action));
    EXPECT_EQ(action, kSortNothing);
    EXPECT_TRUE(Run(kSortSpecify,
                    {Check(kDone,
                           [](SortDialogState& s) {
                               EXPECT_EQ(s.dialog->id, 5021);
                               EXPECT_FALSE(s.dialog->Item(kSort)->visible);
                               EXPECT_FALSE(s.dialog->Item(kUnsort)->visible);
                           })},
                    &action));
    EXPECT_EQ(action, kUnsortChosen);
    // Cancel leaves the stored order as it was.
    StoreOrder({{"Name", kSortAscending}});
    // Clear All empties only the dialog's work copy, so after Cancel the stored entry must still
    // be there.
    EXPECT_FALSE(Run(kSortSpecify, {Hit(kClearAll), Hit(kCancel)}, &action));
    EXPECT_EQ(StoredNames(), std::vector<std::string>{"Name"});
}

// Total is picked twice because its row cannot be chosen until the Summaries box is checked. It
// joins first, yet Name and Age are placed before it; Count is then refused as a second summary.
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
                 // Seen before the move of Count is handled, so this is the order the refusal has
                 // to leave unchanged.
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
    EXPECT_EQ(stored[0].first, 1);
    EXPECT_EQ(stored[2].first, 3);
    // Byte 1 of a stored entry holds its flags.
    EXPECT_EQ(stored[0].second[1], kSortDescending);
    EXPECT_EQ(stored[2].second[1], kSortAscending | kSortSkip);
    // Two leading bytes, six for the field key from byte 2, six for the relationship key from byte
    // 8 and the value list count at byte 14 make 15.
    EXPECT_EQ(stored[2].second.size(), 15u) << "stored at its exact length";
}

TEST_F(SortDialogTest, OnlySummariesStopSortAndOkButNotDone) {
    StoreOrder({{"Total", kSortAscending | kSortSkip}});
    // The stored order itself is refused when the dialog opens (4053), and
    // again by Sort; Done closes without the check.
    for (int i = 0; i < 2; ++i) responder.ExpectAlert(9999, 1);
    int16_t action = -1;
    EXPECT_TRUE(Run(kSortRecords,
                    {Check(kSort,
                           [](SortDialogState& s) {
                               EXPECT_FALSE(s.orderValid);
                               EXPECT_TRUE(GetCheckBox(kSummaries));
                               // Sort stays enabled only for a valid order:
                               // make it valid for the hit to reach the check.
                               s.orderValid = true;
                               // Setting orderValid alone would not do: ItemHit() looks at the
                               // item after this step and fails the test if Sort is still
                               // disabled.
                               SetItemEnabled(kSort, true);
                           }),
                     Hit(kDone)},
                    &action));
    EXPECT_EQ(action, kSortNothing);
    for (const auto& alert : responder.shown())
        EXPECT_EQ(alert.text, "You must include at least one non-summary field when sorting.");
    responder.ExpectAlert(9999, 1);
    responder.ExpectAlert(9999, 1);
    // OK is refused here and the dialog stays open, so the script needs Cancel to end it.
    EXPECT_FALSE(Run(kSortSpecify, {Hit(kDone), Hit(kCancel)}, &action));
    // Two alerts from the first run and two from this one: one at opening and one at the button
    // each time.
    EXPECT_EQ(responder.shown().size(), 4u);
}

TEST_F(SortDialogTest, UncheckingSummariesRemovesTheirEntries) {
    StoreOrder({{"Total", kSortAscending | kSortSkip}, {"Name", kSortAscending}});
    int16_t action = -1;
    ASSERT_TRUE(
        Run(kSortSpecify,
            {Check(kSummaries,
                   [](SortDialogState& s) {
                       // Stored as Total, Name but shown the other way round: loading already puts
                       // the summary last. The box is checked because the order holds a summary,
                       // so this hit unchecks it.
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

// Each order is checked twice, with alerts and without, and must get the same answer. The flags
// are read after both passes, so the corrections of the first must also survive the second.
TEST_F(SortDialogTest, StoredOrdersAreCheckedAndCorrectedInPlace) {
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
        // Settles the expected alert before the quiet pass, so that it is credited to the
        // reporting one.
        responder.VerifyDone();
        EXPECT_EQ(CheckSortOrderEntries(d_, level.slot, false), c.usable) << "quiet";
        // Refused orders and the empty one list no flags, and what they look like afterwards is
        // left untested.
        if (c.flagsAfter.empty()) continue;
        const auto stored = Stored();
        ASSERT_EQ(stored.size(), c.flagsAfter.size());
        for (size_t i = 0; i < stored.size(); ++i) {
            EXPECT_EQ(stored[i].second[1], c.flagsAfter[i]) << i;
            // The stored length must agree with the value list count at byte 14, also for the
            // entry whose custom order was taken away.
            EXPECT_EQ(stored[i].second.size(), 15u + stored[i].second[14]);
        }
    }
    // An entry through a relationship that is not there is unusable too.
    WorkSlot level;
    SlotCreateLevel(d_->writableFile, kOrderKey.data(), level.slot);
    SortEntry e;
    e.flags = kSortAscending;
    std::copy(ids_["Name"].begin(), ids_["Name"].end(), e.fieldKey.begin());
    // The field itself is sortable and SetUp() defines no relationships, so only this key can make
    // the entry unusable.
    e.relationKey = {2, 1, 77};
    std::array<uint8_t, kSortEntryBytes> bytes{};
    SlotPutSized(level.slot, SortEntryKey(1).data(),
                 std::span<const uint8_t>(bytes.data(), WriteSortEntry(e, bytes)));
    EXPECT_FALSE(CheckSortOrderEntries(d_, level.slot, false));
}

TEST_F(SortDialogTest, NewFieldsAreCheckedBeforeTheyJoin) {
    // A field the password may not see.
    uint8_t hiddenId[kFieldIdRoom];
    // Created after the eight fields of SetUp(), so their rows stay put. It is not in ids_, which
    // is why its key is kept separately.
    fieldtest::NewField(d_, "Hidden", kFieldData, kFieldText, hiddenId);
    FieldDefSummary def{};
    FD_GetFieldDefinition(SlotEntry(d_->writableFile).handle, hiddenId, &def);
    def.access = 0;
    FD_PutFieldDefinition(SlotEntry(d_->writableFile).handle, hiddenId, &def);
    const Key hidden(hiddenId, hiddenId + hiddenId[0] + 1);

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
                  EXPECT_FALSE(GetListRowFlag(s.fieldList, 0, shell::kRowNotSelectable));
                  // Name joins the order first, so that the first case below meets it as a
                  // duplicate.
                  Pick(s.fieldList, "Name");
              }),
        Hit(kMove)};
    for (const auto& c : cases) {
        if (c.message) responder.ExpectAlert(9999, 1);
        steps.push_back(Field("Age"));
        // The list would not let most of these fields be chosen. So Age is selected to make Move
        // available, and its key is swapped just before the move is handled, which takes the
        // case's field straight to the check. Capturing c by reference works because cases
        // outlives Run().
        steps.push_back(Check(kMove, [&c](SortDialogState& s) {
            // Emptied first so that no bytes of Age's key remain behind a shorter one.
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
    // Alerts and cases line up by index only because the one case without a message comes last;
    // add new cases with a message before it.
    for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(texts[i], cases[i].message);
    EXPECT_EQ(StoredNames(), std::vector<std::string>{"Name"});
}

// The override is switched on before Name is moved, so the new entry carries it. Selecting the
// entry later brings it back into the check box, and the Descending and Override hits then change
// the entry without another move.
TEST_F(SortDialogTest, OrderAndLanguageOfTheSelectedEntry) {
    int16_t action = -1;
    ASSERT_TRUE(Run(kSortSpecify,
                    {Field("Name"),
                     Check(kOverride,
                           [](SortDialogState&) {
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
                               EXPECT_TRUE(GetCheckBox(kOverride)) << "the entry's flag";
                               // Still ascending, because the look precedes the handling of the
                               // Descending hit.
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
    EXPECT_EQ(stored[0].second[0], 0);
    EXPECT_EQ(stored[1].second[1], kSortAscending);
}

// Removes the middle entry, so that Born, moved in as entry 3, has to be saved as entry 2 with no
// gap in the numbers.
TEST_F(SortDialogTest, ClearOfTheSecondOfThreeLeavesEntriesOneAndTwo) {
    int16_t action = -1;
    ASSERT_TRUE(
        Run(kSortSpecify,
            {Field("Name"), Hit(kMove), Field("Age"), Hit(kMove), Field("Born"), Hit(kMove),
             Entry("Age"),
             Check(kMove,
                   [](SortDialogState&) {
                       uint8_t text[256];
                       GetItemText(kMove, text);
                       EXPECT_EQ(Text(text), "&Clear");
                   }),
             Check(kDone,
                   [](SortDialogState& s) {
                       uint8_t text[256];
                       GetItemText(kMove, text);
                       EXPECT_EQ(Text(text), "\xC8 &Move \xC8") << "Macintosh set";
                       EXPECT_EQ(Shown(s.orderList), (std::vector<std::string>{"Name", "Born"}));
                   })},
            &action));
    const auto stored = Stored();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].first, 1);
    EXPECT_EQ(stored[1].first, 2);
    EXPECT_EQ(StoredNames(), (std::vector<std::string>{"Name", "Born"}));
}

// The scripts are empty, so a dialog that opened and asked for a hit would fail the test in
// ItemHit(). The result must come from the step code alone; 17 is neither Sort nor Unsort and
// gives false with nothing to do.
TEST_F(SortDialogTest, ScriptStepsWithoutTheDialog) {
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
        // Set anew for each case, so an action left over from the case before cannot pass for this
        // one's.
        int16_t action = -1;
        EXPECT_EQ(Run(kSortRecords, {}, &action), c.result);
        EXPECT_EQ(action, c.action);
    }
}

}  // namespace sortdialogtest
