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
};

// The installed services (the first form when none is).
FormulaReachServices& FormulaReach();
// Gives back the one it replaces (none: the first form answers).
FormulaReachServices* InstallFormulaReachServices(FormulaReachServices* services);
