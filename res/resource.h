#ifndef QUORVEL_RES_RESOURCE_H
#define QUORVEL_RES_RESOURCE_H
/* Resource and control ids, shared by the resource script and the dialog code. */

#define IDI_APP 1
#define IDD_MAIN 1000

#define IDC_DESCRIPTION 1001
#define IDC_CREDITS 1002
#define IDC_SEPARATOR 1003
#define IDC_PROJECT_LABEL 1004
#define IDC_PROJECT_PATH 1005
#define IDC_BROWSE 1006
#define IDC_GENERATE 1007
#define IDC_EXIT 1008

#endif
