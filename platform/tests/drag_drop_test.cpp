// Drag and drop inside the program: the drag loop's calls on targets and
// sources, the cursor it shows, and the OLE calls around it.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "plat/ui_input.h"
#include "qxtest/desktop.h"
#include "win/clipboard.h"
#include "win/gdi.h"
#include "win/icons.h"
#include "win/input.h"
#include "win/memory.h"
#include "win/messages.h"
#include "win/modules.h"
#include "win/ole2.h"

namespace {

using Strings = std::vector<std::string>;

// Counts references; never frees itself (the tests own the objects).
template <class Interface>
struct Counted : Interface {
    ULONG refs = 1;
    HRESULT WINAPI QueryInterface(REFIID, void** ppv) override {
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG WINAPI AddRef() override { return ++refs; }
    ULONG WINAPI Release() override { return --refs; }
};

// Offers one CF_TEXT; GetData hands out a copy the receiver releases.
struct TextData : Counted<IDataObject> {
    std::string text;
    HRESULT WINAPI GetData(FORMATETC* f, STGMEDIUM* m) override {
        if (QueryGetData(f) != S_OK) return DV_E_FORMATETC;
        m->tymed = TYMED_HGLOBAL;
        m->hGlobal = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
        std::memcpy(GlobalLock(m->hGlobal), text.c_str(), text.size() + 1);
        GlobalUnlock(m->hGlobal);
        m->pUnkForRelease = nullptr;
        return S_OK;
    }
    HRESULT WINAPI GetDataHere(FORMATETC*, STGMEDIUM*) override { return E_NOTIMPL; }
    HRESULT WINAPI QueryGetData(FORMATETC* f) override {
        return f && f->cfFormat == CF_TEXT && (f->tymed & TYMED_HGLOBAL) ? S_OK : S_FALSE;
    }
    HRESULT WINAPI GetCanonicalFormatEtc(FORMATETC*, FORMATETC*) override {
        return DATA_S_SAMEFORMATETC;
    }
    HRESULT WINAPI SetData(FORMATETC*, STGMEDIUM*, BOOL) override { return E_NOTIMPL; }
    HRESULT WINAPI EnumFormatEtc(DWORD, IEnumFORMATETC**) override { return E_NOTIMPL; }
    HRESULT WINAPI DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override {
        return OLE_E_ADVISENOTSUPPORTED;
    }
    HRESULT WINAPI DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
    HRESULT WINAPI EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }
};

// The usual source: Escape cancels, releasing the left button drops. It
// notes the cursor the loop showed before each question.
struct Source : Counted<IDropSource> {
    std::vector<HCURSOR> cursors;
    HRESULT WINAPI QueryContinueDrag(BOOL escape, DWORD keys) override {
        cursors.push_back(GetCursor());
        if (escape) return DRAGDROP_S_CANCEL;
        return keys & MK_LBUTTON ? S_OK : DRAGDROP_S_DROP;
    }
    HRESULT WINAPI GiveFeedback(DWORD) override { return DRAGDROP_S_USEDEFAULTCURSORS; }
};

// Logs every call with its key state and client point, answers `answer`,
// and reads the text on a drop.
struct Target : Counted<IDropTarget> {
    HWND window = nullptr;
    DWORD answer = DROPEFFECT_COPY;
    Strings* log = nullptr;
    std::string dropped;

    std::string At(POINTL pt) const {
        POINT p{pt.x, pt.y};
        ScreenToClient(window, &p);
        return std::to_string(p.x) + "," + std::to_string(p.y);
    }
    HRESULT WINAPI DragEnter(IDataObject*, DWORD keys, POINTL pt, DWORD* effect) override {
        log->push_back("DragEnter(" + std::to_string(keys) + " " + At(pt) + ")");
        *effect = answer;
        return S_OK;
    }
    HRESULT WINAPI DragOver(DWORD keys, POINTL pt, DWORD* effect) override {
        log->push_back("DragOver(" + std::to_string(keys) + " " + At(pt) + ")");
        *effect = answer;
        return S_OK;
    }
    HRESULT WINAPI DragLeave() override {
        log->push_back("DragLeave");
        return S_OK;
    }
    HRESULT WINAPI Drop(IDataObject* data, DWORD keys, POINTL pt, DWORD* effect) override {
        log->push_back("Drop(" + std::to_string(keys) + " " + At(pt) + ")");
        FORMATETC f{CF_TEXT, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
        STGMEDIUM m{};
        if (data->GetData(&f, &m) == S_OK) {
            dropped = static_cast<const char*>(GlobalLock(m.hGlobal));
            GlobalUnlock(m.hGlobal);
            ReleaseStgMedium(&m);
        }
        *effect = answer;
        return S_OK;
    }
};

// A frame holding, left to right: the source, a window between, and the
// target window with a child of its own.
class DragDrop : public qxtest::Desktop {
  protected:
    void SetUp() override {
        Desktop::SetUp();
        current = this;
        ASSERT_EQ(OleInitialize(nullptr), S_OK);
        WNDCLASSA wc{};
        wc.lpfnWndProc = Proc;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = "QxtDragDrop";
        RegisterClassA(&wc);
        frame = Make(nullptr, WS_POPUP | WS_VISIBLE, {0, 0, 600, 300}, "Frame");
        source = Make(frame, WS_CHILD | WS_VISIBLE, {10, 10, 110, 110}, "");
        between = Make(frame, WS_CHILD | WS_VISIBLE, {150, 10, 250, 110}, "");
        target.window = Make(frame, WS_CHILD | WS_VISIBLE, {300, 10, 500, 210}, "");
        inner = Make(target.window, WS_CHILD | WS_VISIBLE, {20, 20, 120, 120}, "");
        target.log = &log;
        data.text = "dragged text";
        ASSERT_EQ(RegisterDragDrop(target.window, &target), S_OK);
    }
    void TearDown() override {
        RevokeDragDrop(target.window);
        EXPECT_EQ(target.refs, 1u) << "the loop kept a reference";
        OleUninitialize();
        current = nullptr;
        Desktop::TearDown();
    }

    HWND Make(HWND parent, DWORD style, RECT r, const char* title) {
        return CreateWindowExA(0, "QxtDragDrop", title, style, r.left, r.top, r.right - r.left,
                               r.bottom - r.top, parent, nullptr, GetModuleHandleA(nullptr),
                               nullptr);
    }
    // A point of a window's client area on the screen.
    static POINT On(HWND w, int x, int y) {
        POINT p{x, y};
        ClientToScreen(w, &p);
        return p;
    }
    // The source starts the drag when pressed; the rest of the input is
    // already waiting.
    void Run() { PumpUntilIdle(); }

    static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        if (m == WM_LBUTTONDOWN && current && w == current->source) {
            current->result = DoDragDrop(&current->data, &current->dropSource,
                                         DROPEFFECT_COPY | DROPEFFECT_MOVE, &current->effect);
            return 0;
        }
        return DefWindowProcA(w, m, wp, lp);
    }

    static DragDrop* current;
    HWND frame = nullptr, source = nullptr, between = nullptr, inner = nullptr;
    TextData data;
    Source dropSource;
    Target target;
    Strings log;
    HRESULT result = E_FAIL;
    DWORD effect = 0xDEAD;
};

DragDrop* DragDrop::current = nullptr;

TEST_F(DragDrop, TextDraggedToATargetTwoWindowsAway) {
    plat::MouseDown(plat::MouseButton::Left, On(source, 50, 50));
    plat::MouseMove(On(between, 50, 50));
    plat::MouseMove(On(target.window, 10, 10));  // the target itself
    plat::MouseMove(On(inner, 10, 10));          // its child: still the target
    plat::KeyDown(VK_CONTROL);
    plat::MouseMove(On(inner, 30, 30));
    plat::KeyUp(VK_CONTROL);
    plat::MouseUp(plat::MouseButton::Left, On(inner, 40, 40));
    Run();
    EXPECT_EQ(log, (Strings{"DragEnter(1 10,10)", "DragOver(1 30,30)", "DragOver(9 30,30)",
                            "DragOver(9 50,50)", "DragOver(1 50,50)", "Drop(0 60,60)"}));
    EXPECT_EQ(result, DRAGDROP_S_DROP);
    EXPECT_EQ(effect, DROPEFFECT_COPY);
    EXPECT_EQ(target.dropped, "dragged text");
    EXPECT_EQ(GetCapture(), nullptr);
    // Over the target the copy cursor showed.
    EXPECT_EQ(dropSource.cursors.back(), plat::DragFeedbackCursor(DROPEFFECT_COPY));
}

TEST_F(DragDrop, EscapeCancelsAfterDragLeave) {
    plat::MouseDown(plat::MouseButton::Left, On(source, 50, 50));
    plat::MouseMove(On(target.window, 10, 10));
    plat::PressKey(VK_ESCAPE);
    plat::MouseUp(plat::MouseButton::Left, On(target.window, 10, 10));
    Run();
    EXPECT_EQ(log, (Strings{"DragEnter(1 10,10)", "DragLeave"}));
    EXPECT_EQ(result, DRAGDROP_S_CANCEL);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    EXPECT_EQ(target.dropped, "");
}

// WM_QUIT ends the drag as Escape does and stays for the program's loop.
TEST_F(DragDrop, AQuitCancelsTheDragAndIsLeftWaiting) {
    plat::MouseDown(plat::MouseButton::Left, On(source, 50, 50));
    plat::MouseMove(On(target.window, 10, 10));
    PostQuitMessage(3);
    Run();
    EXPECT_EQ(log, (Strings{"DragEnter(1 10,10)", "DragLeave"}));
    EXPECT_EQ(result, DRAGDROP_S_CANCEL);
    MSG m;
    ASSERT_TRUE(PeekMessageA(&m, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(m.wParam, 3u);
}

TEST_F(DragDrop, ATargetRefusingShowsTheNoCursorAndGetsNoDrop) {
    target.answer = DROPEFFECT_NONE;
    plat::MouseDown(plat::MouseButton::Left, On(source, 50, 50));
    plat::MouseMove(On(target.window, 10, 10));
    plat::MouseUp(plat::MouseButton::Left, On(target.window, 10, 10));
    Run();
    EXPECT_EQ(log, (Strings{"DragEnter(1 10,10)", "DragLeave"}));
    EXPECT_EQ(dropSource.cursors.back(), LoadCursorA(nullptr, IDC_NO));
    EXPECT_EQ(result, DRAGDROP_S_DROP);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
}

TEST_F(DragDrop, ReleasedOverAnUnregisteredWindowNothingIsDropped) {
    plat::MouseDown(plat::MouseButton::Left, On(source, 50, 50));
    plat::MouseMove(On(target.window, 10, 10));
    plat::MouseUp(plat::MouseButton::Left, On(between, 10, 10));
    Run();
    EXPECT_EQ(log, (Strings{"DragEnter(1 10,10)", "DragLeave"}));
    EXPECT_EQ(result, DRAGDROP_S_DROP);
    EXPECT_EQ(effect, DROPEFFECT_NONE);
    EXPECT_EQ(target.dropped, "");
}

TEST_F(DragDrop, RegistrationLocksAndMedia) {
    Target other;
    struct Row {
        HWND window;
        IDropTarget* t;
        HRESULT expected;
    };
    const Row rows[] = {
        {target.window, &other, DRAGDROP_E_ALREADYREGISTERED},
        {reinterpret_cast<HWND>(0x1234), &other, DRAGDROP_E_INVALIDHWND},
        {between, nullptr, E_INVALIDARG},
        {between, &other, S_OK},
    };
    for (const Row& r : rows) EXPECT_EQ(RegisterDragDrop(r.window, r.t), r.expected);
    EXPECT_EQ(other.refs, 2u);
    EXPECT_EQ(RevokeDragDrop(between), S_OK);
    EXPECT_EQ(RevokeDragDrop(between), DRAGDROP_E_NOTREGISTERED);
    EXPECT_EQ(other.refs, 1u);

    // Initialisation is counted; without it nothing registers.
    EXPECT_EQ(OleInitialize(nullptr), S_FALSE);
    OleUninitialize();
    OleUninitialize();
    EXPECT_EQ(RegisterDragDrop(between, &other), E_OUTOFMEMORY);
    EXPECT_EQ(OleInitialize(nullptr), S_OK);

    // External locks are counted references; an unlock too many does nothing.
    EXPECT_EQ(CoLockObjectExternal(&other, TRUE, TRUE), S_OK);
    EXPECT_EQ(CoLockObjectExternal(&other, TRUE, TRUE), S_OK);
    EXPECT_EQ(other.refs, 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(CoLockObjectExternal(&other, FALSE, TRUE), S_OK);
    EXPECT_EQ(other.refs, 1u);

    // A medium with a release object releases that, else its data.
    STGMEDIUM m{};
    m.tymed = TYMED_HGLOBAL;
    m.hGlobal = GlobalAlloc(GMEM_MOVEABLE, 4);
    m.pUnkForRelease = &other;
    other.AddRef();
    ReleaseStgMedium(&m);
    EXPECT_EQ(other.refs, 1u);
    EXPECT_NE(GlobalFlags(m.hGlobal), static_cast<UINT>(GMEM_INVALID_HANDLE));
    m.pUnkForRelease = nullptr;
    ReleaseStgMedium(&m);
    EXPECT_EQ(GlobalFlags(m.hGlobal), static_cast<UINT>(GMEM_INVALID_HANDLE));

    // A picture medium takes its metafile along.
    const HMETAFILE metafile = CloseMetaFile(CreateMetaFileA(nullptr));
    const METAFILEPICT pict{MM_TEXT, 0, 0, metafile};
    STGMEDIUM picture{};
    picture.tymed = TYMED_MFPICT;
    picture.hMetaFilePict = GlobalAlloc(GMEM_MOVEABLE, sizeof pict);
    std::memcpy(GlobalLock(picture.hMetaFilePict), &pict, sizeof pict);
    GlobalUnlock(picture.hMetaFilePict);
    ReleaseStgMedium(&picture);
    EXPECT_EQ(GetObjectType(metafile), 0u);
}

}  // namespace
