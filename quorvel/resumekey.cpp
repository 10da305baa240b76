// The copy's resume key: its own profile entry for a later copy, and the quiet installation at start.
#include "resumekey.h"

#include <string>

#include "globals.h"
#include "interaction.h"
#include "quorvel.h"
#include "settings.h"

namespace {

std::string OwnKeyName() {
  return "ResumeKey " + std::to_string(instanceNumber);
}

// The key of the record stored in the profile, or none.
HOOKKEY StoredRecordKey(PCSZ appName) {
  SETTINGS stored{};
  return ReadProfileRecord(appName, kSettingsKey, &stored, sizeof stored) ? stored.resumeKey : HOOKKEY{0, 0};
}

PCSZ RefusalNote(ULONG refusal) {
  switch (refusal) {
    case HOOK_TAKEN: return "Resume key: used by another copy !";
    case HOOK_HELDELSEWHERE: return "Resume key: used by another program !";
    case HOOK_FULL: return "Resume key: no room for another !";
    default: return nullptr;
  }
}

}  // namespace

void LoadOwnResumeKey(HAB hab) {
  if (instanceNumber <= 1) return;
  std::string appName = LoadProgramString(hab, IDS_APPNAME);
  HOOKKEY own{};
  if (!ReadProfileRecord(appName.c_str(), OwnKeyName().c_str(), &own, sizeof own)) return;
  settings.resumeKey = own;
  fOwnResumeKey = TRUE;
}

void InstallResumeKeyQuietly(HWND frame) {
  if (PCSZ note = RefusalNote(TryInstallHook(frame, &settings.resumeKey))) ShowUntilExpressionChanges(note);
}

void StoreOwnResumeKey(PCSZ appName, SETTINGS& record) {
  if (instanceNumber <= 1) return;
  record.resumeKey = StoredRecordKey(appName);
  if (!fOwnResumeKey) return;
  HOOKKEY own = settings.resumeKey;
  PrfWriteProfileData(HINI_USERPROFILE, appName, OwnKeyName().c_str(), &own, sizeof own);
}
