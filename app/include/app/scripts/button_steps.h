// The script step a layout button carries, performed when the button is
// clicked: least form until the script runner lands. The steps whose
// commands exist run through the command entries the commands layer
// installs (ButtonStepServices); any other step is logged and does nothing.
//
// A button's entry (the group begin object of its members): step code, a
// 16-bit word at byte 46; step options, a 32-bit word at byte 40 (low half
// first); the step's text, length-prefixed at byte 24, at most 15 bytes so
// that it ends before the options. Stored entries are untrusted: a text
// longer than its room or a step code outside the step table runs nothing.
//
// Thread: the program's main thread only.
#pragma once

#include <array>
#include <cstdint>

#include "app/layout/layout_lists.h"
#include "app/support/installed_services.h"

struct DocumentRecord;

// Step codes a button performs here (Sort is kStepSort).
enum : int16_t {
    kStepGoToNextField = 4,
    kStepGoToPreviousField = 5,
    kStepGoToLayout = 6,
    kStepNewRecord = 7,
    kStepDuplicateRecord = 8,
    kStepDeleteRecord = 9,
    kStepGoToRecord = 16,
    kStepGoToField = 17,
    kStepEnterFindMode = 22,
    kStepFindAll = 23,
    kStepPerformFind = 28,
    kStepCopy = 47,
    kStepEnterPreviewMode = 41,
    kStepEnterBrowseMode = 55,
    kStepExitRecord = 75,
};
constexpr int16_t kLastStepCode = 114;
// A step that works on the field being edited, asked for outside field
// editing.
constexpr int16_t kNoFieldForStep = 4100;
// Go to Record's choices (the text's first byte): first, last, previous,
// next, by number (a 32-bit big-endian number follows).
enum : uint8_t {
    kRecordChoiceFirst = 1,
    kRecordChoiceLast = 2,
    kRecordChoicePrevious = 3,
    kRecordChoiceNext = 4,
    kRecordChoiceNumber = 5,
};
// Option bit 0: the step names a field in its text.
constexpr uint32_t kStepNamesField = 0x01;

constexpr size_t kButtonTextAt = 24, kButtonTextRoom = 15;
struct ButtonStep {
    int16_t code = 0;
    uint32_t options = 0;
    std::array<uint8_t, kButtonTextRoom + 1> text{};  // length-prefixed
};
// The step of a button entry; false when its code lies outside 1..114 or
// its text is longer than its room.
bool ReadButtonStep(const LayoutObjectEntry& entry, ButtonStep* step);
// The step table's flag word of a code (0 outside 1..114).
uint32_t ButtonStepFlags(int16_t code);

// What a button step asks of the commands; each answers an error code
// (0 none) or reports its own.
class ButtonStepServices {
  public:
    virtual ~ButtonStepServices() = default;
    // A command of the menus carried out as from the bar.
    virtual void RunMenuCommand(DocumentRecord* window, int16_t menu, int16_t item) = 0;
    virtual void GoToRecord(DocumentRecord* window, uint8_t choice, int32_t number) = 0;
    // layout: the layout's key (length-prefixed).
    virtual void GoToLayout(DocumentRecord* window, const uint8_t* layout) = 0;
    // field: a qualified field reference (length-prefixed).
    virtual void GoToField(DocumentRecord* window, const uint8_t* field) = 0;
    virtual void PerformFind(DocumentRecord* window) = 0;
    virtual void ExitRecord(DocumentRecord* window) = 0;
    // Whether a field of the window is being edited.
    virtual bool FieldBeingEdited(DocumentRecord* window) = 0;
};
inline ButtonStepServices* InstallButtonStepServices(ButtonStepServices* services) {
    return InstalledServices<ButtonStepServices>::Install(services);
}

// Performs the step of the button entry in the window; the step's code and
// options are the current step's while its command runs.
void PerformButtonStep(DocumentRecord* window, LayoutObjectEntry entry);
