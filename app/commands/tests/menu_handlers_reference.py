"""The command tables of the Edit, Paste Special, Objects, Spelling,
Preferences, Mode, Select, navigation and Script menus, written out from
their description apart from the program: for each command on standard
input the operations it must call, tab-separated, one line each.

Input lines: menu item shift insert mode options. The situation around
them is fixed by the test: a window of three records or more at its first
record, one find request, no field entered, no field on the layout, no tab stops, no
scripts, no plug-ins, the Objects menu of five items, the status area
unlocked; a script runs exactly when options is not 0 (its step is not
the status-area step, nothing is paused); alerts are answered by their
first button.
"""
import sys

BROWSE, FIND, LAYOUT, PREVIEW = 0, 1, 2, 3
NAMED, NO_DIALOG, REFRESH, NOT_TOGGLE = 0x08, 0x20, 0x40, 0x80
RESTORE = REFRESH
SHOW, EXIT_AFTER_LAST, LOCK = 0x400, 0x2000, 0x1000000
SYMBOLS = ["//", "::", "||", "##", "@@"]
OBJECTS_ITEMS = 5


def edit(item, shift, insert, mode, options):
    flag = int(shift and (item != 5 or not insert))
    copy = lambda f: ["CopyCommand %d" % f] + ([] if mode == BROWSE else ["CopySelection"])
    table = {
        1: ["UndoLastEdit"], 3: ["CutCommand"], 4: copy(flag),
        5: ["PasteCommand %d" % flag], 6: ["PasteAsCommand"], 7: ["ClearCommand 8"],
        9: ["ArrangeLayoutObjects 38"], 10: ["SelectAllCommand %d" % flag],
        17: ["SelectAllCommand 1"], 18: copy(1), 19: ["PasteCommand 1"],
    }
    return table.get(item, [])


def insert_text(text, mode):
    # No text is being edited: in Layout mode a click starts editing first.
    return ["InsertCommandText " + text] + (["LayoutModeClick 0,0"] if mode == LAYOUT else [])


def paste_special(item, shift, insert, mode, options):
    if item == 1:
        return ["PasteFromIndexCommand"]
    if item in (2, 15):
        return ["PasteFromLastRecord %d" % (item == 15)]
    if 8 <= item <= 12:
        return insert_text(SYMBOLS[item - 8], mode)
    if item == 14:
        return ["MergeFieldDialog"]  # cancelled: nothing inserted
    return []


def objects(item, shift, insert, mode, options):
    if item == 1:
        return ["EditLinksCommand"]
    if item == 2:
        return ["InsertObjectCommand"]
    if item == 3:
        return ["ToggleViewFlag 24"]
    if item in (4, OBJECTS_ITEMS):
        return ["ConvertObjectCommand none"]
    return []  # verbs: the object selected has none


def spelling(item, shift, insert, mode, options):
    table = {
        1: ["SpellCheckSelection"],
        2: ["SpellCheckLayout"] if mode == LAYOUT else ["SpellCheckRecords 0"],
        3: ["SpellCheckRecords 1"], 5: ["CorrectWordCommand"],
        7: ["SelectDictionariesCommand"], 8: ["EditUserDictionaryCommand"],
    }
    return table.get(item, [])


def enter_find(fresh, options):
    calls = []
    if fresh:
        calls.append("RestoreStepFindRequests" if options & RESTORE else "ClearFindRequests")
    return calls + ["SetWindowMode 1", "SelectRecordByRelation 1 -1 1"]


def mode_menu(item, shift, insert, mode, options):
    ask = int(not shift and not options & NO_DIALOG)
    pause = ["PauseScript"] if options & NO_DIALOG else []
    switch = {1: ["SetWindowMode 0"], 2: enter_find(True, options),
              3: ["SetWindowMode 2"], 4: ["SetWindowMode 3"]}
    if item in switch:
        return switch[item] + pause
    table = {
        6: ["NewOrDuplicateRecord %d 0" % ask], 7: ["NewOrDuplicateRecord 0 1"],
        8: ["DeleteRecordOrRequest %d 0" % ask], 9: ["DeleteAllRecordsCommand %d" % ask],
        15: ["RevertRecordCommand %d" % ask], 16: ["DeleteRecordOrRequest 0 0"],
        17: ["NewOrDuplicateRecord 0 0"],
    }
    return table.get(item, [])  # 12 and 13 without a field: nothing


def select_menu(item, shift, insert, mode, options):
    if item == 1:
        return (["SetWindowMode 0"] if mode != PREVIEW else []) + ["FindAllCommand"]
    if item == 4:
        if mode != FIND:
            return []
        # The find has no criteria: answered Continue, back to Browse through
        # the Mode menu, where the step's "without dialog" bit pauses.
        pause = ["PauseScript"] if options & NO_DIALOG else []
        return ["FlashStatusButton Find", "PerformFindCommand", "SetWindowMode 0"] + pause
    table = {2: ["FindOmittedCommand"], 3: enter_find(False, options),
             6: ["OmitMultipleCommand 0"], 7: ["OmitMultipleCommand 1"],
             9: ["SetViewOption 9 0 0"], 10: ["SetViewOption 9 0 1"]}
    return table.get(item, [])


def navigation(item, shift, insert, mode, options):
    calls = []
    if item == 2:
        calls = ["ToggleStatusArea %d %d" % (not options & NOT_TOGGLE, bool(options & SHOW)),
                 "InvalidateStatusRegion"]
    elif 3 <= item <= 7:
        # At the first record of several, or at the one request in Find mode.
        at_end = item >= 5 or mode == FIND
        if not at_end:
            calls = ["StepRecord 1"]
        elif options & EXIT_AFTER_LAST:
            calls = ["EndScriptLoop"]
    elif item in (8, 9):
        calls = ["GoToFieldInTabOrder 1 %d" % (item == 8)]
    elif item == 10:
        calls = ["FieldEditorKey 27"]
    elif 11 <= item <= 14:
        calls = ["StepTextSize %d" % item]
    elif item == 16:
        calls = ["ToggleRequestOmit 1 0"]
    return calls + (["UpdateDocumentWindow"] if options & REFRESH else [])


def script_menu(item, shift, insert, mode, options):
    return ["DefineScriptsDialog"] if item == 1 else []


MENUS = {3: edit, 10: paste_special, 21: objects, 12: spelling, 4: mode_menu,
         5: select_menu, 9: navigation, 7: script_menu}

for line in sys.stdin:
    menu, item, shift, insert, mode, options = (int(v, 0) for v in line.split())
    print("\t".join(MENUS[menu](item, shift, insert, mode, options)))
