#pragma once
// What the loader lets through but no copy of the program ever writes: the
// values inside each record. The loader takes any bytes a field may
// hold, as the program always has, so a file with a damaged stretch still
// opens; this check says which records hold values the program could not
// have written there, before they are shown, exported or saved again.

#include "model/VesselDatabase.h"

#include <cstddef>
#include <string>
#include <vector>

namespace kbz {

struct RecordFault {
    std::size_t record = 0; // counting from 1, as the file's layout numbers it
    int mainGroup = 0;      // the position, each counting from 1; 0 where the
    int subGroup = 0;       // record is not of that level (a group's name,
    int item = 0;           // the project name)
    std::string field;      // the record field's name: "MCode", "DeckDept", "Name", ...
    std::string problem;    // what it holds and what it should, ASCII only
};

// Every faulty field, in record order. Every text (the project name, the
// password, the group names, an item's SurveyCode, Description and Remarks)
// holds no control character that no copy of the program lets the user
// type: NUL, tab, CR and LF may stand in one. An item's MCode
// is blank (a position the counts promised but the model lacked is written
// so) or the code of its own position, with either department's prefix: a
// change of department may reach the prefix only at the next regeneration.
// Surveyable and DeckDept are -1 or 0; StatusFlag is a status code the
// rules give (0, 1, 2, 3, 4 or 6); both dates are numbers within the years
// 100 to 9999.
std::vector<RecordFault> CheckRecords(const VesselDatabase &db);

// "record 9 (main group 1, sub-group 1, item 1), StatusFlag: holds 9; ...",
// "record 7 (main group 1, sub-group 1), Name: ...", "record 1, ProjectName: ..."
std::string RecordFaultText(const RecordFault &fault);

} // namespace kbz
