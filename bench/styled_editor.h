// The text benchmarks' editors: a window port with the editor started on
// it, and "styl" scraps of runs in Arial (its Liberation file) of a size
// and a kind each, for QTESetRecord.
#pragma once

#include <cstdint>
#include <cstring>

#include "text/handle_array.h"
#include "text/style_scrap.h"
#include "text_runs.h"
#include "toolbox/memory.h"
#include "toolbox/text_editor.h"

namespace qxbench {

struct KindRun {
    int32_t start;   // Macintosh offset
    int16_t points;  // size
    int kind;        // 0 plain, 1 bold, 2 italic
};

// The four kinds of the drawing and typing corpora: 0 plain, 1 bold, 2
// italic at 12 points, 3 plain at 14.
inline KindRun FourKinds(int32_t start, int kind) {
    return KindRun{start, int16_t(kind == 3 ? 14 : 12), kind == 3 ? 0 : kind};
}

// A scrap of n runs, run j as runOf(j) gives it (a KindRun); the caller
// disposes of it.
template <class RunOf>
Handle ArialStyleScrap(size_t n, RunOf runOf) {
    const int16_t arial = Arial();
    Handle styles = text::NewHandleOf(text::StyleScrapBytes(int64_t(n)));
    const int16_t count = int16_t(n);
    std::memcpy(*styles, &count, 2);
    for (size_t j = 0; j < n; ++j) {
        const KindRun r = runOf(j);
        const uint16_t face = r.kind == 1 ? kFaceBold : r.kind == 2 ? kFaceItalic : 0;
        text::WriteStyleElement(styles, int32_t(j), r.start, {arial, r.points, face, 0, 0, 0}, 0,
                                0);
    }
    return styles;
}

// A window port in Arial 12 with the editor started on it (the memory
// zone, the font table); the editor, set up by the owner, is disposed of
// with it.
struct EditorWindow {
    WindowPort window;
    GrafPtr current = &window.port;
    QTEHandle editor = nullptr;

    EditorWindow(int width, int height) : window(width, height) {
        MemInitZone();
        InitFonts();
        ML_TextFont(&window.port, Arial());
        ML_TextSize(&window.port, 12);
        ML_QTEInit(&current, nullptr, nullptr, 0, 0);
    }
    ~EditorWindow() {
        QTEDispose(editor);
        ReleaseMetricCache();
    }
    EditorWindow(const EditorWindow&) = delete;
    EditorWindow& operator=(const EditorWindow&) = delete;
};

}  // namespace qxbench
