// Define Fields: the dialog (6000) in which the fields of a document's file
// are created, renamed, retyped, duplicated, deleted and reordered, and
// each field's options dialog is opened; and the command around it, which
// takes exclusive access to the definitions first and carries out what the
// run changed afterwards. Every change is stored when its button is
// pressed; closing only finishes the consequences.
//
// Thread: the program's main thread only.
#pragma once

#include <cstdint>

struct DocumentRecord;

// Access check (error 903, or the wait for guests in dialog 530), the
// dialog, the dependency rebuild and pending work, then the window's
// refresh.
void DefineFieldsCommand(DocumentRecord* document);
void RunDefineFieldsDialog(DocumentRecord* document);
