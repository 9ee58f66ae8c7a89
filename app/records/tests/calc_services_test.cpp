// The first form of the formula services, a double installed in its place,
// and the truth of calculated values.
#include "app/records/calc_services.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/records/access.h"
#include "app/records/value_accessors.h"
#include "app/support/memory_calls.h"
#include "app_fixture.h"

namespace {

class CalcServicesTest : public apptest::AppTest {};

// Passing null puts the first form in place and returns the services it replaced, which go back at
// the end so that later tests find what start-up installed.
TEST_F(CalcServicesTest, AFileWithoutFormulas) {
    // The first form, whatever layer the start-up installed.
    CalcServices* installed = InstallCalcServices(nullptr);
    // The text starts as "42" so that the emptying is visible: both the accessor's length and the
    // count byte must become 0.
    uint8_t text[256] = {2, '4', '2'};
    FieldValueAccessor value;
    InitValueAccessor(text, nullptr, 2, &value);
    uint8_t flag = 1;
    Calc().EvaluateFormula(nullptr, nullptr, &value, nullptr, &flag, 0, 0, 0, 0);
    EXPECT_EQ(value.length, 0);
    EXPECT_EQ(text[0], 0);
    const uint8_t field[] = {2, 1, 5};
    EXPECT_EQ(Calc().RecalcDependents(nullptr, field, 1, 1, 0, 0), 0);
    EXPECT_FALSE(Calc().RebuildFieldCatalogList(nullptr, slots::kNoSlot, 0));
    EXPECT_FALSE(Calc().FormulaReferencesField(field, nullptr, 0));
    const uint8_t name[] = {4, 'N', 'a', 'm', 'e'};
    EXPECT_EQ(Calc().CheckNameAsFormulaToken(nullptr, name), 0);
    // A typed value is accepted as it stands, with result 0 and its characters unchanged.
    uint8_t checked[] = {3, '1', '.', '5'};
    EXPECT_EQ(Calc().ValidateTypedValue(nullptr, kFieldNumber, checked), 0);
    EXPECT_EQ(std::string(checked + 1, checked + 4), "1.5");
    InstallCalcServices(installed);
}

// A recording double as tests script it.
struct Recording : CalcServices {
    std::vector<std::string> calls;
    void InvalidateSummaries(DocumentRecord*) override { calls.push_back("summaries"); }
    // 3 differs from the 0 of the first form, so the answer shows which services were asked.
    int16_t CheckNameAsFormulaToken(DocumentRecord*, const uint8_t*) override {
        calls.push_back("name");
        return 3;
    }
};

TEST_F(CalcServicesTest, AnInstalledDoubleAnswersUntilRemoved) {
    Recording recording;
    CalcServices* installed = InstallCalcServices(&recording);
    const uint8_t name[] = {1, 'x'};
    EXPECT_EQ(Calc().CheckNameAsFormulaToken(nullptr, name), 3);
    Calc().InvalidateSummaries(nullptr);
    EXPECT_EQ(recording.calls, (std::vector<std::string>{"name", "summaries"}));
    // Installing returns the services being replaced, here the double itself. It lives on this
    // test's stack, so it must be taken out before the test ends.
    EXPECT_EQ(InstallCalcServices(installed), &recording);
    EXPECT_EQ(Calc().CheckNameAsFormulaToken(nullptr, name), 0);
}

TEST_F(CalcServicesTest, TruthOfCalculatedValues) {
    struct Case {
        std::vector<uint8_t> bytes;
        // Chooses between the short buffer and a handle, which judge a leading zero differently:
        // "00" in the buffer is true, while "0abc" in a handle is false.
        bool inHandle;
        bool isTrue;
    };
    // The short buffer's only false text is "0"; a handle's is any text
    // beginning with "0".
    const Case cases[] = {
        {{}, false, false},          {{'0'}, false, false},
        {{'0', '0'}, false, true},   {{'0', '5'}, false, true},
        {{0x30, 0x01}, false, true}, {{'1'}, false, true},
        {{'-', '1'}, false, true},   {{}, true, false},
        {{'0'}, true, false},        {{'0', 'a', 'b', 'c'}, true, false},
        {{'a', '0'}, true, true},    {{'a', 'b'}, false, true},
    };
    for (const Case& c : cases) {
        // The count byte comes first and the characters follow from text + 1, as the short buffer
        // expects.
        uint8_t text[256] = {uint8_t(c.bytes.size())};
        std::copy(c.bytes.begin(), c.bytes.end(), text + 1);
        Handle h = c.inHandle ? NewHandle(uint32_t(c.bytes.size())) : nullptr;
        // An empty vector still gets a handle of size 0, which must read as false; only the copy
        // is skipped.
        if (h && !c.bytes.empty()) std::copy(c.bytes.begin(), c.bytes.end(), *h);
        FieldValueAccessor value;
        InitValueAccessor(c.inHandle ? nullptr : text, h, int32_t(c.bytes.size()), &value);
        value.length = int32_t(c.bytes.size());
        EXPECT_EQ(CalcResultIsTrue(value), c.isTrue)
            << std::string(c.bytes.begin(), c.bytes.end()) << (c.inHandle ? " in a handle" : "");
        if (h) DisposeHandle(h);
    }
    // With neither a document nor a field there is nothing to restrict, so access is allowed.
    EXPECT_EQ(FieldIsAccessible(nullptr, nullptr), kAccessAllowed);
}

}  // namespace
