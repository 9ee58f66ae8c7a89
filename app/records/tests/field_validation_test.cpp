// Entry checks: ranges, empty values, value lists, validation
// calculations that read the new value, call-back answers, and "not empty"
// at commit.
#include "app/records/field_validation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/records/calc_services.h"
#include "app/records/field_records.h"
#include "app/records/find_criteria.h"
#include "app/slots/long_value_slots.h"
#include "edit_support.h"

namespace {

using namespace edittest;

// Drives the entry checks by defining field 7 with chosen validation options, storing the records
// those options need, and then writing values through StoreFieldValue or validating a whole
// record. Results are read from the returned error and from the field afterwards, since a refused
// value must leave the earlier one in place. Call-backs and a stand-alone calculation service
// steer the outcome, and both are plain test state that each case sets before it stores.
constexpr uint8_t kChecked = 7;

class ValidationTest : public EditTest {
  protected:
    // The checked field: a type and validation options.
    void DefineChecked(uint8_t type, uint16_t options, uint16_t repetitions = 1) {
        // Starts from a zeroed summary and replaces the whole definition, so options from an
        // earlier call do not add up. More than one repetition needs both the count and the option
        // bit in options1.
        FieldDefSummary s{};
        s.fieldClass = kFieldData;
        s.type = type;
        s.access = 1;
        s.options2 = options;
        if (repetitions > 1) s.options1 = 0x0200, s.repetitions = repetitions;
        FD_PutFieldDefinition(SlotEntry(d_->writableFile).handle, FieldKey(kChecked).data(), &s);
    }
    void PutRecord(uint8_t kind, const std::vector<uint8_t>& record) {
        const KeyPath path = FieldRecordPath(FieldKey(kChecked).data(), kind);
        SlotPutSized(d_->writableFile, path.data(), record);
    }
    // The two ends sit at fixed places, each with its own length byte: the lower at 2 and the
    // upper at 66. For "1" to "10", r[2] = 1, r[66] = 2 and the digits start at 3 and 67. Either
    // text can have at most 63 bytes before it runs out of its area.
    void PutRange(const std::string& from, const std::string& to) {
        std::vector<uint8_t> r(130, 0);
        r[0] = 129;
        r[2] = uint8_t(from.size());
        std::copy(from.begin(), from.end(), r.begin() + 3);
        r[66] = uint8_t(to.size());
        std::copy(to.begin(), to.end(), r.begin() + 67);
        const KeyPath path = FieldRecordPath(FieldKey(kChecked).data(), kFieldRangeKind);
        uint8_t value[256] = {};
        std::copy(r.begin(), r.end(), value);
        SlotPut(d_->writableFile, path.data(), value);
    }
    // The text is passed length-prefixed, so it can hold at most 255 bytes. Without a call-back
    // the error of the failed check comes straight back.
    static int16_t StoreChecked(RelationInstance* i, FieldRefRecord ref, const std::string& text,
                                ErrorCallBack callBack = nullptr) {
        uint8_t buffer[256] = {uint8_t(text.size())};
        std::memcpy(buffer + 1, text.data(), text.size());
        FieldValueAccessor a{};
        InitValueAccessor(buffer, nullptr, int32_t(text.size()), &a);
        return StoreFieldValue(i, &ref, &a, 1, callBack);
    }
};

TEST_F(ValidationTest, RangesAndEmptyValues) {
    DefineChecked(kFieldNumber, kValidateRange | kValidateUnique | kValidateValueList |
                                    kValidateStrictType | kValidateCalculation);
    AddRecord(d_, 1, {{kName, "r"}});
    RelationInstance* i = Open(d_, 1);
    struct Case {
        const char* to;
        const char* value;
        int16_t error;
    };
    // Both ends belong to the range: 1 and 10 pass, 0 and 11 do not. An empty upper end leaves the
    // range open above, while the lower end still refuses 0.
    const Case cases[] = {
        {"10", "0", kOutOfRange},
        {"10", "1", 0},
        {"10", "10", 0},
        {"10", "11", kOutOfRange},
        {"", "11", 0},
        {"", "0", kOutOfRange},
        {"", "", 0},
        {"10", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("to ") + c.to + ", value " + c.value);
        PutRange("1", c.to);
        // Only the range is set for values; an empty value passes every check.
        const uint16_t every =
            kValidateRange | kValidateUnique | kValidateValueList | kValidateCalculation;
        // An empty text has its terminator at value[0], which selects the full set of checks.
        DefineChecked(kFieldNumber, c.value[0] ? uint16_t(kValidateRange) : every);
        EXPECT_EQ(StoreChecked(i, Ref(d_, kChecked), c.value), c.error);
    }
    CloseRelationInstance(&i);
}

TEST_F(ValidationTest, FindRequestsHoldCriteriaOfTheFieldsType) {
    DefineChecked(kFieldNumber, kValidateRange);
    PutRange("1", "10");
    // The path of the stored find requests, {1, 6} and then {1, 5}; an instance opened on it holds
    // requests and not data records.
    const Key requests = {4, 1, 6, 1, 5};
    RelationInstance* q = nullptr;
    ASSERT_TRUE(OpenRelationInstance(d_, nullptr, requests.data(), 1, &q));
    ASSERT_EQ(CreateRecord(&q, 0, 0), 0);
    // A range of criteria passes though its ends lie outside the field's range.
    EXPECT_EQ(StoreChecked(q, Ref(d_, kChecked), "0...20"), 0);
    // The operator is accepted but what follows is no number, so the criterion itself is refused,
    // not its range.
    EXPECT_EQ(StoreChecked(q, Ref(d_, kChecked), ">abc"), kBadNumberCriterion);
    // CreateRecord left the new request in edit, so the edit is ended before the instance is
    // closed.
    EndRecordEdit(q);
    CloseRelationInstance(&q);
}

TEST_F(ValidationTest, EveryLineMustBeAValueListItem) {
    // The list "a", "b", "c" named in the field's auto-enter record.
    FlavorList list;
    ClearFlavorList(&list);
    const std::string values = "a\rb\rc";
    // The definition is all zero, so the list is not taken from a field and its items are the
    // lines of the LIST text.
    Handle definition = NewHandle(40);
    std::memset(*definition, 0, 40);
    Handle text = NewHandle(uint32_t(values.size()));
    std::memcpy(*text, values.data(), values.size());
    AddScrapFlavor(&list, FourChars("VDEF"), reinterpret_cast<uintptr_t>(definition),
                   kFlavorHandle);
    AddScrapFlavor(&list, FourChars("LIST"), reinterpret_cast<uintptr_t>(text), kFlavorHandle);
    PrepareFlavorList(&list);
    // The save is handed a pointer to list, so the handles are kept in this copy and disposed of
    // through it.
    FlavorList memory = list;
    uint8_t name[objects::kNameRoom] = {};
    SaveNamedObject(d_, objects::kValueList, name, &list, true, true);
    DisposeFlavorList(&memory);
    // The list's name goes in at byte 4 of an 18-byte record, which leaves room for a key of 14
    // bytes with its length byte.
    std::vector<uint8_t> record(18, 0);
    record[1] = 2;
    std::copy(name, name + name[0] + 1, record.begin() + 4);
    PutRecord(kFieldAutoEnterKind, record);
    DefineChecked(kFieldText, kValidateValueList);
    AddRecord(d_, 1, {{kName, "r"}});
    RelationInstance* i = Open(d_, 1);
    EXPECT_EQ(StoreChecked(i, Ref(d_, kChecked), "a\rc"), 0);
    // One line outside the list refuses the whole value, although "a" alone would pass.
    EXPECT_EQ(StoreChecked(i, Ref(d_, kChecked), "a\rz"), kNotInValueList);
    EXPECT_EQ(StoreChecked(i, Ref(d_, kChecked), "z"), kNotInValueList);
    // Neither refused store touched the field; it still holds the last accepted text.
    EXPECT_EQ(Read(i, Ref(d_, kChecked)), "a\rc");
    CloseRelationInstance(&i);
}

// The validation calculation: true when the field itself reads "good".
class ReadsItself : public CalcServices {
  public:
    // Reads the field through the same instance and reference that are being validated, so it sees
    // the new text only if the store puts it in place before the check. The answer is written as
    // one character, "1" or "0", into the caller's handle.
    void EvaluateFormula(RelationInstance* instance, FieldRefRecord* result,
                         FieldValueAccessor* value, Handle, uint8_t*, uint8_t, uint16_t, uint16_t,
                         uint16_t) override {
        uint8_t text[256] = {};
        FieldValueAccessor own{};
        InitValueAccessor(text, nullptr, 0, &own);
        GetFieldValue(instance, result, &own);
        seen.push_back(std::string(text + 1, text + 1 + text[0]));
        const char* truth = seen.back() == "good" ? "1" : "0";
        SetHandleSize(value->value, 1);
        **value->value = *truth;
        value->length = 1;
    }
    // Each evaluation adds the text it read, so both the number of calls and what they saw can be
    // checked.
    std::vector<std::string> seen;
};

int16_t g_answer = 0;
// Replaces the error of a failed check with the code the test chose; 0 means the value is
// accepted.
void Answer(FieldRefRecord*, int16_t* error) {
    *error = g_answer;
}

TEST_F(ValidationTest, CalculationsSeeTheNewValueAndCallBacksDecide) {
    DefineChecked(kFieldText, kValidateCalculation);
    Handle code = NewHandle(4);
    // ReadsItself ignores the code it is given, so the four bytes serve only as a stored formula.
    std::memset(*code, 7, 4);
    const KeyPath path = FieldRecordPath(FieldKey(kChecked).data(), kFieldValidationCodeKind);
    SlotBigPut(d_->writableFile, path.data(), code, 4);
    DisposeHandle(code);
    AddRecord(d_, 1, {{kChecked, "before"}});
    RelationInstance* i = Open(d_, 1);
    ReadsItself calc;
    CalcServices* previous = InstallCalcServices(&calc);
    EXPECT_EQ(StoreChecked(i, Ref(d_, kChecked), "good"), 0);
    EXPECT_EQ(StoreChecked(i, Ref(d_, kChecked), "bad"), kValidationFalse);
    // One evaluation per store, and neither of them read the old text "before".
    EXPECT_EQ(calc.seen, (std::vector<std::string>{"good", "bad"}));
    EXPECT_EQ(Read(i, Ref(d_, kChecked)), "good");
    // The call-back accepts the value anyway, or reverts the field.
    g_answer = 0;
    EXPECT_EQ(StoreChecked(i, Ref(d_, kChecked), "bad", Answer), 0);
    EXPECT_EQ(Read(i, Ref(d_, kChecked)), "bad");
    ASSERT_EQ(BeginRecordEdit(i, 0), 0);
    // This value exists only inside the open edit, which lets the revert below show how far back
    // it goes.
    EXPECT_EQ(Store(i, Ref(d_, kChecked), "good"), 0);
    g_answer = 1;
    EXPECT_EQ(StoreChecked(i, Ref(d_, kChecked), "worse", Answer), 1);
    // The revert goes back to "bad", the text from before the edit began, and not to the "good"
    // stored during it.
    EXPECT_EQ(Read(i, Ref(d_, kChecked)), "bad");
    EndRecordEdit(i);
    // calc is a local object, so the previous services must be back before the test returns.
    InstallCalcServices(previous);
    CloseRelationInstance(&i);
}

TEST_F(ValidationTest, NotEmptyAtCommitAcceptsAnyRepetition) {
    DefineChecked(kFieldText, kValidateNotEmpty, 3);
    SlotPutKey(d_->workingFile, Join({FieldKey(22), FieldKey(kChecked)}).data());
    AddRecord(d_, 1, {{kName, "r"}, {kChecked, "x"}});
    RelationInstance* i = Open(d_, 1);
    struct Case {
        int16_t repetition;
        int16_t answer;
        int16_t error;
        const char* after;
    };
    // The first case passes without the call-back's help: repetition 2 holds "y", so the field is
    // not empty. In the others every repetition is empty, and answers 5 and kEmptyValue come back
    // as errors. Answer 1 gives 0 here, because the old text is restored and the walk can go on.
    const Case cases[] = {
        {2, 0, 0, ""},   // the value moved to repetition 2
        {0, 5, 5, ""},   // nothing left: the call-back's code stops the walk
        {0, 1, 0, "x"},  // nothing left: answer 1 reverts the field
        {0, kEmptyValue, kEmptyValue, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.repetition);
        ASSERT_EQ(BeginRecordEdit(i, 0), 0);
        EXPECT_EQ(Store(i, Ref(d_, kChecked), ""), 0);
        if (c.repetition) {
            EXPECT_EQ(Store(i, Ref(d_, kChecked, 0, c.repetition), "y"), 0);
        }
        g_answer = c.answer;
        EXPECT_EQ(ValidateRecordFields(i, i->recordKey.data(), Answer), c.error);
        EXPECT_EQ(Read(i, Ref(d_, kChecked)), c.after);
        // Drops the case's changes before the edit ends, so the next case again starts from the
        // stored "x".
        RevertRecordEdit(i);
        EndRecordEdit(i);
        EXPECT_EQ(Stored(d_, 1, kChecked), "x");
    }
    CloseRelationInstance(&i);
}

}  // namespace
