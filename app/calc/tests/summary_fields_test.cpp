// Summary fields over a found set: each kind against figures worked by
// hand, the result cache and its modes, cancels, running totals with their
// checkpoints, and fractions.
#include "app/calc/summary_fields.h"

#include <cmath>

#include "app/records/field_options.h"
#include "app/records/field_records.h"
#include "app/records/field_refs.h"
#include "app/records/related_sets.h"
#include "app/records/sort_orders.h"
#include "app/slots/key_paths.h"
#include "app/slots/scan_slots.h"
#include "app/slots/work_slot.h"
#include "app/support/dialog_manager.h"
#include "plat/control.h"
#include "win/input.h"
#include "summary_test_support.h"

namespace {

using evaltest::Key;
using evaltest::RecordKey;
namespace fo = field_options;

class SummaryFieldsTest : public evaltest::EvaluatorTest {
  protected:
    void List(uint32_t r) { summarytest::List(d_, r); }
    // A summary field of the kind over `summarized` (second: the weight).
    Key Summary(const std::string& name, uint8_t kind, const std::string& summarized,
                bool option = false, const std::string& second = "") {
        const Key key = Field(name, kFieldNumber, kFieldSummary);
        summarytest::PutSummary(d_, key, kind, option, keys_.at(summarized),
                                second.empty() ? Key{} : keys_.at(second));
        return key;
    }
    struct Answer {
        std::string text;
        int16_t result;
        bool operator==(const Answer&) const = default;
    };
    Answer Compute(const Key& field, uint8_t type = kFieldNumber, uint8_t mode = 0,
                   uint32_t record = 1, int16_t part = 0) {
        uint8_t text[256] = {};
        const int16_t result = ComputeSummaryValue(d_, RecordKey(record).data(), field.data(), part,
                                                   text, mode, type, -1);
        return {std::string(text + 1, text + 1 + text[0]), result};
    }
    std::string Cached(const Key& field, uint8_t group = 0) {
        const Key path = recordsettest::Join({Key{2, 1, 9}, Key{2, 1, group}, field});
        uint8_t text[256] = {};
        if (!SlotGet(d_->writableFile, path.data(), text)) return "<none>";
        return std::string(text + 1, text + 1 + text[0]);
    }
};

TEST_F(SummaryFieldsTest, EveryKindOverTheFoundSet) {
    Field("Amount", kFieldNumber);
    Field("Weight", kFieldNumber);
    Field("Label", kFieldText);
    Field("Day", kFieldDate);
    Field("Span", kFieldTime);
    Field("Rep", kFieldNumber, kFieldData, fo::kRepeating, 3);
    const char* amounts[] = {"1", "2", "", "3", "4"};
    const char* weights[] = {"1", "3", "5", "2", "x"};
    const char* labels[] = {"a", "", "b", "c", ""};
    const char* days[] = {"1/1/2026", "1/4/2026", "", "", "someday"};
    const char* spans[] = {"1:00:00", "3:00:00", "", "", ""};
    for (uint32_t r = 1; r <= 5; ++r) {
        List(r);
        Put(r, "Amount", amounts[r - 1]);
        Put(r, "Weight", weights[r - 1]);
        Put(r, "Label", labels[r - 1]);
        Put(r, "Day", days[r - 1]);
        Put(r, "Span", spans[r - 1]);
        Put(r, "Rep", std::to_string(r));
        Put(r, "Rep", "10", 3);  // the second repetition stays empty
    }
    struct Case {
        const char* name;
        uint8_t kind;
        const char* summarized;
        bool option;
        const char* second;
        uint8_t type;
        std::string expected;
    };
    const Case cases[] = {
        {"total skips the empty value", fo::kSummaryTotal, "Amount", false, "", kFieldNumber, "10"},
        {"average", fo::kSummaryAverage, "Amount", false, "", kFieldNumber, "2.5"},
        {"count", fo::kSummaryCount, "Amount", false, "", kFieldNumber, "4"},
        {"minimum", fo::kSummaryMinimum, "Amount", false, "", kFieldNumber, "1"},
        {"maximum", fo::kSummaryMaximum, "Amount", false, "", kFieldNumber, "4"},
        {"sample deviation", fo::kSummaryDeviation, "Amount", false, "", kFieldNumber,
         "1.29099444873581"},
        {"population deviation", fo::kSummaryDeviation, "Amount", true, "", kFieldNumber,
         "1.11803398874989"},
        // (1·1 + 2·3 + 0·5 + 3·2) / (1 + 3 + 5 + 2): the empty amount's
        // weight counts, "x" does not.
        {"weighted average", fo::kSummaryAverage, "Amount", true, "Weight", kFieldNumber,
         "1.18181818181818"},
        {"a text weight gives ?", fo::kSummaryAverage, "Amount", true, "Label", kFieldNumber, "?"},
        {"count of a text field", fo::kSummaryCount, "Label", false, "", kFieldNumber, "3"},
        {"total of a text field counts", fo::kSummaryTotal, "Label", false, "", kFieldNumber, "3"},
        {"each repetition counts", fo::kSummaryTotal, "Rep", false, "", kFieldNumber, "65"},
        {"repetitions are counted", fo::kSummaryCount, "Rep", false, "", kFieldNumber, "10"},
        {"average date truncated", fo::kSummaryAverage, "Day", false, "", kFieldDate, "1/2/2026"},
        {"latest date", fo::kSummaryMaximum, "Day", false, "", kFieldDate, "1/4/2026"},
        {"date deviation as a number", fo::kSummaryDeviation, "Day", true, "", kFieldDate, "1.5"},
        {"time total as a time", fo::kSummaryTotal, "Span", false, "", kFieldTime, "4:00:00"},
        {"time deviation in hours", fo::kSummaryDeviation, "Span", true, "", kFieldTime, "1"},
        {"another result type: count", fo::kSummaryCount, "Amount", false, "", kFieldText, "4"},
        {"another result type: no total", fo::kSummaryAverage, "Amount", false, "", kFieldText,
         "?"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Key s = Summary("S" + std::to_string(n++), c.kind, c.summarized, c.option, c.second);
        const Answer a = Compute(s, c.type);
        EXPECT_EQ(a.text, c.expected);
        EXPECT_EQ(a.result, 0);
    }
}

// Values near 1E9 keep their spread: the textbook form's squares near 1E18
// leave nothing of it.
TEST_F(SummaryFieldsTest, DeviationOfLargeNearlyEqualValues) {
    Field("Big", kFieldNumber);
    for (uint32_t r = 1; r <= 4; ++r) {
        List(r);
        Put(r, "Big", "100000000" + std::to_string(r));
    }
    EXPECT_EQ(Compute(Summary("P", fo::kSummaryDeviation, "Big", true)).text, "1.11803398874989");
}

TEST_F(SummaryFieldsTest, ResultsAreCachedUntilDropped) {
    Field("Amount", kFieldNumber);
    for (uint32_t r = 1; r <= 3; ++r) {
        List(r);
        Put(r, "Amount", std::to_string(r));
    }
    const Key total = Summary("Total", fo::kSummaryTotal, "Amount");
    const Key average = Summary("Average", fo::kSummaryAverage, "Amount");
    // Mode 2 computes nothing that was never computed.
    EXPECT_EQ(Compute(average, kFieldNumber, kSummaryCachedOnly).text, "");
    EXPECT_EQ(Cached(average), "<none>");
    EXPECT_EQ(Compute(total).text, "6");
    EXPECT_EQ(Cached(keys_.at("Amount")), "6");  // a Total is kept under its field
    EXPECT_EQ(Compute(average).text, "2");
    Put(3, "Amount", "30");
    EXPECT_EQ(Compute(total).text, "6");
    EXPECT_EQ(Compute(average, kFieldNumber, kSummaryCachedOnly).text, "2");
    // A new order keeps the whole set's results.
    ClearSummaryResults(d_);
    EXPECT_EQ(Compute(total).text, "6");
    InvalidateSummaryField(d_, total.data());
    EXPECT_TRUE(d_->summariesInvalidated && d_->summariesRedraw);
    EXPECT_EQ(Compute(total).text, "33");
    EXPECT_EQ(Compute(average).text, "2");
    d_->recordsChangedSinceSummary = 1;
    InvalidateSummaries(d_);
    EXPECT_EQ(d_->recordsChangedSinceSummary, 0);
    EXPECT_EQ(Compute(average).text, "11");
}

// Each stored value read takes five seconds, so that the progress dialog
// appears after the first record and is updated at every record after it.
bool SlowRead(RelationInstance*, FieldRefRecord*, FieldValueAccessor*, int16_t*) {
    plat::AdvanceClock(5000);
    return true;
}

TEST_F(SummaryFieldsTest, ACancelCachesAQuestionMark) {
    Field("Amount", kFieldNumber);
    for (uint32_t r = 1; r <= 3; ++r) {
        List(r);
        Put(r, "Amount", std::to_string(r));
    }
    d_->readHook = SlowRead;
    const Key total = Summary("Total", fo::kSummaryTotal, "Amount");
    const Key fraction = Summary("Share", fo::kSummaryFraction, "Amount");
    const Key average = Summary("Average", fo::kSummaryAverage, "Amount");
    responder.StopProgressAt(2);
    EXPECT_EQ(Compute(average), (Answer{"?", 1}));
    EXPECT_EQ(Cached(average), "?");
    EXPECT_EQ(Compute(average, kFieldNumber, kSummaryCachedOnly).text, "?");
    // The frame, which this test lacks, takes the activation back from the
    // closed dialog: the program is active again.
    CloseDialogsForTest();
    // A cancelled group sum of a fraction is cached as "?"; a later Total
    // computes it anew.
    plat::AdvanceClock(1000);
    plat::SetKeyDown(VK_ESCAPE, true);  // this time the user presses Escape
    EXPECT_EQ(Compute(fraction, kFieldNumber, kSummaryCompute, 2, -1), (Answer{"?", 1}));
    plat::SetKeyDown(VK_ESCAPE, false);
    EXPECT_EQ(Cached(keys_.at("Amount")), "?");
    EXPECT_EQ(Compute(total).text, "6");
    EXPECT_EQ(Compute(average).text, "2");
    // A fraction is computed even when only cached results are asked for.
    EXPECT_EQ(Compute(fraction, kFieldNumber, kSummaryCachedOnly, 2, -1).text, ".33333333333333");

    // Printing: a cancel stops every later summary until computing is
    // allowed again.
    CloseDialogsForTest();  // active again, as above
    InvalidateSummaries(d_);
    SetSummaryBatchMode(true);
    responder.StopProgressAt(2);
    SetSummaryBatchMode(false);
    EXPECT_EQ(Compute(total), (Answer{"?", 1}));
    // Printing shows no dialog: the user presses Escape.
    CloseDialogsForTest();  // active again, as above
    SetSummaryBatchMode(true);
    plat::AdvanceClock(1000);
    plat::SetKeyDown(VK_ESCAPE, true);
    EXPECT_EQ(Compute(total), (Answer{"?", 1}));
    plat::SetKeyDown(VK_ESCAPE, false);
    EXPECT_FALSE(SummaryComputingAllowed());
    EXPECT_EQ(Compute(average), (Answer{"?", 1}));
    SetSummaryComputingAllowed(true);
    SetSummaryBatchMode(false);
    EXPECT_EQ(Compute(average).text, "2");
}

TEST_F(SummaryFieldsTest, WithoutAFreeScanSlotNothingIsKept) {
    Field("Amount", kFieldNumber);
    List(1);
    Put(1, "Amount", "5");
    const Key total = Summary("Total", fo::kSummaryTotal, "Amount");
    std::vector<int16_t> taken;
    for (int16_t scan = 0; AllocScanSlot(&scan), scan != kNoScan;) taken.push_back(scan);
    EXPECT_EQ(Compute(total).text, "?");
    EXPECT_EQ(Cached(keys_.at("Amount")), "<none>");
    for (int16_t scan : taken) FreeScanSlot(scan);
    EXPECT_EQ(Compute(total).text, "5");
}

TEST_F(SummaryFieldsTest, RunningTotalsContinueFromCheckpoints) {
    Field("Amount", kFieldNumber);
    for (uint32_t r = 1; r <= 250; ++r) {
        List(r);
        Put(r, "Amount", std::to_string(r));
    }
    const Key running = Summary("Running", fo::kSummaryTotal, "Amount", true);
    const Key count = Summary("Counted", fo::kSummaryCount, "Amount", true);
    const Key share = Summary("Share", fo::kSummaryFraction, "Amount");
    EXPECT_EQ(Compute(running, kFieldNumber, 0, 250, -1).text, "31375");
    EXPECT_EQ(Compute(count, kFieldNumber, 0, 250, -1).text, "250");
    EXPECT_EQ(Compute(running, kFieldNumber, kSummaryAtLevel, 250, 0).text, "31375");
    // Record 50 changes behind the cache's back: record 150 starts from the
    // checkpoint at 100, record 99 from the first record.
    Put(50, "Amount", "1050");
    EXPECT_EQ(Compute(running, kFieldNumber, 0, 150, -1).text, std::to_string(150 * 151 / 2));
    EXPECT_EQ(Compute(running, kFieldNumber, 0, 99, -1).text, std::to_string(99 * 100 / 2 + 1000));
    InvalidateSummaryField(d_, running.data());
    EXPECT_EQ(Compute(running, kFieldNumber, 0, 150, -1).text,
              std::to_string(150 * 151 / 2 + 1000));
    // A fraction of the found set's total: the record's own value over it.
    InvalidateSummaries(d_);
    EXPECT_EQ(Compute(share, kFieldNumber, 0, 100, -1).text, ".003088803088803");  // 100/32375
    EXPECT_EQ(Compute(share, kFieldNumber, kSummaryAtLevel, 100, 0).text, "1");
}

// What one summary field's invalidation drops, in an unsorted and a sorted
// file: its own and its summarized field's whole-set results, its running
// values; in a sorted file also every group and running result of every
// field. Another field's whole-set result stays.
TEST_F(SummaryFieldsTest, OneFieldsInvalidation) {
    struct Case {
        const char* name;
        bool sorted;
        bool runningField;  // invalidate the running total, else the average
        bool averageKept, totalKept, weightsKept, runningKept, groupKept;
    };
    const Case cases[] = {
        {"unsorted, the average", false, false, false, false, true, true, false},
        {"unsorted, the running total", false, true, true, false, true, false, false},
        {"sorted, the average", true, false, false, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Field("Amount", kFieldNumber);
        Field("Weight", kFieldNumber);
        const Key region = Field("Region", kFieldText);
        std::map<uint32_t, std::vector<uint32_t>> groups;
        for (uint32_t r = 1; r <= 4; ++r) {
            List(r);
            Put(r, "Amount", std::to_string(r));
            Put(r, "Weight", "1");
            groups[r / 3].push_back(r);
        }
        RelationInstance* sorted = nullptr;
        if (c.sorted) sorted = summarytest::SortInGroups(d_, region, groups);
        const Key total = Summary("Total", fo::kSummaryTotal, "Amount");
        const Key average = Summary("Average", fo::kSummaryAverage, "Amount");
        const Key weights = Summary("Weights", fo::kSummaryTotal, "Weight");
        const Key running = Summary("Running", fo::kSummaryTotal, "Amount", true);
        EXPECT_EQ(Compute(total).text, "10");
        EXPECT_EQ(Compute(average).text, "2.5");
        EXPECT_EQ(Compute(weights).text, "4");
        EXPECT_EQ(Compute(running, kFieldNumber, 0, 3, -1).text, "6");
        if (c.sorted) {
            EXPECT_EQ(Compute(weights, kFieldNumber, kSummaryAtLevel, 4, 1).text, "2");
        }
        d_->summariesInvalidated = d_->summariesRedraw = 0;
        InvalidateSummaryField(d_, (c.runningField ? running : average).data());
        EXPECT_TRUE(d_->summariesInvalidated && d_->summariesRedraw);
        EXPECT_EQ(Cached(average) != "<none>", c.averageKept);
        EXPECT_EQ(Cached(keys_.at("Amount")) != "<none>", c.totalKept);
        EXPECT_EQ(Cached(keys_.at("Weight")) != "<none>", c.weightsKept);
        const Key runningLevel = recordsettest::Join({Key{2, 1, 9}, Key{2, 1, 255}, running});
        EXPECT_EQ(SlotKeyExists(d_->writableFile, runningLevel.data()), c.runningKept);
        if (c.sorted) {
            // A group result kept shows the old sum after a change.
            Put(4, "Weight", "5");
            EXPECT_EQ(Compute(weights, kFieldNumber, kSummaryAtLevel, 4, 1).text,
                      c.groupKept ? "2" : "6");
            d_->sortedInstance = nullptr;
            CloseRelationInstance(&sorted);
        }
    }
}

// Records 250 down to 1 in sorted order: a running total follows the
// order, and a later request steps back to the checkpoint before it.
TEST_F(SummaryFieldsTest, RunningTotalsFollowTheSortedOrder) {
    Field("Amount", kFieldNumber);
    std::vector<uint32_t> order;
    for (uint32_t r = 250; r >= 1; --r) {
        List(r);
        Put(r, "Amount", std::to_string(r));
        order.push_back(r);
    }
    recordsettest::PutSortedOrder(d_, order);
    d_->sorted = 1;
    RelationInstance* sorted = nullptr;
    ASSERT_TRUE(OpenRelationInstance(d_, nullptr, KeyPath{13}.data(), 0, &sorted));
    d_->sortedInstance = sorted;
    const Key running = Summary("Running", fo::kSummaryTotal, "Amount", true);
    EXPECT_EQ(Compute(running, kFieldNumber, 0, 1, -1).text, "31375");
    // Record 200 (51st) changes behind the cache's back; record 100 (151st)
    // continues from the checkpoint at the 100th, record 151.
    Put(200, "Amount", "1200");
    EXPECT_EQ(Compute(running, kFieldNumber, 0, 100, -1).text, "26425");  // 100 + ... + 250
    EXPECT_EQ(Compute(running, kFieldNumber, 0, 240, -1).text, "2695");   // 240 + ... + 250
    d_->sortedInstance = nullptr;
    CloseRelationInstance(&sorted);
}

// A weighted average whose weight is read through a relationship: each
// found record's amount weighted by its first child's weight.
TEST_F(SummaryFieldsTest, AWeightThroughARelationship) {
    const Key id = Field("Id", kFieldNumber), parent = Field("Parent", kFieldNumber);
    const Key amount = Field("Amount", kFieldNumber), weight = Field("Weight", kFieldNumber);
    SelfRelationship(3, id, parent);
    const struct {
        uint32_t record;
        const char *id, *parent, *amount, *weight;
    } rows[] = {{1, "1", "", "10", ""},
                {2, "2", "", "20", ""},
                {3, "3", "", "30", ""},  // no child: no weight
                {4, "4", "1", "", "2"},
                {5, "5", "2", "", "3"}};
    for (const auto& r : rows) {
        for (const auto& [field, value] : {std::pair{"Id", r.id},
                                           {"Parent", r.parent},
                                           {"Amount", r.amount},
                                           {"Weight", r.weight}})
            if (*value) Put(r.record, field, value);
        IndexRecord(r.record);
        if (r.record <= 3) List(r.record);
    }
    const auto weightedBy = [&](const std::string& name, uint8_t relation) {
        uint8_t ref[kFieldRefRoom] = {};
        const Key via{2, 1, relation};
        ComposeFieldRef(via.data(), weight.data(), 1, ref);
        const Key key = Field(name, kFieldNumber, kFieldSummary);
        summarytest::PutSummary(d_, key, fo::kSummaryAverage, true, amount,
                                Key(ref, ref + 1 + ref[0]));
        return key;
    };
    EXPECT_EQ(Compute(weightedBy("ByChild", 3)).text, "16");  // (10·2 + 20·3) / (2 + 3)
    EXPECT_EQ(Compute(weightedBy("ByNothing", 9)).text, "");  // no such relationship
    EXPECT_EQ(RecordState().relationsInUse, 0);
}

TEST_F(SummaryFieldsTest, GroupsOfTheSortedSet) {
    Field("Amount", kFieldNumber);
    const Key region = Field("Region", kFieldText);
    const std::vector<std::vector<uint32_t>> groups = {{1, 2, 3}, {4, 5}, {6}};
    {
        WorkSlot node, leaf;
        SlotCreateLevel(d_->writableFile, recordsettest::OrderNode().data(), node.slot);
        for (size_t g = 0; g < groups.size(); ++g) {
            SlotCreateLevel(node.slot, recordsettest::OrderGroup(g).data(), leaf.slot);
            for (uint32_t r : groups[g]) {
                List(r);
                Put(r, "Amount", std::to_string(r));
                SlotPutKey(leaf.slot, RecordKey(r).data());
            }
        }
    }
    d_->sorted = 1;
    RelationInstance* sorted = nullptr;
    ASSERT_TRUE(OpenRelationInstance(d_, nullptr, KeyPath{13}.data(), 0, &sorted));
    d_->sortedInstance = sorted;
    const Key total = Summary("Total", fo::kSummaryTotal, "Amount");
    const Key count = Summary("Count", fo::kSummaryCount, "Amount");
    const Key high = Summary("High", fo::kSummaryMaximum, "Amount");
    // The sort order: a summary entry the record sort skips, then Region.
    summarytest::PutSortEntry(d_, total, kSortAscending | kSortSkip, 1);
    summarytest::PutSortEntry(d_, region, kSortAscending, 2);

    struct Case {
        const Key* field;
        uint32_t record;
        std::string expected;
    } cases[] = {
        {&total, 5, "9"}, {&total, 1, "6"}, {&count, 2, "3"}, {&high, 6, "6"}, {&count, 6, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        EXPECT_EQ(Compute(*c.field, kFieldNumber, kSummaryAtLevel, c.record, 1).text, c.expected);
    }
    EXPECT_EQ(Compute(total, kFieldNumber, kSummaryAtLevel, 5, 0).text, "21");

    // Fractions of and through a group (its sums 6, 9 and 6 of 21), and
    // running values through the end of the record's group.
    const Key share = Summary("Share", fo::kSummaryFraction, "Amount");
    const Key subShare = Summary("SubShare", fo::kSummaryFraction, "Amount", true, "Region");
    const Key running = Summary("Running", fo::kSummaryTotal, "Amount", true);
    const Key runningCount = Summary("RunningCount", fo::kSummaryCount, "Amount", true);
    const struct {
        const char* what;
        const Key* field;
        uint32_t record;
        int16_t level;
        std::string expected;
    } through[] = {
        {"a group of the found set", &share, 5, 1, ".42857142857142"},
        {"the record of its group", &subShare, 5, -1, ".55555555555555"},
        {"a group of itself", &subShare, 5, 1, "1"},
        {"the found set lies above the subtotal", &subShare, 5, 0, ""},
        {"running total through the first group", &running, 1, 1, "6"},
        {"running total through the second group", &running, 4, 1, "15"},
        {"running count through the last group", &runningCount, 6, 1, "6"},
    };
    for (const auto& t : through) {
        SCOPED_TRACE(t.what);
        EXPECT_EQ(Compute(*t.field, kFieldNumber, kSummaryAtLevel, t.record, t.level).text,
                  t.expected);
    }
    // A group's running total is kept under the group: a change behind the
    // cache's back does not show.
    Put(1, "Amount", "100");
    EXPECT_EQ(Compute(running, kFieldNumber, kSummaryAtLevel, 5, 1).text, "15");
    // A group result stays until the order changes; the whole set's stays then too.
    Put(4, "Amount", "40");
    EXPECT_EQ(Compute(total, kFieldNumber, kSummaryAtLevel, 5, 1).text, "9");
    ClearSummaryResults(d_);
    EXPECT_EQ(Compute(total, kFieldNumber, kSummaryAtLevel, 5, 1).text, "45");
    EXPECT_EQ(Compute(total, kFieldNumber, kSummaryAtLevel, 5, 0).text, "21");

    // A layout's parts give the level: a header the whole set, a
    // sub-summary its break field's, the body the record (the whole set for
    // a plain Total); a sub-summary by a field that sorts nothing, nothing.
    const auto part = [](uint8_t kind, const Key& breakField) {
        LayoutPartEntry e{};
        e.kind = kind;
        std::copy(breakField.begin(), breakField.end(), e.breakField);
        return e;
    };
    const LayoutPartEntry parts[] = {part(1, {}), part(kPartLeadingSubSummary, region),
                                     part(kPartBody, {}),
                                     part(kPartTrailingSubSummary, keys_.at("Amount"))};
    d_->layoutParts = NewHandle(sizeof parts);
    std::memcpy(*d_->layoutParts, parts, sizeof parts);
    d_->layoutPartCount = 4;
    const char* byPart[] = {"21", "45", "21", ""};
    for (int16_t p = 0; p < 4; ++p)
        EXPECT_EQ(Compute(total, kFieldNumber, 0, 5, p).text, byPart[p]);
    DisposeHandle(d_->layoutParts);
    d_->layoutParts = nullptr;
    d_->layoutPartCount = 0;

    struct Level {
        const Key* field;
        int16_t given;
        uint8_t sorted;
        int16_t expected;
    } levels[] = {
        {&region, 0, 1, 1},
        {&total, 0, 1, kSortLevelNone},
        {&total, kSortLevelKeep, 1, kSortLevelKeep},
        {&region, 0, 0, kSortLevelNone},
    };
    for (const Level& l : levels) {
        d_->sorted = l.sorted;
        int16_t level = l.given;
        FindSortFieldIndex(d_, nullptr, l.field->data(), &level);
        EXPECT_EQ(level, l.expected);
    }
    d_->sortedInstance = nullptr;
    CloseRelationInstance(&sorted);
}

}  // namespace
