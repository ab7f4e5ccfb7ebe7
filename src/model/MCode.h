#pragma once
// The maintenance code of a position: "D-" or "E-", the main group's letter,
// the sub-group as two digits, "-", the item as three digits ("E-K04-007").

#include "model/VesselDatabase.h"

#include <string>

namespace kbz {

std::string MakeMCode(bool deck, int mainGroup, int subGroup, int item);

// The letter of a main group position: 'A' for 1 ... 'Z' for 26.
char MainGroupLetter(int mainGroup);

// Rewrites MCode for every item of a scope from its current position.
void RegenerateCodes(VesselDatabase &db);                              // the whole database
void RegenerateCodes(VesselDatabase &db, int mainGroup);               // one main group
void RegenerateCodes(VesselDatabase &db, int mainGroup, int subGroup); // one sub-group

} // namespace kbz
