// qxdesk's windows, its log and its script.
#pragma once

#include <string>
#include <vector>

#include "toolbox/grafport.h"
#include "toolbox/types.h"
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

// ---- desk_menus.cpp -------------------------------------------------------------
// Puts the menus built from the resource menus into the frame's bar, before
// File and Window (the menu list places its menus from the bar's start);
// their commands are (menu << 8) | item.
void AddResourceMenus(HWND frame);
// A command of the Font menu: its configure item runs the Configure Font
// Menu dialog, a face is logged ("font <name>"). False for other commands.
bool FontMenuCommand(UINT id);
// The menu list and item store of those menus (null before they were made).
Handle DeskMenuList();
Handle DeskItemStore();

// ---- desk_document.cpp -------------------------------------------------------------
// Opens, from the Window menu, a document window made as a window record:
// lines of text drawn in the update bracket, a scroll bar with Macintosh
// values that moves the port's origin, and a button that opens the
// library's own pop-up menu (a submenu, a bitmap item, a row-major submenu).
// One at a time; the menu's choice is logged ("pop-up chose MENU ITEM").
void OpenDocument(HWND client);
// A new Styled Text window: an editor on its own port, which *current
// names while the editor draws.
void OpenStyledText(HWND client, GrafPtr* current);
// A Format menu command for the active Styled Text window; false for
// another command.
bool StyledTextCommand(HWND active, UINT command);
// Cut ('x'), copy ('c') or paste ('v') with styles when the Styled Text
// window is the active child; false otherwise.
bool StyledTextClipboard(HWND active, char command);

// ---- desk_windows.cpp ------------------------------------------------------------
enum Command : UINT {
    kCopy = 101,
    kPaste = 102,
    kExit = 103,
    kOpen = 104,
    kControls = 105,
    kMessage = 106,
    kSound = 107,
    kStdFileExplorer = 108,  // ML_StdFile on this Windows (the Explorer look)
    kStdFileOlder = 109,     // ML_StdFile in the older look
    kAbout = 110,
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
    kPicture = 308,
    kTextStyles = 309,
    kDocument = 310,  // a window record with a scroll bar and a pop-up button
    kStyledText = 311,
    // The Format menu of the Styled Text window: face toggles, paragraph
    // justification and spacing, smart quotes, opening a link.
    kFormatBold = 401,
    kFormatItalic = 402,
    kFormatUnderline = 403,
    kFormatSmallCaps = 404,
    kFormatSuperscript = 405,
    kFormatLeft = 411,
    kFormatCentre = 412,
    kFormatRight = 413,
    kFormatFull = 414,
    kFormatSingle = 421,
    kFormatDouble = 422,
    kFormatSmartQuotes = 431,
    kFormatOpenLink = 441,  // the link at the selection, with the desktop's opener
    // The Window menu's list of children starts here.
    kFirstChild = 0x7F00,
};

// The frame with its menu bar and its MDI client, whose children show
// shapes, text in every face, bitmaps, lines and the shape families drawn
// through toolbox ports, and the pad that takes typed text; with a PICT
// file named, the Picture window as well.
HWND CreateDesk();
// The PICT file the Picture window shows (a Linux path; empty: no window).
std::string& PictPath();
HWND Frame();
HWND Client();
HWND Pad();
// Where a test points: the pad's client origin, a point on the Shapes
// window's caption and the File and Format menus' titles (their centres
// and bottoms), in screen points.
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
// ML_StdFile's Open dialog with the database files' types, in the Explorer
// look or the older one (as under Win32s); the chosen file is logged.
void ShowStdFile(HWND owner, bool olderLook);
// The toolbox's about box.
void ShowAbout(HWND owner);
// The controls dialog's texts when it last ended (none before).
std::vector<std::string> ControlTexts();

// ---- desk_sound.cpp ---------------------------------------------------------------
// Records a take in the "Sound Record" dialog owned by `owner` and plays it
// back asynchronously; logs the devices' counts, the dialog's result and the
// take's first bytes and length, and "played" when the playback ended
// (SoundDone, on MM_WOM_DONE).
void RecordAndPlay(HWND owner);
void SoundDone(HWND owner);

// ---- desk_script.cpp -------------------------------------------------------------
// Runs the script's lines, one each time the loop is idle (headless, on the
// test clock, which only "advance MS" moves); false when it cannot be read.
bool StartScript(const std::string& linuxPath);

}  // namespace qxdesk
