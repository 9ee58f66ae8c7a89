// Links at the selection: the edge cases as a table, and every caret and
// a table of ranges over a corpus against a Python model written from the
// rules (links_model.py), which also has urllib.parse read each link.
#include "text/editor_links.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "plat/control.h"
#include "text/tests/editor_fixture.h"

namespace qxtest {
namespace {

using EditorLinks = EditorTest;

TEST_F(EditorLinks, TheLinkAtTheSelection) {
    struct Case {
        const char* text;
        int32_t start, end;
        const char* link;  // null: none
    };
    const Case cases[] = {
        {"see <http://x.org/a b> now", 10, 10, "http://x.org/a"},  // a blank ends it
        {"see <http://x.org/a b> now", 21, 21, nullptr},
        {"see <http://x.org/a> now", 10, 10, "http://x.org/a"},
        {"see <http://x.org/a> now", 5, 5, "http://x.org/a"},
        {"HTTP://EXAMPLE.COM", 3, 3, "HTTP://EXAMPLE.COM"},
        {"Mailto:me@there.org", 0, 0, "Mailto:me@there.org"},
        {"https://secure.example/x?q=1", 9, 9, "https://secure.example/x?q=1"},
        {"www.example.com", 4, 4, nullptr},
        {"a    b", 1, 5, nullptr},
        {"go \tftp://f.org/\xA5\x8A\r", 3, 19, "ftp://f.org/\xA5\x8A"},
        {"x news://n.group y", 1, 1, nullptr},  // the caret ends the word "x"
        {"x news://n.group y", 2, 2, "news://n.group"},
        {"file://c/docs", 13, 13, "file://c/docs"},
        {"", 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        QTEHandle e = New();
        Set(e, c.text);
        QTESetSelect(c.start, c.end, e);
        Handle h = text::NewHandleOf(3);
        handles_.push_back(h);
        const Boolean found = QTEGetURLText(e, h);
        EXPECT_EQ(found & 0xFF, c.link ? 1 : 0) << c.text;
        if (c.link) {
            EXPECT_EQ(std::string(*h, size_t(text::HandleBytes(h))), c.link) << c.text;
        }
        EXPECT_EQ(QTEGetSelStart(e), std::min(c.start, int32_t(std::string(c.text).size())));
        EXPECT_EQ(QTEGetURLText(e, nullptr) & 0xFF, c.link ? 1 : 0) << c.text;
    }
}

TEST_F(EditorLinks, EveryCaretEqualsTheModel) {
    const std::string corpus =
        "Links: <http://example.org/a/b?c=d> and HTTPS://Upper.Example/PATH, mail "
        "mailto:someone@example.com.\rnews://comp.lang.c\r\rplain www.not.a.link and "
        "ftp://files.example/\xA5\x8A\xE9.txt\r  file://c/docs/readme  \rfoo:bar "
        "<ftp://a.b> <not://this> end";
    QTEHandle e = New(300);
    Set(e, corpus, 300);
    const std::string path = ::testing::TempDir() + "links.txt";
    std::ofstream out(path);
    char hex[3];
    for (uint8_t c : corpus) {
        std::snprintf(hex, sizeof hex, "%02x", c);
        out << hex;
    }
    out << "\n";
    const int32_t n = int32_t(corpus.size());
    auto dump = [&](int32_t a, int32_t b) {
        const text::LinkSpan l =
            text::FindLink(reinterpret_cast<const uint8_t*>(corpus.data()), n, a, b);
        out << a << " " << b << " " << (l.found ? l.from : -1) << " " << (l.found ? l.to : -1)
            << "\n";
    };
    for (int32_t i = 0; i <= n; ++i) dump(i, i);
    for (int32_t i = 0; i < n; i += 3) dump(i, std::min(i + 17, n));
    out.close();
    std::string output;
    const int status = RunScript(std::string(QX_LINKS_MODEL) + " " + path, output);
    EXPECT_EQ(status, 0) << output;
    EXPECT_EQ(output.rfind("ok ", 0), 0u) << output;
}

// What XOpenURL hands the desktop's opener (recorded by the sandbox): text
// from records is untrusted, so what could read as an option, split into
// arguments or name a program is refused with nothing started.
TEST_F(EditorLinks, OpenHandsTheWholeLinkToTheOpenerOrNothing) {
    const std::string longLink = "http://example.org/" + std::string(kQTEMaxText - 19, 'a');
    struct Case {
        std::string text;
        int32_t length;      // -1: up to the zero byte
        std::string opened;  // empty: refused
    };
    const Case cases[] = {
        {std::string("http://a.example/x\0tail", 23), -1, "http://a.example/x"},
        {std::string("http://a.example/x\0tail", 23), 15, "http://a.exampl"},
        {"MAILTO:caf\x8E@example.org", -1, "MAILTO:caf\xC3\xA9@example.org"},  // Mac é
        {longLink, int32_t(longLink.size()), longLink},
        {"-x", -1, ""},
        {"--help", -1, ""},
        {"http://a b", -1, ""},
        {"http://a\tb", -1, ""},
        {"", -1, ""},
        {"www.example.org", -1, ""},
        {"file:///usr/bin/env", -1, ""},
        {"http://a", -2, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 40));
        EXPECT_EQ(XOpenURL(c.text.data(), c.length), c.opened.empty() ? 1 : 0);
        const std::vector<std::string> opened = plat::TakeShellOpens();
        if (c.opened.empty()) {
            EXPECT_TRUE(opened.empty());
        } else {
            EXPECT_EQ(opened, std::vector<std::string>{c.opened});
        }
    }
}

}  // namespace
}  // namespace qxtest
