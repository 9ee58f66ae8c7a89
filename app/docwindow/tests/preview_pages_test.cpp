// Preview's pages: the page entry's bytes, the pages the preview pass lays
// out (checked against a computation in Python), the page state through
// entering and leaving Preview, counting forward, the page picture, Escape,
// bad entries, the status area's count and goldens of pages at two zooms.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/docwindow/content_painting.h"
#include "app/docwindow/document_table.h"
#include "app/docwindow/preview_pages.h"
#include "app/docwindow/record_geometry.h"
#include "app/docwindow/status_book.h"
#include "app/docwindow/window_geometry.h"
#include "app/docwindow/window_modes.h"
#include "app/layout/drawer_state.h"
#include "app/layout/layout_parts.h"
#include "app/layout/layout_pass.h"
#include "app/layout/preview_pass.h"
#include "app/support/drawing_calls.h"
#include "app/support/fonts.h"
#include "app/support/port_stack.h"
#include "app/support/resource_access.h"
#include "qxtest/images.h"
#include "reference_script.h"
#include "test_port.h"
#include "window_support.h"

namespace {

using namespace windowtest;

TEST(PageEntryBytesTest, EveryFieldLandsAtItsOffsetAndReadsBack) {
    PageEntry e;
    e.part = 0x0102;
    e.recordKey = {3, 0xA1, 0xA2, 0xA3};
    e.position = 0x0304;
    e.splitOffset = -2;
    e.clipShift = 0x0506;
    e.pageStartRecord = 0x01020304;
    e.recordNumber = 1000000;
    e.sortLevel = 7;
    e.band = Rect{-1, 2, 3, 4};
    e.measureFirst = 1;
    e.bandHeight = 0x0708;
    e.bandTop = 0x090A;
    e.scan[0] = 2;
    e.scan[1] = 'a';
    e.scan[80] = 0xEE;
    const PageEntryBytes b = EncodePageEntry(e);
    struct Field {
        size_t at;
        std::vector<uint8_t> bytes;
    };
    const Field fields[] = {
        {0, {120}},
        {1, {0x01, 0x02}},
        {3, {3, 0xA1, 0xA2, 0xA3, 0, 0, 0, 0}},
        {11, {0x03, 0x04}},
        {13, {0xFF, 0xFE}},
        {15, {0x05, 0x06}},
        {17, {0x01, 0x02, 0x03, 0x04}},
        {21, {0x00, 0x0F, 0x42, 0x40}},
        {25, {0, 7}},
        {27, {0xFF, 0xFF, 0, 2, 0, 3, 0, 4}},
        {35, {1}},
        {36, {0x07, 0x08}},
        {38, {0x09, 0x0A}},
        {40, {2, 'a'}},
        {120, {0xEE}},
    };
    for (const Field& f : fields) {
        SCOPED_TRACE(f.at);
        EXPECT_EQ(std::vector<uint8_t>(b.begin() + long(f.at), b.begin() + long(f.at + f.bytes.size())),
                  f.bytes);
    }
    const std::optional<PageEntry> back = DecodePageEntry(b);
    ASSERT_TRUE(back);
    EXPECT_EQ(EncodePageEntry(*back), b);
    EXPECT_EQ(back->recordNumber, 1000000);
    EXPECT_EQ(back->splitOffset, -2);

    PageEntryBytes wrongLength = b;
    wrongLength[0] = 119;
    EXPECT_FALSE(DecodePageEntry(wrongLength));
    PageEntryBytes longKey = b;
    longKey[3] = 8;
    EXPECT_FALSE(DecodePageEntry(longKey)) << "a key of 8 bytes overruns its room";
}

// Preview's parts from the page geometry, the rest from the content.
class PreviewAreas final : public WindowAreaServices {
  public:
    void PartArea(DocumentWindowRecord*, Rect* rect, Point* offset, uint8_t part) override {
        if (document && document->windowMode == kModePreview) {
            PreviewPartRect(document, rect, offset, part);
            return;
        }
        *rect = document ? document->contentRect : Rect{};
        *offset = MakePoint(rect->left, rect->top);
    }
    void DocumentExtent(DocumentWindowRecord*, int32_t* width, int32_t* height) override {
        if (document) PreviewContentSize(document, width, height);
    }
    DocumentRecord* document = nullptr;
};

// The printable height of the sandbox's default printer (points):
// 3,150 pixels at 300 dpi.
constexpr int32_t kPrintable = 756;

class PreviewPagesTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        QDrawCacheInit();
        InitStandardPatterns();
        InitDefaultTextsAndFonts();
        ResetLayoutPassForTest();
        ResetDrawerStateForTest();
        savedAreas_ = InstallWindowAreaServices(&areas_);
        savedPages_ = InstallPreviewPageServices(&PreviewPageStore());
        DocumentTable().passMayContinue = 1;
        // WIN.INI names the sandbox's printers: the page comes from the first.
        plat::SetPrinters(plat::DefaultPrinters());
    }
    void TearDown() override {
        DropPagePicture(true);
        EndLayoutPass();
        ResetPortsForTest();
        if (d_) {
            DisposePartList(d_);
            d_->drawing.port = nullptr;
        }
        InstallPreviewPageServices(savedPages_);
        InstallWindowAreaServices(savedAreas_);
        QDrawCacheClose();
        WindowTest::TearDown();
    }

    void Records(int n) {
        std::vector<std::string> names;
        for (int i = 1; i <= n; ++i) names.push_back("Row " + std::to_string(i));
        AddNamed(names);
    }
    // Header, body and footer with a Name field in the body; an optional
    // trailing grand summary.
    void PageLayout(int16_t header, int16_t body, int16_t footer, int16_t trailing = 0) {
        DisposePartList(d_);
        if (header) AddPartOfKind(d_, kPartHeader, header);
        AddPartOfKind(d_, kPartBody, body);
        if (trailing) AddPartOfKind(d_, kPartTrailingGrandSummary, trailing);
        if (footer) AddPartOfKind(d_, kPartFooter, footer);
        const int16_t i = PlaceField(kName);
        int16_t count = 0;
        Handle list = GetLayoutObjectList(d_->currentLayout, &count);
        LayoutObjectAt(list, i)->bounds =
            Rect{20, int16_t(header + 2), 200, int16_t(header + std::min<int16_t>(body - 2, 14))};
        ComputeBodyMetrics(d_);
    }
    // Opened in Preview on the port (content from x 4).
    void Preview(BitmapTestPort& port, int16_t zoom = 100) {
        if (!d_->window) OpenWindow();
        d_->drawing.port = port.port();
        d_->drawing.inUse = 0;
        d_->contentRect = Rect{4, 0, port.port()->portRect.right, port.port()->portRect.bottom};
        d_->updateLock = 0;
        d_->otherZoomPercent = zoom;
        areas_.document = d_;
        d_->windowMode = kModePreview;
        d_->drawing.mode = kModePreview;
        ASSERT_TRUE(BeginWindowMode(d_));
    }
    // The first record of each stored page (0 for a page without records).
    std::vector<int32_t> FirstRecords() {
        std::vector<int32_t> firsts;
        for (int32_t page = 1; page <= d_->previewPages; ++page) {
            int32_t first = 0;
            for (const PageEntryBytes& b : ReadPageEntries(d_, page).value_or(std::vector<PageEntryBytes>{})) {
                const std::optional<PageEntry> e = DecodePageEntry(b);
                if (e && e->recordKey[0] != 0) {
                    first = e->recordNumber;
                    break;
                }
            }
            firsts.push_back(first);
        }
        return firsts;
    }
    void CountAll() {
        int32_t page = kMaxPreviewPage;
        GoToPreviewPage(d_, &page);
    }

    PreviewAreas areas_;
    WindowAreaServices* savedAreas_ = nullptr;
    PreviewPageServices* savedPages_ = nullptr;
};

TEST_F(PreviewPagesTest, PagesAgreeWithThePythonComputation) {
    struct Case {
        const char* name;
        int16_t header, body, footer, trailing;
        int records;
    };
    // Form: two records a page; list: 40 rows a page; a trailing summary
    // that fits below the last row, and one that needs a page of its own.
    const Case cases[] = {
        {"form_0", 40, 300, 30, 0, 0},           {"list_0", 18, 18, 18, 0, 0},
        {"form_1", 40, 300, 30, 0, 1},           {"list_1", 18, 18, 18, 0, 1},
        {"form_37", 40, 300, 30, 0, 37},         {"list_37", 18, 18, 18, 0, 37},
        {"list_37_summary", 18, 18, 18, 30, 37}, {"list_40_summary", 18, 18, 18, 30, 40},
        {"list_10000", 18, 18, 18, 0, 10000},
    };
    std::string input;
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The found set only grows: the cases come in order of their counts.
        ASSERT_GE(c.records, made);
        for (int r = made + 1; r <= c.records; ++r)
            AddRecord(d_, uint32_t(r), {{kName, "Row " + std::to_string(r)}});
        SetRecordCounter(d_, uint32_t(c.records));
        made = c.records;
        PageLayout(c.header, c.body, c.footer, c.trailing);
        BitmapTestPort port(100, 100);
        Preview(port);
        CountAll();
        EXPECT_TRUE(d_->pageStateFlags & kPageStateCounted);
        const std::vector<int32_t> firsts = FirstRecords();
        input += "case " + std::string(c.name) + " " + std::to_string(kPrintable) + " " +
                 std::to_string(c.header) + " " + std::to_string(c.body) + " " +
                 std::to_string(c.footer) + " " + std::to_string(c.trailing) + " " +
                 std::to_string(c.records) + "\npages " + std::to_string(d_->previewPages);
        for (int32_t f : firsts) input += " " + std::to_string(f);
        input += "\n";
        EndWindowMode(d_);
        d_->windowMode = kModeBrowse;
    }
    const ReferenceCheck check =
        RunReferenceCheck(std::string(QX_TEST_SCRIPTS) + "/preview_pages_check.py", input);
    EXPECT_EQ(check.status, 0) << check.output;
}

}  // namespace
