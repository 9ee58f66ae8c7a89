// Typing against a Python model written from the editing rules
// (editing_model.py): random keystroke sequences — letters, blanks,
// quotes, tabs, returns, Backspace and Delete with every modifier, Clear,
// arrows, with selections and styles set between them — are typed into an
// editor; before and after each key the text, runs, pending style and
// selection are dumped with the line starts and word bounds, and the
// model computes every key's result from the state before it.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>

#include "text/editor_keys.h"
#include "text/tests/editor_fixture.h"

namespace {

using namespace text;

class EditingModel : public qxtest::EditorTest {
  protected:
    // Styles by number in the order first seen.
    int Id(const RunStyle& s) {
        for (size_t i = 0; i < seen_.size(); ++i)
            if (seen_[i] == s) return int(i);
        seen_.push_back(s);
        return int(seen_.size() - 1);
    }
    std::string Runs(const Editor& r) {
        std::string out = "[";
        for (int32_t i = 0; i < r.styles.RunCount(); ++i) {
            const text::Run run = r.styles.RunAt(i);
            out += (i ? ",[" : "[") + std::to_string(run.start) + "," +
                   std::to_string(Id(r.styles.GetStyle(run.entry))) + "]";
        }
        return out + "]";
    }
    static std::string Hex(const Editor& r) {
        std::string out;
        char digits[3];
        for (int32_t i = 0; i < r.text.Length(); ++i) {
            std::snprintf(digits, sizeof digits, "%02x", r.text.Bytes()[i]);
            out += digits;
        }
        return out;
    }
    static std::string Selection(const Editor& r) {
        return "[" + std::to_string(r.selStart) + "," + std::to_string(r.selEnd) + "]";
    }
    std::string Before(const Editor& r) {
        std::ostringstream o;
        const int32_t caret = std::min(r.selStart, r.selEnd);
        o << "\"text\":\"" << Hex(r) << "\",\"runs\":" << Runs(r)
          << ",\"pending\":" << (r.hasPending ? std::to_string(Id(r.pending)) : "null")
          << ",\"sel\":" << Selection(r)
          << ",\"upper\":" << ((r.options & kQTECaretUpper) ? "true" : "false")
          << ",\"smart\":" << ((r.options & kQTESmartQuotes) ? "true" : "false") << ",\"lines\":[";
        for (int32_t i = 0; i < r.lines.Count(); ++i) o << (i ? "," : "") << r.lines.At(i).start;
        o << "],\"word\":[" << PreviousWordStart(r, caret) << "," << NextWordEnd(r, caret) << "]";
        return o.str();
    }
    std::string Types() {
        std::string out = "{";
        for (size_t i = 0; i < seen_.size(); ++i) {
            int16_t type = 0;
            GetFontType(seen_[i].font, &type);
            out += (i ? ",\"" : "\"") + std::to_string(i) + "\":" + std::to_string(type);
        }
        return out + "}";
    }

    std::vector<RunStyle> seen_;
};

TEST_F(EditingModel, EveryKeystrokeEqualsTheModel) {
    std::mt19937 random(118);
    auto pick = [&random](int n) { return int(random() % uint32_t(n)); };
    // Styles set between keys: faces, a second size, and a font without
    // outlines when there is one (its quotes stay straight).
    std::vector<TextStyle> palette{style_};
    for (uint16_t face : {uint16_t(kFaceBold), uint16_t(kFaceItalic | kFaceUnderline)}) {
        TextStyle s = style_;
        s.face = face;
        palette.push_back(s);
    }
    TextStyle larger = style_;
    larger.size = 18;
    palette.push_back(larger);
    for (int16_t f = 0; f < 200; ++f) {
        int16_t type = -1;
        GetFontType(f, &type);
        if (type != kScreenFont && type != kPrinterFont) continue;
        TextStyle s = style_;
        s.font = f;
        palette.push_back(s);
        break;
    }
    const uint8_t keys[] = {'a', 'b', 'W', ' ', ' ', '\'', '"', '(', 13, 9,
                            8,   8,   8,   127, 127, 28,   29,  30,  31};
    const uint16_t modifiers[] = {0, kCommandKey, kOptionKey, kShiftKey};
    const std::string path = ::testing::TempDir() + "editing_keys.jsonl";
    std::ofstream dump(path);
    int keystrokes = 0;
    QTEHandle e = New(120);
    for (int sequence = 0; sequence < 320; ++sequence) {
        std::string start;
        for (int i = pick(50); i > 0; --i) start += char(keys[pick(8)]);
        Set(e, start, 120);
        Editor& r = Of(e);
        QTESmartQuotes(int16_t(pick(4) != 0), e);
        for (int k = 0; k < 20; ++k) {
            const int32_t n = r.text.Length();
            if (pick(6) == 0) QTESetSelect(pick(n + 1), pick(n + 1), e);
            if (pick(8) == 0) {
                const TextStyle& s = palette[size_t(pick(int(palette.size())))];
                QTESetStyle(int16_t(pick(2) ? 15 : 2), &s, e);
            }
            const uint8_t key = pick(60) == 0 ? uint8_t(27) : keys[pick(int(sizeof keys))];
            const uint16_t mods = modifiers[pick(4)];
            if (key >= kLeftArrow && key <= kDownArrow) {
                QTEKey(key, mods, 0, e);
                continue;
            }
            const std::string before = Before(r);
            QTEKey(key, mods, 0, e);
            dump << "{" << before << ",\"key\":" << int(key) << ",\"mods\":" << mods
                 << ",\"after\":{\"text\":\"" << Hex(r) << "\",\"runs\":" << Runs(r)
                 << ",\"sel\":" << Selection(r) << "},\"types\":" << Types() << "}\n";
            ++keystrokes;
        }
    }
    dump.close();
    EXPECT_GT(keystrokes, 5000);
    std::string output;
    const int status = qxtest::RunScript(std::string(QX_EDITING_MODEL) + " " + path, output);
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(output.rfind("ok ", 0), 0u) << output;
}

}  // namespace
