// Style runs over a 64,000-byte text side by side (side_by_side.h) with
// Pango's PangoAttrList doing the same work, from a fresh list each time:
// 10,000 random style changes (bold, italic or a colour over 1 to 200
// bytes: our ApplyTextStyle, pango_attr_list_change) and 10,000 random
// insertions and deletions of 1 to 10 bytes (our InsertText and DeleteText,
// pango_attr_list_update). Target: within 1.5x of Pango's time.
//
// QX_BENCH_QUICK set: a 6,400-byte text and 1,000 of each.
#include <benchmark/benchmark.h>
#include <pango/pango.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "side_by_side.h"
#include "text/run_array.h"
#include "text/style_runs.h"
#include "text/style_scrap.h"
#include "toolbox/memory.h"

namespace {

// Applies one prepared list of random style changes and text edits to our style runs and to a
// Pango attribute list. MakeWorkload builds the steps before timing starts, so both sides replay
// identical ones and neither pays for the random numbers. Ours and Pango each begin with a new
// list and release what they made.
bool Quick() {
    return std::getenv("QX_BENCH_QUICK") != nullptr;
}

// The three style changes must stay first and in sequence: MakeWorkload casts a random 0 to 2 to
// pick one.
enum class Kind { Bold, Italic, Colour, Insert, Delete };

struct Step {
    Kind kind;
    int32_t from;
    int32_t count;
};

struct Workload {
    int32_t length;
    std::vector<Step> steps;
};

// Changes and edits interleaved; the text's length stays near its start.
Workload MakeWorkload() {
    const int32_t scale = Quick() ? 10 : 1;
    Workload w{64000 / scale, {}};
    // A fixed seed gives the same steps in every run.
    std::mt19937 random(114);
    int32_t length = w.length;
    for (int i = 0; i < 20000 / scale; ++i) {
        Step s{};
        if (i % 2 == 0) {
            s.kind = Kind(random() % 3);
            s.count = 1 + int32_t(random() % 200);
            // length follows the edits made so far, so from + count stays inside the text as it
            // will be at this step.
            s.from = int32_t(random() % uint32_t(length - s.count));
        } else {
            // Once the text is over 100 bytes short, only insertions are made. A deletion takes at
            // most 10, so the length never falls more than 110 below its start, which keeps length
            // - count positive even for the quick text.
            s.kind = (random() % 2 == 0 || length < w.length - 100) ? Kind::Insert : Kind::Delete;
            s.count = 1 + int32_t(random() % 10);
            s.from = int32_t(random() % uint32_t(length - s.count));
            length += s.kind == Kind::Insert ? s.count : -s.count;
        }
        w.steps.push_back(s);
    }
    return w;
}

void Ours(const Workload& w) {
    text::StyleRunArray runs;
    runs.Create();
    Handle first = text::NewHandleOf(0);
    // One starting style is laid over the whole length, so the steps have runs to split; the Pango
    // list starts empty.
    text::MakePendingScrap(first, {1, 12, 0, 0, 0, 0});
    runs.SetFromScrap(first, w.length);
    MemDisposeHandle(first);
    for (const Step& s : w.steps) {
        switch (s.kind) {
            case Kind::Bold:
                text::ApplyTextStyle(runs, s.from, s.from + s.count, {0, 0, kFaceBold, 0, 0, 0},
                                     text::kModeFace);
                break;
            case Kind::Italic:
                text::ApplyTextStyle(runs, s.from, s.from + s.count, {0, 0, kFaceItalic, 0, 0, 0},
                                     text::kModeFace);
                break;
            case Kind::Colour:
                text::ApplyTextStyle(runs, s.from, s.from + s.count, {0, 0, 0, 0xFFFF, 0, 0},
                                     text::kModeColour);
                break;
            case Kind::Insert:
                runs.InsertText(s.from, s.count);
                break;
            case Kind::Delete:
                // DeleteText takes the end of the range, where InsertText takes a count.
                runs.DeleteText(s.from, s.from + s.count);
                break;
        }
    }
    benchmark::DoNotOptimize(runs.RunCount());
}

void Pango(const Workload& w) {
    PangoAttrList* list = pango_attr_list_new();
    for (const Step& s : w.steps) {
        PangoAttribute* a = nullptr;
        switch (s.kind) {
            case Kind::Bold:
                a = pango_attr_weight_new(PANGO_WEIGHT_BOLD);
                break;
            case Kind::Italic:
                a = pango_attr_style_new(PANGO_STYLE_ITALIC);
                break;
            case Kind::Colour:
                a = pango_attr_foreground_new(0xFFFF, 0, 0);
                break;
            case Kind::Insert:
                // The arguments after the position are bytes removed, then bytes added.
                pango_attr_list_update(list, s.from, 0, s.count);
                break;
            case Kind::Delete:
                pango_attr_list_update(list, s.from, s.count, 0);
                break;
        }
        // Edits have already been applied in the switch and leave no attribute to add.
        if (!a) continue;
        // A new attribute covers the whole text until its range is set.
        a->start_index = guint(s.from);
        a->end_index = guint(s.from + s.count);
        // The list takes ownership of the attribute, so it is not freed here.
        pango_attr_list_change(list, a);
    }
    benchmark::DoNotOptimize(list);
    pango_attr_list_unref(list);
}

void BM_StyleRunEdits(benchmark::State& state) {
    MemInitZone();
    const Workload w = MakeWorkload();
    qxbench::SideBySide(
        state, "pango", [&] { Ours(w); }, [&] { Pango(w); });
}

}  // namespace

BENCHMARK(BM_StyleRunEdits)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
