#pragma once

#include "io/files.h"
#include "model/run_settings.h"

namespace pixtrace {

// The script's opening lines (seven, or eight for layers above 99).
void WritePreamble(ScriptFile& out, const RunSettings& settings, const UnitNames& units);
// The script's two closing lines.
void WriteClosing(ScriptFile& out);

}  // namespace pixtrace
