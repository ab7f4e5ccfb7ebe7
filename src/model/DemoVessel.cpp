/*
 * Builds vessel databases: an empty one with a single main group and sub group, and a demo vessel
 * generated from a fixed equipment catalogue whose maintenance and survey dates are set relative
 * to a given today. Each item's state, dates and remarks come from hashing its running position in
 * the tree with a per-decision salt, so every run with the same today gives the same vessel. The
 * running-hours part works on a built vessel: SetDemoHourItems switches the listed items to hours
 * only, and AddDemoHours adds counters, interval changes and daily readings to a history, fills in
 * counter hours on the history's jobs for those items, then sorts the history by entry time.
 * AddDemoHours finds items by their MCode, which MakeDemoVessel sets only at the end by
 * regenerating the codes. Its interval-change entries compare the former months with the item's
 * current interval, so they describe a change only once SetDemoHourItems has run on the same
 * database.
 */
#include "model/DemoVessel.h"

#include "model/Cp1252.h"
#include "model/HourLimits.h"
#include "model/HoursChanges.h"
#include "model/MCode.h"
#include "model/StatusRules.h"
#include "model/VesselHours.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kbz {

// The group and item counts are set by hand next to the vectors they describe, and they must agree
// with them.
VesselDatabase MakeEmptyVessel(std::string_view projectName, std::string_view password)
{
    SubGroup sg;
    sg.Name = "Sub group";
    sg.ItemCount = 0;

    MainGroup mg;
    mg.Name = "Main group";
    mg.SubGroups.push_back(sg);
    mg.SubGroupCount = 1;

    VesselDatabase db;
    db.ProjectName = projectName;
    db.Password = password;
    db.MainGroups.push_back(mg);
    db.MainGroupCount = 1;
    db.TotalItems = 0;
    return db;
}

namespace {

// One line of the equipment list. A '#' in the text is replaced by the copy's
// number ("FUEL INJECTOR NO. #" six times gives NO. 1 to NO. 6).
struct ItemSpec {
    // May contain one '#', which is replaced by the copy number; only the first '#' is replaced.
    const char *text;
    // Number of items made from this line, numbered 1 to copies; a text without '#' and copies 1
    // gives one item with the text unchanged.
    int copies;
    // Stored as an 8-bit value, and used as m in the date helpers below, which need m of at least
    // 1.
    int maint;  // maintenance interval, months
    // A positive value also gives the item a survey code and uses up the next survey number of its
    // sub group.
    int survey; // survey interval, months; 0 = not subject to survey
    // Overrides the sub group's department for this item only: the ballast tanks under the
    // engine-side bilge sub group are deck items.
    char dept;  // 'D' or 'E'; 0 = the sub-group's department
};

// One sub group of the catalogue; its survey numbering starts again at 1.
struct SubSpec {
    const char *name;
    char dept;
    // Survey codes are this prefix followed by a three-digit count of the sub group's surveyable
    // items, so the six cylinder covers become MEV001 to MEV006.
    const char *surveyPrefix; // three letters, the start of the survey codes
    // May be empty, as for the provision crane, which then gives a sub group with no items.
    std::vector<ItemSpec> items;
};

struct MainSpec {
    const char *name;
    std::vector<SubSpec> subs;
};

// Built once on first use as a function-local static. The order of main groups, sub groups and
// lines fixes each item's position number, so reordering or inserting a line changes the state of
// every later item.
const std::vector<MainSpec> &Catalogue()
{
    static const std::vector<MainSpec> list = {
        {"MAIN ENGINE",
         {
             {"CYLINDER COVERS AND VALVES",
              'E',
              "MEV",
              {{"CYLINDER COVER NO. #", 6, 24, 60, 0},
               {"EXHAUST VALVE NO. # - OVERHAUL", 6, 12, 0, 0},
               {"FUEL INJECTOR NO. #", 6, 6, 0, 0},
               {"STARTING AIR VALVE NO. #", 6, 12, 0, 0}}},
             {"PISTONS AND CYLINDER LINERS",
              'E',
              "MEP",
              {{"PISTON NO. # - OVERHAUL", 6, 24, 60, 0},
               {"CYLINDER LINER NO. # - CALIBRATION", 6, 24, 60, 0},
               {"Piston rings / scavenge port inspection", 1, 3, 0, 0}}},
             {"CRANKSHAFT AND BEARINGS",
              'E',
              "MEB",
              {{"MAIN BEARING NO. #", 7, 36, 60, 0},
               {"CRANKPIN BEARING NO. #", 6, 36, 60, 0},
               {"CROSSHEAD BEARING NO. #", 6, 36, 0, 0},
               {"CRANKSHAFT DEFLECTION READINGS", 1, 3, 12, 0},
               {"THRUST BEARING", 1, 60, 60, 0}}},
             {"TURBOCHARGER AND SCAVENGE AIR",
              'E',
              "MET",
              {{"TURBOCHARGER - OVERHAUL", 1, 24, 30, 0},
               {"TURBOCHARGER AIR FILTER - CLEANING", 1, 1, 0, 0},
               {"SCAVENGE AIR COOLER - CLEANING", 1, 12, 0, 0},
               {"AUXILIARY BLOWER NO. #", 2, 12, 0, 0}}},
             {"GOVERNOR AND SAFETY DEVICES",
              'E',
              "MES",
              {{"GOVERNOR - INSPECTION", 1, 12, 0, 0},
               {"OVERSPEED TRIP - FUNCTION TEST", 1, 3, 12, 0},
               {"OIL MIST DETECTOR", 1, 6, 12, 0},
               {"Local control stand - function test", 1, 6, 0, 0},
               {"CRANKCASE RELIEF VALVES", 1, 12, 30, 0}}},
         }},
        {"AUXILIARY ENGINES AND GENERATORS",
         {
             {"DIESEL GENERATOR NO. 1",
              'E',
              "DGA",
              {{"CYLINDER HEADS - OVERHAUL", 1, 24, 60, 0},
               {"FUEL INJECTION PUMPS", 1, 12, 0, 0},
               {"FUEL INJECTORS", 1, 6, 0, 0},
               {"TURBOCHARGER", 1, 24, 0, 0},
               {"LUB OIL FILTER", 1, 3, 0, 0},
               {"COOLING WATER PUMP", 1, 12, 0, 0},
               {"ALTERNATOR - INSULATION TEST", 1, 12, 30, 0},
               {"MAIN BEARINGS - INSPECTION", 1, 36, 60, 0}}},
             {"DIESEL GENERATOR NO. 2",
              'E',
              "DGB",
              {{"CYLINDER HEADS - OVERHAUL", 1, 24, 60, 0},
               {"FUEL INJECTION PUMPS", 1, 12, 0, 0},
               {"FUEL INJECTORS", 1, 6, 0, 0},
               {"TURBOCHARGER", 1, 24, 0, 0},
               {"LUB OIL FILTER", 1, 3, 0, 0},
               {"COOLING WATER PUMP", 1, 12, 0, 0},
               {"ALTERNATOR - INSULATION TEST", 1, 12, 30, 0},
               {"MAIN BEARINGS - INSPECTION", 1, 36, 60, 0}}},
             {"DIESEL GENERATOR NO. 3",
              'E',
              "DGC",
              {{"CYLINDER HEADS - OVERHAUL", 1, 24, 60, 0},
               {"FUEL INJECTION PUMPS", 1, 12, 0, 0},
               {"FUEL INJECTORS", 1, 6, 0, 0},
               {"TURBOCHARGER", 1, 24, 0, 0},
               {"LUB OIL FILTER", 1, 3, 0, 0},
               {"COOLING WATER PUMP", 1, 12, 0, 0},
               {"ALTERNATOR - INSULATION TEST", 1, 12, 30, 0},
               {"MAIN BEARINGS - INSPECTION", 1, 36, 60, 0}}},
             {"EMERGENCY GENERATOR",
              'E',
              "EMG",
              {{"EMERGENCY GENERATOR ENGINE - TEST RUN", 1, 1, 0, 0},
               {"Emergency generator - load test", 1, 12, 12, 0},
               {"STARTING BATTERIES", 1, 1, 0, 0},
               {"HYDRAULIC STARTER - ACCUMULATOR", 1, 6, 0, 0},
               {"EMERGENCY GENERATOR FUEL TANK", 1, 24, 0, 0}}},
         }},
        {"BOILERS AND STEAM",
         {
             {"AUXILIARY BOILER",
              'E',
              "BOI",
              {{"BOILER - INTERNAL INSPECTION", 1, 12, 30, 0},
               {"BURNER UNIT - OVERHAUL", 1, 6, 0, 0},
               {"SAFETY VALVES - TEST", 1, 12, 12, 0},
               {"WATER LEVEL GAUGES", 1, 3, 0, 0},
               {"FEED WATER PUMP NO. #", 2, 12, 0, 0},
               {"FLAME SCANNER / SAFETY CUT-OUTS", 1, 3, 12, 0}}},
             {"EXHAUST GAS ECONOMISER",
              'E',
              "EGE",
              {{"ECONOMISER TUBES - INSPECTION", 1, 12, 30, 0},
               {"SOOT BLOWERS", 1, 6, 0, 0},
               {"CIRCULATION PUMP NO. #", 2, 12, 0, 0}}},
             {"STEAM AND CONDENSATE",
              'E',
              "STM",
              {{"STEAM TRAPS", 1, 6, 0, 0},
               {"CASCADE / HOTWELL TANK", 1, 12, 0, 0},
               {"Atmospheric condenser", 1, 12, 0, 0},
               {"STEAM REDUCING VALVE", 1, 24, 0, 0}}},
         }},
        {"PUMPS AND PIPING",
         {
             {"SEA WATER SYSTEM",
              'E',
              "SWS",
              {{"MAIN SEA WATER PUMP NO. #", 2, 12, 0, 0},
               {"SEA CHEST - HIGH", 1, 24, 60, 0},
               {"SEA CHEST - LOW", 1, 24, 60, 0},
               {"SEA WATER STRAINERS", 1, 1, 0, 0},
               {"OVERBOARD VALVES", 1, 30, 30, 0}}},
             {"FRESH WATER AND LUB OIL",
              'E',
              "FWL",
              {{"HT COOLING WATER PUMP NO. #", 2, 12, 0, 0},
               {"LT COOLING WATER PUMP NO. #", 2, 12, 0, 0},
               {"MAIN LUB OIL PUMP NO. #", 2, 12, 0, 0},
               {"LUB OIL PURIFIER", 1, 3, 0, 0},
               {"LUB OIL COOLER", 1, 24, 0, 0},
               {"Camshaft lub oil pump", 1, 12, 0, 0}}},
             {"FUEL OIL SYSTEM",
              'E',
              "FOS",
              {{"FUEL OIL PURIFIER NO. #", 2, 3, 0, 0},
               {"FUEL OIL TRANSFER PUMP", 1, 12, 0, 0},
               {"FUEL OIL SUPPLY PUMP NO. #", 2, 12, 0, 0},
               {"FUEL OIL BOOSTER PUMP NO. #", 2, 12, 0, 0},
               {"QUICK-CLOSING VALVES - TEST", 1, 3, 12, 0},
               {"FUEL OIL AUTO FILTER", 1, 6, 0, 0}}},
             {"BILGE AND BALLAST",
              'E',
              "BNB",
              {{"BILGE PUMP", 1, 12, 0, 0},
               {"BALLAST PUMP NO. #", 2, 12, 0, 0},
               {"OILY WATER SEPARATOR", 1, 6, 12, 0},
               {"15 PPM BILGE ALARM - CALIBRATION", 1, 12, 12, 0},
               {"BILGE WELL HIGH LEVEL ALARMS", 1, 3, 0, 0},
               {"BALLAST WATER TREATMENT UNIT", 1, 6, 24, 0},
               {"BALLAST TANK NO. # - INTERNAL INSPECTION", 4, 30, 30, 'D'}}},
             {"COMPRESSED AIR",
              'E',
              "CAS",
              {{"MAIN AIR COMPRESSOR NO. #", 2, 6, 0, 0},
               {"SERVICE AIR COMPRESSOR", 1, 6, 0, 0},
               {"STARTING AIR RECEIVER NO. #", 2, 12, 30, 0},
               {"CONTROL AIR DRYER", 1, 6, 0, 0}}},
         }},
        {"DECK MACHINERY",
         {
             {"WINDLASS AND ANCHORS",
              'D',
              "ANC",
              {{"WINDLASS - PORT", 1, 6, 0, 0},
               {"WINDLASS - STBD", 1, 6, 0, 0},
               {"ANCHOR AND CHAIN CABLE - PORT", 1, 12, 60, 0},
               {"ANCHOR AND CHAIN CABLE - STBD", 1, 12, 60, 0},
               {"CHAIN STOPPERS", 1, 6, 0, 0},
               {"Hawse pipes and spurling pipes", 1, 12, 0, 0}}},
             {"MOORING EQUIPMENT",
              'D',
              "MOR",
              {{"MOORING WINCH NO. #", 4, 6, 0, 0},
               {"MOORING ROPES - INSPECTION", 1, 3, 0, 0},
               {"BOLLARDS AND FAIRLEADS", 1, 12, 0, 0},
               {"Capstan - aft", 1, 6, 0, 0}}},
             {"STEERING GEAR",
              'E',
              "STG",
              {{"STEERING GEAR HYDRAULIC PUMP NO. #", 2, 6, 0, 0},
               {"RUDDER CARRIER BEARING", 1, 12, 60, 0},
               {"STEERING GEAR - EMERGENCY DRILL", 1, 3, 12, 'D'},
               {"RUDDER ANGLE INDICATORS", 1, 12, 0, 'D'}}},
             {"GANGWAY AND ACCOMMODATION LADDER",
              'D',
              "GWY",
              {{"ACCOMMODATION LADDER - PORT", 1, 6, 12, 0},
               {"ACCOMMODATION LADDER - STBD", 1, 6, 12, 0},
               {"PILOT LADDER", 1, 3, 0, 0},
               {"Shore gangway and safety net", 1, 6, 0, 0}}},
         }},
        {"CARGO GEAR",
         {
             {"DECK CRANES",
              'D',
              "CRN",
              {{"DECK CRANE NO. # - WIRE ROPES", 4, 6, 12, 0},
               {"DECK CRANE NO. # - SLEWING BEARING", 4, 12, 60, 0},
               {"DECK CRANE NO. # - HYDRAULIC SYSTEM", 4, 6, 0, 0},
               {"DECK CRANE NO. # - LIMIT SWITCHES", 4, 3, 0, 0}}},
             {"HATCH COVERS",
              'D',
              "HCV",
              {{"HATCH COVER NO. # - RUBBER PACKING", 5, 12, 12, 0},
               {"HATCH COVER HYDRAULIC POWER PACK", 1, 6, 0, 0},
               {"Hatch cover cleats and wedges", 1, 6, 0, 0}}},
             {"CARGO HOLDS",
              'D',
              "CHD",
              {{"CARGO HOLD NO. # - BILGE SUCTIONS", 5, 6, 0, 0},
               {"CARGO HOLD NO. # - STRUCTURAL INSPECTION", 5, 12, 30, 0},
               {"HOLD VENTILATION FANS", 1, 6, 0, 0}}},
             {"PROVISION CRANE", 'D', "PRC", {}},
         }},
        {"LIFE-SAVING APPLIANCES",
         {
             {"LIFEBOATS",
              'D',
              "LSB",
              {{"LIFEBOAT - HULL AND FITTINGS", 1, 3, 12, 0},
               {"LIFEBOAT ENGINE - TEST RUN", 1, 1, 0, 'E'},
               {"LIFEBOAT DAVIT AND WINCH", 1, 12, 60, 0},
               {"LIFEBOAT FALLS - RENEWAL", 1, 60, 60, 0},
               {"ON-LOAD RELEASE GEAR", 1, 12, 12, 0},
               {"Lifeboat provisions and water", 1, 12, 0, 0}}},
             {"LIFERAFTS",
              'D',
              "LSR",
              {{"LIFERAFT NO. # - SERVICE", 4, 12, 12, 0},
               {"HYDROSTATIC RELEASE UNITS", 1, 24, 0, 0},
               {"Liferaft embarkation ladders", 1, 6, 0, 0}}},
             {"RESCUE BOAT",
              'D',
              "LSC",
              {{"RESCUE BOAT - HULL AND EQUIPMENT", 1, 3, 12, 0},
               {"RESCUE BOAT OUTBOARD ENGINE", 1, 1, 0, 'E'},
               {"RESCUE BOAT DAVIT", 1, 12, 60, 0}}},
             {"PERSONAL LIFE-SAVING APPLIANCES",
              'D',
              "LSP",
              {{"LIFEBUOYS WITH LIGHTS AND SMOKE SIGNALS", 1, 3, 0, 0},
               {"LIFEJACKETS", 1, 12, 0, 0},
               {"IMMERSION SUITS", 1, 12, 24, 0},
               {"EEBD SETS", 1, 12, 0, 0},
               {"Pyrotechnics - expiry check", 1, 3, 0, 0},
               {"LINE-THROWING APPARATUS", 1, 12, 0, 0}}},
         }},
        {"FIRE-FIGHTING",
         {
             {"FIXED SYSTEMS",
              'E',
              "FFF",
              {{"CO2 SYSTEM - CYLINDER WEIGHING", 1, 24, 24, 0},
               {"CO2 RELEASE ALARMS", 1, 3, 0, 0},
               {"ENGINE ROOM LOCAL FOG SYSTEM", 1, 3, 12, 0},
               {"FIRE PUMP NO. #", 2, 6, 0, 0},
               {"Emergency fire pump", 1, 1, 12, 0},
               {"FIRE MAIN ISOLATING VALVES", 1, 12, 0, 'D'}}},
             {"PORTABLE EQUIPMENT",
              'D',
              "FFP",
              {{"PORTABLE EXTINGUISHERS - ACCOMMODATION", 1, 12, 12, 0},
               {"PORTABLE EXTINGUISHERS - ENGINE ROOM", 1, 12, 12, 'E'},
               {"FIRE HOSES AND NOZZLES", 1, 3, 0, 0},
               {"FIREMAN'S OUTFIT NO. #", 2, 6, 0, 0},
               {"BREATHING APPARATUS CYLINDERS", 1, 12, 60, 0},
               {"INTERNATIONAL SHORE CONNECTION", 1, 12, 0, 0}}},
             {"DETECTION AND ALARMS",
              'D',
              "FFD",
              {{"FIRE DETECTION PANEL", 1, 3, 12, 0},
               {"SMOKE DETECTORS - ACCOMMODATION", 1, 12, 0, 0},
               {"SMOKE DETECTORS - ENGINE ROOM", 1, 12, 0, 'E'},
               {"FIRE DAMPERS", 1, 3, 0, 0},
               {"Fire doors - self-closing check", 1, 1, 0, 0}}},
         }},
        {"NAVIGATION AND COMMUNICATION",
         {
             {"NAVIGATION EQUIPMENT",
              'D',
              "NAV",
              {{"X-BAND RADAR", 1, 6, 0, 0},
               {"S-BAND RADAR", 1, 6, 0, 0},
               {"GYRO COMPASS", 1, 12, 0, 0},
               {"MAGNETIC COMPASS - DEVIATION CARD", 1, 12, 12, 0},
               {"AUTOPILOT", 1, 12, 0, 0},
               {"ECDIS NO. #", 2, 6, 0, 0},
               {"ECHO SOUNDER", 1, 12, 0, 0},
               {"SPEED LOG", 1, 12, 0, 0},
               {"GPS RECEIVER NO. #", 2, 12, 0, 0},
               {"AIS TRANSPONDER", 1, 12, 12, 0},
               {"VOYAGE DATA RECORDER", 1, 12, 12, 0},
               {"Bridge watch alarm (BNWAS)", 1, 6, 0, 0}}},
             {"RADIO AND GMDSS",
              'D',
              "GMD",
              {{"MF/HF DSC RADIO", 1, 12, 12, 0},
               {"VHF DSC NO. #", 2, 12, 0, 0},
               {"INMARSAT-C TERMINAL", 1, 12, 12, 0},
               {"EPIRB - BATTERY AND HRU", 1, 12, 12, 0},
               {"SART NO. #", 2, 12, 0, 0},
               {"Portable GMDSS VHF no. #", 3, 12, 0, 0},
               {"NAVTEX RECEIVER", 1, 12, 0, 0},
               {"GMDSS BATTERIES", 1, 1, 0, 0}}},
             {"LIGHTS AND SIGNALS",
              'D',
              "LGT",
              {{"NAVIGATION LIGHTS", 1, 3, 0, 0},
               {"Daylight signalling lamp", 1, 6, 0, 0},
               {"SHIP'S WHISTLE", 1, 6, 0, 0},
               {"ANCHOR AND NOT-UNDER-COMMAND LIGHTS", 1, 6, 0, 0}}},
         }},
        {"ELECTRICAL",
         {
             {"MAIN SWITCHBOARD",
              'E',
              "MSB",
              {{"MAIN SWITCHBOARD - CLEANING AND TIGHTENING", 1, 12, 30, 0},
               {"GENERATOR CIRCUIT BREAKER NO. #", 3, 12, 0, 0},
               {"INSULATION MONITORING", 1, 1, 0, 0},
               {"PREFERENTIAL TRIP - TEST", 1, 6, 12, 0},
               {"Synchroscope and protection relays", 1, 12, 0, 0}}},
             {"EMERGENCY POWER",
              'E',
              "EPW",
              {{"EMERGENCY SWITCHBOARD", 1, 12, 30, 0},
               {"EMERGENCY BATTERIES - CAPACITY TEST", 1, 3, 12, 0},
               {"UPS FOR BRIDGE EQUIPMENT", 1, 12, 0, 'D'},
               {"Emergency lighting", 1, 3, 0, 0}}},
             {"MOTORS AND STARTERS",
              'E',
              "MOT",
              {{"ENGINE ROOM MOTORS - MEGGER TEST", 1, 12, 0, 0},
               {"STARTER PANELS", 1, 12, 0, 0},
               {"SHORE CONNECTION BOX", 1, 24, 0, 0},
               {"DECK MOTORS - MEGGER TEST", 1, 12, 0, 'D'}}},
         }},
        {"ACCOMMODATION AND HVAC",
         {
             {"AIR CONDITIONING",
              'E',
              "HVC",
              {{"AC COMPRESSOR NO. #", 2, 6, 0, 0},
               {"AIR HANDLING UNIT - FILTERS", 1, 1, 0, 0},
               {"ACCOMMODATION SUPPLY AND EXHAUST FANS", 1, 6, 0, 0}}},
             {"PROVISION REFRIGERATION",
              'E',
              "REF",
              {{"REFRIGERATION COMPRESSOR NO. #", 2, 6, 0, 0},
               {"Cold room evaporators", 1, 3, 0, 0},
               {"COLD ROOM ALARM - PERSON TRAPPED", 1, 3, 0, 'D'}}},
             {"GALLEY AND LAUNDRY",
              'D',
              "GAL",
              {{"Galley range", 1, 6, 0, 0},
               {"GALLEY EXHAUST HOOD AND DUCT", 1, 3, 12, 0},
               {"DISHWASHER", 1, 6, 0, 0},
               {"Washing machines and dryers", 1, 6, 0, 0}}},
             {"SANITARY SYSTEMS",
              'E',
              "SAN",
              {{"SEWAGE TREATMENT PLANT", 1, 6, 30, 0},
               {"FRESH WATER GENERATOR", 1, 6, 0, 0},
               {"HYDROPHORE UNIT", 1, 12, 0, 0},
               {"CALORIFIER", 1, 12, 30, 0},
               {"Potable water - sterilisation", 1, 6, 0, 0}}},
         }},
    };
    return list;
}

// A fixed scrambling of a position number, so that the statuses spread over
// the tree without any randomness that would differ between runs.
std::uint32_t Mix(std::uint32_t x)
{
    // Unsigned arithmetic, so the multiplications wrap modulo 2 to the 32 and the result depends
    // only on x.
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

int Pick(std::uint32_t n, std::uint32_t salt, int range)
{
    // Gives a value from 0 to range - 1, and range must be positive. Different salts give
    // independent choices for the same item, e.g. Pick(n, 11, 100) decides the state and Pick(n,
    // 43, 6) the postponement for item n.
    return static_cast<int>(Mix(n * 2654435761U + salt) % static_cast<std::uint32_t>(range));
}

// Eight remarks, picked by Pick(n, 73, 8); the range there must match the number of entries.
const char *const kRemarks[] = {
    "SPARES ON BOARD",
    "Checked by C/E - in order",
    "NEW GASKETS FITTED",
    "CLASS RECOMMENDATION CLOSED",
    "MAKER'S SERVICE ENGINEER ATTENDED",
    "Minor leak repaired",
    "RENEWED AT LAST DRY-DOCK",
    "SPARES ORDERED - REQ. 114",
};

// Four remarks, picked by Pick(n, 67, 4) for every postponed item.
const char *const kPostponeRemarks[] = {
    "POSTPONED - AWAITING SPARES",
    "Postponed until next port",
    "POSTPONED - VESSEL ON PASSAGE",
    "POSTPONED TO DRY-DOCK, AGREED WITH OFFICE",
};

// How the maintenance of one item stands at `today`.
enum class MaintState { Ok, DueSoon, Overdue, Postponed, PostponedNotDue };

// Splits p from 0 to 99 into shares: 0 to 62 Ok, 63 to 72 DueSoon, 73 to 88 Overdue, 89 to 97
// Postponed, and 98 to 99 PostponedNotDue.
MaintState MaintStateOf(std::uint32_t n)
{
    const int p = Pick(n, 11, 100);
    if (p < 63)
        return MaintState::Ok;
    if (p < 73)
        return MaintState::DueSoon;
    if (p < 89)
        return MaintState::Overdue;
    if (p < 98)
        return MaintState::Postponed;
    return MaintState::PostponedNotDue;
}

// A last date whose interval ends, minus the one day of the rules, a few days
// to a month after today. The window stays inside the interval so that the
// last date never lies after today.
Date LastDateDueSoon(Date today, int months, std::uint32_t n)
{
    // The target lies 6 to 5 + min(30, 28m - 8) days ahead and is then moved back m months. For m
    // = 1 that is 6 to 25 days ahead. For m = 12 it is 6 to 35. Its latest point, 28m - 3 days
    // ahead, is less than the shortest m months, so the result falls before today.
    return AddMonths(today + 6 + Pick(n, 23, std::min(30, 28 * months - 8)), -months);
}

// Whole days are used so that every state holds whatever the month lengths:
// an interval of m months is at least 28 m days and at most 31 m days.
Date LastDateNotDue(Date today, int months, std::uint32_t n, std::uint32_t salt)
{
    // Between 0 and 28m - 2 days before today, which is inside even the shortest m months, so the
    // next due date is still to come; for m = 6 the date goes back at most 166 days.
    return today - Pick(n, salt, 28 * months - 1);
}

Date LastDateOverdue(Date today, int months, std::uint32_t n, std::uint32_t salt)
{
    // At least 31m + 1 days back, more than any m months can span, plus up to 149 more; for m = 12
    // the date lies 373 to 522 days before today.
    return today - (31 * months + 1) - Pick(n, salt, 150);
}

// surveyNumber is shared by the whole sub group and grows only when this item is surveyable. n is
// the item's position in the whole tree and feeds every choice made here.
MaintenanceItem MakeDemoItem(const ItemSpec &spec, const SubSpec &sub, int copy, int &surveyNumber, Date today,
                             std::uint32_t n)
{
    MaintenanceItem item;
    std::string text = spec.text;
    if (const auto hash = text.find('#'); hash != std::string::npos)
        text.replace(hash, 1, std::to_string(copy));
    item.Description = text;
    // The spec's own department wins when it is set; otherwise the sub group's applies, and only
    // 'D' counts as deck.
    item.DeckDept = ToBool16((spec.dept ? spec.dept : sub.dept) == 'D');
    item.MaintInterval = static_cast<std::uint8_t>(spec.maint);
    item.StatusFlag = 0;
    item.PostponeMonths = 0;

    // Each state uses its own salt for the offset, so two states never draw from the same value of
    // n.
    switch (MaintStateOf(n)) {
    case MaintState::Ok:
        item.LastMaintenance = LastDateNotDue(today, spec.maint, n, 31);
        break;
    case MaintState::DueSoon:
        item.LastMaintenance = LastDateDueSoon(today, spec.maint, n);
        break;
    case MaintState::Overdue:
        item.LastMaintenance = LastDateOverdue(today, spec.maint, n, 37);
        break;
    case MaintState::Postponed:
        // Postponed items are given an overdue last date, with a different salt from plain overdue
        // items.
        item.LastMaintenance = LastDateOverdue(today, spec.maint, n, 41);
        // Both postponed states set this flag value, and the remark choice below tests for it.
        item.StatusFlag = 4;
        // A postponement of 1 to 6 months.
        item.PostponeMonths = static_cast<std::uint8_t>(1 + Pick(n, 43, 6));
        break;
    case MaintState::PostponedNotDue:
        // Postponed before it fell due: the tree shows the postponement until
        // the item's details are opened.
        item.LastMaintenance = LastDateDueSoon(today, spec.maint, n);
        item.StatusFlag = 4;
        item.PostponeMonths = static_cast<std::uint8_t>(1 + Pick(n, 43, 6));
        break;
    }

    if (spec.survey > 0) {
        item.Surveyable = kTrue;
        item.SurveyInterval = static_cast<std::uint8_t>(spec.survey);
        // Zero-pads the number to three digits: 7 gives "007", 42 gives "042", and 100 or more is
        // used as it is.
        item.SurveyCode = std::string(sub.surveyPrefix) + (surveyNumber < 100 ? "0" : "") +
                          (surveyNumber < 10 ? "0" : "") + std::to_string(surveyNumber);
        ++surveyNumber;
        // About a quarter of the surveys are made overdue (Pick below 25); the rest are not yet
        // due.
        item.LastSurvey = Pick(n, 53, 100) < 25 ? LastDateOverdue(today, spec.survey, n, 59)
                                                : LastDateNotDue(today, spec.survey, n, 61);
    } else {
        item.Surveyable = kFalse;
        item.SurveyInterval = 0;
        // Items outside survey keep NewItemDate() as their last survey date and interval 0.
        item.LastSurvey = NewItemDate();
    }

    // Postponed items always get a postponement remark; other items get one of the general remarks
    // in 18 cases out of 100 (Pick below 18).
    if (item.StatusFlag == 4)
        item.Remarks = kPostponeRemarks[Pick(n, 67, 4)];
    else if (Pick(n, 71, 100) < 18)
        item.Remarks = kRemarks[Pick(n, 73, 8)];
    return item;
}

} // namespace

VesselDatabase MakeDemoVessel(Date today)
{
    // Working from midnight makes every generated date a whole day and keeps the day offsets above
    // exact.
    today = WholeDay(today);
    VesselDatabase db;
    db.ProjectName = "MV NORDIC STAR";
    db.Password = kDemoPassword;

    // Counts every item across the whole tree, starting at 0, so an item's state depends on its
    // global position and not just its place within its sub group.
    std::uint32_t n = 0;
    for (const auto &mainSpec : Catalogue()) {
        MainGroup mg;
        mg.Name = mainSpec.name;
        for (const auto &subSpec : mainSpec.subs) {
            SubGroup sg;
            sg.Name = subSpec.name;
            // Survey numbering restarts for each sub group, which keeps codes unique because each
            // sub group has its own prefix.
            int surveyNumber = 1;
            for (const auto &spec : subSpec.items)
                for (int copy = 1; copy <= spec.copies; ++copy)
                    sg.Items.push_back(MakeDemoItem(spec, subSpec, copy, surveyNumber, today, n++));
            // Counts are stored in 8 bits; the largest sub group in the catalogue has 24 items.
            sg.ItemCount = static_cast<std::uint8_t>(sg.Items.size());
            mg.SubGroups.push_back(std::move(sg));
        }
        mg.SubGroupCount = static_cast<std::uint8_t>(mg.SubGroups.size());
        db.MainGroups.push_back(std::move(mg));
    }
    db.MainGroupCount = static_cast<std::uint8_t>(db.MainGroups.size());
    db.TotalItems = static_cast<std::int16_t>(CountItems(db));
    // The item codes are produced only here, after the whole tree exists; AddDemoHours later
    // matches history entries to items by these codes.
    RegenerateCodes(db);
    return db;
}

namespace {

// ---- Running hours ----

constexpr int kCounterDays = 365;    // the counters started a year before today
// Applies only to the last counter in kDemoCounters, whose daily readings stop this many days
// before today.
constexpr int kStaleCounterGap = 10; // the stale generator's last reading, days before today

// One running-hours counter of the demo, placed on a main group or on one of its sub groups.
struct DemoCounterSpec {
    const char *name;
    // Also used as the index into the database's main groups, so 1 is the first main group of the
    // catalogue.
    int mainGroup;        // 1-based
    const char *subGroup; // nullptr: on the main group
    // The meter value on the day the counter starts, before any reading.
    double startValue;
};

// The order matters: HoursRun treats index 0 as the main engine, and the last entry is the stale
// generator.
const DemoCounterSpec kDemoCounters[] = {
    {"MAIN ENGINE", 1, nullptr, 48250.0},
    {"D/G NO. 1", 2, "DIESEL GENERATOR NO. 1", 21430.0},
    {"D/G NO. 2", 2, "DIESEL GENERATOR NO. 2", 19870.0},
    {"D/G NO. 3", 2, "DIESEL GENERATOR NO. 3", 23115.0},
};

// The items by running hours: every item of the sub group whose description
// starts with the text.
struct DemoHourItemSpec {
    // 1-based; a spec whose main group is missing from the database is skipped.
    int mainGroup;
    const char *subGroup;
    // Matched as a prefix of the trimmed description, so "EXHAUST VALVE NO." takes all six valves,
    // and "FUEL INJECTORS" does not match "FUEL INJECTION PUMPS".
    const char *description;
    int intervalHours;
    // Only the thrust bearing has a value here; SetDemoHourItems changes its interval, and the
    // interval-change entry gives 60 months as its previous interval.
    int formerMonths; // by hours alone: the months it had before (0: by both)
};

// Every sub group named here must exist under that main group or its lines are skipped without
// error.
const DemoHourItemSpec kDemoHourItems[] = {
    {1, "CYLINDER COVERS AND VALVES", "EXHAUST VALVE NO.", 8000, 0},
    {1, "CYLINDER COVERS AND VALVES", "FUEL INJECTOR NO.", 3000, 0},
    {1, "CYLINDER COVERS AND VALVES", "STARTING AIR VALVE NO.", 4000, 0},
    {1, "PISTONS AND CYLINDER LINERS", "PISTON NO.", 16000, 0},
    {1, "CRANKSHAFT AND BEARINGS", "THRUST BEARING", 32000, 60},
    {1, "TURBOCHARGER AND SCAVENGE AIR", "TURBOCHARGER - OVERHAUL", 12000, 0},
    {2, "DIESEL GENERATOR NO. 1", "CYLINDER HEADS - OVERHAUL", 12000, 0},
    {2, "DIESEL GENERATOR NO. 1", "FUEL INJECTORS", 2000, 0},
    {2, "DIESEL GENERATOR NO. 1", "TURBOCHARGER", 8000, 0},
    {2, "DIESEL GENERATOR NO. 1", "LUB OIL FILTER", 500, 0},
    {2, "DIESEL GENERATOR NO. 2", "CYLINDER HEADS - OVERHAUL", 12000, 0},
    {2, "DIESEL GENERATOR NO. 2", "FUEL INJECTORS", 2000, 0},
    {2, "DIESEL GENERATOR NO. 2", "TURBOCHARGER", 8000, 0},
    {2, "DIESEL GENERATOR NO. 2", "LUB OIL FILTER", 500, 0},
    {2, "DIESEL GENERATOR NO. 3", "CYLINDER HEADS - OVERHAUL", 12000, 0},
    {2, "DIESEL GENERATOR NO. 3", "FUEL INJECTORS", 2000, 0},
    {2, "DIESEL GENERATOR NO. 3", "TURBOCHARGER", 8000, 0},
    {2, "DIESEL GENERATOR NO. 3", "LUB OIL FILTER", 500, 0},
};

// Returns the 1-based index of the first sub group of the given main group whose trimmed name
// equals name, or 0 when none does.
int SubGroupNamed(const VesselDatabase &db, int mainGroup, const char *name)
{
    const MainGroup &mg = db.mainGroup(mainGroup);
    for (int j = 1; j <= static_cast<int>(mg.SubGroups.size()); ++j)
        if (mg.subGroup(j).Name.trimmed() == name)
            return j;
    return 0;
}

// Calls f(pos, item, spec) for every item by running hours.
template <typename Db, typename F> void ForEachDemoHourItem(Db &db, F &&f)
{
    // Templated on Db so the same walk serves both the const database of AddDemoHours and the
    // mutable one of SetDemoHourItems.
    for (const DemoHourItemSpec &spec : kDemoHourItems) {
        // On an empty vessel, with only one main group, the generator lines for main group 2 are
        // skipped here.
        if (spec.mainGroup > static_cast<int>(db.MainGroups.size()))
            continue;
        const int j = SubGroupNamed(db, spec.mainGroup, spec.subGroup);
        if (j == 0)
            continue;
        auto &items = db.MainGroups[static_cast<std::size_t>(spec.mainGroup - 1)]
                          .SubGroups[static_cast<std::size_t>(j - 1)]
                          .Items;
        for (std::size_t k = 0; k < items.size(); ++k)
            if (items[k].Description.trimmed().rfind(spec.description, 0) == 0)
                f(ItemPos{spec.mainGroup, j, static_cast<int>(k + 1)}, items[k], spec);
    }
}

// The hours a counter ran on the n-th day of its year: the main engine some
// 23 h a day on passage and a few in port, a generator 8 to 16 h a day.
double HoursRun(std::size_t counter, std::uint32_t day)
{
    // A salt per counter keeps the three generators from running identical hours on the same day.
    const std::uint32_t salt = 97 + 13 * static_cast<std::uint32_t>(counter);
    // On 18 days of every 21 the engine runs 23.0 to 23.9 h; on the other 3 it runs 0 to 4 whole
    // hours. A generator runs 8.0 to 16.0 h in tenths.
    if (counter == 0)
        return day % 21 < 18 ? 23.0 + Pick(day, salt, 10) / 10.0 : Pick(day, salt, 5);
    return 8.0 + Pick(day, salt, 81) / 10.0;
}

// Who took the readings and who did the jobs, as the update screen signs them.
const Author kChief{"chief", "J. Smith"};
// kSecond signs the daily readings; kChief signs the counters and the interval changes.
const Author kSecond{"second", "A. Petrov"};

} // namespace

// Changes only lines with former months; the other hour items keep their months and are due by
// both measures.
void SetDemoHourItems(VesselDatabase &db)
{
    ForEachDemoHourItem(db, [](ItemPos, MaintenanceItem &item, const DemoHourItemSpec &spec) {
        if (spec.formerMonths > 0)
            item.MaintInterval = static_cast<std::uint8_t>(kHoursOnlyMonths);
    });
}

// Adds to history in place: jobs already in it for the hour items get counter hours, the new
// entries are appended, and the whole list is then ordered by entry time.
void AddDemoHours(const VesselDatabase &db, std::vector<HistoryEntry> &history, Date now)
{
    const Date today = WholeDay(now);
    const Date start = today - kCounterDays;
    // Times of day as fractions of a day: 09:00 for the counters and 08:00 for the daily readings.
    constexpr Date kNine = 9.0 / 24.0;
    constexpr Date kEight = 8.0 / 24.0;
    // Entered when it happened, never after the demo's "now".
    const auto at = [now](Date day, Date time) { return std::min(WholeDay(day) + time, now); };

    // The counters built here live only for this call and are used to work out the values that go
    // into the history.
    VesselHours hours;
    std::vector<HistoryEntry> added;
    std::vector<std::int64_t> ids;
    for (const DemoCounterSpec &spec : kDemoCounters) {
        CounterPlace place{spec.mainGroup, 0, 0};
        if (spec.subGroup)
            place.subGroup = SubGroupNamed(db, spec.mainGroup, spec.subGroup);
        // A returned HistoryEntry means the counter was added; its entry is signed and kept.
        auto change = AddCounter(hours, db, spec.name, start, spec.startValue, place, at(start, kNine));
        if (auto *e = std::get_if<HistoryEntry>(&change)) {
            Sign(*e, kChief);
            added.push_back(std::move(*e));
            // The new counter's id is taken from the last counter in the list.
            ids.push_back(hours.counters.back().id);
        } else {
            // A 0 keeps ids aligned with kDemoCounters, and the readings loop skips that counter.
            ids.push_back(0);
        }
    }

    // The hour intervals, set on the edit screen the day the counters came.
    ForEachDemoHourItem(db, [&](ItemPos, const MaintenanceItem &item, const DemoHourItemSpec &spec) {
        // Entered at 10:00 on the start day, an hour after the counters, so the stable sort keeps
        // them after the counters.
        HistoryEntry e = HistoryEntryFor(item, HistoryAction::IntervalsChanged, at(start, kNine + 1.0 / 24.0));
        MaintenanceItem was = item;
        // The previous due date uses the former months; the new one uses the item as it now
        // stands.
        if (spec.formerMonths > 0)
            was.MaintInterval = static_cast<std::uint8_t>(spec.formerMonths);
        e.previousDue = MaintenanceDue(was);
        e.newDue = MaintenanceDue(item);
        e.postponeMonths = IsPostponed(item) ? item.PostponeMonths : 0;
        e.intervalHours = spec.intervalHours;
        Sign(e, kChief);
        added.push_back(std::move(e));
    });

    // A reading a day, as the meter shows whole hours.
    for (std::size_t c = 0; c < std::size(kDemoCounters); ++c) {
        if (ids[c] == 0)
            continue;
        double total = kDemoCounters[c].startValue;
        // 365 days of readings for the first three counters; the last gets 355.
        const int lastDay = kCounterDays - (c + 1 == std::size(kDemoCounters) ? kStaleCounterGap : 0);
        // Readings start the day after the counter's start value and, except for the stale
        // counter, end on today.
        for (int d = 1; d <= lastDay; ++d) {
            total += HoursRun(c, static_cast<std::uint32_t>(d));
            const Date day = start + d;
            // The running total keeps its fractions while the reading is floored: starting at
            // 48250 and adding 23.4 gives a reading of 48273.
            auto change = AddReading(hours, ids[c], day, std::floor(total), today, at(day, kEight));
            if (auto *e = std::get_if<HistoryEntry>(&change)) {
                Sign(*e, kSecond);
                added.push_back(std::move(*e));
            }
        }
    }

    // The hours at each job of an item by hours since its counter started,
    // read off the counter as the update screen prefills them.
    std::map<std::string, ItemPos> hourItems;
    ForEachDemoHourItem(db, [&](ItemPos pos, const MaintenanceItem &item, const DemoHourItemSpec &) {
        hourItems.emplace(Cp1252ToUtf8(item.MCode.trimmed()), pos);
    });
    for (HistoryEntry &e : history) {
        const auto found = hourItems.find(e.code);
        // Skips entries for other items, entries without a done date, and jobs done before the
        // counters started, when no meter value exists yet.
        if (found == hourItems.end() || !e.dateDone || WholeDay(*e.dateDone) < start)
            continue;
        const Counter *counter = hours.counterFor(found->second);
        if (!counter)
            continue;
        if (e.action == HistoryAction::MaintenanceDone || e.action == HistoryAction::BothDone) {
            // No hours are set when the meter has no total for that day.
            if (const auto total = TotalOn(counter->meter, WholeDay(*e.dateDone))) {
                e.counter = counter->id;
                e.hours = std::round(*total);
            }
        } else if (e.action == HistoryAction::Postponed) {
            e.counter = counter->id;
            // The postponement, given in months, is also expressed in counter hours from the date
            // it was made.
            e.postponeHours = PostponementHours(hours, found->second, e.postponeMonths, *e.dateDone);
        }
    }

    // Appended and then stable-sorted, so entries with equal entry times keep their order, and the
    // existing history stays ahead of the new entries.
    history.insert(history.end(), std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
    std::stable_sort(history.begin(), history.end(),
                     [](const HistoryEntry &a, const HistoryEntry &b) { return a.enteredAt < b.enteredAt; });
}

} // namespace kbz
