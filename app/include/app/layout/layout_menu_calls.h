// What Layout mode's menus and the text formatting commands ask of the
// layout code: the layout commands and dialogs, the custom size and line
// spacing dialogs, the text ruler's redraw. Least forms until the layout
// tools are built: each is named in the call log with its arguments.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

struct DocumentRecord;

// The layout commands and dialogs by name ("LayoutSetupDialog", ...); each
// takes the window.
enum class LayoutCall : uint8_t {
    kNewLayout,
    kDuplicateLayout,
    kDeleteLayout,
    kLayoutSetup,
    kPartSetup,
    kSetLayoutOrder,
    kSetRulers,
    kSetAlignment,
    kTextFormat,
    kNumberFormat,
    kDateFormat,
    kTimeFormat,
    kGraphicFormat,
    kPortalSetup,
    kButtonSetup,
    kFieldFormat,
    kFieldBorders,
    kSlidingPrinting,
};
std::string_view LayoutCallName(LayoutCall call);
void RunLayoutCall(LayoutCall call, DocumentRecord* window);

// The custom text size dialog, starting from the text (length-prefixed,
// "16 Point"): true when confirmed, with the size entered in the text.
// Least form: answered by the size set beforehand (none: cancelled).
bool CustomSizeDialog(uint8_t* text);
void SetCustomSizeAnswer(std::optional<int32_t> points);
// The custom line spacing dialog, which applies the spacing itself.
void LineSpacingDialog(DocumentRecord* window, int16_t reserved, bool editorActive);
// The text ruler is drawn again.
void MarkRulerForUpdate(DocumentRecord* window);
