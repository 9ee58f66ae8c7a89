// A document window in Browse over a form of two fields, the name (text)
// and the picture (container), on one record: the record area laid out as
// the Browse window lays it out, the window drawing into a port of its own
// (a window that draws keeps the user's selection in a change), undo fresh.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/docwindow/browse_areas.h"
#include "app/docwindow/record_commits.h"
#include "app/docwindow/undo_actions.h"
#include "app/docwindow/window_geometry.h"
#include "test_port.h"
#include "window_support.h"

namespace windowtest {

class BrowseFormTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        ResetUndoForTest();
        PrepareRecordDrawingForTest();
        saved_ = InstallWindowAreaServices(&areas_);
    }
    void TearDown() override {
        DiscardUndo(d_);
        ResetActiveFieldForTest();
        ResetUndoForTest();
        port_.reset();
        EndRecordDrawingForTest(d_);
        InstallWindowAreaServices(saved_);
        WindowTest::TearDown();
    }
    // One record with the name given, the form of the name and picture
    // fields, the window open.
    void Form(const std::string& name) {
        AddRecord(d_, 1, {{kName, name}});
        SetRecordCounter(d_, 1);
        DisposePartList(d_);
        AddPartOfKind(d_, kPartBody, 200);
        name_ = PlaceField(kName);
        picture_ = PlaceField(kPicture);
        int16_t count = 0;
        Handle objects = GetLayoutObjectList(d_->currentLayout, &count);
        LayoutObjectAt(objects, name_)->bounds = Rect{10, 10, 200, 30};
        LayoutObjectAt(objects, picture_)->bounds = Rect{10, 40, 200, 100};
        ComputeBodyMetrics(d_);
        OpenWindow();
        port_ = std::make_unique<BitmapTestPort>(240, 120);
        DrawOnTestPort(d_, *port_, 240, 120);
    }
    void Enter(int16_t object) {
        int16_t extra = 0;
        ASSERT_EQ(EnterFieldAt(d_, 1, object, 1, 1, &extra), 0);
    }

    BrowseAreas areas_;
    WindowAreaServices* saved_ = nullptr;
    std::unique_ptr<BitmapTestPort> port_;
    int16_t name_ = -1, picture_ = -1;
};

}  // namespace windowtest
