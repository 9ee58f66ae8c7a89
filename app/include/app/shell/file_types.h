// The registry's file types of the program: the database extension and
// those of networking modules, graphics and data filters and plug-ins,
// each with its class, description, icon, and for databases the open and
// print commands.
//
// Thread: the program's main thread only.
#pragma once

// Extension string ids; the class name is id + 1, the description id + 2.
enum : int {
    kDatabaseTypeString = 2081,
    kNetworkTypeString = 2092,
    kGraphicsFilterTypeString = 2089,
    kDataFilterTypeString = 2095,
    kPluginTypeString = 2102,
};

void RegisterFileTypes();
// The extension key (its class named when it has none); then, only under
// the program's own class (string id + 1), the class's description when it
// has none, the icon, and for the database type the open and print
// commands: a class of another program that the extension names is left
// alone. Registry failures leave that part out.
void RegisterFileType(int stringId, const char* iconIndex);
