#pragma once
// The maintenance code of a position: "D-" or "E-", the main group's letter,
// the sub-group as two digits, "-", the item as three digits ("E-K04-007").

#include "model/VesselDatabase.h"

#include <string>
#include <vector>

namespace kbz {

std::string MakeMCode(bool deck, int mainGroup, int subGroup, int item);

// The letter of a main group position: 'A' for 1 ... 'Z' for 26.
char MainGroupLetter(int mainGroup);

// Rewrites MCode for every item of a scope from its current position. The
// group forms serve whatever holds the groups (the database, the edit
// screen's copy), so the numbering is written once.
void RegenerateCodes(std::vector<MainGroup> &mainGroups);              // every main group, numbered from 1
void RegenerateCodes(MainGroup &mg, int mainGroup);                    // main group mg at position mainGroup
void RegenerateCodes(SubGroup &sg, int mainGroup, int subGroup);       // sub-group sg at its position
void RegenerateCodes(VesselDatabase &db);                              // the whole database
void RegenerateCodes(VesselDatabase &db, int mainGroup);               // one main group
void RegenerateCodes(VesselDatabase &db, int mainGroup, int subGroup); // one sub-group

} // namespace kbz
