// What formulas read from the layers above the formula machinery: the
// running script, the field being entered, the screen, the layouts by
// number and the plug-ins' functions. The document window layer installs
// the answers at start-up (docwindow/docwindow_layer.h); until then, and
// for what it leaves alone, the first form answers: no script runs, no
// field is entered, depth 0, no layout names, no plug-in function.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "toolbox/types.h"

struct DocumentRecord;

// The running script as formulas see it.
struct ScriptFacts {
    bool running = false;
    int16_t lastError = 0;
    int16_t messageChoice = 0;        // the button last chosen in a script's message
    std::array<uint8_t, 256> name{};  // as stored in the file (length-prefixed)
};

// The field being entered, as formulas see it.
struct FieldEntryFacts {
    uint8_t kind = 0;                 // the editor kind: 0 none, 6 a whole portal row
    uint8_t stage = 0;                // 1 while the field is entered
    std::array<uint8_t, 256> name{};  // the field's display name (length-prefixed)
    int16_t repetition = 0;
    int32_t portalRow = 0;
};

// One field object of a layout as the design functions read it.
struct FieldObjectFacts {
    std::array<uint8_t, 256> ref{};                    // the qualified reference, repetition 1
    int16_t left = 0, top = 0, right = 0, bottom = 0;  // layout units
    int16_t rotation = 0;                              // tenths of a degree
    int16_t repetitions = 1;                           // shown; negative when side by side
    uint8_t style = 0;                   // 0 standard, 1 pop-up list, ... 6 selection list
    std::array<uint8_t, 6> valueList{};  // the value list's key (length-prefixed)
};
// Each visit answers whether the walk goes on.
using FieldObjectVisit = std::function<bool(const FieldObjectFacts&)>;
using NameVisit = std::function<bool(const uint8_t* name)>;

class FormulaReachServices {
  public:
    virtual ~FormulaReachServices() = default;
    virtual ScriptFacts RunningScript() { return {}; }
    virtual FieldEntryFacts FieldEntry() { return {}; }
    // Bits per pixel times planes of the document window's device.
    virtual int16_t ScreenDepth() { return 0; }
    // The name of layout number n (1-based) of the document, length-prefixed
    // (256 bytes); empty when there is none.
    virtual void LayoutName(DocumentRecord*, int32_t, uint8_t* name) { name[0] = 0; }
    // The plug-in function of that name (length-prefixed) called with the
    // parameter, its answer in result; false when no enabled plug-in has it.
    virtual bool CallExternalFunction(const uint8_t*, Handle, Handle) { return false; }

    // ---- The structure of open files -----------------------------------------------

    // The open file after `after` (none: the first) in the open-file list,
    // its file name in name (256 bytes); none after the last.
    virtual DocumentRecord* NextOpenFile(DocumentRecord*, uint8_t*) { return nullptr; }
    // The open file of that name, case ignored; none when it is not open.
    virtual DocumentRecord* FindOpenFile(const uint8_t*) { return nullptr; }
    // The key (256 bytes) of the first layout of that name; false when none.
    virtual bool FindLayoutKey(DocumentRecord*, const uint8_t*, uint8_t*) { return false; }
    // The field objects of the layout (the key K255: every field of the
    // file), in object order; false when the layout cannot be read.
    virtual bool ScanFieldObjects(DocumentRecord*, const uint8_t*, const FieldObjectVisit&) {
        return false;
    }
    // The names of the file's scripts.
    virtual void ScanScriptNames(DocumentRecord*, const NameVisit&) {}
};

// The installed services (the first form when none is).
FormulaReachServices& FormulaReach();
// Gives back the one it replaces (none: the first form answers).
FormulaReachServices* InstallFormulaReachServices(FormulaReachServices* services);
