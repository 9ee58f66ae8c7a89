// The movie exports: no movie platform is installed here, so movies stay
// off; with doubles of the platform's two libraries (in folders of their
// own, made the current directory) the exports bind, convert rectangles,
// points and Booleans on the way, and terminate only a started platform.
#include "toolbox/movies.h"

#include <gtest/gtest.h>

#include <string>

#include "qxtest/sandbox.h"
#include "win/windows.h"

namespace qxtest {
namespace {

class Movies : public Sandbox {
  protected:
    void TearDown() override {
        XQTTerminate();
        if (double_) FreeLibrary(double_);
        Sandbox::TearDown();
    }
    // Makes the folder below the program's the current directory, and keeps
    // its platform double loaded so that its calls can be read after the
    // exports let it go.
    void UseDoublesIn(const char* folder) {
        char path[MAX_PATH];
        const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
        ASSERT_GT(length, 0u);
        std::string dir(path, length);
        dir = dir.substr(0, dir.rfind('\\') + 1) + folder;
        ASSERT_TRUE(SetCurrentDirectoryA(dir.c_str())) << dir;
        double_ = LoadLibraryA("QTIM32.DLL");
        ASSERT_NE(double_, nullptr);
        calls_ = QxProcAs<const char* (*)()>(GetProcAddress(double_, "DoubleCalls"));
        ASSERT_NE(calls_, nullptr);
    }
    std::string CallsSince(size_t* seen) {
        const std::string all = calls_();
        const std::string fresh = all.substr(*seen);
        *seen = all.size();
        return fresh;
    }
    HMODULE double_ = nullptr;
    const char* (*calls_)() = nullptr;
};

TEST_F(Movies, WithoutAMoviePlatformMoviesStayOff) {
    uint32_t version = 77;
    EXPECT_EQ(XQTInitialize(&version), 1);
    EXPECT_EQ(version, 77u);
    EXPECT_EQ(GetModuleHandleA("CMGR32.DLL"), nullptr);
    EXPECT_EQ(XGetMovieDuration(nullptr), 0);  // nothing bound: nothing called
    XQTTerminate();
}

TEST_F(Movies, TheExportsConvertOnTheWay) {
    UseDoublesIn("MOVIES");
    uint32_t version = 0;
    ASSERT_EQ(XQTInitialize(&version), 0);
    EXPECT_EQ(version, 0x00020001u);  // 2.1, from the library's version resource
    size_t seen = 0;
    const Movie movie = reinterpret_cast<Movie>(0x5000);

    Rect box{};
    XGetMovieBox(movie, &box);  // the double answers 0x10005, -0x10001, 70000, 300
    EXPECT_EQ(box.left, 5);
    EXPECT_EQ(box.top, -1);
    EXPECT_EQ(box.right, 4464);
    EXPECT_EQ(box.bottom, 300);

    const Rect frame{10, 20, 110, 220};
    XSetMovieBox(movie, &frame);
    XSetMovieActive(movie, 0x101);
    XMCSetVisible(nullptr, 0x200);
    XPtInMovie(movie, (20 << 16) | 10);
    XMCSetMovie(nullptr, movie, nullptr, (-3 << 16) | 7);
    EXPECT_EQ(XGetMoviePreferredVolume(movie), -1);
    EXPECT_EQ(XGetMovieDuration(movie), 0);
    EXPECT_EQ(CallsSince(&seen),
              "SetMovieBox 10,20,110,220\nSetMovieActive 1\nMCSetVisible 0\nPtInMovie 10,20\n"
              "MCSetMovie 7,-3\nGetMovieDuration\n");

    Movie opened = nullptr;
    int16_t id = 128;
    Boolean changed = 0;
    unsigned char name[8] = {0};
    EXPECT_EQ(XNewMovieFromFile(&opened, 3, &id, name, 1, &changed), 0);
    EXPECT_EQ(opened, movie);
    EXPECT_EQ(id, 129);
    EXPECT_EQ(changed, 1);
    EXPECT_EQ(name[0], 0);  // the caller's name is not passed on
    EXPECT_EQ(XNewMovieFromFile(&opened, 3, nullptr, nullptr, 1, nullptr), 0);
    EXPECT_EQ(CallsSince(&seen),
              "NewMovieFromFile 3 id 128 name buffer flags 1\n"
              "NewMovieFromFile 3 id 0 name buffer flags 1\n");

    Rect first{1, 1, 2, 2}, second{3, 3, 4, 4};
    XMCPositionController(nullptr, &first, &second, 0);  // the double swaps them
    EXPECT_EQ(first.left, 3);
    EXPECT_EQ(second.left, 1);
    Rect bounds{9, 9, 9, 9};
    XMCGetControllerBoundsRect(nullptr, &bounds);
    EXPECT_EQ(bounds.right, 3);
    EXPECT_EQ(CallsSince(&seen),
              "MCPositionController 1,1,2,2 3,3,4,4\nMCGetControllerBoundsRect 9,9,9,9\n");

    XQTTerminate();
    XQTTerminate();  // once only
    EXPECT_EQ(CallsSince(&seen), "QTTerminate\n");
}

TEST_F(Movies, APlatformMissingAnEntryIsLetGo) {
    UseDoublesIn("MOVIES_INCOMPLETE");
    uint32_t version = 0;
    EXPECT_EQ(XQTInitialize(&version), 2);
    EXPECT_EQ(version, 0u);
    EXPECT_EQ(GetModuleHandleA("CMGR32.DLL"), nullptr);
    XQTTerminate();
    EXPECT_EQ(std::string(calls_()), "");
}

}  // namespace
}  // namespace qxtest
