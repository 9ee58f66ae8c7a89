// Where the settings go, as the library finds its system when it is loaded:
// the registry under Windows NT and Windows 95, ORLESK.INI in the Windows
// directory under Win32s (made from the resource library's template), and
// the resource library's instance refused under Win32s while another copy of
// the program runs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "../registry_probe.h"
#include "plat/control.h"
#include "qxtest/sandbox.h"
#include "toolbox_library.h"
#include "win/user.h"

namespace qxtest {
namespace {

using plat::WindowsKind;

// The section name as the library's calls take it.
constexpr char kPrefs[] = "4.0 Preferences";
// The same section as a registry key below the product's key, so that a test can look at the
// registry directly instead of through the library's own read calls.
const std::string kPrefsKey = std::string(kProductKey) + "\\4.0 Preferences";

// Looks at the ini file from the host side, past the library, so a check of where a value landed
// does not depend on the calls under test.
class SettingsStore : public Sandbox {
  protected:
    // Read as binary so that the "\r\n" line ends stay as written. A missing file gives an empty
    // string, so searching it for a key simply finds nothing.
    std::string IniText() const {
        std::ifstream in(host("WINDOWS\\ORLESK.INI"), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    bool IniExists() const { return std::filesystem::exists(host("WINDOWS\\ORLESK.INI")); }
};

// Each case uses its own name as the key. The sandbox lasts for the whole test, so a shared key
// could be found in a store where an earlier case had left it.
TEST_F(SettingsStore, WindowsKindChoosesTheStore) {
    struct Case {
        const char* key;
        WindowsKind kind;
        bool inIniFile;
    };
    const Case cases[] = {
        {"NT4", WindowsKind::NT4, false},
        {"Win95", WindowsKind::Win95, false},
        {"Win32s", WindowsKind::Win32s, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The kind has to be set before the library is constructed on the next line, because the
        // library looks at its system on loading. Both libraries are freed at the end of each
        // pass, so the next kind meets a fresh start.
        plat::SetWindowsKind(c.kind);
        ToolboxLibrary toolbox;
        ResourceLibrary resources;
        ASSERT_TRUE(toolbox.SetQXToolsResourceInstance(resources.module()));
        EXPECT_NE(toolbox.ML_WriteOrleskProfileString(kPrefs, c.key, "here"), 0);
        // Both stores are checked in each case: a value written to the registry and to the ini
        // file would fail as surely as one written to the wrong place.
        EXPECT_EQ(ReadRegistryValue(kPrefsKey, c.key).found, !c.inIniFile);
        EXPECT_EQ(IniText().find(std::string(c.key) + "=here\r\n") != std::string::npos,
                  c.inIniFile);
    }
}

TEST_F(SettingsStore, Win32sValueLandsInIniFileMadeFromTheTemplate) {
    plat::SetWindowsKind(WindowsKind::Win32s);
    ToolboxLibrary toolbox;
    ResourceLibrary resources;
    ASSERT_TRUE(toolbox.SetQXToolsResourceInstance(resources.module()));
    // Neither the load nor the handing over of the resource instance makes the file, so the write
    // below is what creates it.
    ASSERT_FALSE(IniExists());

    EXPECT_EQ(toolbox.ML_WriteOrleskProfileString(kPrefs, "Window", "10,10,500,400"), 1);
    // Taken before GetOrleskDir is called further down, so the directory entry looked for at the
    // end was already there when the first write returned.
    std::string ini = IniText();
    // rfind with position 0 tests only the start of the text: the template has to be at the very
    // head of the file.
    EXPECT_EQ(ini.rfind("[4.0 Picture Filters]\r\n"
                        "Computer Graphics Metafile (*.CGM)=SYSTEM\\QXCGM32, CGM\r\n",
                        0),
              0u);
    EXPECT_NE(ini.find("[4.0 FontSubstitutes]\r\nTimes=Times New Roman\r\nHelvetica=Arial\r\n"),
              std::string::npos);
    EXPECT_NE(ini.find("Window=10,10,500,400\r\n"), std::string::npos);
    // The file must be plain text, with no zero byte carried over between or after the template's
    // lines.
    EXPECT_EQ(ini.find('\0'), std::string::npos);
    // The test never wrote this key and passes 0 as the default, so 512 can only come from the
    // file made from the template.
    EXPECT_EQ(toolbox.GetOrleskProfileInt(kPrefs, "Cache Size", 0), 512);

    // The maker's folder is made beside it, found and remembered there.
    EXPECT_TRUE(std::filesystem::is_directory(host("WINDOWS\\Orlesk")));
    char dir[MAX_PATH];
    EXPECT_TRUE(toolbox.GetOrleskDir(dir));
    EXPECT_STREQ(dir, "C:\\WINDOWS\\Orlesk");
    EXPECT_NE(ini.find("Orlesk Directory=C:\\WINDOWS\\Orlesk\r\n"), std::string::npos);
    // The remembered directory belongs to the ini file here; the registry must stay without it.
    EXPECT_FALSE(ReadRegistryValue(std::string(kMakerKey) + "\\Orlesk", "Orlesk Directory").found);
}

// The return values under Win32s are plain success flags and not lengths, and several calls do
// less than their names say. Callers that run on this system depend on these results.
TEST_F(SettingsStore, Win32sCallsFollowTheIniFile) {
    plat::SetWindowsKind(WindowsKind::Win32s);
    ToolboxLibrary toolbox;
    ResourceLibrary resources;
    ASSERT_TRUE(toolbox.SetQXToolsResourceInstance(resources.module()));
    char buffer[64];

    toolbox.ML_WriteOrleskProfileString(kPrefs, "File Dropped", "a");
    EXPECT_EQ(toolbox.ML_AppendOrleskProfileString(kPrefs, "File Dropped", "b"), 1);
    EXPECT_EQ(toolbox.ML_GetOrleskProfileString(kPrefs, "File Dropped", "", buffer, 64), 1);
    EXPECT_STREQ(buffer, "b");  // replaced, not appended
    // The answer is 0 although "b" is stored, so a caller cannot use this call to size a buffer
    // under Win32s.
    EXPECT_EQ(toolbox.ML_GetOrleskProfileStringSize(kPrefs, "File Dropped"), 0);
    for (int i = 0; i < 2; ++i) {  // nothing is cleared in the ini file
        EXPECT_EQ(toolbox.ML_GetOrleskProfileStringClear(kPrefs, "File Dropped", "", buffer, 64),
                  1);
        EXPECT_STREQ(buffer, "b");
    }
    // Only the low 16 bits of the default come back: -1 is 0xFFFFFFFF, and its low half 0xFFFF is
    // 65535.
    EXPECT_EQ(toolbox.GetOrleskProfileInt(kPrefs, "Missing", -1), 65535);
    // A zero is stored as the text "0" and does not remove the key. The default of 7 in the next
    // call shows that the value is really read.
    EXPECT_EQ(toolbox.ML_WriteOrleskProfileInt(kPrefs, "Zero", 0), 1);
    EXPECT_EQ(toolbox.GetOrleskProfileInt(kPrefs, "Zero", 7), 0);
    EXPECT_NE(IniText().find("Zero=0\r\n"), std::string::npos);
}

TEST_F(SettingsStore, Win32sKeepsAnExistingIniFile) {
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the library is loaded.
    std::ofstream(host("WINDOWS\\ORLESK.INI"), std::ios::binary)
        << "[4.0 Preferences]\r\nCache Size=64\r\n";
    plat::SetWindowsKind(WindowsKind::Win32s);
    ToolboxLibrary toolbox;
    ResourceLibrary resources;
    ASSERT_TRUE(toolbox.SetQXToolsResourceInstance(resources.module()));
    // The value 64 is the file's own; the template would have given 512.
    EXPECT_EQ(toolbox.GetOrleskProfileInt(kPrefs, "Cache Size", 0), 64);
    // The template's first section is absent, so the template is not merged into a file that
    // already exists either.
    EXPECT_EQ(IniText().find("Picture Filters"), std::string::npos);
}

TEST_F(SettingsStore, Win32sCallsFailWhenTheIniFileCannotBeMade) {
    plat::SetWindowsKind(WindowsKind::Win32s);
    ToolboxLibrary toolbox;
    ResourceLibrary resources;
    ASSERT_TRUE(toolbox.SetQXToolsResourceInstance(resources.module()));
    // Done only after the load and the accepted resource instance, so what fails below is the
    // making of the file and not the start of the library.
    std::filesystem::remove_all(host("WINDOWS"));

    EXPECT_EQ(toolbox.ML_WriteOrleskProfileString(kPrefs, "Window", "1"), 0);
    EXPECT_EQ(toolbox.ML_WriteOrleskProfileInt(kPrefs, "Cache Size", 5), 0);
    // The filling shows that the failed read does write to the buffer: it leaves an empty string,
    // neither the old text nor the caller's default.
    char buffer[16] = "junk";
    EXPECT_EQ(toolbox.ML_GetOrleskProfileString(kPrefs, "Window", "default", buffer, 16), 0);
    EXPECT_STREQ(buffer, "");
    // The caller's default of 9 is not used on this failure; the answer is 0.
    EXPECT_EQ(toolbox.GetOrleskProfileInt(kPrefs, "Cache Size", 9), 0);
    EXPECT_FALSE(toolbox.GetOrleskDir(buffer));
}

LRESULT CALLBACK NoMessages(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    return DefWindowProcA(w, m, wp, lp);
}

// Both refused class names begin with "QXPRO3", while "QXPRO2FRAME", different in one digit, is
// accepted. The last two cases show that the same window does no harm outside Win32s.
TEST_F(SettingsStore, ResourceInstanceRefusedWhileAnotherCopyRunsUnderWin32s) {
    struct Case {
        const char* name;
        WindowsKind kind;
        const char* windowClass;  // a top-level window of this class exists; nullptr: none
        bool accepted;
    };
    const Case cases[] = {
        {"Win32s alone", WindowsKind::Win32s, nullptr, true},
        {"Win32s with the program's window", WindowsKind::Win32s, "QXPRO3FRAME", false},
        {"Win32s with a bare QXPRO3", WindowsKind::Win32s, "QXPRO3", false},
        {"Win32s with another program's window", WindowsKind::Win32s, "QXPRO2FRAME", true},
        {"NT with the program's window", WindowsKind::NT4, "QXPRO3FRAME", true},
        {"Windows 95 with the program's window", WindowsKind::Win95, "QXPRO3FRAME", true},
    };
    // The classes belong to the test program and not to the toolbox library, so they stay
    // registered when the library is freed inside the loop.
    HINSTANCE program = GetModuleHandleA(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plat::SetWindowsKind(c.kind);
        HWND window = nullptr;
        if (c.windowClass) {
            WNDCLASSA wc{};
            wc.lpfnWndProc = NoMessages;
            wc.hInstance = program;
            wc.lpszClassName = c.windowClass;
            ASSERT_NE(RegisterClassA(&wc), 0);
            // Without a parent this is a top-level window. It has to exist before
            // SetQXToolsResourceInstance is called, as that call's answer is what depends on it.
            window = CreateWindowExA(0, c.windowClass, "", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100,
                                     nullptr, nullptr, program, nullptr);
            ASSERT_NE(window, nullptr);
        }
        {
            // The inner block frees both libraries before the window goes away and before the next
            // case changes the kind of Windows.
            ToolboxLibrary toolbox;
            ResourceLibrary resources;
            EXPECT_EQ(toolbox.SetQXToolsResourceInstance(resources.module()) != 0, c.accepted);
            // A refused instance is not kept: the getter gives null afterwards.
            EXPECT_EQ(toolbox.GetQXToolsResourceInstance(),
                      c.accepted ? resources.module() : nullptr);
        }
        // The window goes first, since a class cannot be unregistered while a window of it exists.
        // The class must go too, because "QXPRO3FRAME" comes up in three cases and a second
        // registration would fail.
        if (window) {
            DestroyWindow(window);
            UnregisterClassA(c.windowClass, program);
        }
    }
}

}  // namespace
}  // namespace qxtest
