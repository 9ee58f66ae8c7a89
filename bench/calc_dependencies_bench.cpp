// The full rebuild of a file's dependency lists against SQLite computing the
// same closures, side by side (target: within 5 times SQLite's time).
// Shapes: a chain (field n + 1 = field n + 1) and a fan-out (every
// calculation reads field 1). SQLite: an indexed edge table, every
// field's closure by one recursive CTE into an indexed result table, in
// one transaction.
//
// QX_BENCH_QUICK set: a 100-field chain and a 200-field fan-out;
// QX_BENCH_RECORDS sets the chain's length (the fan-out is twice it).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/calc/field_dependencies.h"
#include "app/calc/formula_code.h"
#include "app/records/field_records.h"
#include "app/records/relation_table.h"
#include "app/support/memory_calls.h"
#include "engine_host.h"
#include "loopback_run.h"
#include "side_by_side.h"
#include "sqlite_file.h"

namespace {

// Given both to the engine at the start and to SQLite's file, so the two work with the same cache
// figure.
constexpr int kCacheKilobytes = 8192;
std::filesystem::path g_dir;
uint32_t g_chain = 1000;

KeyPath FieldKey(uint32_t n) {
    return KeyPath{KeySegment::Serial(n)};
}

// edges: (used, dependent) pairs over fields 1 .. count; field 1 is data.
struct Shape {
    uint32_t count;
    std::vector<std::pair<uint32_t, uint32_t>> edges;
};

// For 4 fields the edges are 1-2, 2-3 and 3-4. The closure grows with the square of the length:
// 1000 fields give 499,500 pairs.
Shape Chain(uint32_t n) {
    Shape s{n, {}};
    for (uint32_t i = 2; i <= n; ++i) s.edges.push_back({i - 1, i});
    return s;
}
// For 4 fields the edges are 1-2, 1-3 and 1-4. No dependent is itself used, so the closure is just
// the edges: 1999 pairs for 2000 fields.
Shape FanOut(uint32_t n) {
    Shape s{n, {}};
    for (uint32_t i = 2; i <= n; ++i) s.edges.push_back({1, i});
    return s;
}

// Writes the shape as field definitions with compiled code straight into a new file. The record
// returned is static and cleared here, so the file before it must be closed first, as Closures
// does at its end.
DocumentRecord* NewFile(const std::string& name, const Shape& shape) {
    static DocumentRecord doc;
    doc = DocumentRecord{};
    doc.spec = workload::Spec(g_dir, name);
    std::filesystem::remove(g_dir / name);
    slots::Slot slot = slots::kNoSlot;
    NewSlot(&slot);
    if (!CreateFileSlot(slot, &doc.spec, &doc.openInfo))
        std::fprintf(stderr, "create: %d\n", SlotState().lastEngineError), std::exit(1);
    // One slot stands for all five files of the document, so it is closed and freed just once.
    doc.workingFile = doc.databaseFile = doc.scratchFile = doc.perUserFile = doc.writableFile =
        slot;
    // Indexed by field number; entry 0 stays unused.
    std::vector<std::vector<uint8_t>> code(shape.count + 1);
    for (const auto& [used, dependent] : shape.edges) {
        const KeyPath key = FieldKey(used);
        code[dependent].push_back(kOpField);
        // The key's first byte is its length and is left out; the bytes it counts follow the
        // operator. Both shapes give a dependent one edge, so its code is a single field reference
        // with no operator between operands.
        code[dependent].insert(code[dependent].end(), key.data() + 1,
                               key.data() + 1 + key.data()[0]);
    }
    for (uint32_t n = 1; n <= shape.count; ++n) {
        FieldDefSummary s{};
        s.fieldClass = n == 1 ? kFieldData : kFieldStoredCalc;
        s.type = kFieldNumber;
        s.access = 1;
        s.repetitions = 1;
        FD_PutFieldDefinition(SlotEntry(slot).handle, FieldKey(n).data(), &s);
        // Field 1 depends on nothing and gets no code record.
        if (code[n].empty()) continue;
        Handle h = NewHandle(int32_t(code[n].size()));
        std::memcpy(*h, code[n].data(), code[n].size());
        PutFieldBigRecord(&doc, FieldKey(n).data(), kFieldCodeKind, h);
        // The handle is still the caller's after the record is written.
        DisposeHandle(h);
    }
    return &doc;
}

// Loads the same edges into both sides before timing, then compares the rebuild of the lists with
// the recursive query. The name serves for both files, so it must differ between shapes.
void Closures(benchmark::State& state, Shape (*make)(uint32_t), uint32_t n, const char* name) {
    const Shape shape = make(n);
    DocumentRecord* doc = NewFile(std::string(name) + ".QZ3", shape);
    SqliteFile sql(g_dir / (std::string(name) + ".sqlite"), true, kCacheKilobytes);
    sql.Exec("CREATE TABLE edge(used INTEGER, dependent INTEGER)");
    // Lets each step of the recursion look up edges by the field used instead of scanning the
    // table.
    sql.Exec("CREATE INDEX edge_used ON edge(used)");
    sql.Exec(
        "CREATE TABLE closure(field INTEGER, dependent INTEGER, PRIMARY KEY(field, "
        "dependent)) WITHOUT ROWID");
    // One transaction for all the inserts, instead of a commit for each.
    sql.Exec("BEGIN");
    for (const auto& [used, dependent] : shape.edges)
        sql.Exec("INSERT INTO edge VALUES(" + std::to_string(used) + "," +
                 std::to_string(dependent) + ")");
    sql.Exec("COMMIT");
    size_t listed = 0;
    qxbench::SideBySide(
        state, "sqlite",
        [&] {
            RebuildFieldDependencies(doc);
            // Reading the first field's list back counts in our time.
            listed = ReadDependencyList(doc, FieldKey(1).data()).size();
        },
        [&] {
            sql.Exec("BEGIN");
            // The last pass's rows would otherwise break the primary key.
            sql.Exec("DELETE FROM closure");
            // Starts from the edges and extends them one at a time: 1-2 and 2-3 give 1-3. UNION
            // drops pairs already found, which keeps the key unique and would end the recursion
            // even on a cycle.
            sql.Exec(
                "INSERT INTO closure WITH RECURSIVE reach(field, dependent) AS ("
                "SELECT used, dependent FROM edge UNION "
                "SELECT reach.field, edge.dependent FROM reach JOIN edge "
                "ON edge.used = reach.dependent) SELECT field, dependent FROM reach");
            sql.Exec("COMMIT");
        });
    state.counters["fields"] = double(shape.count);
    state.counters["first_list"] = double(listed);
    ForgetFieldsLevel(doc);  // the next shape's file reuses the record
    CloseFileSlot(doc->workingFile);
    SlotFreeId(doc->workingFile);
}

}  // namespace

int main(int argc, char** argv) {
    g_dir = loopbackrun::Start("qx_calc_dependencies_bench", kCacheKilobytes, false);
    if (g_dir.empty()) return 1;
    InitRelationTables();
    // Must come before the registrations, which take the lengths by value.
    g_chain = benchhost::RecordCount(g_chain, 100);
    benchmark::RegisterBenchmark("rebuild/chain", Closures, Chain, g_chain, "CHAIN")
        ->Iterations(2)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("rebuild/fan_out", Closures, FanOut, 2 * g_chain, "FANOUT")
        ->Iterations(2)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return loopbackrun::StopAndRemove(g_dir);
}
