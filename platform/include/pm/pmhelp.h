// Help manager messages that programs send to a help instance or answer for it.
#pragma once

#include <pm/pmdef.h>

#define HM_DISPLAY_HELP 0x0222       // mp1, mp2 0: the help manager's own help on using help
#define HM_SET_ACTIVE_WINDOW 0x0224  // mp1 = mp2 = the window whose help entries answer requests
#define HM_HELP_INDEX 0x022A         // shows the help index
#define HM_KEYS_HELP 0x022C          // asks the active window for its keys panel and shows it
#define HM_QUERY_KEYS_HELP 0x0230    // to the active window: answer the keys-help panel id
