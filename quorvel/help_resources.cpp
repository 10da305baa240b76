// Help table 10 and its subtables 11 to 13: which panel of the help library belongs to which
// window, control and menu item of the program.
#include "quorvel.h"

namespace {

constexpr ULONG kHelpTable = 10;
constexpr ULONG kClientSubtable = 11;
constexpr ULONG kMenuSubtable = 12;
constexpr ULONG kSettingsSubtable = 13;

constexpr ULONG kGeneralHelp = 1000;
constexpr ULONG kSettingsHelp = 3000;
constexpr ULONG kMenuHelp = 4000;

}  // namespace

std::vector<ResHelpTable> HelpTableResources() {
  return {{kHelpTable,
           {
               {FID_CLIENT, kClientSubtable, kGeneralHelp},
               {FID_SYSMENU, kMenuSubtable, kMenuHelp},
               {IDD_SETTINGS1, kSettingsSubtable, kSettingsHelp},
               {IDD_SETTINGS2, kSettingsSubtable, kSettingsHelp},
               {IDD_SETTINGS3, kSettingsSubtable, kSettingsHelp},
           }}};
}

// The menu's items stand in the menu's order, "~Paste source" before "Cop~y result".
std::vector<ResHelpSubtable> HelpSubtableResources() {
  return {
      {kClientSubtable, {{ID_INFIELD, kGeneralHelp}, {ID_OUTFIELD, kGeneralHelp}}},
      {kMenuSubtable,
       {{IDM_OPEN, 4001},
        {IDM_PROGRAM, 4001},
        {IDM_SETTINGS, 4002},
        {IDM_HELP, 4004},
        {IDM_HELPINDEX, 4004},
        {IDM_GENERALHELP, 4004},
        {IDM_USINGHELP, 4004},
        {IDM_KEYSHELP, 4004},
        {IDM_PRODUCTINFO, 4004},
        {IDM_PASTESOURCE, 4005},
        {IDM_COPYRESULT, 4006},
        {IDM_FONTS, 4007},
        {IDM_COLORS, 4008},
        {IDM_RESTOREDEFAULTS, 4009}}},
      {kSettingsSubtable,
       {{IDC_SOUND, 3001},
        {IDC_SELECTALL, 3002},
        {IDC_AUTOMINIMIZE, 3003},
        {IDC_CLIPBOARDBUTTONS, 3004},
        {IDC_DYNAMICINFOLINE, 3005},
        {IDC_MAXCHARS, 3006},
        {IDC_BUFFERELEMENTS, 3007},
        {IDC_DECIMALPOINTS, 3008},
        {IDC_PRIORITYLEVEL, 3009}}},
  };
}
