// Ids of qxdesk's resources (qxdesk.rc).
#pragma once

#define IDD_CONTROLS 100
#define IDC_NAME 10
#define IDC_LIST 11
#define IDC_COMBO 12
#define IDC_BAR 13
#define IDC_TABLE 20
#define IDC_FORM 21
#define IDC_REPORT 22
#define IDC_INDEXED 23
#define IDC_SHARED 24
