// Umbrella header: everything a PM program or library calls on.
#pragma once

#include <pm/pmdef.h>
#include <pm/pmwin.h>
#include <pm/pmgpi.h>
#include <pm/pmhelp.h>
#include <pm/doscalls.h>
#include <pm/pmshapi.h>
#include <pm/pmwp.h>
#include <pm/pmclip.h>
#include <pm/pmmenu.h>
#include <pm/pmframe.h>
#include <pm/pmentry.h>
#include <pm/pmdlg.h>
#include <pm/pmspin.h>
#include <pm/pmslider.h>
#include <pm/pmnotebook.h>
#include <pm/pmscroll.h>
#include <pm/pmlist.h>
#include <pm/pmhook.h>
#include <pm/pmaccess.h>
