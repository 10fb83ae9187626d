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

/* The rescue window (quorvel-rescate.exe): its controls (the code page's choice
   comes second in the tab order, after "Abrir proyecto"). */
#define IDC_RESCUE_OPEN 2001
#define IDC_RESCUE_PATH 2002
#define IDC_RESCUE_SUMMARY 2003
#define IDC_RESCUE_TREE 2004
#define IDC_RESCUE_DETAILS_TEXT 2005
#define IDC_RESCUE_REASON 2006
#define IDC_RESCUE_RESCUE 2007
#define IDC_RESCUE_UNDO 2008
#define IDC_RESCUE_DETAILS 2009
#define IDC_RESCUE_CLOSE 2010
#define IDC_RESCUE_CODE_PAGE 2011

#endif
