// Formula text read one token at a time: operators, numbers, names, text
// constants, function names and status flags, with the document's list and
// decimal separators. In compile mode names become field instructions and
// every token that can change is marked in the text.
#include <cstring>
#include <vector>

#include "app/calc/document_formats.h"
#include "app/calc/formula_code.h"
#include "app/calc/formula_tokens.h"
#include "app/records/value_accessors.h"
#include "app/support/memory_calls.h"
#include "app/support/shell_strings.h"
#include "calc/formula_internal.h"

namespace {

// Each call of NextFormulaToken steps past blanks, chooses a reader by the first character and
// hands back a length-prefixed token with its kind. The scan state carries the position of the
// last character read and the summary and status flags from call to call, so one state must serve
// a formula from start to end, set up first by ResetFormulaScanState. Names take a second pass
// that can turn them into operator words, status flags, functions or fields. Marking comes last,
// since it changes the text and moves the position with it.
constexpr uint8_t kNotEqualChar = 0xAD, kLessOrEqualChar = 0xB2, kGreaterOrEqualChar = 0xB3;
constexpr uint8_t kPilcrow = 0xA6, kReturn = 13;
constexpr uint8_t kMaxNumber = 250, kMaxName = 254, kMaxText = 253;

bool IsOperatorChar(uint8_t c) {
    switch (c) {
        case '&':
        case '*':
        case '+':
        case '-':
        case '/':
        case '<':
        case '=':
        case '>':
        case '^':
        case kNotEqualChar:
        case kLessOrEqualChar:
        case kGreaterOrEqualChar:
            return true;
        default:
            return false;
    }
}

bool IsDigit(uint8_t c) {
    return c >= '0' && c <= '9';
}

// A return reads as a blank.
uint8_t AsRead(uint8_t c) {
    return c == kReturn ? uint8_t(' ') : c;
}

// The characters of the text as the tokenizer reads them: the current one
// (at the position) and the one after it (a blank past the end).
class Reader {
  public:
    // The length is taken once, so a Reader holds good only until the text changes.
    // NextFormulaToken makes a new one for each token and marks the text after its last read.
    explicit Reader(FormulaScanState* scan)
        : scan_(scan), last_(int32_t(GetHandleSize(scan->text)) - 1) {}
    int32_t Last() const { return last_; }
    bool AtEnd() const { return scan_->position >= last_; }
    // The end is not checked here: callers test AtEnd first, or have seen in Next a character that
    // cannot be the blank given past the end. The scan's own position moves, so after it is set
    // back, reading goes on from there.
    void Advance() {
        const uint8_t* bytes = TextBytes(scan_->text);
        const int32_t at = ++scan_->position;
        current_ = AsRead(bytes[at]);
        next_ = at < last_ ? AsRead(bytes[at + 1]) : uint8_t(' ');
    }
    uint8_t Current() const { return current_; }
    uint8_t Next() const { return next_; }

  private:
    FormulaScanState* scan_;
    int32_t last_;
    uint8_t current_ = ' ', next_ = ' ';
};

bool InsideSummary(const FormulaScanState& scan) {
    return scan.summary.inCall && scan.summary.argumentsPending;
}

// A full token drops further characters silently, as its length byte cannot pass 255. Numbers and
// names stop at their own lower limits first.
void Append(uint8_t* token, uint8_t c) {
    if (token[0] < 255) token[++token[0]] = c;
}

// ">=", "<=" and "<>" read as their one-character forms.
void JoinOperator(Reader* r, uint8_t* token) {
    const uint8_t c = token[1], next = r->Next();
    uint8_t joined = 0;
    if (c == '>' && next == '=')
        joined = kGreaterOrEqualChar;
    else if (c == '<' && next == '=')
        joined = kLessOrEqualChar;
    else if (c == '<' && next == '>')
        joined = kNotEqualChar;
    if (joined == 0) return;
    // The second character is consumed, so ">=" is one token over two positions. The text itself
    // keeps both characters.
    r->Advance();
    token[1] = joined;
}

// The token already holds the first character, a digit or the separator. With a point as separator
// "5." and ".5" pass, while "." alone fails and "1.2.3" fails at its second point.
int16_t ReadNumber(Reader* r, uint8_t* token, uint8_t decimal, bool* hasDecimal) {
    *hasDecimal = token[1] == decimal;
    // At 250 characters reading stops without an error, and further digits start a new token. A
    // marked separator takes two bytes instead of one, so the marker is at most 251 long and still
    // fits a length byte.
    while ((IsDigit(r->Next()) || r->Next() == decimal) && token[0] < kMaxNumber) {
        r->Advance();
        if (r->Current() == decimal) {
            if (*hasDecimal) return kFormulaBadNumber;
            *hasDecimal = true;
        }
        Append(token, r->Current());
    }
    if (token[0] == 1 && token[1] == decimal) return kFormulaBadNumber;
    return 0;
}

// A pilcrow stands for a return and "" for one quotation mark.
int16_t ReadTextConstant(Reader* r, uint8_t* token) {
    uint8_t text[kMaxText];
    uint8_t n = 0;
    for (;;) {
        if (r->AtEnd()) return kFormulaTextUnended;
        r->Advance();
        uint8_t c = r->Current();
        if (c == '"') {
            // A mark followed by another is content. On the last character Next is a blank, so a
            // final mark closes the constant.
            if (r->Next() != '"') break;
            r->Advance();
        } else if (c == kPilcrow) {
            c = kReturn;
        }
        // With the opcode and the count, 253 characters make a token of 255, the most a length
        // byte can hold. A longer constant gives the same error as an unclosed one.
        if (n == kMaxText) return kFormulaTextUnended;
        text[n++] = c;
    }
    // The token is already the finished instruction: "a""b" holds three characters, so n is 3 and
    // the token's length 5.
    token[0] = uint8_t(2 + n);
    token[1] = kOpText;
    token[2] = n;
    std::memcpy(token + 3, text, n);
    return 0;
}

// Blanks do not end a name, so "Unit Price" is read whole, and so is an operator word between two
// names, which ClassifyName splits off. The character that ends the name is looked at but not
// consumed.
int16_t ReadName(Reader* r, uint8_t* token, uint8_t* kind, uint8_t listSeparator, bool inSummary) {
    *kind = kTokenName;
    const auto ends = [&](uint8_t c) {
        return c == listSeparator || IsOperatorChar(c) || c == ')' || c == '(';
    };
    while (!r->AtEnd() && !ends(r->Next())) {
        r->Advance();
        if (token[0] == kMaxName) return kFormulaFieldNotFound;
        Append(token, r->Current());
    }
    // The position moves onto the operator before failing, so that is where it stands when the
    // caller gets the error.
    if (inSummary && IsOperatorChar(r->Next()) && r->Next() != listSeparator) {
        r->Advance();
        return kFormulaFieldAloneExpected;
    }
    if (r->Next() == '(') *kind = kTokenFunctionCall;
    return 0;
}

// A name read in compile mode: the field instruction it names.
int16_t CompileName(FormulaScanState* scan, uint8_t* token, const uint8_t* context,
                    bool fieldAlone) {
    std::vector<uint8_t> code;
    const int16_t error =
        CompileFieldReference(scan->document, token, &code, context, fieldAlone, &scan->summary);
    if (error != 0) return error;
    // The instruction overwrites the typed name in the token. MarkTokenInText later copies all of
    // it but the opcode into the marker.
    token[0] = uint8_t(std::min<size_t>(code.size(), 255));
    std::memcpy(token + 1, code.data(), token[0]);
    return 0;
}

// What a name or a name with "(" turns out to be.
int16_t ClassifyName(FormulaScanState* scan, Reader* r, uint8_t* token, uint8_t* kind,
                     int32_t tokenStart, const uint8_t* context, int16_t listId, bool compile,
                     bool fieldAlone, uint8_t listSeparator) {
    const bool inSummary = InsideSummary(*scan);
    const int16_t operators = listId == kEnglishFunctions ? kEnglishOperators : kLocalOperators;
    const uint8_t typed = token[0];
    const bool unchanged = SplitOperatorWords(token, operators, kind);
    // When the split shortened the token, the rest must be read again. With a start of 4 and three
    // characters kept, the position becomes 6 and the next read begins at 7.
    if (token[0] != typed) scan->position = tokenStart + token[0] - 1;
    if (*kind == kTokenOperator) return 0;
    // The first plain name after a status function's "(" is taken as a flag, before functions and
    // fields are tried. Pending is cleared even when the lookup fails, so it governs one name
    // only.
    if (*kind == kTokenName && scan->statusPending) {
        scan->statusPending = false;
        *kind = kTokenStatusFlag;
        return LookupStatusFlag(token) ? int16_t(0) : int16_t(kFormulaUnknownStatusFlag);
    }
    // Functions without arguments are tried before fields, so a name found here never reaches
    // CompileName.
    if (*kind == kTokenName && LookupFunctionName(token, false, *scan, listId, listSeparator)) {
        *kind = kTokenFunctionAlone;
        return inSummary ? int16_t(kFormulaFieldNotFound) : int16_t(0);
    }
    if (*kind == kTokenName) {
        if (!compile) return 0;
        // A name read up to an operator ends in the blank before it; the
        // blank stays outside the token's range (and its marker).
        if (unchanged && AsRead(TextBytes(scan->text)[scan->position]) == ' ') --scan->position;
        return CompileName(scan, token, context, fieldAlone);
    }
    if (inSummary) return kFormulaFieldNotFound;
    if (!LookupFunctionName(token, true, *scan, listId, listSeparator))
        return kFormulaFunctionNotFound;
    r->Advance();  // the "("
    if (token[1] == kOpStatus) scan->statusPending = true;
    return 0;
}

// Whether a token read in compile mode is kept in the text as a marker.
bool IsMarked(const uint8_t* token, uint8_t kind, const FormulaSeparators& separators) {
    switch (kind) {
        // Symbols such as + stay as typed. The list separator and the operator words are marked
        // because their display depends on the document and the local words.
        case kTokenOperator:
            return token[1] == separators.list || !IsOperatorChar(token[1]);
        case kTokenNumber:
            // A number without a decimal separator reads the same in every format and needs no
            // marker.
            return std::memchr(token + 1, separators.decimal, token[0]) != nullptr;
        case kTokenName:
        case kTokenFunctionCall:
        case kTokenFunctionAlone:
        case kTokenStatusFlag:
            return true;
        default:
            return false;
    }
}

}  // namespace

FormulaSeparators SeparatorsOf(const DocumentRecord* d) {
    // Without a document, or with one whose format is empty, the system's separators apply.
    const IntlFormatRec& f = d && d->format.length != 0 ? FormatInUse(d) : SystemFormat();
    return {f.listSeparator, f.decimalSeparator};
}

// The whole state is replaced, so no pending flag survives from an earlier formula. The text is
// not copied: marking changes the caller's handle.
void ResetFormulaScanState(FormulaScanState* scan, DocumentRecord* document, Handle text) {
    *scan = FormulaScanState{};
    scan->document = document;
    scan->text = text;
}

int16_t NextFormulaToken(FormulaScanState* scan, uint8_t* token, uint8_t* kind, int32_t* tokenStart,
                         const uint8_t* context, int16_t listId, bool compile, bool fieldAlone) {
    token[0] = 0;
    *kind = kTokenOperator;
    Reader r(scan);
    // At the end *tokenStart is left as it was, and the empty token with a zero return tells the
    // caller to stop.
    if (r.AtEnd()) return 0;
    const FormulaSeparators separators = SeparatorsOf(scan->document);
    r.Advance();
    while (r.Current() == ' ' && !r.AtEnd()) r.Advance();
    *tokenStart = scan->position;
    const uint8_t c = r.Current();
    token[0] = 1;
    token[1] = c;
    // Inside a summary's arguments only names, parentheses and list separators are accepted; each
    // other kind fails in its own branch below.
    const bool inSummary = InsideSummary(*scan);
    int16_t error = 0;
    if (c == separators.list || IsOperatorChar(c)) {
        if (c != separators.list && inSummary) return kFormulaFieldNotFound;
        JoinOperator(&r, token);
    } else if (c == '(' || c == ')') {
        *kind = kTokenParenthesis;
    } else if (IsDigit(c) || c == separators.decimal) {
        *kind = kTokenNumber;
        if (inSummary) return kFormulaFieldNotFound;
        bool hasDecimal = false;
        error = ReadNumber(&r, token, separators.decimal, &hasDecimal);
    } else if (c == '"') {
        *kind = kTokenText;
        if (inSummary) return kFormulaFieldNotFound;
        error = ReadTextConstant(&r, token);
    } else {
        error = ReadName(&r, token, kind, separators.list, inSummary);
        if (error == 0)
            error = ClassifyName(scan, &r, token, kind, *tokenStart, context, listId, compile,
                                 fieldAlone, separators.list);
    }
    if (error != 0) return error;
    // With a decimal comma, "1,5" grows from three characters to four bytes, as the comma becomes
    // 0 and 1, and the position moves on by one.
    if (compile && token[0] != 0 && IsMarked(token, *kind, separators))
        MarkTokenInText(scan, token, *kind, *tokenStart,
                        listId == kEnglishFunctions ? kEnglishOperators : kLocalOperators);
    return 0;
}

// A name is free of conflict when it reads as exactly one plain name: "a+b" leaves the + for the
// second call, and "1st" starts with a number. Compile mode is off, so no field is looked up and
// nothing is marked. If no handle can be made, the answer is a conflict.
bool NameConflictsWithFormula(DocumentRecord* document, const uint8_t* name) {
    Handle text = NewHandle(name[0]);
    if (!text) return true;
    std::memcpy(*text, name + 1, name[0]);
    FormulaScanState scan;
    ResetFormulaScanState(&scan, document, text);
    uint8_t token[256], kind = 0;
    int32_t start = 0;
    bool conflicts = NextFormulaToken(&scan, token, &kind, &start, nullptr, kLocalFunctions, false,
                                      false) != 0 ||
                     kind != kTokenName || token[0] == 0;
    if (!conflicts)
        conflicts = NextFormulaToken(&scan, token, &kind, &start, nullptr, kLocalFunctions, false,
                                     false) != 0 ||
                    token[0] != 0;
    DisposeHandle(text);
    return conflicts;
}
