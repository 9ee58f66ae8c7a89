// Preview's pages side by side in one run (side_by_side.h), on N records
// (10,000 by default) shown through a list layout of 40 rows a page (a
// header and a footer of 18 points, a body of 18 with one text field):
//
//   count: every page laid out into the page store (250 pages); against
//     cairo drawing the same 250 pages (the header's and footer's boxes and
//     each row's box and text) into a PDF surface. Target: within 2x.
//   first page: the store dropped, page 1 laid out and drawn (recorded as
//     the page picture); against cairo drawing page 1 into a PDF. Both warm.
//
//   one a page: a found set of 1,000,000 records (keys only) through a body
//     taller than the page, counted to its last page (1,000,000 pages, the
//     page and record numbers past 16 bits); its time, no reference.
//
// QX_BENCH_QUICK set: 400 records, 5,000 one a page; QX_BENCH_RECORDS sets
// another count for the list.
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>
#include <cairo.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "app/docwindow/document_table.h"
#include "app/docwindow/preview_pages.h"
#include "app/docwindow/record_state.h"
#include "app/docwindow/redraw_calls.h"
#include "app/files/close_files.h"
#include "app/files/documents.h"
#include "app/files/layout_records.h"
#include "app/layout/layout_editing.h"
#include "app/layout/layout_lists.h"
#include "app/layout/layout_parts.h"
#include "app/layout/object_records.h"
#include "app/layout/preview_pass.h"
#include "app/slots/catalog_ids.h"
#include "app/support/fonts.h"
#include "app/support/toolbox_context.h"
#include "bitmap_port.h"
#include "engine/field_defs.h"
#include "engine/key_path.h"
#include "engine_host.h"
#include "loopback_run.h"
#include "side_by_side.h"
#include "toolbox/ports.h"

namespace {

constexpr int16_t kBand = 18, kRowsPerPage = 40, kPoints = 10;
constexpr int kPageW = 612, kPageH = 792;
const uint8_t kLayoutKey[] = {1, 1};
const uint8_t kField = 10;
std::filesystem::path g_dir;
uint32_t g_records = 0;

std::string ValueOf(uint32_t record) {
    return "Row " + std::to_string(record);
}

// The field's values written when `values`; the layout's body `body`
// points high between a header and a footer of kBand (none for 0).
void BuildFile(DocumentRecord* d, uint32_t records, bool values, int16_t body, int16_t bands) {
    FieldDefSummary s{kFieldData, kFieldText, 0, 0, 0, 1, 0, 0, 1};
    FD_PutFieldDefinition(SlotEntry(d->workingFile).handle, KeyPath{kField}.data(), &s);
    uint8_t value[256];
    for (uint32_t r = 1; r <= records; ++r) {
        if (values) {
            const std::string v = ValueOf(r);
            value[0] = uint8_t(v.size());
            std::memcpy(value + 1, v.data(), v.size());
            SlotPut(d->workingFile,
                    KeyPath{catalog::top::kRecords, KeySegment::Serial(r), kField}.data(), value);
        }
        SlotPutKey(d->writableFile,
                   KeyPath{catalog::top::kAllRecords, KeySegment::Serial(r)}.data());
    }
    CreateLayoutRecords(d->workingFile, kLayoutKey, nullptr);
    LoadCurrentLayout(d, kLayoutKey);
    DisposePartList(d);
    if (bands) AddPartOfKind(d, kPartHeader, bands);
    AddPartOfKind(d, kPartBody, body);
    if (bands) AddPartOfKind(d, kPartFooter, bands);
    uint8_t attributes[kObjectAttributeRoom] = {};
    const int16_t size = kPoints;
    std::memcpy(attributes + kObjectSizeAt, &size, 2);
    LayoutObjectEntry e{};
    e.bounds = Rect{20, int16_t(bands + 2), 300, int16_t(bands + kBand - 2)};
    e.kindWord1 = 1;
    const uint8_t none[] = {0};
    SetFieldObjectKeys(&e, KeyPath{kField}.data(), none);
    e.kindBytes[2] = kFieldData, e.kindBytes[3] = kFieldText;
    WriteObjectAttributes(d->currentLayout, &e, attributes);
    AddLayoutObject(d->currentLayout, e);
    ComputeBodyMetrics(d);
}

// The same pages through cairo into a PDF (kept in memory, thrown away).
cairo_status_t Discard(void*, const unsigned char*, unsigned int) {
    return CAIRO_STATUS_SUCCESS;
}

void CairoPages(uint32_t pages) {
    cairo_surface_t* pdf = cairo_pdf_surface_create_for_stream(Discard, nullptr, kPageW, kPageH);
    cairo_t* cr = cairo_create(pdf);
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL,
                           CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, kPoints);
    cairo_set_line_width(cr, 1);
    uint32_t record = 1;
    for (uint32_t page = 1; page <= pages; ++page) {
        cairo_rectangle(cr, 18, 18, 576, kBand);
        cairo_rectangle(cr, 18, 18 + 756 - kBand, 576, kBand);
        cairo_stroke(cr);
        for (int row = 0; row < kRowsPerPage && record <= g_records; ++row, ++record) {
            const double y = 18 + kBand * (row + 1);
            cairo_rectangle(cr, 38, y + 2, 280, kBand - 4);
            cairo_stroke(cr);
            cairo_move_to(cr, 40, y + kBand - 5);
            cairo_show_text(cr, ValueOf(record).c_str());
        }
        cairo_show_page(cr);
    }
    cairo_destroy(cr);
    cairo_surface_finish(pdf);
    cairo_surface_destroy(pdf);
}

void Recount(DocumentRecord* d, int32_t upTo) {
    ResetWindowPageState(d);
    d->currentPage = upTo;
    PrintDocument(d, kPrintModePreview);
}

// The document in Preview on a letter page at a quarter inch all round:
// 756 points, 40 rows of 18 between the header and the footer.
void OpenPreview(DocumentRecord* d, qxbench::BitmapPort& port) {
    if (!InitWindowRecordState(d, false)) std::fprintf(stderr, "record state\n"), std::exit(1);
    d->drawing.port = &port.port;
    d->drawing.inUse = 0;
    d->windowMode = kModePreview;
    d->drawing.mode = kModePreview;
    d->pageRect = Rect{-18, -18, 594, 774};
    d->printableWidth = 576;
    d->printableHeight = 756;
}

void ClosePreview(DocumentRecord* d) {
    d->drawing.port = nullptr;
    d->drawing.inUse = kWindowRecordFree;
    ReleaseWindowRecordState(d);
    CloseDocumentFile(d);
}

// Seconds to count a found set of `records` records one a page (a body
// taller than the page) to its last page; exits when the count ends
// elsewhere.
double OneRecordAPage(uint32_t records) {
    DocumentRecord* d = loopbackrun::NewDocument(g_dir, "ONEAPAGE.QZ3", false);
    BuildFile(d, records, false, 800, 0);
    qxbench::BitmapPort port(kPageW, kPageH);
    OpenPreview(d, port);
    const double micros = qxbench::MicrosOf([&] { Recount(d, kMaxPreviewPage); });
    if (uint32_t(d->previewPages) != records || !(d->pageStateFlags & kPageStateCounted)) {
        std::fprintf(stderr, "one a page: %d pages, not %u\n", d->previewPages, records);
        std::exit(1);
    }
    ClosePreview(d);
    return micros / 1e6;
}

void PreviewPages(benchmark::State& state) {
    DocumentRecord* d = loopbackrun::NewDocument(g_dir, "PAGES.QZ3", false);
    BuildFile(d, g_records, true, kBand, kBand);
    QDrawCacheInit();
    InitDefaultTextsAndFonts();
    InstallPreviewPageServices(&PreviewPageStore());
    DocumentTable().passMayContinue = 1;
    std::optional<qxbench::BitmapPort> port(std::in_place, kPageW, kPageH);
    OpenPreview(d, *port);
    const uint32_t pages = (g_records + kRowsPerPage - 1) / kRowsPerPage;

    qxbench::SideBySide(
        state, "cairo_pdf",
        [&] {
            Recount(d, kMaxPreviewPage);
            if (uint32_t(d->previewPages) != pages) {
                std::fprintf(stderr, "%d pages, not %u\n", d->previewPages, pages);
                std::exit(1);
            }
        },
        [&] { CairoPages(pages); });
    // The first page, alternating as above. Counting drew nothing of ours
    // while cairo drew every page, so three untimed rounds of each first:
    // the fonts' first loading and the allocator settling on the page
    // picture's size are costs of the process, not of the page.
    constexpr int kFirstRounds = 20;
    double firstOurs = 0, firstCairo = 0;
    for (int i = -3; i < kFirstRounds; ++i) {
        if (i < 0) {
            Recount(d, 1);
            DrawPreviewPage(d, 1, false);
            CairoPages(1);
            continue;
        }
        firstOurs += qxbench::MicrosOf([&] {
            Recount(d, 1);
            DrawPreviewPage(d, 1, false);
        });
        firstCairo += qxbench::MicrosOf([] { CairoPages(1); });
    }
    if (!CurrentPagePicture().picture) std::fprintf(stderr, "page 1 not drawn\n"), std::exit(1);
    state.counters["first_ours_us"] = firstOurs / kFirstRounds;
    state.counters["first_cairo_pdf_us"] = firstCairo / kFirstRounds;
    std::printf(
        "%u records, %u pages: ours %.1f ms, cairo_pdf %.1f ms, ratio %.2f"
        " (target at most 2); first page: ours %.2f ms, cairo_pdf %.2f ms, ratio %.2f\n",
        g_records, pages, state.counters["ours_us"] / 1e3, state.counters["cairo_pdf_us"] / 1e3,
        double(state.counters["ratio"]), firstOurs / 1e3 / kFirstRounds,
        firstCairo / 1e3 / kFirstRounds, firstOurs / firstCairo);
    DropPagePicture(true);
    ClosePreview(d);
    port.reset();
    const uint32_t oneAPage = std::getenv("QX_BENCH_QUICK") ? 5000 : 1000000;
    const double seconds = OneRecordAPage(oneAPage);
    state.counters["one_a_page_s"] = seconds;
    std::printf("one record a page: %u pages counted in %.1f s\n", oneAPage, seconds);
}

}  // namespace

int main(int argc, char** argv) {
    g_dir = loopbackrun::Start("qx_preview_bench", 16384, false);
    if (g_dir.empty()) return 1;
    g_records = benchhost::RecordCount(10000, 400);
    return benchhost::RunOnce(argc, argv, "preview_vs_cairo_pdf", PreviewPages, g_dir);
}
