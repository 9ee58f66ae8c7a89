// The per-file font table: the table a writable file gets at opening, fonts
// added under their indexes, substitutes for missing fonts, and fonts that
// another copy sharing the file adds.
#include "app/files/file_fonts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/files/close_files.h"
#include "app/files/open_files.h"
#include "app/support/fonts.h"
#include "loopback_support.h"
#include "toolbox/font_table.h"
#include "toolbox/settings.h"

namespace {

using namespace loopbacktest;
using Bytes = std::vector<uint8_t>;

// Exercises the table that ties a file's own font indexes to the font numbers of the running copy.
// FileFontIndex turns a number into an index, adding an entry when the file has none, and
// LoadFileFontTable turns an index back into a number. The file stores font names and the highest
// index, which the tests read directly through Stored. They cover closing and opening again, names
// that are not installed, and a host and guest adding fonts to one file.
constexpr uint8_t kHighestPath[] = {4, 1, 25, 1, 0};

Bytes P(const std::string& s) {
    Bytes b{uint8_t(s.size())};
    b.insert(b.end(), s.begin(), s.end());
    return b;
}
int16_t FNum(const std::string& name) {
    int16_t font = 0;
    GetFNum(P(name).data(), &font);
    return font;
}
Bytes Stored(slots::Slot slot, const uint8_t* path) {
    uint8_t value[256];
    // A missing entry and a stored value of length 0 both come back empty.
    if (!SlotGet(slot, path, value)) return {};
    return Bytes(value + 1, value + 1 + value[0]);
}

class FileFontTest : public LoopbackTest {
  protected:
    void SetUp() override {
        LoopbackTest::SetUp();
        InitFonts();
    }
};

TEST_F(FileFontTest, AWritableFileGetsATableAndItsFirstFontIndexZero) {
    DocumentRecord* d = HostFile("F.QZ3");
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->highestFontIndex, -1);
    ASSERT_NE(d->fontNumbers, nullptr);
    // An empty table is stored as highest index -1, not left out. The index is two bytes, high
    // byte first, with its own length 2 before them.
    EXPECT_EQ(Stored(d->workingFile, kHighestPath), (Bytes{2, 0xFF, 0xFF}));

    const int16_t arial = FNum("Arial");
    ASSERT_GT(arial, 1);
    EXPECT_EQ(FileFontIndex(d, arial), 0);
    EXPECT_EQ(Stored(d->workingFile, kHighestPath), (Bytes{2, 0, 0}));
    // Five bytes follow the length: 1 25 for the table, then 2 0 0 for index 0 as a two-byte key.
    const uint8_t entry[] = {5, 1, 25, 2, 0, 0};
    EXPECT_EQ(Stored(d->workingFile, entry), (Bytes{'A', 'r', 'i', 'a', 'l'}));
    EXPECT_EQ(FileFontIndex(d, FNum("Courier New")), 1);
    EXPECT_EQ(FileFontIndex(d, arial), 0) << "found again";
    EXPECT_EQ(LoadFileFontTable(d, 1), FNum("Courier New"));
    EXPECT_TRUE(IsFontIndexExact(d, 1));
    EXPECT_EQ(LoadFileFontTable(d, 7), GetDefaultFontNumber()) << "beyond the stored table";

    // Opened again, the stored table is read back.
    FileSpec spec = d->spec;
    CloseDocumentFile(d);
    ASSERT_EQ(
        OpenDocument(&d, nullptr, &spec, kOpenHidden, nullptr, kOpenIsDatabase, nullptr, nullptr),
        0);
    EXPECT_EQ(d->highestFontIndex, 1);
    EXPECT_EQ(LoadFileFontTable(d, 0), arial);
}

TEST_F(FileFontTest, NamesMapToInstalledFontsOrSubstitutes) {
    const char* section = "4.0 FontSubstitutes";
    ML_WriteOrleskProfileString(section, "Geneva", "Courier New");
    // Substitutes can be chained: Chicago leads to Monaco, which leads on to Times New Roman, two
    // steps.
    ML_WriteOrleskProfileString(section, "Chicago", "Monaco");
    ML_WriteOrleskProfileString(section, "Monaco", "Times New Roman");
    ML_WriteOrleskProfileString(section, "Palatino", "Bookman");
    ML_WriteOrleskProfileString(section, "Bookman", "Garamond");
    ML_WriteOrleskProfileString(section, "Garamond", "Arial");
    // A substituted font is marked by this bit, ORed into the number FontNumberForName returns.
    // LoadFileFontTable gives the number without it, and IsFontIndexExact tells the two kinds
    // apart.
    const int16_t substitute = int16_t(kSubstituteFont);
    struct Case {
        Bytes name;
        int16_t font;
    };
    const Case cases[] = {
        {P("Arial"), FNum("Arial")},
        {P("System"), FNum("System")},    // never substituted
        {P("Arial\x01"), FNum("Arial")},  // the code-set byte dropped
        {P("Geneva"), int16_t(FNum("Courier New") | substitute)},
        {P("Chicago"), int16_t(FNum("Times New Roman") | substitute)},  // depth 2
        {P("Palatino"), int16_t(GetDefaultFontNumber() | substitute)},  // depth used up
        {P("Unlisted"), int16_t(GetDefaultFontNumber() | substitute)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FontNumberForName(c.name.data()), c.font)
            << std::string(c.name.begin() + 1, c.name.end());
    EXPECT_EQ(GetDefaultFontNumber(), FNum("Arial"));

    // A stored name that is not installed is not exact.
    DocumentRecord* d = HostFile("S.QZ3");
    const uint8_t entry[] = {5, 1, 25, 2, 0, 0};
    const uint8_t geneva[] = {6, 'G', 'e', 'n', 'e', 'v', 'a'};
    // The 3 is the length of the stored value and the 2 inside it the length of the index, so this
    // is highest index 0.
    const uint8_t highest[] = {3, 2, 0, 0};
    SlotPut(d->workingFile, entry, geneva);
    // Both entries are written behind the open document, whose table was empty, so the load below
    // has to go to the file.
    SlotPut(d->workingFile, kHighestPath, highest);
    EXPECT_EQ(LoadFileFontTable(d, 0), FNum("Courier New"));
    EXPECT_FALSE(IsFontIndexExact(d, 0));
}

TEST_F(FileFontTest, ARunningCopyLoadsFontsAnotherCopyAdds) {
    DocumentRecord* host = HostFile("Shared.QZ3");
    ASSERT_NE(host, nullptr);
    DocumentRecord* guest = nullptr;
    ASSERT_EQ(OpenGuest("Shared.QZ3", &guest), 0);
    EXPECT_EQ(guest->highestFontIndex, -1);

    const int16_t arial = FNum("Arial"), courier = FNum("Courier New");
    EXPECT_EQ(FileFontIndex(guest, arial), 0);
    EXPECT_EQ(LoadFileFontTable(host, 0), arial) << "loaded on first use";
    // The host gets index 1, not 0, because the guest's Arial already holds 0; two copies must not
    // give one index to different fonts.
    EXPECT_EQ(FileFontIndex(host, courier), 1);
    EXPECT_EQ(LoadFileFontTable(guest, 1), courier);
    // The guest finds the host's entry instead of adding its own, so the highest index stays 1.
    EXPECT_EQ(FileFontIndex(guest, courier), 1);
    EXPECT_EQ(Stored(host->workingFile, kHighestPath), (Bytes{2, 0, 1}));
}

}  // namespace
