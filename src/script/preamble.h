#pragma once

#include <cstdint>

#include "io/files.h"
#include "model/run_settings.h"

namespace pixtrace {

// The script's opening lines (seven, or eight for layers above 99).
void WritePreamble(ScriptFile& out, const RunSettings& settings, const UnitNames& units);
// The lines that make `layer` the one drawn on, with its fill, as the
// preamble writes them: the layer's definition above 99, CHANGE LAYER and
// SET FILL_LAYER.
void WriteLayerLines(ScriptFile& out, int32_t layer);
// The script's two closing lines.
void WriteClosing(ScriptFile& out);

}  // namespace pixtrace
