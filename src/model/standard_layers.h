#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace pixtrace {

// The layout editor's standard layers of a board by name: Top 1, the inner
// copper layers Route2..Route15, Bottom 16, tPlace 21, tStop 29, and so on.

// The standard name of `layer`, empty for a layer without one (the user's
// own, 100 and up, among them).
std::string StandardLayerName(int layer);

// The layer that a standard name stands for, in any case; 0 for none.
int FindStandardLayer(std::string_view name);

// Whether the layer belongs to the bottom side (Bottom, bPlace, bStop, ...):
// artwork there is seen from below.
bool IsBottomLayer(int layer);

// The stop-mask layer of the same side as a silkscreen layer (tStop for
// tPlace, bStop for bPlace); 0 for any other layer.
int StopLayerOfSilk(int layer);

}  // namespace pixtrace
