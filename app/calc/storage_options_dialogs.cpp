// The storage options of a field on the dialog manager.
#include "app/calc/storage_options_dialogs.h"

#include "app/calc/language_popup.h"
#include "app/records/named_errors.h"
#include "app/records/value_accessors.h"
#include "app/support/cursors.h"
#include "app/support/dialog_items.h"
#include "app/support/errors.h"
#include "app/support/languages.h"

namespace {

constexpr int16_t kCalcStorageDialog = 8101;
constexpr int16_t kStorageDialog = 8102;
constexpr int16_t kWatchCursor = 4;

// Items 6 and 7 differ between the two dialogs, so a constant marked for one must not be used in
// the other. OpenCommon is given the pop-up's item for this reason.
enum : int16_t {
    kOk = 1,
    kCancel = 2,
    kOn = 3,
    kOff = 4,
    kAutoIndex = 5,
    kDoNotStore = 6,    // 8101 only
    kCalcLanguage = 7,  // 8101: pop-up, label 9
    kCalcLanguageLabel = 9,
    kLanguage = 6,  // 8102: pop-up, label 7
    kLanguageLabel = 7,
};

constexpr int16_t kCannotBeStored = 3118;
constexpr int16_t kUniqueNeedsIndex = 3208;

// The shared opening: the title's name, On/Off as a group, the automatic
// indexing box and the language pop-up on `language`.
void OpenCommon(const FieldEditRecord& r, int16_t languageItem, uint8_t language,
                MenuHandle* menu) {
    RegisterButtonGroup(kOn, kOff, 0, 0);
    SetRadioGroup(kOn, kOff, (r.definition.indexFlags & kFieldIndexed) ? kOn : kOff);
    // The flag is the reverse of the box: a checked box means that kFieldNoIndexOnDemand is clear.
    // ChosenIndexFlags turns it back.
    SetCheckBox(kAutoIndex, !(r.definition.indexFlags & kFieldNoIndexOnDemand));
    BuildLanguagePopup(languageItem, 0, menu, language);
}

// The index flags the items give.
uint8_t ChosenIndexFlags() {
    // Built from the items alone, so it replaces the field's earlier flags whole. The box counts
    // even while it is disabled: On with a cleared box gives both flags.
    uint8_t flags = GetRadioGroup(kOn, kOff) == kOn ? kFieldIndexed : 0;
    if (!GetCheckBox(kAutoIndex)) flags |= kFieldNoIndexOnDemand;
    return flags;
}

// The language the pop-up shows; `fallback` when its item maps to none.
uint8_t ChosenLanguage(int16_t item, uint8_t fallback) {
    uint8_t language = fallback;
    // On failure the fallback is returned itself, so whatever the call left in language does not
    // matter.
    return PopupItemLanguage(GetPopupValue(item), &language) ? language : fallback;
}

// Brings the items in line with the "do not store" box, which outranks the rest: when checked it
// forces Off and disables the index items. Automatic indexing can be chosen only for a stored
// result with indexing Off.
void UpdateCalcItems(bool text) {
    SetItemEnabled(kCalcLanguage, text);
    SetItemEnabled(kCalcLanguageLabel, text);
    const bool unstored = GetCheckBox(kDoNotStore);
    if (unstored) SetRadioGroup(kOn, kOff, kOff);
    SetItemEnabled(kOn, !unstored);
    SetItemEnabled(kOff, !unstored);
    SetItemEnabled(kAutoIndex, !unstored && GetRadioGroup(kOn, kOff) == kOff);
}

}  // namespace

// Edits the record only on OK and returns true only then; Cancel, or a dialog that does not open,
// leaves it as it was. The record's document must not be null.
bool RunCalcStorageDialog(FieldEditRecord* record, bool mustBeUnstored) {
    FieldDefSummary& def = record->definition;
    const bool text = def.type == kFieldText;
    const uint8_t documentLanguage = record->document->format.language;
    PushCursor(kWatchCursor);
    ParamText(record->name, nullptr, nullptr, nullptr);
    DialogPtr dialog = OpenDialog(kCalcStorageDialog, 0);
    if (!dialog) {
        // The cursor pushed above has to be popped on this way out too.
        PopCursor();
        return false;
    }
    MenuHandle menu = nullptr;
    // A result that is not text starts from the document's language, not from its own stored one,
    // and its pop-up is disabled.
    OpenCommon(*record, kCalcLanguage, text ? def.indexLanguage : documentLanguage, &menu);
    SetCheckBox(kDoNotStore, def.fieldClass == kFieldUnstoredCalc);
    // Must follow the setting of the box, which it reads.
    UpdateCalcItems(text);
    PopCursor();

    int16_t hit = 0;
    while (hit != kOk && hit != kCancel) {
        ModalDialog(dialog, &hit);
        if (hit == kDoNotStore) {
            // The click has turned the box over; a calculation that cannot
            // be stored keeps it checked.
            if (!GetCheckBox(kDoNotStore) && mustBeUnstored) {
                SetCheckBox(kDoNotStore, true);
                int16_t code = kCannotBeStored;
                ReportNamedError(record->document, record->field, &code, record->name);
            }
            // Runs after the box may have been checked again, so a refused click leaves the index
            // items disabled.
            UpdateCalcItems(text);
        } else if (hit == kOn || hit == kOff) {
            SetRadioGroup(kOn, kOff, hit);
            UpdateCalcItems(text);
        }
    }
    if (hit == kOk) {
        def.fieldClass = GetCheckBox(kDoNotStore) ? kFieldUnstoredCalc : kFieldStoredCalc;
        // For an unstored calculation UpdateCalcItems has already forced Off, so kFieldIndexed
        // cannot be set here.
        def.indexFlags = ChosenIndexFlags();
        // The document's and the system's languages keep their own values
        // where the pop-up shows them as one item with others.
        const uint8_t chosen = ChosenLanguage(kCalcLanguage, documentLanguage);
        const uint8_t systemLanguage = SystemFormat().language;
        // The document's language is compared before the system's, so it wins when both normalize
        // to the same item.
        if (chosen == NormalizeLanguage(documentLanguage))
            def.indexLanguage = documentLanguage;
        else if (chosen == NormalizeLanguage(systemLanguage))
            def.indexLanguage = systemLanguage;
        else
            def.indexLanguage = chosen;
    }
    DisposeLanguagePopup(&menu);
    DisposeDialog(&dialog);
    return hit == kOk;
}

// Unlike the calculation dialog, this one writes the record inside the loop, because the choice is
// checked on OK and may have to be taken back.
bool RunStorageOptionsDialog(FieldEditRecord* record, bool checksValues) {
    FieldDefSummary& def = record->definition;
    const bool text = def.type == kFieldText;
    PushCursor(kWatchCursor);
    ParamText(record->name, nullptr, nullptr, nullptr);
    DialogPtr dialog = OpenDialog(kStorageDialog, 0);
    if (!dialog) {
        PopCursor();
        return false;
    }
    MenuHandle menu = nullptr;
    OpenCommon(*record, kLanguage, def.indexLanguage, &menu);
    const auto update = [text] {
        SetItemEnabled(kLanguage, text);
        SetItemEnabled(kLanguageLabel, text);
        SetItemEnabled(kAutoIndex, GetRadioGroup(kOn, kOff) == kOff);
    };
    update();
    PopCursor();

    int16_t hit = 0;
    while (hit != kOk && hit != kCancel) {
        ModalDialog(dialog, &hit);
        if (hit == kOn || hit == kOff) {
            SetRadioGroup(kOn, kOff, hit);
        } else if (hit == kOk) {
            // Kept for a refused OK, and as the fallback when the pop-up's item maps to no
            // language.
            const uint8_t oldFlags = def.indexFlags, oldLanguage = def.indexLanguage;
            def.indexFlags = ChosenIndexFlags();
            def.indexLanguage = ChosenLanguage(kLanguage, oldLanguage);
            // True only when indexing is Off and the automatic box is cleared: On with a cleared
            // box also carries kFieldIndexed, and Off with a checked box gives 0.
            if (checksValues && def.indexFlags == kFieldNoIndexOnDemand) {
                int16_t code = kUniqueNeedsIndex;
                ReportNamedError(record->document, record->field, &code, record->name);
                // The report gets the code by address and may change it. If it comes back as 0,
                // the choice stands and the dialog ends; otherwise the old values return, and hit
                // = 0 keeps the loop going.
                if (code != 0) {
                    def.indexFlags = oldFlags;
                    def.indexLanguage = oldLanguage;
                    hit = 0;
                }
            }
        }
        // Runs after each hit, since the automatic box depends on which of On and Off is now set.
        update();
    }
    DisposeLanguagePopup(&menu);
    DisposeDialog(&dialog);
    return hit == kOk;
}
