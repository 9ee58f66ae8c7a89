// PostScript font download: the pieces sent for text and binary segments,
// the faces and files that send nothing, a real Type 1 font rendered by
// Ghostscript after its download exactly as from its own file, and the DSC
// font requests against a scanner written from the conventions.
#include "toolbox/font_download.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "plat/memory.h"
#include "qxtest/sandbox.h"
#include "win/files.h"
#include "win/profile.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Global because the callback given to DownloadFont is a plain function with no argument for a
// context. It has to be cleared before each download that is checked.
std::vector<std::string> gPieces;

void Collect(ConstStr255Param text, int32_t flag) {
    EXPECT_EQ(flag, 0);
    // The length comes from the first byte, not from a terminator, so a zero byte inside a piece
    // would be kept and seen by the tests.
    gPieces.emplace_back(reinterpret_cast<const char*>(text + 1), text[0]);
}

// The length goes into one byte, so s may have at most 255 characters; 256 would be stored as 0.
std::vector<uint8_t> Pascal(const std::string& s) {
    std::vector<uint8_t> p{uint8_t(s.size())};
    p.insert(p.end(), s.begin(), s.end());
    return p;
}

// A PFB segment: the marker 128, the type (1 text, 2 binary, 3 end of file) and the length in four
// bytes, low byte first. A length of 501 is written F5 01 00 00.
Bytes Segment(uint8_t type, const Bytes& data) {
    const uint32_t n = uint32_t(data.size());
    Bytes out{128, type, uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Returns what the command printed, errors included. The exit status is dropped, so callers judge
// success by the text.
std::string Shell(const std::string& command) {
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    std::string out;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
    pclose(pipe);
    return out;
}

class FontDownload : public qxtest::Sandbox {
  protected:
    void SetUp() override {
        Sandbox::SetUp();
        gPieces.clear();
        // Must exist before Install() or t1binary writes the font into it.
        CreateDirectoryA("C:\\FONTS", nullptr);
    }
    // The face's entry in atm.ini names the file (after a font metrics file).
    static void Install(const char* face, const Bytes& program) {
        // The program goes to the same file whatever the face is called. The metrics file is only
        // named in the entry and is not written.
        HANDLE f = CreateFileA("C:\\FONTS\\FACE.PFB", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0,
                               nullptr);
        ASSERT_NE(f, INVALID_HANDLE_VALUE);
        DWORD put = 0;
        WriteFile(f, program.data(), DWORD(program.size()), &put, nullptr);
        CloseHandle(f);
        ASSERT_TRUE(WritePrivateProfileStringA(
            "Fonts", face, "C:\\FONTS\\FACE.PFM,C:\\FONTS\\FACE.PFB", "atm.ini"));
    }
    static std::vector<size_t> Lengths() {
        std::vector<size_t> out;
        for (const std::string& p : gPieces) out.push_back(p.size());
        return out;
    }
};

TEST_F(FontDownload, SegmentsGoAsPiecesOfTextAndHexadecimal) {
    Bytes text(500, 'a');
    text[100] = 0;  // left out
    text.push_back('z');
    Bytes binary(200);
    for (size_t i = 0; i < binary.size(); ++i) binary[i] = uint8_t(i * 7);
    // The three bytes after the end segment must be ignored; they are no valid segment header.
    Install("Face", Join({Segment(1, text), Segment(2, binary), Segment(3, {}), Bytes{1, 2, 3}}));
    ASSERT_TRUE(DownloadFont(Pascal("Face").data(), Collect));
    // 501 text bytes less the zero make 500, sent as 249 + 249 + 2. The 200 binary bytes become
    // 400 digits, which start a piece of their own: 250 + 150.
    EXPECT_EQ(Lengths(), (std::vector<size_t>{249, 249, 2, 250, 150}));
    EXPECT_EQ(gPieces[0] + gPieces[1] + gPieces[2], std::string(499, 'a') + "z");
    std::string hex = gPieces[3] + gPieces[4];
    EXPECT_EQ(hex.substr(0, 12), "00070E151C23");
    EXPECT_EQ(hex.substr(hex.size() - 6), "636A71");  // 197, 198, 199 times 7, in bytes
}

TEST_F(FontDownload, NothingIsSentForAFontThatCannotBeSentWhole) {
    // This segment is sound and comes first in the file, so an empty gPieces shows that faults
    // further on are found before anything is sent.
    const Bytes text = Segment(1, Bytes(300, 'a'));
    const Bytes binary = Segment(2, Bytes(200, 0x5A));
    const struct Case {
        const char* what;
        const char* face;  // asked for
        Bytes program;     // installed as "Face"
        // The largest block that can be allocated during the download. The whole program takes 306
        // + 206 = 512 bytes, so a limit of 100 is too small for it.
        SIZE_T memory;
    } cases[] = {
        {"a face not in atm.ini", "Other", Join({text, binary}), 0x7FFFFFFF},
        {"a file cut inside a binary segment", "Face",
         Join({text, Bytes(binary.begin(), binary.end() - 10)}), 0x7FFFFFFF},
        {"a file cut inside a binary segment's header", "Face", Join({text, Bytes{128, 2, 9}}),
         0x7FFFFFFF},
        {"no memory for the program", "Face", Join({text, binary}), 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gPieces.clear();
        Install("Face", c.program);
        // Set after Install() and lifted right after the download, so that the limit touches
        // nothing else.
        plat::SetLargestFreeBlock(c.memory);
        EXPECT_FALSE(DownloadFont(Pascal(c.face).data(), Collect));
        plat::SetLargestFreeBlock(0x7FFFFFFF);
        EXPECT_TRUE(gPieces.empty());
    }
    // A listed file that is not there.
    ASSERT_TRUE(DeleteFileA("C:\\FONTS\\FACE.PFB"));
    EXPECT_FALSE(DownloadFont(Pascal("Face").data(), Collect));
    EXPECT_TRUE(gPieces.empty());
}

// A Type 1 font of the system, made binary by t1utils, downloaded and set
// by Ghostscript as from its own file.
TEST_F(FontDownload, AType1FontRendersAfterItsDownloadAsFromItsFile) {
    const std::string source = "/usr/share/fonts/X11/Type1/NimbusSans-Regular.pfb";
    // The second path is the host's name for C:\FONTS\FACE.PFB, which is how a file written by
    // t1binary reaches DownloadFont.
    const std::string pfa = root() + "/source.pfa", pfb = root() + "/FONTS/FACE.PFB";
    ASSERT_EQ(Shell("t1ascii " + source + " " + pfa + " && t1binary " + pfa + " " + pfb), "");
    ASSERT_TRUE(WritePrivateProfileStringA("Fonts", "Nimbus Sans",
                                           "C:\\FONTS\\FACE.PFM,C:\\FONTS\\FACE.PFB", "atm.ini"));
    ASSERT_TRUE(DownloadFont(Pascal("Nimbus Sans").data(), Collect));
    std::string joined;
    for (const std::string& p : gPieces) {
        EXPECT_LE(p.size(), 250u);
        // Pieces are joined with nothing between them, since a break may fall in the middle of a
        // word or a hexadecimal number.
        joined += p;
    }
    const std::string download = root() + "/download.ps";
    std::ofstream(download, std::ios::binary) << joined;
    EXPECT_EQ(Shell(std::string(QX_FONT_DOWNLOAD_CHECK) + " " + pfb + " " + download +
                    " NimbusSans-Regular " + root()),
              "OK\n");
}

// The requests ML_GetNextDSC finds, walking a text in pieces of whole
// lines (at most 255 characters) from each position it gives.
std::vector<std::string> FoundRequests(const std::string& text) {
    std::vector<std::string> found;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = at;
        while (end < text.size()) {
            size_t next = text.find_first_of("\r\n", end);
            next = next == std::string::npos ? text.size() : next + 1;
            // A carriage return and line feed together are one line end, so a piece never stops
            // between them here.
            if (next < text.size() && text[next - 1] == '\r' && text[next] == '\n') ++next;
            // 255 is the most that the length byte of a Pascal string can hold.
            if (next - at > 255) break;
            end = next;
        }
        if (end == at) {  // a line too long for one text: never a request here
            // The search can begin at 255 because the line's end was found to lie beyond the
            // limit.
            const size_t next = text.find_first_of("\r\n", at + 255);
            at = next == std::string::npos ? text.size() : next + 1;
            continue;
        }
        const std::vector<uint8_t> piece = Pascal(text.substr(at, end - at));
        // Starts below zero, so a request reported without a position fails the check that
        // follows.
        int32_t position = -1;
        uint8_t name[256];
        if (ML_GetNextDSC(piece.data(), &position, name)) {
            found.emplace_back(reinterpret_cast<char*>(name + 1), name[0]);
            EXPECT_GT(position, 0);
            // The position counts from the start of the piece and has to be above zero for the
            // walk to advance. The next piece starts right after the request, so several requests
            // in one piece are found in turn.
            at += size_t(position);
        } else {
            at = end;
        }
    }
    return found;
}

TEST_F(FontDownload, DscFontRequestsAreThoseOfTheConventions) {
    // These cover the three line ends, tabs and repeated spaces, other letter case and a last line
    // without an end. Near misses are a single percent sign, a leading space, a longer keyword and
    // resources that are not fonts.
    std::vector<std::string> texts = {
        "%!PS-Adobe-3.0\n%%IncludeFont: Times-Roman\n%%IncludeFont:\tHelvetica-Bold\n",
        "%%IncludeResource: font Courier\r\n%%IncludeResource: procset Adobe_Prolog 1.0 0\r\n"
        "%%IncludeResource: FONT Symbol\r%%IncludeResource:   Font   Palatino-Italic\n",
        "%IncludeFont: NotAComment\n %%IncludeFont: NotInFirstColumn\n%%IncludeFonts: Other\n",
        "no comments at all\nshowpage\n",
        "%%BeginProlog\n%%IncludeResource: file data.ps\n%%EndProlog\n%%Page: 1 1\n"
        "%%IncludeFont: ZapfDingbats",
    };
    // An EPS written by Ghostscript, which embeds what it uses.
    const std::string eps = root() + "/written.eps";
    Shell(
        "echo '/Helvetica findfont 20 scalefont setfont 10 10 moveto (Hi) show showpage' | "
        "gs -q -dNOPAUSE -dBATCH -dSAFER -sDEVICE=eps2write -sOutputFile=" +
        eps + " -");
    std::ifstream in(eps, std::ios::binary);
    std::stringstream written;
    written << in.rdbuf();
    // Makes sure that Ghostscript ran to the end; an empty file would agree with the scanner
    // without testing anything.
    ASSERT_NE(written.str().find("%%EOF"), std::string::npos);
    texts.push_back(written.str());
    // Each call of str() gives a new copy, so the insertion leaves the text pushed before
    // unchanged. The text must contain %%EndProlog, as insert throws for a position of npos.
    texts.push_back(written.str().insert(written.str().find("%%EndProlog"),
                                         "%%IncludeResource: font Helvetica\n"));
    for (size_t i = 0; i < texts.size(); ++i) {
        SCOPED_TRACE(i);
        const std::string path = root() + "/dsc.txt";
        std::ofstream(path, std::ios::binary) << texts[i];
        std::vector<std::string> expected;
        // The scanner prints one font name on each line, in the order of the text, and the order
        // is compared too.
        std::istringstream lines(Shell(std::string(QX_DSC_FONT_REQUESTS) + " " + path));
        for (std::string line; std::getline(lines, line);) expected.push_back(line);
        EXPECT_EQ(FoundRequests(texts[i]), expected);
    }
    const std::vector<uint8_t> none = Pascal("showpage\n");
    int32_t position = 7;
    uint8_t name[256] = {};
    EXPECT_EQ(ML_GetNextDSC(none.data(), &position, name), 0);
}

}  // namespace
