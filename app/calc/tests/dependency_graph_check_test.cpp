// Dependency lists of larger files checked by a Python script that works
// from the definitions alone (graphlib): each list holds exactly the fields
// reachable from its field, in an order every edge agrees with, and the
// relationships matched on the field or a dependent; the circularity check
// refuses exactly the tentative edges that close a cycle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "app/records/field_options.h"
#include "dependency_test_support.h"

namespace {

using namespace deptest;
namespace fo = field_options;

// Builds files of fields whose dependencies are known and has an outside script judge the lists
// derived from them. A field is described twice: in the file, by its definition and code, and in
// fields_, by the fields it uses. Once the definitions are in place RebuildFieldDependencies makes
// the lists, Dump writes both sides as JSON, and the verdict must read ok. The two descriptions
// have to be kept in step, or the script would judge the lists against the wrong graph. Keys carry
// their length in the first byte; the name maps turn them back into numbers.
std::string KeyText(const uint8_t* key) {
    return std::string(key + 1, key + 1 + key[0]);
}

class DependencyGraphCheck : public DependencyTest {
  protected:
    struct Field {
        uint32_t id = 0;
        uint8_t fieldClass = kFieldData;
        std::vector<uint32_t> uses;  // edges used -> this field
    };

    void Add(Field f) {
        names_[KeyText(FK(f.id).data())] = std::to_string(f.id);
        fields_.push_back(std::move(f));
    }
    // The same field is matched on both sides. The key is length 2, then 1 and the number, the
    // form by which Dump recognizes the relationship in a dependency list.
    void AddRelationship(uint8_t r, uint32_t match) {
        Relationship(r, FK(match), FK(match));
        const uint8_t key[] = {2, 1, r};
        matches_[r] = match;
        relationNames_[KeyText(key)] = r;
    }
    // Formula code holds the key without its length byte, so copying starts at the second byte.
    static void Append(std::vector<uint8_t>* code, uint8_t op, const DepKey& key) {
        code->push_back(op);
        code->insert(code->end(), key.begin() + 1, key.begin() + 1 + key[0]);
    }

    // The definitions, every list and the checks' answers, one JSON object.
    void Dump(FILE* out, const std::vector<std::array<uint32_t, 3>>& checks) {
        // A field comes out as, for example, {"id":7,"uses":[3],"list":[9,"R2"]}: fields as bare
        // numbers, relationships as quoted names.
        std::fprintf(out, "{\"fields\":[");
        for (size_t i = 0; i < fields_.size(); ++i) {
            const Field& f = fields_[i];
            std::fprintf(out, "%s{\"id\":%u,\"uses\":[", i ? "," : "", f.id);
            for (size_t u = 0; u < f.uses.size(); ++u)
                std::fprintf(out, "%s%u", u ? "," : "", f.uses[u]);
            std::fprintf(out, "],\"list\":[");
            bool first = true;
            for (const DependencyEntry& e : ReadDependencyList(d_, FK(f.id).data())) {
                const std::string k = KeyText(e.key.data());
                // A field key that was not added is written as -1, an id no definition has, so a
                // stray entry reaches the script instead of being dropped.
                if (e.mode == kEntryRelationship)
                    std::fprintf(out, "%s\"R%d\"", first ? "" : ",", relationNames_[k]);
                else
                    std::fprintf(out, "%s%s", first ? "" : ",",
                                 names_.count(k) ? names_[k].c_str() : "-1");
                first = false;
            }
            std::fprintf(out, "]}");
        }
        std::fprintf(out, "],\"relationships\":{");
        bool first = true;
        for (const auto& [r, match] : matches_) {
            std::fprintf(out, "%s\"R%d\":%u", first ? "" : ",", r, match);
            first = false;
        }
        std::fprintf(out, "},\"checks\":[");
        for (size_t i = 0; i < checks.size(); ++i)
            std::fprintf(out, "%s[%u,%u,%u]", i ? "," : "", checks[i][0], checks[i][1],
                         checks[i][2]);
        std::fprintf(out, "]}\n");
    }

    std::vector<Field> fields_;
    std::map<std::string, std::string> names_;
    std::map<std::string, int> relationNames_;
    std::map<int, uint32_t> matches_;
};

TEST_F(DependencyGraphCheck, RandomDefinitionsAgreeWithGraphlib) {
    constexpr uint32_t kFields = 300;
    std::mt19937 random(20261216);
    // n must not be 0, as the remainder would be undefined; pick therefore needs at least one
    // field before it.
    const auto roll = [&](size_t n) { return uint32_t(random() % n); };
    // A random order of definition: a field uses only fields before it.
    std::vector<uint32_t> order(kFields);
    for (uint32_t i = 0; i < kFields; ++i) order[i] = i + 1;
    std::shuffle(order.begin(), order.end(), random);
    const auto pick = [&](size_t before) { return order[roll(before)]; };
    // Five self-relationships matched on early data fields.
    for (uint8_t r = 1; r <= 5; ++r) AddRelationship(r, order[r - 1]);
    for (size_t i = 0; i < kFields; ++i) {
        Field f;
        f.id = order[i];
        // The first eight stay plain data. This gives pick something to draw from and leaves the
        // five match fields without dependencies of their own, so an edge from a match field can
        // close no cycle.
        const unsigned kind = i < 8 ? 0 : roll(6);
        if (kind <= 1) {  // data; some look up through a relationship
            const uint8_t r = uint8_t(1 + roll(5));
            if (kind == 1 && matches_[r] != f.id) {
                Data(f.id, kFieldNumber, fo::kLookup);
                Lookup(f.id, r, FK(pick(i)));
                // The edge comes from the match field, which decides the related records; the
                // field looked up in them adds none.
                f.uses.push_back(matches_[r]);
            } else {
                Data(f.id);
            }
        } else if (kind == 5) {  // summary of an earlier field
            f.fieldClass = kFieldSummary;
            const uint32_t of = pick(i);
            Define(f.id, kFieldSummary, kFieldNumber, 0, 1);
            SummaryRecord record{.kind = 1};
            // Copies the length byte along with the key, unlike formula code.
            std::copy_n(FK(of).data(), 1u + FK(of)[0], record.field.begin());
            PutFieldRecord5(d_, FK(f.id).data(), record);
            f.uses.push_back(of);
        } else {  // a calculation over up to four earlier fields
            f.fieldClass = kind == 4 ? kFieldUnstoredCalc : kFieldStoredCalc;
            std::vector<uint8_t> code;
            const unsigned n = 1 + roll(4);
            for (unsigned k = 0; k < n; ++k) {
                // The same field may be drawn twice and then stands twice in uses; the repeated
                // edge leaves what is reachable unchanged.
                const uint32_t used = pick(i);
                const unsigned how = roll(4);
                if (how == 3) {
                    const uint8_t r = uint8_t(1 + roll(5));
                    uint8_t ref[kFieldRefRoom] = {};
                    const uint8_t relation[] = {2, 1, r};
                    ComposeFieldRef(relation, FK(used).data(), 1, ref);
                    code.push_back(kOpField);
                    code.insert(code.end(), ref + 1, ref + 1 + ref[0]);
                    // As with a lookup, the match field is the edge and the field read through the
                    // relationship is not.
                    if (matches_[r] != f.id) f.uses.push_back(matches_[r]);
                } else {
                    Append(&code, how == 2 ? kOpFieldAlone : kOpField, FK(used));
                    f.uses.push_back(used);
                }
                // Code is postfix, the operator following its second operand: fields A, B and C
                // become A B + C +.
                if (k > 0) code.push_back(kOpAdd);
            }
            // Neither this nor the test for empty names a field, so the code varies while uses
            // stays as it is.
            if (roll(5) == 0) code.push_back(kOpToday), code.push_back(kOpAdd);
            if (roll(5) == 0) code.push_back(kOpIsEmpty);
            Define(f.id, f.fieldClass, kFieldNumber, 0, 1);
            Code(f.id, code);
        }
        Add(f);
    }
    RebuildFieldDependencies(d_);
    const std::string verdict =
        fieldtest::ReferenceVerdict("dependency_graph_check.py", [&](FILE* out) {
            // The lists first; then tentative edges, each answered by a check build.
            std::vector<std::array<uint32_t, 3>> checks;
            Dump(out, checks);
            for (int c = 0; c < 40; ++c) {
                // Both ends are drawn from the whole order, so a tentative edge may run backwards
                // or join a field to itself.
                const uint32_t field = order[roll(kFields)], list = order[roll(kFields)];
                checks.push_back(
                    {field, list,
                     CheckDependencies(d_, FK(field).data(), FK(list).data()) ? 1u : 0u});
            }
            // The lists are read again after the checks, so a tentative edge left behind in a
            // stored list would reach the script.
            Dump(out, checks);
        });
    EXPECT_EQ(verdict, "ok\n");
}

// Each first-layer field reaches every second-layer field; second-layer keys
// lie below the first layer's, so closing the top field revisits the second
// layer once for every first-layer field: 30,000 restarts.
TEST_F(DependencyGraphCheck, ALayeredGraphClosesWithinItsScaledBudget) {
    constexpr uint32_t kTop = 1, kSecond = 1000, kFirst = 30, kSinks = 1969;
    // The ids run 1 for the top, 2 to 1001 for the second layer, 1002 to 1031 for the first and
    // 1032 to 3000 for the sinks. Moving these blocks would lose the key order the case depends
    // on.
    const uint32_t secondAt = 2, firstAt = secondAt + kSecond, sinkAt = firstAt + kFirst;
    Data(kTop);
    Add({kTop, kFieldData, {}});
    for (uint32_t i = 0; i < kFirst; ++i) {
        std::vector<uint8_t> code;
        Append(&code, kOpField, FK(kTop));
        Define(firstAt + i, kFieldStoredCalc, kFieldNumber, 0, 1);
        Code(firstAt + i, code);
        Add({firstAt + i, kFieldStoredCalc, {kTop}});
    }
    std::vector<uint8_t> sum;
    // One record serves the whole layer: uses is filled once, and the id alone changes before a
    // copy is added.
    Field second{0, kFieldStoredCalc, {}};
    for (uint32_t i = 0; i < kFirst; ++i) {
        Append(&sum, kOpField, FK(firstAt + i));
        if (i > 0) sum.push_back(kOpAdd);
        second.uses.push_back(firstAt + i);
    }
    for (uint32_t i = 0; i < kSecond; ++i) {
        second.id = secondAt + i;
        Define(second.id, kFieldStoredCalc, kFieldNumber, 0, 1);
        Code(second.id, sum);
        Add(second);
    }
    for (uint32_t i = 0; i < kSinks; ++i) {
        // The sinks go round the second layer: its first 969 fields get two and the other 31 get
        // one. Field 2, for instance, feeds 1032 and 2032.
        const uint32_t used = secondAt + i % kSecond;
        std::vector<uint8_t> code;
        Append(&code, kOpField, FK(used));
        Define(sinkAt + i, kFieldStoredCalc, kFieldNumber, 0, 1);
        Code(sinkAt + i, code);
        Add({sinkAt + i, kFieldStoredCalc, {used}});
    }
    RebuildFieldDependencies(d_);  // no damaged-file alert
    // 30 + 1000 + 1969 = 2999: the top itself is not in its list, and a dependent counts once
    // however many paths lead to it.
    EXPECT_EQ(ReadDependencyList(d_, FK(kTop).data()).size(), kFirst + kSecond + kSinks);
    EXPECT_EQ(
        fieldtest::ReferenceVerdict("dependency_graph_check.py", [&](FILE* out) { Dump(out, {}); }),
        "ok\n");
}

}  // namespace
