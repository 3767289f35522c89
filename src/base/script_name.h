#pragma once

namespace pixtrace {

// The dialog's script, in the current folder; the dialog's texts name it too.
inline constexpr char kDialogScriptName[] = "BMP.SCR";

}  // namespace pixtrace
