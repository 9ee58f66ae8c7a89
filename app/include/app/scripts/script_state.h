// The state of the running script as the record commands read it, least
// form: no script runs steps yet; tests and callers set the state.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>

struct DocumentRecord;
struct FileSpec;

// Step codes the record layer looks at.
constexpr int16_t kStepUnsort = 21, kStepSort = 39, kStepRecover = 95;

// Option bits of the current step.
enum : uint32_t {
    kStepHasNumber = 1u << 2,      // a 32-bit number is stored with the step
    kStepHasFile = 1u << 3,        // a file is specified with the step
    kStepNoDialog = 1u << 5,       // perform without dialog
    kStepRestoreStored = 1u << 6,  // restore the stored find requests or sort order
    kStepSetsState = 1u << 17,     // the step sets an on/off state
    kStepStateOn = 1u << 19,       // the state it sets
};

struct ScriptState {
    uint8_t running = 0;
    uint8_t paused = 0;
    uint8_t allowAbort = 1;  // the user may cancel the running script
    int16_t stepCode = 0;
    uint32_t stepOptions = 0;  // 0 outside scripts
    int32_t storedNumber = 0;  // with kStepHasNumber
    int16_t lastError = 0;
    int16_t messageChoice = 0;  // the button last chosen in a script's message (1-based)
    // A step asked to leave the loop it runs in (a record step at the end
    // of the set); the runner clears it when it leaves the loop.
    uint8_t loopEnding = 0;
    // The running script's key (length-prefixed), its level K17/K5/key in
    // the document's fourth slot holding its sort order (K10); and the
    // level path of the current step there, whose K6/K5 holds the step's
    // find requests.
    std::array<uint8_t, 8> scriptKey{};
    std::array<uint8_t, 32> stepLevel{};
    // With kStepHasFile: the name of the file reference stored with the
    // step (length-prefixed), resolved in the script's document.
    std::array<uint8_t, 256> stepFileReference{};
    // The option byte stored with the step's file (Save a Copy As: the
    // kind of copy).
    uint8_t stepFileOption = 0;
    DocumentRecord* document = nullptr;
};

ScriptState& CurrentScript();
// The options of the running step, 0 outside scripts.
uint32_t CurrentStepOptions();

// With kStepHasFile: the file the step names, resolved in the script's
// document. False when the step names none or it cannot be resolved.
bool StepFileSpec(FileSpec* spec);
// The page set-up stored with the current step put in place. Least form:
// steps store none yet.
void RestoreStepPageSetup(DocumentRecord* document);

// Stops the running or paused script: the running and paused flags cleared.
void HaltScript();
// A paused script goes on.
void ResumeScript();

// While a script runs: the requests stored with its current step replace
// the window's (K6 of the fifth slot) and are counted again.
void LoadStepFindRequests(DocumentRecord* document);
// While a script runs: its stored sort order (K10 in its level) replaces
// the document's (K10 of the fifth slot); none deletes the document's.
void RestoreScriptSortOrder(DocumentRecord* document);

// Tests: no script.
void ResetScriptStateForTest();
