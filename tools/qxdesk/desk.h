// qxdesk's windows, its log and its script.
#pragma once

#include <string>
#include <vector>

#include "win/menus.h"
#include "win/windows.h"

namespace qxdesk {

// ---- desk_log.cpp: one line per event a test looks for ----------------------
// To the file given (flushed per line), else nowhere.
void OpenLog(const std::string& linuxPath);
void Log(const std::string& line);
// The desk's cp1252 texts (Latin-1 characters) as UTF-8.
std::string Utf8(const std::string& cp1252);
// "N \"text\"": a text's size in bytes and its start, up to a length a
// line holds.
std::string Sized(const std::string& text);
// The input messages a test checks, as the loop takes them.
void LogInput(const MSG& m);
// "<what>X Y": w's client origin in screen points.
void LogClientOrigin(const std::string& what, HWND w);

// ---- desk_windows.cpp ------------------------------------------------------------
enum Command : UINT {
    kCopy = 101,
    kPaste = 102,
    kExit = 103,
    kOpen = 104,
    kControls = 105,
    kMessage = 106,
    kSound = 107,
    kCascade = 201,
    kTile = 202,
    // What the MDI children show (their user data).
    kShapes = 301,
    kText = 302,
    kBitmaps = 303,
    kPad = 304,
    kLines = 305,
    kToolboxShapes = 306,
    kToolboxText = 307,
    kTextStyles = 308,
    // The Window menu's list of children starts here.
    kFirstChild = 0x7F00,
};

// The frame with its menu bar and its MDI client, whose children show
// shapes, text in every face, bitmaps, lines and the shape families drawn
// through toolbox ports, and the pad that takes typed text.
HWND CreateDesk();
HWND Frame();
HWND Client();
HWND Pad();
// Where a test points: the pad's client origin, a point on the Shapes
// window's caption and the File menu's title (its centre and bottom), in
// screen points.
void LogPlaces();
// Every window's text ("class \"text\""), children under their parents.
std::vector<std::string> WindowTexts();
std::string PadText();
// w's class and text and its descendants', indented by depth.
void CollectTexts(HWND w, int depth, std::vector<std::string>& out);

// ---- desk_dialog.cpp --------------------------------------------------------------
// Modal: a dialog of every control kind, the Open dialog, a message box;
// each logs how it ended.
void ShowControls(HWND owner);
void ShowOpen(HWND owner);
void ShowMessage(HWND owner);
// The controls dialog's texts when it last ended (none before).
std::vector<std::string> ControlTexts();

// ---- desk_sound.cpp ---------------------------------------------------------------
// Plays a quarter second on the first output and records a second from the
// first input, with `owner` taking their messages; logs the devices' counts, and
// each buffer as it comes back (SoundDone).
void PlayAndRecord(HWND owner);
void SoundDone(UINT message);  // MM_WOM_DONE or MM_WIM_DATA

// ---- desk_script.cpp -------------------------------------------------------------
// Runs the script's lines, one each time the loop is idle (headless, on the
// test clock); false when it cannot be read.
bool StartScript(const std::string& linuxPath);

}  // namespace qxdesk
