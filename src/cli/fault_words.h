#pragma once

#include <string>

#include "base/error_number.h"
#include "base/fault.h"
#include "model/bitmap_geometry.h"

namespace pixtrace {

// Whether the fault is the script's (its name leads the message), not the
// picture's.
bool IsScriptFault(const Fault& fault);

// The reason of a failed conversion in plain English, for the line
// "pixtrace: FILE: reason": from the fault's facts where the place that
// raised it knew them, else from the error number; the system's own words
// (strerror) for a file. Never the dialog's texts or a number of its table.
// `geometry` is the header scan's, for the names it gives.
std::string FaultWords(ErrorNumber number, const Fault& fault, const BitmapGeometry& geometry);

}  // namespace pixtrace
