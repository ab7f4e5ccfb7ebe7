#pragma once
// Ready-made vessels: the empty database a new vessel starts from, and a demo
// vessel to try the program on.

#include "model/VesselDatabase.h"

#include <string_view>

namespace kbz {

// One main group "Main group" holding one sub-group "Sub group" without items:
// the smallest database the loader accepts. Name and password are file bytes
// (Windows-1252) and are cut at their widths like every stored text; an empty
// password is stored as ten spaces, which an empty log-in entry matches.
VesselDatabase MakeEmptyVessel(std::string_view projectName, std::string_view password);

// The password of the demo vessel.
constexpr std::string_view kDemoPassword = "demo";

// A merchant ship with a few hundred items of real shipboard equipment in both
// departments. Every date is set relative to `today` (its time of day is
// ignored), so that at `today` the tree shows every status: OK, maintenance
// overdue, survey overdue, both, postponed, and postponed with the survey
// overdue. The same `today` always gives the same database.
VesselDatabase MakeDemoVessel(Date today);

} // namespace kbz
