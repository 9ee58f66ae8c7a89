// Shared fixture of the editor tests: the text fixture's window port in
// Arial 12 made current, editors set up in one call and disposed after the
// test, and the line table read back as records.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "text/editor_record.h"
#include "text/para_spacing.h"
#include "text/para_style.h"
#include "text/tests/text_fixture.h"
#include "toolbox/memory.h"
#include "toolbox/text_editor.h"

namespace qxtest {

// The codes an editor's error procedure was given.
inline std::vector<int32_t>& Codes() {
    static std::vector<int32_t> codes;
    return codes;
}
inline void RecordCode(int32_t code) {
    Codes().push_back(code);
}

class EditorTest : public TextTest {
  protected:
    void SetUp() override {
        TextTest::SetUp();
        Current("Arial", 12, 800, 600);
        style_ = {FNum("Arial"), 0, 12, {0, 0, 0}};
    }
    void TearDown() override {
        for (QTEHandle e : editors_) QTEDispose(e);
        for (Handle h : handles_) MemDisposeHandle(h);
        text::SetParaUnits(text::kStandardTabInterval, text::kStandardLineUnit);
        TextTest::TearDown();
    }

    // A new editor whose destination and view are (0, 0) to (width, 400).
    QTEHandle New(int16_t width = 200) {
        const Rect r{0, 0, width, 400};
        QTEHandle e = QTENew(&r, &r, &style_);
        editors_.push_back(e);
        return e;
    }
    // A paragraph scrap of one style.
    Handle ParaScrap(const text::ParaStyle& style) {
        Handle h = text::NewHandleOf(0);
        handles_.push_back(h);
        EXPECT_TRUE(text::MakeParaScrap(h, style));
        return h;
    }
    // Sets the editor up with the text, the fixture's style and, when
    // given, the paragraph style.
    struct SetUpWith {
        int16_t width = 200;
        const text::ParaStyle* para = nullptr;
        int16_t expand = 0;
        int32_t pageHeight = 0;
        int16_t vertical = 0;
    };
    void Set(QTEHandle e, const std::string& s, const SetUpWith& with) {
        const Rect r{0, 0, with.width, 400};
        QTESetRecord(&r, &r, 8000, s.data(), int32_t(s.size()), &style_, 0, 0, 0, 0, 0,
                     with.pageHeight, 0, nullptr, with.para ? ParaScrap(*with.para) : nullptr,
                     with.vertical, with.expand, nullptr, 0, e);
    }
    void Set(QTEHandle e, const std::string& s, int16_t width = 200) {
        SetUpWith with;
        with.width = width;
        Set(e, s, with);
    }
    static std::vector<text::LineRecord> Lines(QTEHandle e) {
        std::vector<text::LineRecord> out;
        const text::LineTable& t = text::Of(e).lines;
        for (int32_t i = 0; i < t.Count(); ++i) out.push_back(t.At(i));
        return out;
    }
    static std::string Text(QTEHandle e) {
        Handle h = QTEGetText(e);
        return std::string(*h, size_t(QTEGetTextLen(e)));
    }
    // The line starts as the text's pieces.
    static std::vector<std::string> Pieces(QTEHandle e) {
        const std::string s = Text(e);
        std::vector<std::string> out;
        for (int32_t i = 0; i < QTENumLines(e); ++i) {
            const int32_t a = QTELineOffset(i, e), b = QTELineOffset(i + 1, e);
            out.push_back(s.substr(size_t(a), size_t(b - a)));
        }
        return out;
    }
    int16_t Width(const std::string& s) const {
        uint16_t face = 0;
        return OTBTextWidth(s.data(), 0, int16_t(s.size()), &face);
    }

    TextStyle style_{};
    std::vector<QTEHandle> editors_;
    std::vector<Handle> handles_;
};

}  // namespace qxtest
