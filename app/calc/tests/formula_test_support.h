// A document with named fields and its own separators, formulas compiled
// in it, and byte code and marked text written out as readable words.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/calc/document_formats.h"
#include "app/calc/formula_code.h"
#include "app/calc/formula_compiler.h"
#include "app/calc/formula_tokens.h"
#include "app/records/value_accessors.h"
#include "dependency_test_support.h"
#include "field_catalog_support.h"

namespace formulatest {

// Byte code as words: "#2.5" a number, "7:n"/"8:n" field n (the serial's
// last byte; "7:r3:n" through relationship 3), "T'x'" a text constant,
// "S:n" a status flag, and the opcode table's names.
inline std::string Disassemble(const std::vector<uint8_t>& code) {
    std::string out;
    for (size_t at = 0; at < code.size();) {
        const size_t n = InstructionLength(code, at);
        if (n == 0) return out + " <cut>";
        const uint8_t op = code[at];
        std::string word;
        if (op == kOpNumber) {
            uint64_t bits = 0;
            for (int i = 1; i <= 8; ++i) bits = bits << 8 | code[at + size_t(i)];
            double v = 0;
            std::memcpy(&v, &bits, 8);
            char buffer[40];
            std::snprintf(buffer, sizeof buffer, "#%.17g", v);
            word = buffer;
        } else if (op == kOpField || op == kOpFieldAlone) {
            word = std::to_string(op) + ":";
            if (code[at + 2] == 0) word += "r" + std::to_string(code[at + 4]) + ":";
            word += std::to_string(code[at + n - 1]);
        } else if (op == kOpText) {
            word =
                "T'" + std::string(code.begin() + long(at) + 2, code.begin() + long(at + n)) + "'";
        } else if (op == kOpStatusFlag) {
            word = "S:" + std::to_string(code[at + 1]);
        } else {
            word = OpcodeInfoOf(op).name ? OpcodeInfoOf(op).name : "?" + std::to_string(op);
        }
        out += (out.empty() ? "" : " ") + word;
        at += n;
    }
    return out;
}

// Bytes as text: printable characters as they are, others as <n>.
inline std::string Shown(const uint8_t* bytes, size_t count) {
    std::string out;
    for (size_t i = 0; i < count; ++i) {
        const uint8_t c = bytes[i];
        if (c >= 0x20 && c < 0x7F && c != '<')
            out += char(c);
        else
            out += "<" + std::to_string(c) + ">";
    }
    return out;
}

inline Handle TextHandle(const std::string& text) {
    Handle h = NewHandle(uint32_t(text.size()));
    if (!text.empty()) std::memcpy(*h, text.data(), text.size());
    return h;
}

inline std::string HandleText(Handle h) {
    return std::string(*h, *h + GetHandleSize(h));
}

struct Compiled {
    bool ok = false;
    std::string code;  // disassembled
    std::vector<uint8_t> bytes;
    std::string marked;  // the text afterwards
    int16_t error = 0;
    int32_t start = -1, end = -1;
};

class FormulaTest : public deptest::DependencyTest {
  protected:
    void SetUp() override {
        DependencyTest::SetUp();
        fieldtest::PutFormatRecord(d_->databaseFile);
        fieldtest::CreateEmptyCatalogue(d_);
        d_->format = SystemFormat();
        d_->useOwnFormats = 1;
        Separators(';', ',');
    }
    void Separators(uint8_t list, uint8_t decimal) {
        d_->format.listSeparator = list;
        d_->format.decimalSeparator = decimal;
    }
    // The new field's serial number (its last byte from 128 on).
    uint8_t Named(const std::string& name, uint8_t fieldClass = kFieldData) {
        uint8_t id[kFieldIdRoom] = {};
        fieldtest::NewField(d_, name, fieldClass, kFieldNumber, id);
        EXPECT_GE(id[0], 2) << name;
        return id[id[0]];  // the serial number's last byte
    }
    Compiled Compile(const std::string& text, int16_t listId = kLocalFunctions,
                     const uint8_t* context = nullptr) {
        Handle t = TextHandle(text), code = NewHandle(0);
        Compiled c;
        c.ok = CompileFormula(d_, t, code, context, &c.start, &c.end, &c.error, listId);
        c.bytes.assign(reinterpret_cast<uint8_t*>(*code),
                       reinterpret_cast<uint8_t*>(*code) + GetHandleSize(code));
        c.code = Disassemble(c.bytes);
        c.marked = HandleText(t);
        DisposeHandle(t);
        DisposeHandle(code);
        return c;
    }
    std::string Render(const std::string& marked, int32_t limit = 0x7FFFFFFF) {
        Handle t = TextHandle(marked);
        const int32_t length = RenderFormulaText(d_, t, limit);
        std::string out = HandleText(t);
        EXPECT_EQ(size_t(length), out.size());
        DisposeHandle(t);
        return out;
    }
};

}  // namespace formulatest
