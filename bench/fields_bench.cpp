// Field summaries and sort keys through the program's calls against the
// engine's calls on the same input, side by side (target: at most 1.2
// times the engine's time). Summaries: GetFieldDefinition of ten fields in
// turn, N reads, against FD_GetFieldDefinition. Sort keys: SortKeyOfValue
// (the sort-field descriptor's summary placed in the program's sort-key
// context) against LocalSortKey with a context of its own, on the same N
// values of a Text, a Number and a Date field.
//
// QX_BENCH_QUICK set: 2,000 values; QX_BENCH_RECORDS sets another count.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "app/files/documents.h"
#include "app/records/field_definitions.h"
#include "app/records/sort_orders.h"
#include "app/records/value_accessors.h"
#include "app/slots/find_buffers.h"
#include "app/slots/slots.h"
#include "engine/intl.h"
#include "engine/key_path.h"
#include "engine_host.h"
#include "records_workload.h"
#include "side_by_side.h"

namespace {

// Times two of the program's field calls against the engine calls for the same job, on one small
// file. main starts the engine and Setup creates the file with its field definitions; both must be
// done before a benchmark runs, because Keys and Definitions read those definitions through g_doc.
// Each benchmark hands SideBySide two loops over the same input and adds up a byte of each result,
// so that the work is used. g_values is settled first, since it sizes the input.
uint32_t g_values = 1000000;
// Setup puts one slot in five of its file members, so databaseFile in Keys and writableFile in
// Definitions lead to the same engine handle.
DocumentRecord g_doc;

struct Values {
    uint8_t type;
    std::vector<std::string> texts;
};

// The type seeds the generator, so another run of the same program meets the same values. Texts
// have at most 13 characters (two six-letter words and a space), well within the single count byte
// Keys gives them. A type other than text or number yields dates, whose days stop at 28 so that
// they exist in every month.
std::vector<std::string> MakeValues(uint8_t type, uint32_t n) {
    std::mt19937 random(type);
    auto uniform = [&](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(random);
    };
    static const char* const kWords[] = {"apple", "Berlin", "cedar",  "Dover",  "elan",
                                         "fjord", "gamma",  "Harbor", "indigo", "jasper"};
    std::vector<std::string> v;
    v.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        if (type == kFieldText)
            v.push_back(std::string(kWords[uniform(0, 9)]) + " " + kWords[uniform(0, 9)]);
        else if (type == kFieldNumber)
            v.push_back(std::to_string(uniform(-999999, 999999)) + "." +
                        std::to_string(uniform(0, 99)));
        else
            v.push_back(std::to_string(uniform(1, 12)) + "/" + std::to_string(uniform(1, 28)) +
                        "/" + std::to_string(uniform(1900, 2100)));
    }
    return v;
}

// The values stay in a static list per type, because the benchmark library may call a benchmark
// several times while it settles on an iteration count. The type indexes six lists and must be
// below 6.
void Keys(benchmark::State& state, uint8_t type) {
    static std::vector<std::string> values[6];
    if (values[type].empty()) values[type] = MakeValues(type, g_values);
    const std::vector<std::string>& texts = values[type];
    SortFieldDescriptor field;
    field.document = &g_doc;
    field.flags = kSortAscending;
    // Setup stores each of these fields under an id equal to its type, so the type alone is the
    // path.
    const KeyPath key{type};
    const uint16_t handle = SlotEntry(g_doc.databaseFile).handle;
    FD_GetFieldDefinition(handle, key.data(), &field.summary);

    IndexScanContext own{};
    own.language = kNoLanguage;
    std::vector<uint8_t> buffer(1024);
    uint8_t out[kSortKeyRoom];
    size_t sum = 0;
    qxbench::SideBySide(
        state, "engine",
        [&] {
            for (const std::string& t : texts) {
                SortKeyOfValue(field, reinterpret_cast<const uint8_t*>(t.data()),
                               uint32_t(t.size()), out);
                sum += out[0];
            }
        },
        [&] {
            for (const std::string& t : texts) {
                // The engine side gets a counted string: "apple Dover" puts 11 in buffer[0] and
                // its letters from buffer[1] on, while own.length is also 11, without the count
                // byte.
                buffer[0] = uint8_t(t.size());
                std::memcpy(buffer.data() + 1, t.data(), t.size());
                own.value = buffer.data();
                own.length = uint32_t(t.size());
                LocalSortKey(handle, key.data(), out, &own);
                sum += out[0];
            }
        });
    benchmark::DoNotOptimize(sum);
}

// The summaries of ten fields, read in turn N times: GetFieldDefinition
// against FD_GetFieldDefinition on the same engine handle.
void Definitions(benchmark::State& state) {
    const uint16_t handle = SlotEntry(g_doc.writableFile).handle;
    std::vector<KeyPath> keys;
    // The paths are built ahead of the loops so that neither side pays for them; the ids must be
    // the ones Setup defines.
    for (uint8_t id = 11; id <= 20; ++id) keys.push_back(KeyPath{id});
    FieldDefSummary s{};
    size_t sum = 0;
    qxbench::SideBySide(
        state, "engine",
        [&] {
            for (uint32_t i = 0; i < g_values; ++i) {
                GetFieldDefinition(&g_doc, keys[i % 10].data(), &s);
                sum += s.type;
            }
        },
        [&] {
            for (uint32_t i = 0; i < g_values; ++i) {
                FD_GetFieldDefinition(handle, keys[i % 10].data(), &s);
                sum += s.type;
            }
        });
    benchmark::DoNotOptimize(sum);
}

void Setup(const std::filesystem::path& dir) {
    ClearSlotTable();
    InitFindBuffers();
    g_doc.spec = workload::Spec(dir, "FIELDS.QZ3");
    slots::Slot slot = slots::kNoSlot;
    NewSlot(&slot);
    if (!CreateFileSlot(slot, &g_doc.spec, &g_doc.openInfo)) {
        std::fprintf(stderr, "cannot create the file\n");
        std::exit(1);
    }
    g_doc.workingFile = g_doc.databaseFile = g_doc.scratchFile = g_doc.perUserFile =
        g_doc.writableFile = slot;
    IntlFormatRec f = SystemFormat();
    f.fourDigitYears = 1;
    uint8_t format[1 + kIntlFormatBytes];
    // The stored value carries its byte count in front, so the record is written from format + 1
    // and the returned length goes into format[0].
    format[0] = uint8_t(WriteIntlFormatRec(&f, format + 1));
    SlotPut(slot, KeyPath{2, 13}.data(), format);
    for (uint8_t id = 11; id <= 20; ++id) {
        FieldDefSummary s{};
        s.fieldClass = kFieldData;
        // Spreads four types over the ten fields: 11 gets 1 + 3 = 4, 12 gets 1, 13 gets 2.
        s.type = uint8_t(1 + id % 4);
        s.access = 1;
        FD_PutFieldDefinition(SlotEntry(slot).handle, KeyPath{id}.data(), &s);
    }
    for (uint8_t type : {kFieldText, kFieldNumber, kFieldDate}) {
        FieldDefSummary s{};
        s.fieldClass = kFieldData;
        s.type = type;
        s.access = 1;
        FD_PutFieldDefinition(SlotEntry(slot).handle, KeyPath{type}.data(), &s);
    }
}

}  // namespace

int main(int argc, char** argv) {
    g_values = benchhost::RecordCount(g_values);
    const std::filesystem::path dir = benchhost::StartEngine("qx_fields_bench", 4096);
    Setup(dir);
    benchmark::RegisterBenchmark("sort_keys/text", Keys, kFieldText)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("sort_keys/number", Keys, kFieldNumber)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("sort_keys/date", Keys, kFieldDate)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("field_definitions", Definitions)->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // One close is enough for the five members that share the slot; it comes before the cache is
    // disposed of and the folder removed.
    CloseFileSlot(g_doc.workingFile);
    DisposeVEZE();
    DisposeCache();
    std::filesystem::remove_all(dir);
    return 0;
}
