// Replace Contents: the current contents, serial numbers (checked against
// serial_reference.py), calculated results, the dialog's texts and rules,
// the stored options and the serial request on the host.
#include "app/records/replace_contents.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "app/records/calc_services.h"
#include "app/records/calculation_records.h"
#include "app/records/field_records.h"
#include "app/records/related_sets.h"
#include "app/records/serial_numbers.h"
#include "app/slots/host_call.h"
#include "app/slots/typed_slots.h"
#include "app/support/errors.h"
#include "edit_support.h"
#include "reference_script.h"

namespace {

using namespace edittest;
namespace opt = replace_options;

// SetUp gives this field the serial option. Fields without it, such as kName, are refused with
// kReplaceNotPossible when serial numbers are asked for.
constexpr uint8_t kSerial = 7;
constexpr uint16_t kSerialOption = 0x2;
const Key kAll = {2, 1, 13};

// A test's closure usually captures its locals by reference, so it must be replaced or cleared
// before another dialog opens once those locals are gone.
std::function<bool(ReplaceDialogModel*)> g_dialog;
// The return value stands for the button: true accepts the dialog, false cancels it. With no
// closure set, the dialog is accepted exactly as it was set up.
bool Drive(ReplaceDialogModel* m) {
    return g_dialog ? g_dialog(m) : true;
}

// Reads a text whose first byte is its length: {3, 'A', '-', '7'} gives "A-7". No terminator is
// needed or looked for.
std::string Str(const uint8_t* p) {
    return std::string(p + 1, p + 1 + p[0]);
}

// A calculation whose result is the record's number text with a prefix.
class PrefixCalc final : public CalcServices {
  public:
    // The code handle's bytes serve as the prefix, so code "r" on record 4 gives "r4". Only one
    // byte of the record key is used, which suits the small record numbers here. The result goes
    // into a new handle that this class does not free.
    void EvaluateCalculation(DocumentRecord*, Handle code, RelationInstance* record,
                             Handle* value) override {
        std::string prefix(*code, *code + GetHandleSize(code));
        std::string text = prefix + std::to_string(record->recordKey[2]);
        *value = NewHandle(uint32_t(text.size()));
        // A Handle points to the pointer to its block, so it takes two dereferences from the
        // Handle* to reach the bytes. The text is stored without a terminator; the handle's size
        // gives its length.
        std::memcpy(**value, text.data(), text.size());
    }
};

// Each test starts with records 1 to 5 named "n1" to "n5", so an expected value shows which record
// it was copied from.
class ReplaceTest : public EditTest {
  protected:
    void SetUp() override {
        EditTest::SetUp();
        // The field gets its definition here and its increment of 1 on the next line; the tests
        // rely on a first next value of "1".
        Define(d_, kSerial, kFieldData, kFieldText, false, kSerialOption);
        SetEntryIncrement(d_, kSerial, 1);
        for (uint32_t r = 1; r <= 5; ++r) AddRecord(d_, r, {{kName, "n" + std::to_string(r)}});
        // The counter is set by hand to agree with the five records just added.
        SetRecordCounter(d_, 5);
        SetReplaceDialogDriver(Drive);
        // The fields that the tests replace need a name record of their own.
        for (uint8_t f : {kName, kPicture, kSerial}) NameField(d_, f, "F" + std::to_string(f));
    }
    static void NameField(DocumentRecord* d, uint8_t field, const std::string& name) {
        const KeyPath path = FieldRecordPath(FieldKey(field).data(), kFieldNameKind);
        // The first byte holds the length and the rest starts as zero, so a name may have at most
        // 255 characters.
        uint8_t text[256] = {uint8_t(name.size())};
        std::memcpy(text + 1, name.data(), name.size());
        SlotPut(d->databaseFile, path.data(), text);
    }
    void TearDown() override {
        // Dropped first, because the closure may still refer to locals of the test that has just
        // ended.
        g_dialog = nullptr;
        SetReplaceDialogDriver(nullptr);
        EditTest::TearDown();
    }
    static void SetEntryIncrement(DocumentRecord* d, uint8_t field, int16_t increment) {
        // Only the increment is named; the record's other members take their default values.
        const KeyPath path = FieldRecordPath(FieldKey(field).data(), kFieldAutoEnterKind);
        SlotPutRecord18(d->databaseFile, path.data(), AutoEnterRecord{.increment = increment});
    }
    static std::string NextSerial(DocumentRecord* d, uint8_t field) {
        uint8_t text[256];
        GetFieldRecord12(d, FieldKey(field).data(), text);
        return Str(text);
    }
    // Replace from the menu on all records with the dialog set by `set`.
    int16_t Run(DocumentRecord* d, uint8_t field, std::function<void(ReplaceDialogModel*)> set,
                uint32_t current = 1) {
        // The closure takes `set` by value, because g_dialog keeps it after Run has returned and
        // its parameter is gone.
        g_dialog = [set](ReplaceDialogModel* m) {
            if (set) set(m);
            return true;
        };
        // The current record matters: its contents are what a replace with current contents copies
        // to the others.
        RelationInstance* r = Open(d, current, kAll);
        FieldRefRecord ref = Ref(d, field);
        // A null step means the command came from the menu, so the dialog is shown and the driver
        // answers it.
        const int16_t code = ReplaceContents(r, &ref, nullptr);
        CloseRelationInstance(&r);
        return code;
    }
    std::vector<std::string> Values(DocumentRecord* d, uint8_t field, uint32_t n = 5) {
        std::vector<std::string> v;
        for (uint32_t r = 1; r <= n; ++r) v.push_back(Stored(d, r, field));
        return v;
    }
};

TEST_F(ReplaceTest, CurrentContentsGoIntoEveryRecord) {
    // Record 3 is current, so "n3" is copied to all five records, record 3 included.
    EXPECT_EQ(Run(d_, kName, nullptr, 3), 0);
    EXPECT_EQ(Values(d_, kName), std::vector<std::string>(5, "n3"));
}

TEST_F(ReplaceTest, EmptyContainerIsReplacedIntoEveryRecord) {
    for (uint32_t r = 1; r <= 5; ++r)
        SlotPut(d_->workingFile, Join({FieldKey(5), RecordKey(r), FieldKey(kPicture)}).data(),
                std::array<uint8_t, 3>{2, 0, 1}.data());
    std::string shown;
    EXPECT_EQ(Run(
                  d_, kPicture,
                  [&](ReplaceDialogModel* m) {
                      shown = m->params[1];
                      // This runs while the dialog is up, so record 2's reference vanishes between
                      // the making of the question's text and the replacing.
                      SlotDelete(d_->workingFile,
                                 Join({FieldKey(5), RecordKey(2), FieldKey(kPicture)}).data());
                  },
                  2),
              0);
    // The value was read before the dialog: record 2 still held its reference.
    EXPECT_EQ(shown, "this container data");
    // Run left its closure behind, and the part below opens its own instance on record 1 rather
    // than going through Run.
    g_dialog = nullptr;
    SlotDelete(d_->workingFile, Join({FieldKey(5), RecordKey(1), FieldKey(kPicture)}).data());
    RelationInstance* r = Open(d_, 1, kAll);
    FieldRefRecord ref = Ref(d_, kPicture);
    std::string question;
    g_dialog = [&](ReplaceDialogModel* m) {
        question = m->params[1];
        return true;
    };
    EXPECT_EQ(ReplaceContents(r, &ref, nullptr), 0);
    CloseRelationInstance(&r);
    EXPECT_EQ(question, "nothing");
    // An empty source is still written: records that held a reference must lose it and not be
    // skipped.
    for (uint32_t n = 1; n <= 5; ++n) EXPECT_EQ(Stored(d_, n, kPicture), "<none>") << n;
}

TEST_F(ReplaceTest, SerialNumbersMatchTheReference) {
    // The first record takes the initial value as it is and each later one adds the increment.
    // "INV-0099-A" by 7 runs 0099, 0106, 0113, 0120, 0127 between its fixed ends; "A9Z" widens to
    // "A10Z"; "INV-4294967294" passes the 32-bit limit at its third record.
    struct Case {
        std::string initial;
        int32_t increment;
    } const cases[] = {{"INV-0099-A", 7},      {"A9Z", 1},
                       {"0005", 32767},        {"x", 3},
                       {"12/99", 250},         {"INV-4294967294", 1},
                       {"9780306406157", 1000}};
    std::ostringstream input;
    // One line for each case: initial value, tab, increment, tab, and the number of values wanted,
    // which is the number of records.
    for (const Case& c : cases) input << c.initial << '\t' << c.increment << "\t5\n";
    const auto lines =
        ReferenceLines(QX_TEST_SCRIPTS "/serial_reference.py", input.str(), std::size(cases));
    for (size_t i = 0; i < lines.size(); ++i) {
        const Case& c = cases[i];
        const std::vector<std::string>& expected = lines[i];
        // The cases share one field and leave their next value behind, so each sets its own
        // initial value and increment.
        EXPECT_EQ(Run(d_, kSerial,
                      [&](ReplaceDialogModel* m) {
                          m->mode = kReplaceSerial;
                          m->initialValue = c.initial;
                          m->increment = c.increment;
                          m->updateSerial = true;
                      }),
                  0);
        EXPECT_EQ(Values(d_, kSerial), expected) << c.initial;
        // With the update box checked the field's next value follows the last record.
        uint8_t last[256] = {uint8_t(expected.back().size())};
        std::memcpy(last + 1, expected.back().data(), expected.back().size());
        // One more step from the last record: "INV-0099-A" by 7 ends at "INV-0127-A", so the field
        // must go on with "INV-0134-A".
        IncrementSerialNumber(last, c.increment);
        EXPECT_EQ(NextSerial(d_, kSerial), Str(last)) << c.initial;
    }
}

TEST_F(ReplaceTest, UpdateBoxClearedLeavesTheFieldsNextValue) {
    EXPECT_EQ(Run(d_, kSerial,
                  [](ReplaceDialogModel* m) {
                      m->mode = kReplaceSerial;
                      m->initialValue = "40";
                      m->updateSerial = false;
                  }),
              0);
    EXPECT_EQ(Values(d_, kSerial), (std::vector<std::string>{"40", "41", "42", "43", "44"}));
    // With the box checked this would be "45", the value after the last record's "44".
    EXPECT_EQ(NextSerial(d_, kSerial), "1");
}

TEST_F(ReplaceTest, KindsThatCannotBeDoneGive406) {
    // Serial numbers into a field without the serial option; a calculated
    // result without a calculation; a step without dialog and options. Each
    // is told in the general alert with its number.
    for (int i = 0; i < 3; ++i) responder.ExpectAlert(9999, 1);
    // The driver writes the mode straight into the model, past the radio button that is disabled
    // for this field, so ReplaceContents itself has to refuse.
    EXPECT_EQ(Run(d_, kName, [](ReplaceDialogModel* m) { m->mode = kReplaceSerial; }),
              kReplaceNotPossible);
    EXPECT_EQ(Run(d_, kName, [](ReplaceDialogModel* m) { m->mode = kReplaceCalculated; }),
              kReplaceNotPossible);
    RelationInstance* r = Open(d_, 1, kAll);
    FieldRefRecord ref = Ref(d_, kName);
    const ReplaceStep step{nullptr, false};
    EXPECT_EQ(ReplaceContents(r, &ref, &step), kReplaceNotPossible);
    g_dialog = [](ReplaceDialogModel*) { return false; };
    // Cancelling shows no alert: the three expected above are used up by the three refusals.
    EXPECT_EQ(ReplaceContents(r, &ref, nullptr), kReplaceCancelled);
    CloseRelationInstance(&r);
    // Record 1 was current, so a replace that went ahead in spite of its code would have left "n1"
    // here.
    EXPECT_EQ(Values(d_, kName)[1], "n2");
}

// A script step's options as stored: big-endian, the calculation after them.
Handle StoredOptions(uint8_t mode, uint8_t entryOptions, int32_t increment,
                     const std::string& initial, const std::string& code) {
    // The stored length covers the calculation's head as well as its code, and is 0 when there is
    // no calculation.
    const size_t flatSize = code.empty() ? 0 : kFlatCalculationHead + code.size();
    // The block is cleared, so whatever is not set below, the update box's byte among it, reads as
    // 0.
    Handle h = NewHandleClear(uint32_t(opt::kFixedSize + flatSize));
    auto* o = reinterpret_cast<uint8_t*>(*h);
    o[opt::kSpare] = 9;
    o[opt::kMode] = mode;
    o[opt::kEntryOptions] = entryOptions;
    auto big = [](uint8_t* p, uint32_t v) {
        // Takes the highest byte first by shifting 24, 16, 8 and 0 bits, so 0x01020304 is stored
        // as 01 02 03 04 whatever the machine's own byte order.
        for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (24 - 8 * i));
    };
    big(o + opt::kIncrement, uint32_t(increment));
    big(o + opt::kCalcLength, uint32_t(flatSize));
    o[opt::kInitialValue] = uint8_t(initial.size());
    std::memcpy(o + opt::kInitialValue + 1, initial.data(), initial.size());
    if (!code.empty()) {
        // The flat calculation starts with its result type; the code's length is at byte 2,
        // big-endian, and the code follows the head.
        uint8_t* f = o + opt::kCalculation;
        f[0] = kFieldText;
        big(f + 2, uint32_t(code.size()));
        std::memcpy(f + kFlatCalculationHead, code.data(), code.size());
    }
    // The caller owns the handle and must dispose of it.
    return h;
}

TEST_F(ReplaceTest, ScriptStepsWithoutDialogUseTheirStoredOptions) {
    // The order counts. "entry options" ignores the stored "B-5" and 10 and takes the field's own
    // values, which still start at "1" because the custom serials before it ran with the update
    // byte clear.
    struct Case {
        const char* name;
        uint8_t field, mode, entryOptions;
        int32_t increment;
        std::string initial, code;
        std::vector<std::string> values;
    } const cases[] = {
        {"custom serials",
         kSerial,
         kReplaceSerial,
         0,
         10,
         "B-5",
         "",
         {"B-5", "B-15", "B-25", "B-35", "B-45"}},
        {"entry options", kSerial, kReplaceSerial, 1, 10, "B-5", "", {"1", "2", "3", "4", "5"}},
        {"calculated", kName, kReplaceCalculated, 0, 1, "", "r", {"r1", "r2", "r3", "r4", "r5"}},
    };
    PrefixCalc calc;
    // The services are global and `calc` is a local, so the earlier ones must be put back before
    // the test ends.
    CalcServices* old = InstallCalcServices(&calc);
    for (const Case& c : cases) {
        // The increment is big-endian here, so its low byte is at kIncrement + 3. An increment of
        // 10 turned round in place would move away from there, which the last check of the loop
        // would notice.
        Handle options = StoredOptions(c.mode, c.entryOptions, c.increment, c.initial, c.code);
        RelationInstance* r = Open(d_, 1, kAll);
        FieldRefRecord ref = Ref(d_, c.field);
        const ReplaceStep step{options, false};
        EXPECT_EQ(ReplaceContents(r, &ref, &step), 0) << c.name;
        CloseRelationInstance(&r);
        EXPECT_EQ(Values(d_, c.field), c.values) << c.name;
        // The step's own options stay as stored.
        EXPECT_EQ(reinterpret_cast<uint8_t*>(*options)[opt::kIncrement + 3], uint8_t(c.increment))
            << c.name;
        DisposeHandle(options);
    }
    InstallCalcServices(old);
}

TEST_F(ReplaceTest, SwapHandleLongTurnsBothWords) {
    // All four bytes of the increment differ, so any wrong order shows. The code "ab" gives the
    // second word a value other than 0.
    Handle h = StoredOptions(kReplaceSerial, 0, 0x01020304, "", "ab");
    SwapHandleLong(h);
    auto* o = reinterpret_cast<uint8_t*>(*h);
    int32_t increment = 0, length = 0;
    // Copied rather than read through an int32_t pointer, which would need the offset to be
    // aligned.
    std::memcpy(&increment, o + opt::kIncrement, 4);
    std::memcpy(&length, o + opt::kCalcLength, 4);
    EXPECT_EQ(increment, 0x01020304);
    EXPECT_EQ(length, int32_t(kFlatCalculationHead + 2));
    DisposeHandle(h);
}

TEST_F(ReplaceTest, PortalRowReplacesTheMastersRelatedRecordsOnly) {
    // Lines 1, 2 and 4 belong to master record 2 (name "n2"); line 3 to n3.
    DocumentRecord* lines = File("L.QZ3");
    DefineFields(lines);
    RelateFiles(d_, kSelf, lines, 0);
    // These go into the match field. The names are "a" to "d" by record number, so each value
    // tells which line it came from.
    const char* matches[] = {"n2", "n2", "n3", "n2"};
    for (uint32_t r = 1; r <= 4; ++r)
        AddRecord(lines, r, {{kMatch, matches[r - 1]}, {kName, std::string(1, char('a' + r - 1))}});
    SetRecordCounter(lines, 4);
    PrefixCalc calc;
    CalcServices* old = InstallCalcServices(&calc);
    struct Case {
        const char* name;
        Handle options;  // a step without dialog; none: the menu with the dialog
        std::vector<std::string> values;
    } const cases[] = {
        {"current contents", nullptr, {"b", "b", "c", "b"}},
        {"calculated", StoredOptions(kReplaceCalculated, 0, 1, "", "r"), {"r1", "r2", "c", "r4"}},
    };
    for (const Case& c : cases) {
        // Puts the names back, since the case before has overwritten them. The match values are
        // not given again and the relation must still hold.
        for (uint32_t r = 1; r <= 4; ++r)
            AddRecord(lines, r, {{kName, std::string(1, char('a' + r - 1))}});
        std::string count;
        g_dialog = [&](ReplaceDialogModel* m) {
            count = m->params[2];
            return true;
        };
        // The active field: the related name in the portal's second row.
        RelationInstance* master = Open(d_, 2, kAll);
        RelationInstance* row = nullptr;
        ASSERT_EQ(OpenRelationByName(master, FieldKey(kSelf).data(), 2, &row), 0);
        // The reference names the field and the relation, which sets it apart from the master
        // file's own kName.
        FieldRefRecord ref = Ref(d_, kName, kSelf);
        const ReplaceStep step{c.options, false};
        EXPECT_EQ(ReplaceContents(row, &ref, c.options ? &step : nullptr), 0) << c.name;
        CloseRelationInstance(&row);
        CloseRelationInstance(&master);
        EXPECT_EQ(Values(lines, kName, 4), c.values) << c.name;
        // Both files have a field kName, so this shows that the master's records were not written
        // instead of the related ones.
        EXPECT_EQ(Values(d_, kName), (std::vector<std::string>{"n1", "n2", "n3", "n4", "n5"}))
            << c.name;
        if (c.options) {
            DisposeHandle(c.options);
        } else {
            EXPECT_EQ(count, "3 ") << "the question counts the related records";
        }
    }
    InstallCalcServices(old);
}

TEST_F(ReplaceTest, RecordsThatCannotBeChangedAreCountedInAlert1561) {
    // Record 4 is held in edit by a guest (record 2 is the one shown).
    DocumentRecord* g = nullptr;
    // The guest opens the same file, which lets its edit compete with the host's replace.
    ASSERT_EQ(OpenGuest("E.QZ3", &g), 0);
    Define(g, kName, kFieldData, kFieldText, true);
    RelationInstance* held = Open(g, 4, kAll);
    // The edit must stay open until the values have been checked; it is what keeps record 4 from
    // being changed.
    ASSERT_EQ(BeginRecordEdit(held, 0), 0);
    // The skipped record is told first, then the reported code's own alert.
    responder.ExpectAlert(kInUseAfterModify, 1);
    responder.ExpectAlert(1530, 1);
    // The code is not 0 although the other records were replaced: one skipped record does not stop
    // the run.
    EXPECT_NE(Run(d_, kName, nullptr, 2), 0);
    // An ASSERT, because front() below must not be called on an empty list.
    ASSERT_EQ(responder.shown().size(), 2u);
    EXPECT_NE(responder.shown().front().text.find("1 record(s) could not be modified"),
              std::string::npos)
        << responder.shown().front().text;
    EXPECT_EQ(Values(d_, kName), (std::vector<std::string>{"n2", "n2", "n2", "n4", "n2"}));
    EndRecordEdit(held);
    CloseRelationInstance(&held);
}

TEST_F(ReplaceTest, DialogTextsAndEnablingRules) {
    std::string longText(30, 'z');
    for (uint32_t r = 1; r <= 5; ++r) AddRecord(d_, r, {{kName, longText}});
    ReplaceDialogModel m;
    // The same 30 characters with their length byte in front, passed as the current contents. The
    // question shows 20 of them followed by "...".
    const uint8_t contents[] = {30,  'z', 'z', 'z', 'z', 'z', 'z', 'z', 'z', 'z', 'z',
                                'z', 'z', 'z', 'z', 'z', 'z', 'z', 'z', 'z', 'z', 'z',
                                'z', 'z', 'z', 'z', 'z', 'z', 'z', 'z', 'z'};
    const FieldRefRecord text = Ref(d_, kName), serial = Ref(d_, kSerial);
    // The last two arguments say whether only options are being set and whether the command came
    // from the menu.
    SetupReplaceDialog(&m, d_, nullptr, text, 0, contents, false, true);
    EXPECT_EQ(m.params[1], std::string(20, 'z') + "...");
    // The count carries a trailing space, and is wholly empty when only options are set.
    EXPECT_EQ(m.params[2], std::to_string(d_->recordCount) + " ");
    EXPECT_EQ(m.defaultLabel, "R&eplace");
    EXPECT_FALSE(m.popUpVisible);
    // This field has no serial option, so the serial choice and its update box are both closed.
    EXPECT_FALSE(m.enabled[kReplaceSerialRadio]);
    EXPECT_FALSE(m.enabled[kReplaceUpdateBox]);
    ReleaseReplaceDialog(&m);

    // Options only: "current contents", no count, OK, the pop-up.
    SetupReplaceDialog(&m, d_, nullptr, serial, 0, contents, true, false);
    EXPECT_EQ(m.params[1], "current contents");
    EXPECT_EQ(m.params[2], "");
    EXPECT_EQ(m.defaultLabel, "OK");
    EXPECT_TRUE(m.popUpVisible);
    // Choosing serial numbers opens the update box. The initial value stays closed until the
    // pop-up moves from item 1, the entry options, to item 2, custom values.
    ClickReplaceItem(&m, kReplaceSerialRadio);
    EXPECT_TRUE(m.enabled[kReplaceUpdateBox]);
    EXPECT_FALSE(m.enabled[kReplaceInitialValue]) << "entry options show the field's values";
    ChooseReplacePopUp(&m, 2);
    EXPECT_TRUE(m.enabled[kReplaceInitialValue]);
    EXPECT_TRUE(SetReplaceInitialText(&m, "C-1"));
    // Item 1 shows the field's own "1" without losing the custom text: going back to item 2 brings
    // "C-1" again.
    ChooseReplacePopUp(&m, 1);
    EXPECT_EQ(m.initialValue, "1");
    ChooseReplacePopUp(&m, 2);
    EXPECT_EQ(m.initialValue, "C-1");
    // Custom values are chosen by now, so this click also asks for the focus to go to the initial
    // value.
    ClickReplaceItem(&m, kReplaceSerialRadio);
    EXPECT_TRUE(m.focusInitialValue);

    // The increment takes 1 to 32767.
    for (const char* refused : {"0", "32768", "-1", "", "7x"})
        EXPECT_FALSE(SetReplaceIncrementText(&m, refused)) << refused;
    EXPECT_TRUE(SetReplaceIncrementText(&m, "32767"));
    // 255 characters is the most a length byte can count. The refused text leaves "C-1" in place,
    // as the accepted options show.
    EXPECT_FALSE(SetReplaceInitialText(&m, std::string(256, 'a')));

    Handle options = nullptr;
    // Starting from a null handle, accepting creates the options. They outlive the dialog's
    // release and are disposed of by the test.
    AcceptReplaceDialog(&m, &options);
    ReleaseReplaceDialog(&m);
    ASSERT_NE(options, nullptr);
    const auto* o = reinterpret_cast<const uint8_t*>(*options);
    int32_t increment = 0;
    // Read in the machine's own byte order, unlike the big-endian options of a stored script step.
    std::memcpy(&increment, o + opt::kIncrement, 4);
    EXPECT_EQ(o[opt::kMode], kReplaceSerial);
    EXPECT_EQ(o[opt::kEntryOptions], 0);
    EXPECT_EQ(increment, 32767);
    EXPECT_EQ(Str(o + opt::kInitialValue), "C-1");

    // Stored options come back, the update box from them outside the menu.
    SetupReplaceDialog(&m, d_, options, serial, 0, contents, true, false);
    EXPECT_EQ(m.mode, kReplaceSerial);
    EXPECT_FALSE(m.entryOptions);
    EXPECT_EQ(m.initialValue, "C-1");
    EXPECT_EQ(m.updateSerial, o[opt::kUpdateSerial] != 0);
    ReleaseReplaceDialog(&m);
    DisposeHandle(options);

    // A related field (kind other than 0 or 1) cannot take contents or results.
    SetupReplaceDialog(&m, d_, nullptr, text, 2, contents, false, true);
    // With kind 2 even the menu's dialog closes both choices, though the same field was accepted
    // with kind 0.
    EXPECT_FALSE(m.enabled[kReplaceContentsRadio]);
    EXPECT_FALSE(m.enabled[kReplaceCalculatedRadio]);
    EXPECT_FALSE(m.enabled[kReplaceSpecify]);
    ReleaseReplaceDialog(&m);
}

TEST_F(ReplaceTest, HostAnswersSerialRequests) {
    // The cases build on each other. Reading leaves "1"; taking answers "1" and stores "2";
    // setting stores "A-7"; "used" advances the sent "A-7" by 5 to "A-12". The two refused
    // requests must leave that "A-12" alone.
    struct Case {
        const char* name;
        uint16_t mode;
        int32_t increment;
        std::string sent;
        // "A-7" needs 22 bytes, so 20 cuts it after one character, and 18 ends just before the
        // value's length byte.
        uint16_t sentLength;  // 0: 19 + the value's length
        std::string reply;    // "-": empty reply
        std::string stored;
    } const cases[] = {
        {"read", serial_request::kRead, 0, "", 0, "1", "1"},
        {"take", serial_request::kTakeNext, 0, "", 0, "1", "2"},
        {"set", serial_request::kSet, 0, "A-7", 0, "A-7", "A-7"},
        {"used", serial_request::kUsed, 5, "A-7", 0, "A-12", "A-12"},
        {"value cut short", serial_request::kSet, 0, "A-7", 20, "-", "A-12"},
        {"no value byte", serial_request::kUsed, 1, "", 18, "-", "A-12"},
    };
    for (const Case& c : cases) {
        std::array<uint8_t, hostcall::kTransferBufferSize> b{};
        std::memcpy(&b[serial_request::kMode], &c.mode, 2);
        std::memcpy(&b[serial_request::kIncrement], &c.increment, 4);
        const Key field = FieldKey(kSerial);
        std::memcpy(&b[serial_request::kField], field.data(), field.size());
        b[serial_request::kValue] = uint8_t(c.sent.size());
        std::memcpy(&b[serial_request::kValue + 1], c.sent.data(), c.sent.size());
        uint16_t length =
            c.sentLength ? c.sentLength : uint16_t(serial_request::kFixedLength + c.sent.size());
        // The length goes both ways: the request's on entry, the reply's on return, with 0 for an
        // empty reply.
        HandleSerialRequest(b, d_->databaseFile, &length);
        if (std::string(c.reply) == "-") {
            EXPECT_EQ(length, 0) << c.name;
        } else {
            EXPECT_EQ(length, serial_request::kFixedLength + c.reply.size()) << c.name;
            EXPECT_EQ(Str(&b[serial_request::kValue]), c.reply) << c.name;
        }
        EXPECT_EQ(NextSerial(d_, kSerial), c.stored) << c.name;
    }
    // A key longer than seven bytes is refused; a field without an entry
    // record answers an empty value.
    std::array<uint8_t, hostcall::kTransferBufferSize> b{};
    // The field key's first byte is its length, so this one byte is enough to make the key too
    // long.
    b[serial_request::kField] = 8;
    uint16_t length = serial_request::kFixedLength;
    HandleSerialRequest(b, d_->databaseFile, &length);
    EXPECT_EQ(length, 0);
    // Clears the over-long key and the last reply, so that nothing of them is left in the next
    // request.
    b.fill(0);
    std::memcpy(&b[serial_request::kField], FieldKey(kName).data(), 3);
    length = serial_request::kFixedLength;
    HandleSerialRequest(b, d_->databaseFile, &length);
    // Only the fixed part comes back: the value's length byte is there but no characters follow
    // it.
    EXPECT_EQ(length, serial_request::kFixedLength);
}

TEST_F(ReplaceTest, GuestReadsAndSetsTheSerialOnTheHost) {
    PutFieldRecord12(d_, FieldKey(kSerial).data(),
                     std::array<uint8_t, 6>{5, 'G', '-', '0', '0', '8'}.data());
    SetEntryIncrement(d_, kSerial, 2);
    DocumentRecord* g = nullptr;
    ASSERT_EQ(OpenGuest("E.QZ3", &g), 0);
    // The guest's copy of the definitions (the file's own are the host's).
    Define(g, kSerial, kFieldData, kFieldText, false, kSerialOption);
    FieldRefRecord ref = Ref(g, kSerial);
    // Recording covers just the two calls below, so that traffic from opening the file is not
    // counted.
    recordHex(TRUE);
    SerialOptions serial;
    ASSERT_TRUE(GetFieldSerialOptions(ref, &serial));
    EXPECT_EQ(Str(serial.nextValue.data()), "G-008");
    const uint8_t next[] = {5, 'G', '-', '0', '4', '2'};
    SetFieldNextSerial(ref, next);
    recordHex(FALSE);
    // Read through the host's document, which shows that the guest's change reached the file
    // itself.
    EXPECT_EQ(NextSerial(d_, kSerial), "G-042");
    // Both went to the host as request 42 (the code is the request's byte 2).
    int sent = 0;
    // Two characters of "> " and two hex digits a byte put byte 2 at position 6; 2A is 42 in hex.
    // The size check comes first so that substr has both digits to read.
    for (const std::string& line : Recorded())
        if (line.rfind("> ", 0) == 0 && line.size() >= 8 && line.substr(6, 2) == "2A") ++sent;
    EXPECT_EQ(sent, 2);
}

}  // namespace
