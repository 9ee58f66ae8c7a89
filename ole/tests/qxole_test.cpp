// QXOLE's data objects and drop targets through its exports and the
// platform's interfaces, as the drag manager and any receiver use them.
#include "ole/qxole.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "qxtest/desktop.h"
#include "win/clipboard.h"
#include "win/memory.h"

namespace {

struct Renders {
    IDataObject* object = nullptr;
    int calls = 0;
    UINT format = 0;
    BOOL answer = TRUE;
};

BOOL WINAPI Render(UINT format, intptr_t reference) {
    auto* r = reinterpret_cast<Renders*>(reference);
    ++r->calls;
    r->format = format;
    if (r->answer) QxOleSetData(r->object, format, "rendered", 8);
    return r->answer;
}

std::string TextOf(HGLOBAL block) {
    if (!block) return "(none)";
    std::string s(static_cast<const char*>(GlobalLock(block)), GlobalSize(block));
    GlobalUnlock(block);
    return s;
}

class QxOle : public qxtest::Desktop {
  protected:
    void SetUp() override {
        Desktop::SetUp();
        ASSERT_EQ(OleInitialize(nullptr), S_OK);
        renders_.object = reinterpret_cast<IDataObject*>(
            QxOleNewDataObj(Render, reinterpret_cast<intptr_t>(&renders_)));
        ASSERT_NE(renders_.object, nullptr);
        format_ = RegisterClipboardFormatA("Mac-TEXT");
    }
    void TearDown() override {
        QxOleDeleteDataObj(renders_.object);
        OleUninitialize();
        Desktop::TearDown();
    }
    IDataObject* Data() { return renders_.object; }

    Renders renders_;
    UINT format_ = 0;
};

TEST_F(QxOle, APromisedFormatIsRenderedOnceWhenFirstAskedFor) {
    ASSERT_EQ(QxOleSetData(Data(), format_, nullptr, 0), 1);
    EXPECT_EQ(QxOleQueryGetData(Data(), format_), 1) << "promised counts as offered";
    EXPECT_EQ(renders_.calls, 0);
    HGLOBAL first = QxOleGetData(Data(), format_);
    EXPECT_EQ(TextOf(first), "rendered");
    EXPECT_EQ(renders_.calls, 1);
    EXPECT_EQ(renders_.format, format_);
    HGLOBAL second = QxOleGetData(Data(), format_);
    EXPECT_EQ(TextOf(second), "rendered");
    EXPECT_EQ(renders_.calls, 1);
    EXPECT_NE(first, second) << "each caller owns its copy";
    GlobalFree(first);
    GlobalFree(second);
}

TEST_F(QxOle, WithNoDataObjectTheClipboardIsAsked) {
    const UINT embedded = RegisterClipboardFormatA("Embedded Object");
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    CloseClipboard();
    EXPECT_EQ(QxOleQueryGetData(nullptr, embedded), 0);
    ASSERT_TRUE(OpenClipboard(nullptr));
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 4);
    ASSERT_NE(SetClipboardData(embedded, block), nullptr);
    CloseClipboard();
    EXPECT_EQ(QxOleQueryGetData(nullptr, embedded), 1);
    EXPECT_EQ(QxOleQueryGetData(nullptr, format_), 0);
}

TEST_F(QxOle, ARenderingThatFailsGivesNothing) {
    renders_.answer = FALSE;
    ASSERT_EQ(QxOleSetData(Data(), format_, nullptr, 0), 1);
    FORMATETC f{CLIPFORMAT(format_), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM m{};
    EXPECT_EQ(Data()->GetData(&f, &m), E_OUTOFMEMORY);
    EXPECT_EQ(QxOleGetData(Data(), format_), nullptr);
}

TEST_F(QxOle, TheTableHoldsThirtyTwoFormatsAndEmptiesAtOnce) {
    for (UINT i = 0; i < 32; ++i) ASSERT_EQ(QxOleSetData(Data(), 0xC100 + i, "x", 1), 1) << i;
    EXPECT_EQ(QxOleSetData(Data(), 0xC200, "x", 1), 0) << "a 33rd format";
    EXPECT_EQ(QxOleSetData(Data(), 0xC100, "again", 5), 1) << "a format held is replaced";
    HGLOBAL again = QxOleGetData(Data(), 0xC100);
    EXPECT_EQ(TextOf(again), "again");
    GlobalFree(again);
    EXPECT_EQ(Data()->SetData(nullptr, nullptr, TRUE), S_OK);
    FORMATETC f{CLIPFORMAT(0xC101), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    EXPECT_EQ(Data()->QueryGetData(&f), S_FALSE);
    EXPECT_EQ(QxOleSetData(Data(), 0xC200, "x", 1), 1);
}

TEST_F(QxOle, OnlyTheSixOleFormatsAreOleFormats) {
    for (const char* name : {"Embed Source", "Embedded Object", "FileName", "Link Source",
                             "Object Descriptor", "Link Source Descriptor"})
        EXPECT_EQ(QxOleIsOleFormat(RegisterClipboardFormatA(name)), 1) << name;
    EXPECT_EQ(QxOleIsOleFormat(format_), 0);
    EXPECT_EQ(QxOleIsOleFormat(CF_TEXT), 0);
    EXPECT_EQ(QxOleSetOleData(Data(), this), 0);
    EXPECT_EQ(QxOleDoDragDrop(0, 0, nullptr), kQxOleDragFailed);
}

BOOL WINAPI CountDrops(int32_t, IDataObject*, intptr_t reference, DWORD, DWORD*) {
    ++*reinterpret_cast<int*>(reference);
    return FALSE;
}

TEST_F(QxOle, ASecondTargetForAWindowLeavesTheFirstRegistered) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "QxtOleTarget";
    RegisterClassA(&wc);
    HWND w = CreateWindowExA(0, "QxtOleTarget", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr,
                             nullptr, nullptr, nullptr);
    int first = 0, second = 0;
    QxOleDropTarget* a = QxOleRegisterDragTarget(w, CountDrops, reinterpret_cast<intptr_t>(&first));
    QxOleDropTarget* b =
        QxOleRegisterDragTarget(w, CountDrops, reinterpret_cast<intptr_t>(&second));
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr) << "made although the window has a target";
    QxOleUnRegisterDragTarget(b);
    auto* other = reinterpret_cast<IDropTarget*>(a);
    EXPECT_EQ(RegisterDragDrop(w, other), DRAGDROP_E_ALREADYREGISTERED)
        << "the first target is still the window's";
    QxOleUnRegisterDragTarget(a);
    EXPECT_EQ(RevokeDragDrop(w), DRAGDROP_E_NOTREGISTERED);
    DestroyWindow(w);
}

}  // namespace
