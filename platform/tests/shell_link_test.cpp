/*
 * Drives the shell link object through its COM interfaces, with symbolic links on the host
 * standing for shortcuts. Resolve takes a path through creation, Load, Resolve and GetPath and
 * returns the target or a text naming the step that failed, so each table row pins down one step.
 * The second test covers refused creations and a link object with nothing loaded.
 */
#include "win/shell_link.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "qxtest/sandbox.h"
#include "tests/win_files.h"

namespace {

namespace fs = std::filesystem;
using ShellLinks = qxtest::Sandbox;

// What the link object makes of a path: the target, or "<E_FAIL at Load>".
std::string Resolve(const char* path) {
    IShellLinkA* link = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkA,
                                reinterpret_cast<void**>(&link))))
        return "<no object>";
    IPersistFile* file = nullptr;
    std::string out;
    if (FAILED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
        out = "<no IPersistFile>";
    } else if (FAILED(file->Load(path, STGM_READ))) {
        out = "<fails at Load>";
    } else if (FAILED(link->Resolve(nullptr, SLR_ANY_MATCH))) {
        out = "<fails at Resolve>";
    } else {
        char target[MAX_PATH];
        out =
            SUCCEEDED(link->GetPath(target, MAX_PATH, nullptr, 0)) ? target : "<fails at GetPath>";
    }
    if (file) {
        // Both pointers count on one object: giving up this one leaves 1, and the link's own
        // release below must reach 0, or a reference leaked. After a failed QueryInterface there
        // is only the link's.
        EXPECT_EQ(file->Release(), 1u);
    }
    EXPECT_EQ(link->Release(), 0u);
    return out;
}

TEST_F(ShellLinks, SymbolicLinksResolveToTheirTargets) {
    ASSERT_TRUE(qxtest::WriteWinFile("C:\\TEMP\\Sales.QZ3", "db"));
    fs::create_symlink(host("TEMP/Sales.QZ3"), host("TEMP/Absolute.lnk"));
    // A relative target is looked up from the link's own folder, so this gives the same answer as
    // the absolute link. The dangling one still loads, and fails only when resolved.
    fs::create_symlink("Sales.QZ3", host("TEMP/Relative.lnk"));
    fs::create_symlink("Absolute.lnk", host("TEMP/Chain.lnk"));
    fs::create_symlink("Gone.QZ3", host("TEMP/Dangling.lnk"));
    struct Case {
        const char* path;
        const char* result;
    };
    // The first row's upper-case path still finds Absolute.lnk, and the answer has the spelling of
    // the target on disk.
    const Case cases[] = {
        {"C:\\TEMP\\ABSOLUTE.LNK", "C:\\TEMP\\Sales.QZ3"},
        {"C:\\TEMP\\Relative.lnk", "C:\\TEMP\\Sales.QZ3"},
        {"C:\\TEMP\\Chain.lnk", "C:\\TEMP\\Absolute.lnk"},  // one step only
        {"C:\\TEMP\\Dangling.lnk", "<fails at Resolve>"},
        {"C:\\TEMP\\Sales.QZ3", "<fails at Load>"},  // a plain file is no shortcut
        {"C:\\TEMP\\Missing.lnk", "<fails at Load>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(Resolve(c.path), c.result);
    }
}

TEST_F(ShellLinks, CreationRefusals) {
    // Starts as a non-null value so that the check below proves the refused call cleared it.
    void* p = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(IID_IPersistFile, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &p),
              REGDB_E_CLASSNOTREG);
    EXPECT_EQ(p, nullptr);
    IShellLinkA* link = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown,
                               reinterpret_cast<void**>(&link)),
              S_OK);
    // Passing an outer object asks for aggregation, which the link class refuses.
    EXPECT_EQ(CoCreateInstance(CLSID_ShellLink, link, CLSCTX_INPROC_SERVER, IID_IUnknown, &p),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, CLSID_ShellLink, &p),
              E_NOINTERFACE);
    // The leading "x" shows that GetPath empties the buffer even though it fails.
    char out[8] = "x";
    EXPECT_EQ(link->GetPath(out, sizeof out, nullptr, 0), E_FAIL);  // nothing loaded
    EXPECT_STREQ(out, "");
    EXPECT_EQ(link->Release(), 0u);
}

}  // namespace
