// How the program is driven when no person drives it: a script of user
// actions on the test clock, or the default user, who answers every
// waiting dialog with Escape and, when only the frame waits, chooses
// File > Exit once. A log of the commands, what waited and the answers.
//
// Thread: the program's main thread only.
#pragma once

#include <string>

namespace program {

// Writes the log (UTF-8 lines) to the file; false when it cannot be made.
bool OpenLog(const std::string& linuxPath);
void Log(const std::string& line);

// Keeps the screen's image in the PNG file, written when it changed at
// each idle round (and by a timer on a desktop display).
void KeepCapture(const std::string& linuxPath);

// One line of the script each idle round: the platform's input lines
// (plat::RunInputLine; command and quit go to the frame) and
// expect TEXT (the waiting state must name TEXT). Lines are read as they
// are needed (the file may be a pipe written meanwhile); once it ends, the
// default rounds answer. Before each line the test clock moves to the next
// due timer, so that the frame's idle tick runs between the user's actions
// as on the machine's clock (the default user lets one tick run before
// File > Exit). False when the file cannot be read.
bool StartScript(const std::string& linuxPath);
void PlayDefaultUser();

// 3 when an expect line failed (the run then ends), else the code given.
int ExitCode(int appMainResult);

}  // namespace program
