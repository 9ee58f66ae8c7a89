// Ids shared by the resource test script and the resource tests.
#pragma once

#define IDM_MAIN 100
#define IDM_NEW 0x100
#define IDM_OPEN 0x101
#define IDM_EXIT 0x102
#define IDM_HELP 0x103
#define IDM_CLEAR 0x104

#define IDD_FIND 200
#define IDC_FIND_TEXT 301

#define IDS_HELLO 1
#define IDS_CAFE 2
#define IDS_SECOND_BLOCK 17
#define IDS_EMPTY 18

#define IDB_TEST 7
#define IDB_STRIP 40  // four 14 x 14 cells on magenta
#define IDI_TEST 8
