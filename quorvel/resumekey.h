// The copy's resume key. The first copy's is the one in the settings record; a later copy that chose
// a key of its own keeps it under its instance number, beside the record, so that copies started
// together never ask for the same key. A key the display or another copy will not let this copy have
// is said once in the information line: no box stops the start, and the copy runs on without a key.
#pragma once

#include <pm/pm.h>

#include "settings.h"

// For a later copy (instanceNumber > 1): the key it chose when it last ran, into settings.resumeKey.
void LoadOwnResumeKey(HAB hab);
// The key of settings.resumeKey installed for the frame without a box; a refusal is noted in the
// information line until the expression next changes.
void InstallResumeKeyQuietly(HWND frame);
// For a later copy, about to store `record`: its own key goes to its own profile entry (when it has
// one), and `record` keeps the key stored there for the first copy.
void StoreOwnResumeKey(PCSZ appName, SETTINGS& record);
