// The log of named start-up and shut-down steps: the shell writes each
// step's name as it runs it, so that a test can read the order the steps
// ran in, and a test can refuse one step by name to see how start-up
// fails there.
//
// Thread: the program's main thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Appends the name to the log while it records (from the start; a program
// that nobody reads it in turns it off, as its idle work would make it
// grow without end).
void LogCall(std::string_view name);
void SetCallLogRecording(bool on);
// The names logged since the last ClearCallLog.
const std::vector<std::string>& CallLog();
// Empties the log and forgets every refusal.
void ClearCallLog();
// Tests: the step of that name fails (its work is not done) from now on.
void RefuseCall(std::string_view name);
bool CallRefused(std::string_view name);
