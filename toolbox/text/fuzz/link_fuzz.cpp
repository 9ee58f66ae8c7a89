// Fuzz target: links at random carets and ranges of random text (built of
// scheme pieces, angle brackets, blanks, returns, dashes and high bytes),
// asked with QTEGetURLText and opened with XOpenURL through the sandbox's
// recorder. The selection never changes, a link found is the text's own
// bytes with a scheme at its start, and no argument the opener would be
// given breaks the refusal rules: none is empty, starts with "-", holds a
// byte below 33 or lacks a scheme, and a file link's is a resolved path to
// no program.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "editor_invariants.h"
#include "fuzz_port.h"
#include "fuzz_target.h"
#include "plat/control.h"
#include "text/handle_array.h"
#include "toolbox/memory.h"
#include "toolbox/text_editor.h"

const long kFuzzReplayRuns = 3000;

namespace {

constexpr const char* kTarget = "link_fuzz";

constexpr std::string_view kPieces[] = {
    "http://",
    "HTTPS://",
    "ftp://",
    "file://",
    "File:///",
    "mailto:",
    "news://",
    "<",
    ">",
    " ",
    "\r",
    "\t",
    "-",
    "x.org/",
    "%65",
    "/usr/bin/env",
    "/C:/TEMP/plain.txt",
    "/C:/TEMP/run.sh",
    "localhost",
    "\xA5\x8E",
    "a",
    "?q=1&r",
};

bool StartsWithScheme(std::string_view s) {
    constexpr std::string_view kSchemes[] = {"ftp://",  "http://", "https://",
                                             "file://", "mailto:", "news://"};
    for (std::string_view scheme : kSchemes) {
        if (s.size() < scheme.size()) continue;
        bool same = true;
        for (size_t i = 0; i < scheme.size() && same; ++i) {
            const char c = s[i] >= 'A' && s[i] <= 'Z' ? char(s[i] - 'A' + 'a') : s[i];
            same = c == scheme[i];
        }
        if (same) return true;
    }
    return false;
}

void CheckOpened(const std::string& argument) {
    FuzzCheck(!argument.empty() && argument[0] != '-', kTarget, "an option given to the opener");
    if (argument[0] == '/') {  // a file link, resolved (escapes decoded)
        namespace fs = std::filesystem;
        std::error_code error;
        const fs::file_status st = fs::status(argument, error);
        FuzzCheck(!error && fs::exists(st), kTarget, "a missing file given to the opener");
        const fs::perms run =
            fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
        FuzzCheck(fs::is_directory(st) || (st.permissions() & run) == fs::perms::none, kTarget,
                  "a program given to the opener");
        return;
    }
    for (char c : argument)
        FuzzCheck(uint8_t(c) >= 33, kTarget, "a byte below 33 given to the opener");
    FuzzCheck(StartsWithScheme(argument), kTarget, "no link given to the opener");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    (void)StartTextFuzzing(320, 240);
    // A document and a program where the pieces' file links point.
    const std::string root = plat::CRoot() + "/TEMP/";
    std::ofstream(root + "plain.txt") << "text";
    std::ofstream(root + "run.sh") << "#!/bin/sh\n";
    std::filesystem::permissions(root + "run.sh", std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzReader in(data, size);
    std::string text;
    for (uint8_t count = in.Byte(); count > 0 && !in.Done(); --count) {
        const uint8_t b = in.Byte();
        if (b < 0x80) {
            text += kPieces[b % std::size(kPieces)];
        } else {
            text += char(in.Byte());
        }
    }
    const Rect r{0, 0, 300, 200};
    QTEHandle e = QTENew(&r, &r, nullptr);
    FuzzCheck(e != nullptr, kTarget, "new editor");
    QTEInsert(text.data(), int32_t(text.size()), nullptr, 1, e);
    const int32_t n = QTEGetTextLen(e);
    Handle link = text::NewHandleOf(0);
    for (int round = 0; round < 8 && !in.Done(); ++round) {
        const int32_t a = in.Word() % (n + 1);
        const int32_t b = (in.Byte() & 1) ? a : in.Word() % (n + 1);
        QTESetSelect(a, b, e);
        const int32_t start = QTEGetSelStart(e), end = QTEGetSelEnd(e);
        const bool found = (QTEGetURLText(e, link) & 0xFF) != 0;
        FuzzCheck(QTEGetSelStart(e) == start && QTEGetSelEnd(e) == end, kTarget,
                  "the selection changed");
        if (!found) continue;
        const std::string got(*link, size_t(text::HandleBytes(link)));
        FuzzCheck(StartsWithScheme(got), kTarget, "a link without a scheme");
        FuzzCheck(text.find(got) != std::string::npos, kTarget, "a link not in the text");
        (void)XOpenURL(got.data(), int32_t(got.size()));
        for (const std::string& argument : plat::TakeShellOpens()) CheckOpened(argument);
    }
    // The raw bytes too, as a caller may hand any field's text.
    (void)XOpenURL(text.c_str(), -1);
    for (const std::string& argument : plat::TakeShellOpens()) CheckOpened(argument);
    MemDisposeHandle(link);
    CheckEditor(e, kTarget);
    QTEDispose(e);
    return 0;
}

std::vector<FuzzInput> FuzzSeeds() {
    return {
        {6, 20, 7, 0, 14, 8, 10, 5, 0, 1, 8, 0, 1},
        {5, 3, 16, 9, 3, 15, 3, 0, 1, 30, 0, 1},
        {5, 4, 12, 14, 21, 9, 4, 0, 1},
        {4, 0, 13, 10, 20, 4, 0, 1},
        {3, 8, 3, 17, 5, 0, 1},
    };
}
