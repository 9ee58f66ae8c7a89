// The commands layer's services for the layers below it (the formula
// dialog for the calculations layer).
//
// Thread: the program's main thread only.
#pragma once

void InstallCommandsLayer();
