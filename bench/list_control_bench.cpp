// The list control's row storage against std::vector<std::string> in one
// run, phase by phase: N rows inserted one at a time at random places with
// texts of 5 to 60 characters (AddListRows and SetListCell), every text
// replaced once, every second row deleted, and N random reads
// (GetListCell), made kReadPasses times so that the phase lasts long
// enough to time. Both sides do the same operations in the same order and
// their rows are compared after each phase. Each phase's time is the best
// of three rounds, printed with the ratio list/vector (target: at most 2).
//
// Type-ahead: 10,000 random prefixes of one or two characters searched in
// a sorted list (FindListText halving) against std::lower_bound, and in an
// unsorted one (linear from the first row) against std::find_if, both
// with a case-insensitive compare (target: at most 2). Scrolling: a list
// of 1,000,000 rows on a window scrolled by pages from the top to the
// bottom (ListScroll part 23); the time of a page (target: under 1 ms).
//
// QX_BENCH_QUICK set: 2,000 rows and one round; QX_BENCH_RECORDS sets
// another count.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "app/support/list_control.h"
#include "app/support/toolbox_context.h"
#include "engine_host.h"
#include "toolbox/ports.h"
#include "win/modules.h"
#include "win/windows.h"

namespace {

constexpr int kRounds = 3;
constexpr int kReadPasses = 10;
constexpr int kPhases = 4;
// The index is the phase number: Round stores its times in t[0] to t[3] in this order, and Run
// pairs names with times by it, so a new phase has to be added in all three places.
const char* const kPhaseNames[kPhases] = {"insert", "replace", "delete", "read"};

// The operations, drawn once so that both sides do the same.
struct Workload {
    // insertAt[i] is the row at which texts[i] goes in, while i rows already exist.
    std::vector<int32_t> insertAt;
    // replacements[i] is written to row i once all rows are in, whatever text the random inserts
    // have left there.
    std::vector<std::string> texts, replacements;
    // Row numbers that still exist after the delete phase, since the reads come last.
    std::vector<int32_t> reads;
};

// Filled once by main before the benchmarks run; Run and TypeAhead only read it.
Workload g_work;

// The length is 5 plus 0 to 55, so 5 to 60 characters, which fits the single length byte that
// Pascal writes.
std::string RandomText(std::mt19937& rng) {
    std::string s(5 + rng() % 56, ' ');
    for (char& c : s) c = char('a' + rng() % 26);
    return s;
}

// The fixed seed gives the same operations in each run with the same row count. rows must be at
// least 2, because the read positions are drawn modulo rows / 2.
void MakeWorkload(uint32_t rows) {
    std::mt19937 rng(7);
    for (uint32_t i = 0; i < rows; ++i) {
        // With i rows present, 0 to i are the valid insert positions: for i = 3, 0 to 2 go before
        // an existing row and 3 appends.
        g_work.insertAt.push_back(int32_t(rng() % (i + 1)));
        g_work.texts.push_back(RandomText(rng));
        g_work.replacements.push_back(RandomText(rng));
    }
    // Deleting every second row, beginning with the first, leaves rows / 2 of them, rounded down:
    // of 5 rows 2 stay. Drawing below that keeps each read inside both containers.
    for (uint32_t i = 0; i < rows; ++i) g_work.reads.push_back(int32_t(rng() % (rows / 2)));
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

struct Times {
    // Start values far above a real phase time, so the first round replaces them.
    double phase[kPhases] = {1e9, 1e9, 1e9, 1e9};
    // Keeps the minimum of each phase separately, so the four times reported may come from
    // different rounds.
    void Best(const double (&t)[kPhases]) {
        for (int p = 0; p < kPhases; ++p) phase[p] = std::min(phase[p], t[p]);
    }
};

// Writes a length byte and then the characters, without a terminator. s may have at most 255
// characters, or the length byte would wrap, and p needs room for s.size() + 1 bytes.
void Pascal(const std::string& s, uint8_t* p) {
    p[0] = uint8_t(s.size());
    std::memcpy(p + 1, s.data(), s.size());
}

// Both sides' rows after a phase, compared; a difference ends the run.
void Compare(ListHandle list, const std::vector<std::string>& rows, const char* phase) {
    uint8_t text[256];
    // The row counts are checked first, so the loop asks the list only for rows that both sides
    // have; it stops at the first difference.
    bool same = CountListRows(list) == int32_t(rows.size());
    for (size_t r = 0; same && r < rows.size(); ++r)
        same = GetListCell(list, int32_t(r), text) &&
               std::string(reinterpret_cast<char*>(text + 1), text[0]) == rows[r];
    // The comma operator puts the exit under the same if as the message.
    if (!same) std::fprintf(stderr, "rows differ after %s\n", phase), std::exit(1);
}

// Runs the four phases on a new list and then on a new vector. Each phase works on the rows the
// one before it left, so their order must be the same on both sides. The rows are compared once,
// after the last phase and outside the timed stretches.
void Round(Times* ours, Times* theirs, size_t* checksum) {
    double t[kPhases];
    uint8_t text[256];
    const auto n = int32_t(g_work.texts.size());
    // The list.
    ListHandle list = NewListControl(nullptr, nullptr, 0, 0, 9, 0, 0, false);
    list->style = shell::kListStoredRows;
    auto start = Clock::now();
    for (int32_t i = 0; i < n; ++i) {
        // Makes an empty row at the position, which the SetListCell call below then fills; the
        // vector does both in one insert.
        AddListRows(list, g_work.insertAt[size_t(i)], 1);
        Pascal(g_work.texts[size_t(i)], text);
        SetListCell(list, g_work.insertAt[size_t(i)], text);
    }
    t[0] = Seconds(start);
    start = Clock::now();
    for (int32_t i = 0; i < n; ++i) {
        Pascal(g_work.replacements[size_t(i)], text);
        SetListCell(list, i, text);
    }
    t[1] = Seconds(start);
    start = Clock::now();
    // After row r is deleted the next row moves into its place, and ++r steps over it: of rows 0
    // to 4, rows 0, 2 and 4 go and 1 and 3 stay. The count shrinks with each deletion, so it is
    // asked for again at each step.
    for (int32_t r = 0; r < CountListRows(list); ++r) DeleteListRows(list, r, 1);
    t[2] = Seconds(start);
    size_t sum = 0;
    start = Clock::now();
    for (int pass = 0; pass < kReadPasses; ++pass)
        for (const int32_t r : g_work.reads) {
            GetListCell(list, r, text);
            // Makes the compiler treat the whole buffer as used, so the copy can't be dropped from
            // the timing.
            benchmark::DoNotOptimize(text);
            // Adds the length and the last character, which sits at index text[0] because the
            // characters start at 1: "abc" adds 3 + 99 = 102.
            sum += text[0] + text[text[0]];
        }
    t[3] = Seconds(start);
    ours->Best(t);

    // The vector.
    std::vector<std::string> rows;
    // Nothing is reserved beforehand, so the vector's reallocations count in its insert time.
    start = Clock::now();
    for (int32_t i = 0; i < n; ++i)
        rows.insert(rows.begin() + g_work.insertAt[size_t(i)], g_work.texts[size_t(i)]);
    t[0] = Seconds(start);
    start = Clock::now();
    for (int32_t i = 0; i < n; ++i) rows[size_t(i)] = g_work.replacements[size_t(i)];
    t[1] = Seconds(start);
    start = Clock::now();
    // The same stepping as the list's loop, so the same rows survive.
    for (size_t r = 0; r < rows.size(); ++r) rows.erase(rows.begin() + std::ptrdiff_t(r));
    t[2] = Seconds(start);
    size_t theirSum = 0;
    start = Clock::now();
    for (int pass = 0; pass < kReadPasses; ++pass)
        for (const int32_t r : g_work.reads) {
            const std::string& s = rows[size_t(r)];
            Pascal(s, text);  // the same copy out as GetListCell's
            benchmark::DoNotOptimize(text);
            theirSum += text[0] + text[text[0]];
        }
    t[3] = Seconds(start);
    theirs->Best(t);

    Compare(list, rows, "the round");
    // Both sides read the same rows in the same order, so equal rows must give equal sums.
    if (sum != theirSum) std::fprintf(stderr, "reads differ\n"), std::exit(1);
    *checksum = sum;
    DisposeListControl(&list);
}

void Run(benchmark::State& state) {
    for (auto _ : state) {
        Times ours, theirs;
        size_t checksum = 0;
        // Only the variable's presence counts: a value of "0" also selects the single round.
        const int rounds = std::getenv("QX_BENCH_QUICK") ? 1 : kRounds;
        for (int round = 0; round < rounds; ++round) Round(&ours, &theirs, &checksum);
        std::printf("%zu rows (read checksum %zu)\n", g_work.texts.size(), checksum);
        for (int p = 0; p < kPhases; ++p) {
            std::printf("  %-8s list %.4f s  vector %.4f s  ratio %.2f (target at most 2)\n",
                        kPhaseNames[p], ours.phase[p], theirs.phase[p],
                        ours.phase[p] / theirs.phase[p]);
            state.counters[std::string(kPhaseNames[p]) + "_ratio"] =
                ours.phase[p] / theirs.phase[p];
        }
    }
}

// ---- Type-ahead ----------------------------------------------------------------------------

bool LessIgnoringCase(const std::string& a, const std::string& b) {
    // A text that is a prefix of another sorts before it, so lower_bound for "ab" lands on the
    // first row that begins with "ab", if there is one.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // tolower is defined only for unsigned char values and EOF, so a char that may be negative
        // is converted first.
        return std::tolower(static_cast<unsigned char>(x)) <
               std::tolower(static_cast<unsigned char>(y));
    });
}

bool BeginsIgnoringCase(const std::string& row, const std::string& prefix) {
    // Also keeps row[i] below within bounds.
    if (row.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(row[i])) !=
            std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

// Builds a list with the given texts in the given order. The caller disposes of it.
ListHandle FilledList(const std::vector<std::string>& rows) {
    ListHandle list = NewListControl(nullptr, nullptr, 0, 0, 9, 0, 0, false);
    list->style = shell::kListStoredRows;
    AddListRows(list, -1, int32_t(rows.size()));
    uint8_t text[256];
    for (size_t r = 0; r < rows.size(); ++r) {
        Pascal(rows[r], text);
        SetListCell(list, int32_t(r), text);
    }
    return list;
}

void TypeAhead(benchmark::State& state) {
    for (auto _ : state) {
        std::mt19937 rng(11);
        const size_t n = g_work.texts.size();
        std::vector<std::string> rows(g_work.texts.begin(), g_work.texts.end());
        std::vector<std::string> prefixes;
        for (int i = 0; i < 10000; ++i) {
            const std::string& from = rows[rng() % n];
            // Each prefix is cut from an existing row, so each search has a match.
            prefixes.push_back(from.substr(0, 1 + rng() % 2));
        }
        std::vector<std::string> sorted = rows;
        // lower_bound needs the rows in the order of the very comparison it is given, so both use
        // LessIgnoringCase.
        std::sort(sorted.begin(), sorted.end(), LessIgnoringCase);
        struct Side {
            const char* name;
            std::vector<std::string>* rows;
            bool sorted;
        };
        const Side sides[] = {{"sorted (halving)", &sorted, true},
                              {"unsorted (linear)", &rows, false}};
        for (const Side& side : sides) {
            ListHandle list = FilledList(*side.rows);
            list->sorted = side.sorted;
            double ours = 1e9, theirs = 1e9;
            size_t ourSum = 0, theirSum = 0;
            const int rounds = std::getenv("QX_BENCH_QUICK") ? 1 : kRounds;
            for (int round = 0; round < rounds; ++round) {
                // Reset for each round, so the sums compared at the end cover one pass over the
                // prefixes, however many rounds ran.
                ourSum = theirSum = 0;
                auto start = Clock::now();
                for (const std::string& p : prefixes) {
                    // The search text is handed over in this global as a length-prefixed string,
                    // not as an argument.
                    Pascal(p, shell::ListTypeAhead);
                    // Clears the row the previous prefix selected; the result is read back from
                    // this same field after the search.
                    list->selectedRow = -1;
                    int32_t found = 0;
                    FindListText(list, nullptr, &found, false);
                    ourSum += size_t(list->selectedRow);
                }
                ours = std::min(ours, Seconds(start));
                const std::vector<std::string>& v = *side.rows;
                start = Clock::now();
                for (const std::string& p : prefixes) {
                    size_t row;
                    if (side.sorted) {
                        row = size_t(std::lower_bound(v.begin(), v.end(), p, LessIgnoringCase) -
                                     v.begin());
                        // A prefix beyond all rows gives the end position, which is brought back
                        // to the last row: 2000 of 2000 rows becomes 1999. The linear branch does
                        // the same when nothing matches.
                        row = std::min(row, v.size() - 1);
                    } else {
                        const auto at = std::find_if(v.begin(), v.end(), [&](const std::string& r) {
                            return BeginsIgnoringCase(r, p);
                        });
                        row = at == v.end() ? v.size() - 1 : size_t(at - v.begin());
                    }
                    theirSum += row;
                }
                theirs = std::min(theirs, Seconds(start));
            }
            // The row numbers are compared as totals over all prefixes, not search by search.
            if (ourSum != theirSum)
                std::fprintf(stderr, "type-ahead rows differ (%s)\n", side.name), std::exit(1);
            std::printf(
                "type-ahead %-18s list %.4f s  reference %.4f s  ratio %.2f (target at most 2)\n",
                side.name, ours, theirs, ours / theirs);
            state.counters[side.sorted ? "halving_ratio" : "linear_ratio"] = ours / theirs;
            DisposeListControl(&list);
        }
    }
}

// ---- Scrolling ---------------------------------------------------------------------------

void ScrollByPages(benchmark::State& state) {
    for (auto _ : state) {
        // This benchmark has its own row counts and doesn't use g_work.
        const int32_t rows = std::getenv("QX_BENCH_QUICK") ? 20000 : 1000000;
        HWND parent = CreateWindowExA(0, "Static", "", WS_POPUP | WS_VISIBLE, 0, 0, 320, 400,
                                      nullptr, nullptr, nullptr, nullptr);
        // For a child window the menu argument carries its identifier. The 7 here is the number
        // passed to NewListControl with the same parent.
        CreateWindowExA(0, "Static", "", WS_CHILD | WS_VISIBLE, 8, 8, 240, 360, parent,
                        reinterpret_cast<HMENU>(intptr_t(7)), nullptr, nullptr);
        ListHandle list =
            NewListControl(parent, nullptr, 7, 0, 9, 0, shell::kListVerticalBar, false);
        list->style = shell::kListStoredRows;
        AddListRows(list, -1, rows);
        uint8_t text[256];
        for (int32_t r = 0; r < rows; ++r) {
            Pascal("Row " + std::to_string(r + 1), text);
            SetListCell(list, r, text);
        }
        SetListRowCount(list, rows);
        // Draws once before the clock starts, so that the first drawing isn't charged to a page.
        DrawListFocus(list);
        int32_t pages = 0;
        const auto start = Clock::now();
        // The last page is reached when the top row is rows - visibleRows: with 20000 rows and 20
        // visible, at 19980. The loop ends only because each page down moves the top row.
        while (ListTopRow(list) < rows - list->visibleRows) {
            ListScroll(list, shell::kListPageDown, 0, shell::kListVertical);
            ++pages;
        }
        const double seconds = Seconds(start);
        // The divisor is at least 1, for the case that all rows fit on one page and no scroll
        // happens.
        std::printf(
            "scrolling %d rows by %d-row pages: %d pages, %.4f ms a page (target under 1 ms)\n",
            rows, list->visibleRows, pages, seconds * 1000 / std::max(pages, 1));
        state.counters["page_ms"] = seconds * 1000 / std::max(pages, 1);
        // The list goes before the window it was created on; DestroyWindow then takes the child
        // window along with the parent.
        DisposeListControl(&list);
        DestroyWindow(parent);
    }
}

}  // namespace

int main(int argc, char** argv) {
    // Must come before the benchmarks run, since two of them read g_work.
    MakeWorkload(benchhost::RecordCount(100000, 2000));
    // One iteration is enough, as the function repeats its own rounds and keeps the best times.
    benchmark::RegisterBenchmark("list_rows_vs_vector", Run)
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    benchmark::RegisterBenchmark("type_ahead_vs_lower_bound_and_find_if", TypeAhead)
        ->Iterations(1)
        ->Unit(benchmark::kSecond);
    // Drawing needs the resource library (the list's bitmaps) and the
    // port's caches, as in the program.
    HMODULE resources = LoadLibraryA("QXRSRC.DLL");
    // If the library can't be loaded or set, the scrolling benchmark isn't registered and the
    // other two still run.
    if (resources && SetQXToolsResourceInstance(resources)) {
        ResourceInstance = resources;
        QDrawCacheInit();
        benchmark::RegisterBenchmark("scroll_by_pages", ScrollByPages)
            ->Iterations(1)
            ->Unit(benchmark::kSecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
