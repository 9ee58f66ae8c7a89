// Switching a document window's mode: what is redrawn and where the scroll
// position goes, the script paused by a switch, refusals, and the idle walk
// over the table of open documents.
#include "app/docwindow/window_modes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "app/docwindow/document_idle.h"
#include "app/docwindow/document_table.h"
#include "app/docwindow/redraw_calls.h"
#include "app/scripts/script_state.h"
#include "app/support/menu_state_services.h"
#include "window_support.h"

namespace {

using namespace windowtest;

bool Logged(const DocumentRecord* d, RedrawCall call) {
    const std::vector<RedrawCall> log = RedrawLog(d);
    return std::find(log.begin(), log.end(), call) != log.end();
}

// A content far larger than the window, so that scroll values stand.
class LargeContentAreas final : public WindowAreaServices {
  public:
    void PartArea(DocumentWindowRecord*, Rect* rect, Point* offset, uint8_t) override {
        *rect = Rect{0, 0, 200, 200};
        *offset = 0;
    }
    void DocumentExtent(DocumentWindowRecord*, int32_t* width, int32_t* height) override {
        *width = *height = 5000;
    }
};

class WindowModesTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        saved_ = InstallWindowAreaServices(&areas_);
        AddNamed({"A", "B"});
        OpenWindow();
    }
    void TearDown() override {
        CurrentScript().paused = 0;
        CurrentScript().running = 0;
        InstallWindowAreaServices(saved_);
        WindowTest::TearDown();
    }
    LargeContentAreas areas_;
    WindowAreaServices* saved_ = nullptr;
};

// What a switch does to the content and the scroll position, by the modes
// and the view.
TEST_F(WindowModesTest, ASwitchRedrawsAndScrollsByTheModesAndTheView) {
    enum Redraw { kNothing, kWholeContent };
    struct Case {
        const char* name;
        bool list;
        uint8_t from, to;
        Redraw redraw;
        bool scrollKept;
    };
    const Case cases[] = {
        {"Browse in Browse", false, kModeBrowse, kModeBrowse, kNothing, true},
        // Between Browse and Find another record shows (a request): the
        // whole content is painted again, the scroll position kept.
        {"Find in Find runs again", false, kModeFind, kModeFind, kWholeContent, true},
        {"Browse to Find", false, kModeBrowse, kModeFind, kWholeContent, true},
        {"Find to Browse", false, kModeFind, kModeBrowse, kWholeContent, true},
        {"Browse to Layout", false, kModeBrowse, kModeLayout, kWholeContent, true},
        {"Layout to Browse", false, kModeLayout, kModeBrowse, kWholeContent, true},
        {"Find to Layout", false, kModeFind, kModeLayout, kWholeContent, false},
        {"Browse to Preview", false, kModeBrowse, kModePreview, kWholeContent, false},
        {"Preview to Browse", false, kModePreview, kModeBrowse, kWholeContent, false},
        // A list brings the current record's row (the first, above the
        // kept position) into view.
        {"list: Browse to Find", true, kModeBrowse, kModeFind, kWholeContent, false},
        {"list: Layout to Browse", true, kModeLayout, kModeBrowse, kWholeContent, false},
        {"list: Browse to Layout", true, kModeBrowse, kModeLayout, kWholeContent, false},
        {"list: Find to Preview", true, kModeFind, kModePreview, kWholeContent, false},
    };
    const int16_t lock = d_->updateLock;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        d_->viewOptions = c.list ? kViewOptionListView : 0;
        ASSERT_TRUE(SetWindowMode(d_, c.from));
        d_->scrollBarV = d_->drawing.scrollV = 40;
        d_->wholeContentInvalid = 0;
        ClearRedrawLog();
        ASSERT_TRUE(SetWindowMode(d_, c.to));
        EXPECT_EQ(d_->windowMode, c.to);
        EXPECT_EQ(d_->drawing.mode, c.to);
        EXPECT_FALSE(Logged(d_, RedrawCall::kDrawRelationRecord)) << "no redraw of the record alone";
        EXPECT_EQ(d_->wholeContentInvalid == 1, c.redraw == kWholeContent);
        EXPECT_EQ(d_->scrollBarV == 40, c.scrollKept);
        EXPECT_EQ(d_->updateLock, lock) << "raised by the switch and lowered again";
    }
}

TEST_F(WindowModesTest, ASwitchHaltsAPausedScriptButChoosingTheSameModeDoesNot) {
    CurrentScript().paused = 1;
    ASSERT_TRUE(SetWindowMode(d_, kModeBrowse));
    EXPECT_EQ(CurrentScript().paused, 1);
    ASSERT_TRUE(SetWindowMode(d_, kModeFind));
    EXPECT_EQ(CurrentScript().paused, 0);
}

class ThrowingMenus final : public MenuStateServices {
  public:
    void AdjustMenus(DocumentRecord*, int16_t) override { throw std::runtime_error("menus"); }
    bool IsMenuCommandEnabled(DocumentRecord*, int16_t, int16_t) override { return true; }
    void RunCommand(DocumentRecord*, int16_t, int16_t) override {}
};

// A refused commit keeps the mode; a failure half-way leaves the update
// lock and the drawing deferral where they were.
TEST_F(WindowModesTest, ARefusedCommitOrAFailureLeavesTheLocksAsTheyWere) {
    const int16_t lock = d_->updateLock;
    const int16_t deferral = DocumentTable().drawingDeferralCount;
    ActiveField().document = d_;
    ActiveField().fieldActive = 1;
    ActiveField().editLock = 1;
    EXPECT_FALSE(SetWindowMode(d_, kModeFind));
    EXPECT_EQ(d_->windowMode, kModeBrowse);
    EXPECT_EQ(d_->updateLock, lock);
    ActiveField() = ActiveFieldState{};

    ThrowingMenus menus;
    MenuStateServices* before = InstallMenuStateServices(&menus);
    EXPECT_THROW(SetWindowMode(d_, kModeLayout), std::runtime_error);
    InstallMenuStateServices(before);
    EXPECT_EQ(d_->updateLock, lock);
    EXPECT_EQ(DocumentTable().drawingDeferralCount, deferral);
}

// The idle walk: every window once per tick (a full circle ends where it
// began), and with none the idle steps still run.
TEST_F(WindowModesTest, TheIdleWalkVisitsEveryWindowOncePerTick) {
    DocumentTable().idleCursor = kDocumentCount;
    d_->drawing.inUse = 0;
    d_->pendingFlags2 = kPending2RedrawRecord;
    ClearRedrawLog();
    IdleDocumentWindows();
    EXPECT_EQ(d_->pendingFlags2 & kPending2RedrawRecord, 0);
    const std::vector<RedrawCall> log = RedrawLog(d_);
    EXPECT_EQ(std::count(log.begin(), log.end(), RedrawCall::kDrawRelationRecord), 1);
    EXPECT_EQ(DocumentTable().idleCursor, kDocumentCount) << "back where it started";
    EXPECT_EQ(DocumentTable().passMayContinue, 1);

    d_->drawing.inUse = kWindowRecordFree;
    d_->pendingFlags2 = kPending2RedrawRecord;
    DocumentTable().passMayContinue = 0;
    IdleDocumentWindows();
    EXPECT_EQ(d_->pendingFlags2, kPending2RedrawRecord) << "no window: not visited";
    EXPECT_EQ(DocumentTable().passMayContinue, 1);
}

}  // namespace
