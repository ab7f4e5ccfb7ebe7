#pragma once
// The running hours (model/VesselHours.h) as the run file holds them
// (store/RunFile.h): lines of text, one a counter, a reading, a meter
// replacement or an item, and back.

#include "model/VesselHours.h"

#include <optional>
#include <string>
#include <string_view>

namespace kbz {

// The whole of the hours as text, and back (for the run file): nothing when
// the text is not whole or holds what no run could have made.
std::string EncodeHours(const VesselHours &hours);
std::optional<VesselHours> DecodeHours(std::string_view text);

} // namespace kbz
