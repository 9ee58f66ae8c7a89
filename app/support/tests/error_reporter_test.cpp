// The error reporter: every code's alert and text against the reference
// computed from the resource scripts, the script's last error under error
// capture, the skipped-record alert, the rotation warnings, the system
// results, and the answers of the asking services.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "app/scripts/script_state.h"
#include "app/support/asking_alerts.h"
#include "app/support/dialog_manager.h"
#include "app/support/error_state.h"
#include "app/support/errors.h"
#include "app/support/responder.h"
#include "app_fixture.h"
#include "reference_script.h"

namespace {

using apptest::AppTest;
using ErrorReporterTest = AppTest;

using Text = std::array<uint8_t, 256>;

Text P(const std::string& s) {
    Text t{};
    // The array starts as zeros and the first byte takes the length, so the text may have at most
    // 255 characters.
    t[0] = uint8_t(s.size());
    std::memcpy(t.data() + 1, s.data(), s.size());
    return t;
}

void CallerTexts() {
    // Four recognisable texts are set again before each code, so that a line shows where an alert
    // used its caller's texts and does not depend on what an earlier report left behind.
    ParamText(P("P0").data(), P("P1").data(), P("P2").data(), P("P3").data());
}

// Answers every alert with button 1 and keeps what it saw.
class Recorder final : public shell::Responder {
  public:
    int16_t Answer(const shell::AlertRequest& alert) override {
        // The requests are kept as copies in the order they came, so the latest can still be read
        // after its alert has gone.
        seen.push_back(alert);
        return 1;
    }
    std::vector<shell::AlertRequest> seen;
};

// The codes of the reporter's table, and two without a row.
std::vector<int16_t> ReportedCodes() {
    std::vector<int16_t> codes = {
        101,  102,  500,  501,  502,  503,  504,  505,  506,  508,  2,    100,  104,  200,
        201,  203,  204,  205,  300,  301,  302,  303,  304,  305,  402,  404,  405,  407,
        409,  410,  411,  412,  507,  509,  510,  600,  601,  602,  603,  700,  701,  702,
        706,  707,  708,  709,  710,  711,  712,  713,  714,  903,  2000, 2001, 2002, 2017,
        3157, 3418, 3450, 3550, 3551, 3552, 3701, 3702, 3703, 3800, 3801, 3802, 3850, 3851,
        3852, 3950, 3951, 3952, 4100, 4154, 4155, 4156, 2003, 31000};
    const std::pair<int16_t, int16_t> ranges[] = {{800, 817},   {2004, 2015}, {3400, 3412},
                                                  {3600, 3603}, {3750, 3753}, {3900, 3907},
                                                  {4000, 4005}, {4050, 4053}};
    // Both ends of a range are included, so 800 to 817 gives 18 codes.
    for (const auto& [from, to] : ranges)
        for (int code = from; code <= to; ++code) codes.push_back(int16_t(code));
    return codes;
}

// Writes one line of the form kind, code, alert, icon, buttons and text, divided by bars, with the
// buttons joined by semicolons. The argument before is the number of alerts seen ahead of the
// call, and when it has not grown the line says alert 0 and icon -1. If a call showed several
// alerts, the last one is written.
std::string ShownLine(const char* kind, int16_t code, const Recorder& recorder, size_t before) {
    std::string line = std::string(kind) + "|" + std::to_string(code) + "|";
    if (recorder.seen.size() == before) return line + "0|-1||\n";
    const shell::AlertRequest& a = recorder.seen.back();
    line += std::to_string(a.id) + "|" + std::to_string(a.icon) + "|";
    for (size_t i = 0; i < a.buttons.size(); ++i) line += (i ? ";" : "") + a.buttons[i];
    line += "|";
    // Line ends inside an alert's text are spelled out, because each code has to stay on one line
    // for the comparison.
    for (char c : a.text)
        line += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    return line + "\n";
}

TEST_F(ErrorReporterTest, EveryCodeShowsTheAlertIconAndTextOfItsRow) {
    Recorder recorder;
    shell::SetResponder(&recorder);
    const Text holder = P("Holder"), file = P("Imported.txt");
    // Some texts name the holder of a lock or the file of a script step, so both are filled in
    // beforehand. The copy takes the length byte and the characters, hence the added 1.
    std::memcpy(ReporterState().lockHolderName.data(), holder.data(), holder[0] + 1u);
    std::memcpy(CurrentScript().stepFileReference.data(), file.data(), file[0] + 1u);
    std::string lines;
    for (int16_t code : ReportedCodes()) {
        CallerTexts();
        // A rotation warning equal to the last one shown stays silent. Clearing the memory makes
        // each line independent of the codes before it.
        ReporterState().lastRotationWarning = 0;
        const size_t before = recorder.seen.size();
        ReportError(code);
        lines += ShownLine("report", code, recorder, before);
    }
    for (int code : {3300, 3301, 3302, 3303, 3304, 3305, 3306, 3307, 3308, 3309, 3350, 3351,
                     3352, 3413, 3414, 3415, 3416, 3417, 3451, 3452, 3650, 3700, 3754}) {
        CallerTexts();
        const size_t before = recorder.seen.size();
        // The recorder presses button 1, and for these codes that means going on.
        EXPECT_TRUE(AlertByCode(int16_t(code))) << code;
        lines += ShownLine("ask", int16_t(code), recorder, before);
    }
    for (int code : {3500, 3501, 3502}) {
        CallerTexts();
        const size_t before = recorder.seen.size();
        // These questions have more than two outcomes, so the answer is the number of the button
        // and not a yes or no.
        EXPECT_EQ(ConfirmByCode(int16_t(code)), 1) << code;
        lines += ShownLine("ask", int16_t(code), recorder, before);
    }
    // The recorder is local to this test, so the fixture's responder goes back in before the
    // recorder ends.
    shell::SetResponder(&responder);
    // The collected lines are compared outside this program by the reference script, which reads
    // the resources itself. Its output becomes the failure message.
    const ReferenceCheck check = RunReferenceCheck(
        QX_TEST_SCRIPTS "/error_alerts_reference.py " QX_TEST_SCRIPTS "/../../../helpers/resources",
        lines);
    EXPECT_EQ(check.status, 0) << check.output;
}

TEST_F(ErrorReporterTest, ScriptsRecordWhatCaptureAndTheStepAllow) {
    struct Case {
        const char* name;
        bool running, capture;
        uint32_t stepOptions;
        int16_t lastBefore, code, alert, lastAfter;
    };
    // An alert of 0 means that none may appear. Capture silences 405 but not the memory error 2.
    // The internal code 2003 is recorded in a script as 2, yet the same alert 9999 shows inside
    // and outside. Code 404 is recorded silently in a script and shown outside one.
    const Case cases[] = {
        {"nothing to report", true, true, 0, 0, 0, 0, 0},
        {"memory shows under capture", true, true, 0, 0, 2, 9999, 2},
        {"409 with its dialog shows, not recorded", true, true, 0, 0, 409, 10000, 0},
        {"409 without dialog is recorded", true, true, kStepNoDialog, 0, 409, 0, 409},
        {"a cancel keeps an earlier error", true, true, 0, 401, 1, 0, 401},
        {"a cancel without capture replaces it", true, false, 0, 401, 1, 0, 1},
        {"405 suppressed and recorded", true, true, 0, 0, 405, 0, 405},
        {"internal code outside scripts", false, false, 0, 0, 2003, 9999, 0},
        {"internal code translated", true, false, 0, 0, 2003, 9999, 2},
        {"sort order in a script", true, false, 0, 0, 404, 0, 404},
        {"sort order outside scripts", false, false, 0, 0, 404, 10000, 0},
        {"a cancel shows nothing", false, false, 0, 0, 1, 0, 0},
        {"interface codes are never recorded", true, false, 0, 7, 3403, 9999, 7},
    };
    for (const Case& c : cases) {
        ScriptState& script = CurrentScript();
        // The script state is shared and each report may change it, so every input is set again
        // for each case.
        script.running = c.running;
        script.stepOptions = c.stepOptions;
        script.lastError = c.lastBefore;
        SetErrorCapture(c.capture);
        const size_t before = responder.shown().size();
        if (c.alert) responder.ExpectAlert(c.alert, 1);
        ReportError(c.code);
        // The total grows from case to case. Comparing it with the count taken before catches a
        // missing alert as well as an extra one.
        EXPECT_EQ(responder.shown().size(), before + (c.alert ? 1u : 0u)) << c.name;
        EXPECT_EQ(script.lastError, c.lastAfter) << c.name;
    }
}

TEST_F(ErrorReporterTest, SkippedRecordsAreToldFirstThenTheCodesOwnAlert) {
    SetErrorParams(nullptr, 0);  // a number 0 changes nothing
    // These two texts belong to the alert of code 802. They must survive the skipped-record alert
    // shown before it, as the second text checks with \"Sales\" and Error 5.
    ParamText(P("Sales").data(), P("5").data(), nullptr, nullptr);
    SetSkippedRecords(12, kInUseAfterModify);
    responder.ExpectAlert(1561, 1);
    responder.ExpectAlert(1004, 1);
    ReportError(802);
    const auto& shown = responder.shown();
    ASSERT_EQ(shown.size(), 2u);
    // rfind from position 0 tests only the beginning of the text.
    EXPECT_EQ(shown[0].text.rfind("12 record(s) could not be modified", 0), 0u) << shown[0].text;
    EXPECT_EQ(shown[0].icon, kNoteIcon);
    EXPECT_EQ(shown[1].text, "\"Sales\" could not be opened.  (Error 5)");
    // Telling the count also clears it, or the next report would repeat it.
    EXPECT_EQ(ReporterState().skippedRecordCount, 0);
    // A cancel after a loop that skipped records tells only those.
    SetSkippedRecords(3, kInUseAfterDelete);
    responder.ExpectAlert(1562, 1);
    // Code 1 is the user's cancel and has no alert of its own, so the one shown comes from the
    // skipped records.
    ReportError(1);
    EXPECT_EQ(responder.shown().back().text,
              "These remaining 3 record(s) were in use by other users and could not be deleted.");
    // Two alerts from the first report and one from the second make three in all.
    EXPECT_EQ(responder.shown().size(), 3u);
}

TEST_F(ErrorReporterTest, RotationWarningsShowOnceUntilAnotherIsShown) {
    for (int16_t code : std::vector<int16_t>{4155, 4155, 4154, 4155, 4155}) {
        // The last warning is read before the report, which updates it. In the series 4155, 4155,
        // 4154, 4155, 4155 the first, third and fourth are shown, because 4154 in between makes
        // 4155 new again.
        if (code != ReporterState().lastRotationWarning) responder.ExpectAlert(10000, 1);
        ReportError(code);
    }
    EXPECT_EQ(responder.shown().size(), 3u);
}

TEST_F(ErrorReporterTest, SystemResultsMapToTheProgramsCodes) {
    const struct {
        int16_t result, code;
    } cases[] = {{0, 0},        {1, 800},    {-34, 800},   {5, 801},    {-54, 803},
                 {-1070, 803},  {2, 805},    {-1, 807},    {3, 812},    {-1074, 812},
                 {-42, 814},    {-121, 814}, {-43, 100},   {-120, 100}, {-61, 4003},
                 {-5010, 4003}, {4, 1},      {-9999, 802}, {10199, 805}};
    // Different system results may share one code: 1 and -34 both become 800, and -43 and -120
    // both become 100. A result of 0 stays 0, so success has nothing to report.
    for (const auto& c : cases) EXPECT_EQ(MapSystemError(c.result), c.code) << c.result;
    // Result 4 becomes code 1, the cancel, which the reporter passes over in silence.
    ReportError(MapSystemError(4));  // the user cancelled: nothing
    EXPECT_TRUE(responder.shown().empty());
}

TEST_F(ErrorReporterTest, ACodeWithoutARowShowsItsNumber) {
    responder.ExpectAlert(9999, 1);
    // The number is too high for any row of the table, so the general alert 9999 stands in and
    // carries the code in its text.
    ReportError(31000);
    EXPECT_EQ(responder.shown().back().text,
              "This operation could not be completed. (Error 31000)");
    EXPECT_EQ(responder.shown().back().icon, kStopIcon);
}

TEST_F(ErrorReporterTest, ConfirmationsAnswerByTheirFirstButton) {
    struct Case {
        int16_t code;
        bool running;
        int16_t button;
        bool goOn;
        int16_t lastAfter;
    };
    // The second button answers false. That is recorded as error 1 for code 3300 in a running
    // script, but not for 3650, nor for 3417 outside a script.
    const Case cases[] = {
        {3300, true, 2, false, 1},  // cancelled in a script: recorded
        {3300, true, 1, true, 0},
        {3650, true, 2, false, 0},   // Omit: not below 3400, nothing recorded
        {3417, false, 2, false, 0},  // Yes: saved with the layout
        {3417, false, 1, true, 0},   // No
    };
    for (const Case& c : cases) {
        CurrentScript().running = c.running;
        CurrentScript().lastError = 0;
        // The three codes ask through different alerts: 18 for 3300, 1584 for 3650 and 10003 for
        // 3417.
        const int16_t alert = c.code == 3300 ? 18 : c.code == 3650 ? 1584 : 10003;
        responder.ExpectAlert(alert, c.button);
        EXPECT_EQ(AlertByCode(c.code), c.goOn) << c.code << " " << c.button;
        EXPECT_EQ(CurrentScript().lastError, c.lastAfter) << c.code << " " << c.button;
    }
    // With no alert to show there is nobody to refuse, so the answer is to go on, and
    // ConfirmByCode likewise answers 1.
    EXPECT_TRUE(AlertByCode(0));
    EXPECT_TRUE(AlertByCode(3999));  // no alert of its own
    EXPECT_EQ(ConfirmByCode(3999), 1);
    responder.ExpectAlert(1502, 3);
    // The third button comes back as 3, so the caller can tell all the choices apart.
    EXPECT_EQ(ConfirmByCode(3502), 3);
}

TEST_F(ErrorReporterTest, AnAlertNotShownAnswersCancelButNoAlertsModeAnswersOne) {
    // The failure applies to the next alert alone, so it is asked for again ahead of each call. An
    // alert that could not be shown must not pass for consent: the answers are false, cancel and
    // 0.
    FailNextDialogRecordForTest();
    EXPECT_FALSE(AlertByCode(3300));
    FailNextDialogRecordForTest();
    EXPECT_EQ(ConfirmByCode(3501), kSaveCancel);
    const Text message = P("^0 and ^1");
    FailNextDialogRecordForTest();
    EXPECT_EQ(QueryDialog(6004, message.data(), nullptr, nullptr), 0);
    SetNoAlertsMode(true);
    // In this mode the same three calls answer as if the first button had been pressed, and the
    // number of the alert held back is kept, here 18 for code 3300.
    EXPECT_TRUE(AlertByCode(3300));
    EXPECT_EQ(LastSuppressedAlert(), 18);
    EXPECT_EQ(ConfirmByCode(3501), kSaveFirst);
    EXPECT_EQ(QueryDialog(6004, message.data(), nullptr, nullptr), 1);
    // The mode is switched off again, as it would otherwise go on silencing alerts.
    SetNoAlertsMode(false);
    // Neither the failed alerts nor the silenced ones may have reached the responder.
    EXPECT_TRUE(responder.shown().empty());
}

}  // namespace
