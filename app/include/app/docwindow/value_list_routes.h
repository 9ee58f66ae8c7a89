// The clicks and keys of active value-list fields (check boxes, radio
// buttons, pop-up menus, pop-up lists) routed to their controls.
//
// Thread: the program's main thread only.
#pragma once

// Start-up: the record area's control clicks and field keys go to the
// value-list controls.
void InstallValueListRoutes();
