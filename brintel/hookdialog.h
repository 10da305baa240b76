// The resume-key selection dialog's template and the ids that its procedure and the template share.
#pragma once

#include <pm/pmres.h>

namespace brintel {

constexpr ULONG IDD_GETHOOK = 1000;
// The buttons' ids are the dialog's results.
constexpr ULONG DID_ASBEFORE = 0;
constexpr ULONG DID_INSTALL = 1;
constexpr ULONG DID_UNINSTALL = 2;
// The line that names the key the dialog holds.
constexpr ULONG DID_KEYNAME = 3;

ResDialog GetHookDialog();

}  // namespace brintel
