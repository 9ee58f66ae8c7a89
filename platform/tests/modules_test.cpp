#include "win/modules.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "plat/control.h"
#include "qxtest/sandbox.h"
#include "win/errors.h"
#include "win/files.h"

// Exported by the test modules the program links (tests/modules/).
extern "C" HINSTANCE WINAPI QxtLinkedSelf();
extern "C" const char* WINAPI QxtLinkLog();

namespace {

using Modules = qxtest::Sandbox;

// The program folder, where the build puts the test modules.
std::string BinFolder() {
    char buf[PATH_MAX];
    std::string exe = realpath("/proc/self/exe", buf) ? buf : "";
    return exe.substr(0, exe.rfind('/'));
}

// The Windows path of a Linux path outside the C: root: Z: and backslashes.
std::string OnZ(std::string linuxPath) {
    std::replace(linuxPath.begin(), linuxPath.end(), '/', '\\');
    return "Z:" + linuxPath;
}

// Whether the system has the file mapped, whatever the platform layer thinks.
bool Mapped(const std::string& linuxPath) {
    void* h = dlopen(linuxPath.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    if (h) dlclose(h);
    return h != nullptr;
}

std::string FileNameOf(HMODULE h) {
    char buf[MAX_PATH];
    DWORD n = GetModuleFileNameA(h, buf, sizeof buf);
    return std::string(buf, n);
}

int CallInt(FARPROC p) {
    return QxProcAs<int(WINAPI*)()>(p)();
}

TEST_F(Modules, LoadAttachesOnceAndTheLastFreeDetaches) {
    HMODULE h = LoadLibraryA("QXTEST.DLL");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(LoadLibraryA("qxtest.dll"), h);
    EXPECT_EQ(LoadLibraryA("QxTest"), h);  // ".DLL" by default
    EXPECT_EQ(plat::TakeDebugOutput(), "QXTDEP attach\nQXTEST attach\n");

    EXPECT_EQ(GetModuleHandleA("qxtest"), h);
    HMODULE dep = GetModuleHandleA("QXTDEP.DLL");
    ASSERT_NE(dep, nullptr);
    EXPECT_NE(dep, h);
    // The entry routine got the module's own handle.
    EXPECT_EQ(QxProcAs<HINSTANCE(WINAPI*)()>(GetProcAddress(h, "QxtSelf"))(), h);
    EXPECT_EQ(QxProcAs<HINSTANCE(WINAPI*)()>(GetProcAddress(dep, "QxtSelf"))(), dep);

    EXPECT_TRUE(FreeLibrary(h));
    EXPECT_TRUE(FreeLibrary(h));
    EXPECT_EQ(plat::TakeDebugOutput(), "");
    EXPECT_TRUE(FreeLibrary(h));
    EXPECT_EQ(plat::TakeDebugOutput(), "QXTEST detach\nQXTDEP detach\n");
    EXPECT_FALSE(Mapped(BinFolder() + "/QXTEST.DLL"));
    EXPECT_FALSE(Mapped(BinFolder() + "/QXTDEP.DLL"));
    EXPECT_EQ(GetModuleHandleA("QXTEST"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    EXPECT_EQ(GetModuleHandleA("QXTDEP"), nullptr);
    EXPECT_FALSE(FreeLibrary(h));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));

    // Loaded again, it attaches again.
    HMODULE again = LoadLibraryA("QXTEST.DLL");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(plat::TakeDebugOutput(), "QXTDEP attach\nQXTEST attach\n");
    EXPECT_TRUE(FreeLibrary(again));
    EXPECT_EQ(plat::TakeDebugOutput(), "QXTEST detach\nQXTDEP detach\n");
}

TEST_F(Modules, RefusingEntryFailsTheLoadAndLeavesNothingLoaded) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        SetLastError(0);
        EXPECT_EQ(LoadLibraryA("QXREFUSE.DLL"), nullptr);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DLL_INIT_FAILED));
        // The refuser gets no detach; its dependency, attached first, does.
        EXPECT_EQ(plat::TakeDebugOutput(), "QXTDEP attach\nQXREFUSE attach\nQXTDEP detach\n");
        EXPECT_EQ(GetModuleHandleA("QXREFUSE"), nullptr);
        EXPECT_EQ(GetModuleHandleA("QXTDEP"), nullptr);
        EXPECT_FALSE(Mapped(BinFolder() + "/QXREFUSE.DLL"));
        EXPECT_FALSE(Mapped(BinFolder() + "/QXTDEP.DLL"));
    }

    // A dependency another module holds is left attached.
    HMODULE user = LoadLibraryA("QXTEST.DLL");
    ASSERT_NE(user, nullptr);
    plat::TakeDebugOutput();
    EXPECT_EQ(LoadLibraryA("QXREFUSE.DLL"), nullptr);
    EXPECT_EQ(plat::TakeDebugOutput(), "QXREFUSE attach\n");
    EXPECT_NE(GetModuleHandleA("QXTDEP"), nullptr);
    EXPECT_TRUE(FreeLibrary(user));
    EXPECT_EQ(plat::TakeDebugOutput(), "QXTEST detach\nQXTDEP detach\n");
}

TEST_F(Modules, EntriesByOrdinalAndNameAreTheModulesOwn) {
    HMODULE h = LoadLibraryA("QXTEST.DLL");
    ASSERT_NE(h, nullptr);
    HMODULE dep = GetModuleHandleA("QXTDEP");
    ASSERT_NE(dep, nullptr);

    struct Case {
        const char* what;
        HMODULE module;
        LPCSTR proc;
        int result;  // 0: not exported by that module
    } cases[] = {
        {"own ordinal", h, MAKEINTRESOURCE(1), 1},
        {"own ordinal", h, MAKEINTRESOURCE(7), 7},
        {"dependency's ordinal", h, MAKEINTRESOURCE(2), 0},
        {"missing ordinal", h, MAKEINTRESOURCE(3), 0},
        {"ordinal 0", h, MAKEINTRESOURCE(0), 0},
        {"dependency's own ordinal", dep, MAKEINTRESOURCE(1), 101},
        {"dependency's own ordinal", dep, MAKEINTRESOURCE(2), 102},
        {"own name", h, "QxtThroughDep", 101},
        {"dependency's name", h, "QxtDepOnly", 0},
        {"dependency's own name", dep, "QxtDepOnly", 100},
        {"name case", h, "qxtthroughdep", 0},
        {"missing name", h, "NoSuchEntry", 0},
        {"stdcall decorated name", h, "_QxtThroughDep@0", 101},
        {"decorated dependency's name", dep, "_QxtDepOnly@12", 100},
        {"decoration without digits", h, "_QxtThroughDep@x", 0},
        {"decoration without underscore", h, "QxtThroughDep@0", 0},
        {"decoration without a count", h, "_QxtThroughDep@", 0},
        {"the table itself is no ordinal", dep, MAKEINTRESOURCE(0), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetLastError(0);
        FARPROC p = GetProcAddress(c.module, c.proc);
        if (c.result == 0) {
            EXPECT_EQ(p, nullptr);
            EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
        } else {
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(CallInt(p), c.result);
        }
    }
    EXPECT_TRUE(FreeLibrary(h));
    EXPECT_EQ(GetProcAddress(h, MAKEINTRESOURCE(1)), nullptr);  // gone
    plat::TakeDebugOutput();
}

TEST_F(Modules, ModuleWithoutEntryRoutineAndOtherExtension) {
    for (int round = 0; round < 2; ++round) {  // a second load finds it anew
        HMODULE h = LoadLibraryA(round == 0 ? "qxtplain.qxx" : "QXTPLAIN.QXX");
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(GetModuleHandleA("QXTPLAIN"), nullptr);  // that asks for QXTPLAIN.DLL
        EXPECT_EQ(GetModuleHandleA("QXTPLAIN.QXX"), h);
        FARPROC p = GetProcAddress(h, MAKEINTRESOURCE(128));
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(CallInt(p), 128);
        EXPECT_TRUE(FreeLibrary(h));
        EXPECT_EQ(GetModuleHandleA("QXTPLAIN.QXX"), nullptr);
        EXPECT_FALSE(Mapped(BinFolder() + "/QXTPLAIN.QXX"));
    }
    EXPECT_EQ(plat::TakeDebugOutput(), "");
}

TEST_F(Modules, FileNamesAreWindowsPaths) {
    HMODULE h = LoadLibraryA("qxtest.dll");
    ASSERT_NE(h, nullptr);
    std::string expected = OnZ(BinFolder()) + "\\QXTEST.DLL";  // the spelling on disk
    EXPECT_EQ(FileNameOf(h), expected);
    EXPECT_EQ(GetModuleHandleA(expected.c_str()), h);

    char small[6];
    SetLastError(0);
    EXPECT_EQ(GetModuleFileNameA(h, small, sizeof small), sizeof small);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(std::string(small), expected.substr(0, 5));

    EXPECT_EQ(FileNameOf(nullptr), OnZ(BinFolder()) + "\\qxplatform_tests");
    EXPECT_EQ(FileNameOf(GetModuleHandleA(nullptr)), FileNameOf(nullptr));
    EXPECT_TRUE(FreeLibrary(h));
    EXPECT_EQ(GetModuleFileNameA(h, small, sizeof small), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    plat::TakeDebugOutput();
}

TEST_F(Modules, NamesAreSearchedFromTheProgramFolderOn) {
    namespace fs = std::filesystem;
    const fs::path dep = BinFolder() + "/QXTDEP.DLL";
    fs::copy_file(dep, host("WINDOWS\\SYSTEM\\QXTSYS.DLL"));
    fs::copy_file(dep, host("WINDOWS\\QXTWIN.DLL"));
    fs::copy_file(dep, host("WINDOWS\\QXTBARE"));
    fs::copy_file(dep, host("WINDOWS\\SYSTEM\\QXTEST.DLL"));  // the program folder's wins
    fs::create_directories(host("WORK"));
    fs::copy_file(dep, host("WORK\\QXTCUR.DLL"));
    ASSERT_TRUE(SetCurrentDirectoryA("C:\\WORK"));

    struct Case {
        const char* name;
        std::string file;
    } cases[] = {
        {"QXTEST", OnZ(BinFolder()) + "\\QXTEST.DLL"},
        {"qxtcur", "C:\\WORK\\QXTCUR.DLL"},
        {"QxtSys.dll", "C:\\WINDOWS\\SYSTEM\\QXTSYS.DLL"},
        {"QXTWIN", "C:\\WINDOWS\\QXTWIN.DLL"},
        {"QXTBARE.", "C:\\WINDOWS\\QXTBARE"},  // a trailing '.': no extension
        {"C:\\WINDOWS\\SYSTEM\\QXTEST.DLL", "C:\\WINDOWS\\SYSTEM\\QXTEST.DLL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HMODULE h = LoadLibraryA(c.name);
        ASSERT_NE(h, nullptr);
        EXPECT_EQ(FileNameOf(h), c.file);
        EXPECT_TRUE(FreeLibrary(h));
    }
    plat::TakeDebugOutput();

    std::ofstream(host("WINDOWS\\SYSTEM\\JUNK.DLL")) << "not a module";
    for (const char* name : {"NOSUCH.DLL", "QXTBARE", "JUNK.DLL", ""}) {
        SCOPED_TRACE(name);
        SetLastError(0);
        EXPECT_EQ(LoadLibraryA(name), nullptr);
        EXPECT_NE(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));
    }
    EXPECT_EQ(LoadLibraryA("NOSUCH.DLL"), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_MOD_NOT_FOUND));
    plat::TakeDebugOutput();
}

TEST_F(Modules, LinkedModulesAttachBeforeMainAndStay) {
    EXPECT_EQ(std::string(QxtLinkLog()),
              "QXLBASE attach (process start)\nQXLINKED attach (process start)\n");
    HMODULE h = GetModuleHandleA("QXLINKED");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(QxtLinkedSelf(), h);
    EXPECT_EQ(LoadLibraryA("qxlinked.dll"), h);
    EXPECT_TRUE(FreeLibrary(h));
    EXPECT_TRUE(FreeLibrary(h));  // more frees than loads: it stays all the same
    EXPECT_EQ(GetModuleHandleA("QXLINKED"), h);
    EXPECT_EQ(plat::TakeDebugOutput(), "");

    // The program's own names are found in it; those of what it links are not.
    HMODULE program = GetModuleHandleA(nullptr);
    EXPECT_NE(GetProcAddress(program, "main"), nullptr);
    EXPECT_EQ(GetProcAddress(program, "QxtLinkedSelf"), nullptr);
    EXPECT_NE(GetProcAddress(h, "QxtLinkedSelf"), nullptr);
    EXPECT_EQ(std::string(QxtLinkLog()),
              "QXLBASE attach (process start)\nQXLINKED attach (process start)\n");
}

TEST(ModulesAtExit, LinkedModulesDetachInReverseOrder) {
    EXPECT_EXIT(
        {
            setenv("QX_DEBUG_OUTPUT", "1", 1);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0),
        "QXLINKED detach \\(process end\\)\nQXLBASE detach \\(process end\\)\n");
}

TEST(ModulesAtExit, RefusingLinkedModuleStopsTheProgramBeforeMain) {
    std::string command = BinFolder() + "/qxt_refusing_host 2>&1";
    FILE* p = popen(command.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[256];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    int status = pclose(p);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 255);
    EXPECT_NE(out.find("QXREFUSE.DLL: the library's initialisation failed; the program cannot "
                       "start."),
              std::string::npos)
        << out;
    EXPECT_EQ(out.find("main reached"), std::string::npos) << out;
}

}  // namespace
