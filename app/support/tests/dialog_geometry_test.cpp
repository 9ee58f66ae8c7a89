// Every dialog template of the resource library's scripts, opened by the
// dialog manager: the items it re-creates sit where Win32's documented
// dialog-unit formulas put the template's controls (computed apart from our
// code by the controls' geometry script) and keep the template's order,
// which is the tab order.
#include "qxtest/dialog_geometry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "app/support/dialog_manager.h"
#include "app_fixture.h"
#include "win/list_boxes.h"
#include "win/user.h"
#include "win/windows.h"

namespace {

using DialogGeometryTest = apptest::AppTest;

const std::filesystem::path kSourceRoot = std::filesystem::path(QX_TEST_SCRIPTS) / "../../..";

// Templates the toolbox makes itself (standard file, font, sound and splash
// dialogs), and template 700, which holds only the dialog font.
const std::set<int> kNotManaged = {4000, 4001, 4002, 4003, 4005, 4009, 4010,
                                   4011, 4012, 5037, 3999, 128,  129,  700};

// The script's rectangles for the templates `ids` of a script, in one font.
std::map<std::string, qxtest::ScriptDialog> Geometries(const std::filesystem::path& script,
                                                       const std::vector<int>& ids,
                                                       qxtest::DialogFont font) {
    std::string names;
    for (int id : ids) names += (names.empty() ? "" : ",") + std::to_string(id);
    auto geometries = qxtest::ScriptGeometries(
        "python3 " + (kSourceRoot / "platform/tests/controls/dialog_geometry.py").string() + " " +
            script.string() + " /dev/null " + names,
        font);
    // One template is answered without its name.
    if (ids.size() == 1) geometries[names] = geometries[""];
    return geometries;
}

// The numbered dialog templates of a script; a child template is a tab
// panel, whose items are moved into the dialog that shows it.
std::vector<int> TemplatesOf(const std::filesystem::path& script) {
    static const std::regex header(R"(^\s*(\d+)\s+DIALOG(EX)?\b.*)");
    std::vector<int> ids;
    std::ifstream in(script);
    std::smatch m;
    int pending = 0;
    for (std::string line; std::getline(in, line);) {
        if (std::regex_match(line, m, header)) {
            pending = kNotManaged.count(std::stoi(m[1])) ? 0 : std::stoi(m[1]);
        } else if (pending && line.rfind("STYLE", 0) == 0) {
            if (line.find("WS_CHILD") == std::string::npos) ids.push_back(pending);
            pending = 0;
        }
    }
    return ids;
}

std::string ClassOf(HWND window) {
    char name[64] = "";
    GetClassNameA(window, name, sizeof name);
    return name;
}

TEST_F(DialogGeometryTest, ReCreatedItemsKeepTheTemplatesRectanglesAndOrder) {
    int checked = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator(kSourceRoot / "helpers/resources")) {
        if (entry.path().extension() != ".rc") continue;
        const std::vector<int> ids = TemplatesOf(entry.path());
        // The script runs once per font the file's dialogs show, for all of
        // them (a run per dialog took most of the test's time).
        std::map<std::pair<LONG, LONG>, std::map<std::string, qxtest::ScriptDialog>> byFont;
        for (int id : ids) {
            SCOPED_TRACE(testing::Message() << entry.path().filename() << " " << id);
            DialogPtr dialog = OpenDialog(int16_t(id), 0);
            ASSERT_NE(dialog, nullptr);
            const qxtest::DialogFont font = qxtest::MeasureDialogFont(dialog);
            auto found = byFont.find({font.extent, font.height});
            if (found == byFont.end())
                found = byFont
                            .emplace(std::pair{font.extent, font.height},
                                     Geometries(entry.path(), ids, font))
                            .first;
            const qxtest::ScriptDialog want = found->second[std::to_string(id)];
            RECT client;
            GetClientRect(dialog, &client);
            EXPECT_EQ(client.right, want.client.cx);
            EXPECT_EQ(client.bottom, want.client.cy);
            std::vector<HWND> items;
            for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
                items.push_back(c);
            ASSERT_EQ(items.size(), want.controls.size());
            for (size_t i = 0; i < items.size(); ++i) {
                const qxtest::ScriptControl& c = want.controls[i];
                SCOPED_TRACE(testing::Message() << "item " << c.id);
                RECT r;
                GetWindowRect(items[i], &r);
                MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&r), 2);
                EXPECT_EQ(int16_t(GetDlgCtrlID(items[i])), int16_t(c.id));
                EXPECT_EQ(r.left, c.rect.left);
                EXPECT_EQ(r.top, c.rect.top);
                if (c.kind != "control") continue;  // a picture static takes its size
                EXPECT_EQ(r.right, c.rect.right);
                const std::string kind = ClassOf(items[i]);
                // A combo box's height in the template is its list's; the
                // window is its selection field.
                if (kind == "ComboBox" || kind == "QX3DlogCombo") continue;
                if (kind == "ListBox" &&
                    !(GetWindowLongA(items[i], GWL_STYLE) & LBS_NOINTEGRALHEIGHT)) {
                    // Cut to whole rows.
                    const auto row = LONG(SendMessageA(items[i], LB_GETITEMHEIGHT, 0, 0));
                    EXPECT_LE(r.bottom, c.rect.bottom);
                    EXPECT_GT(r.bottom, c.rect.bottom - row);
                    continue;
                }
                EXPECT_EQ(r.bottom, c.rect.bottom);
            }
            DisposeDialog(&dialog);
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

}  // namespace
