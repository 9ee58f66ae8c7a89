// A document window over a file of text, number, container, global and
// calculated fields: records, a layout of field objects and portals with a
// tab order, and the window set up on it.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "app/docwindow/browse_areas.h"
#include "app/docwindow/doc_window.h"
#include "app/docwindow/record_drawing.h"
#include "app/docwindow/window_geometry.h"
#include "app/files/layout_records.h"
#include "app/files/open_files.h"
#include "app/layout/drawer_state.h"
#include "app/layout/layout_objects.h"
#include "app/layout/layout_parts.h"
#include "app/layout/layout_pass.h"
#include "app/layout/object_records.h"
#include "app/support/drawing_calls.h"
#include "app/support/errors.h"
#include "app/support/fonts.h"
#include "app/support/port_stack.h"
#include "edit_support.h"
#include "test_port.h"
#include "toolbox/ports.h"

namespace windowtest {

using namespace edittest;

// The codes given to ReportError during a test.
inline std::vector<int16_t>& Reported() {
    static std::vector<int16_t> codes;
    return codes;
}

// What drawing a window's records needs made once and reset between tests:
// the drawing caches and patterns, the default fonts, the layout pass and
// the object drawer.
inline void PrepareRecordDrawingForTest() {
    QDrawCacheInit();
    InitStandardPatterns();
    InitDefaultTextsAndFonts();
    ResetLayoutPassForTest();
    ResetDrawerStateForTest();
}

// The record area laid out as the Browse window lays it out.
class BrowseAreas final : public WindowAreaServices {
  public:
    void PartArea(DocumentWindowRecord* w, Rect* rect, Point* offset, uint8_t part) override {
        BrowsePartArea(w, rect, offset, part);
    }
    void DocumentExtent(DocumentWindowRecord* w, int32_t* width, int32_t* height) override {
        BrowseDocumentExtent(w, width, height);
    }
};

// The open window drawn on the test port (width x height pixels) at 100 %,
// its whole content valid, updates not held back, not scrolled.
inline void DrawOnTestPort(DocumentRecord* d, BitmapTestPort& port, int16_t width, int16_t height) {
    d->drawing.port = port.port();
    d->drawing.inUse = 0;
    d->drawing.mode = d->windowMode;
    d->drawing.zoom = 100;
    d->contentRect = Rect{0, 0, width, height};
    d->wholeContentInvalid = 0;
    d->updateLock = 0;
    ResetScrollBars(d);
}

// What a test that drew a window's records leaves undone: the pass closed,
// the ports reset, the window's drawn rows, parts and port dropped, and the
// drawing caches closed.
inline void EndRecordDrawingForTest(DocumentRecord* d) {
    EndLayoutPass();
    ResetPortsForTest();
    if (d) {
        DisposeDrawnRows(d);
        DisposePartList(d);
        d->drawing.port = nullptr;
    }
    QDrawCacheClose();
}

class WindowTest : public EditTest {
  protected:
    void SetUp() override {
        EditTest::SetUp();
        Reported().clear();
        SetErrorReportHookForTest([](int16_t code) { Reported().push_back(code); });
        const uint8_t id[] = {2, 1, 'L'};
        const uint8_t name[] = {2, 1, 'N'};
        CreateLayoutRecords(d_->workingFile, id, name);
        const uint8_t level[] = {6, 1, 4, 1, 5, 1, 'L'}, objects[] = {2, 1, 4};
        d_->currentLayout = CreateLayoutLevel(d_->workingFile, level, objects, false);
        ASSERT_GE(d_->currentLayout, 0);
    }
    void TearDown() override {
        SetErrorReportHookForTest(nullptr);
        if (d_) CloseDocWindow(d_);
        EditTest::TearDown();
    }

    // Records 1..values.size() with their names, the counter set behind them.
    void AddNamed(const std::vector<std::string>& names) {
        uint32_t r = 0;
        for (const std::string& n : names) AddRecord(d_, ++r, {{kName, n}});
        SetRecordCounter(d_, r);
    }

    // A field object (its class and type cached from the definition); in
    // the portal given, or outside portals (-1). Its index.
    int16_t PlaceField(uint8_t field, uint8_t relation = 0, int16_t portal = -1, int16_t shown = 1,
                       uint8_t first = 0, uint8_t second = 0) {
        LayoutObjectEntry e{};
        e.kind = kFieldObject;
        e.kindWord1 = uint16_t(shown);
        const Key f = FieldKey(field), none{0}, rel = relation ? FieldKey(relation) : none;
        SetFieldObjectKeys(&e, f.data(), rel.data());
        const FieldRefRecord ref = Ref(d_, field, relation);
        e.kindBytes[2] = ref.summary.fieldClass;
        e.kindBytes[3] = ref.summary.type;
        SetObjectFlags(&e, first, second);
        SetObjectPortalIndex(&e, portal);
        return Add(e);
    }
    int16_t PlacePortal(uint8_t relation, int16_t rows, uint16_t options = 0) {
        LayoutObjectEntry e{};
        SetPortal(&e, FieldKey(relation).data(), rows, options);
        SetObjectPortalIndex(&e, -1);
        return Add(e);
    }
    int16_t Add(const LayoutObjectEntry& e) {
        int16_t count = 0;
        GetLayoutObjectList(d_->currentLayout, &count);
        EXPECT_TRUE(AddLayoutObject(d_->currentLayout, e));
        return count;
    }
    void TabOrderOf(const std::vector<std::array<int16_t, 2>>& entries) {
        SaveTabOrder(d_->currentLayout, entries.data(), int16_t(entries.size()));
    }

    void OpenWindow() { ASSERT_TRUE(OpenDocWindow(d_)); }

    // The file opened anew (hidden) with its window, and its first record's
    // field active without a layout object; null when either open failed.
    DocumentRecord* OpenWithActiveField(const std::string& name, uint8_t field) {
        FileSpec spec = Spec(name);
        DocumentRecord* d = OpenFileFromSpec(&spec, nullptr, kOpenHidden, nullptr, nullptr);
        if (!d || !OpenDocWindow(d)) return nullptr;
        BeginFieldEdit(d);
        const FieldRefRecord ref = Ref(d, field);
        int16_t extra = 0;
        ActivateFieldEditor(&ref, &extra, 1);
        return d;
    }

    // The name field's value of record r as committed to the file.
    std::string NameOf(uint32_t r) { return Stored(d_, r, kName); }
};

}  // namespace windowtest
