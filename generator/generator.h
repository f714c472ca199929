#pragma once

#include "dice.h"
#include "orbit_set.h"
#include "system_sheet.h"

#include <cstdint>
#include <optional>
#include <string_view>

namespace kelvoran {

// StarConfiguration 0..3: central stars and whether a star circles in an orbit.
//   0: one central star            1: a close pair
//   2: one central star + orbiting 3: a close pair + orbiting
// StarRole, the first argument of GenerateStar.
enum StarRole : int {
    RoleSoleStar = 0,     // the only central star of configuration 0
    RoleCentralStar = 1,  // each central star of configurations 1, 2, 3
    RoleOrbitingStar = 2, // the star in an orbit
};

// The first, second or third orbit of the life zone counted from the top
// (n = 1, 2, 3); 0 where the zone has no such member.
int LifeZoneBoundary(int n, OrbitSet lifeZone);

// The grade of an outpost or a station (1..4) from its settlement type and a
// ten-sided roll counted 1..10.
int OutpostGrade(std::string_view settlement, int roll);

// Added to the station roll of a planet or moon by its population grade.
int StationModifier(int populationGrade);

// The parent kind that GenerateSatellites is given for the satellites of a
// gas giant, by its size kind; 1..10 stand for a planet of that size.
inline constexpr int ParentKindKG = 11;
inline constexpr int ParentKindMG = 12;
inline constexpr int ParentKindGG = 13;

// The last numbers used in the numbered names of one generation run.
struct NameCounters {
    int StarCounter = 0;
    int GasGiantCounter = 0;
    int BeltCounter = 0;
    int PlanetCounter = 0;
    int CompanionCounter = 0;
    int StationCounter = 0;
};

// Told at the points of a run where the finished rows would be shown at once
// (after the central stars, and after each orbit of a system with an orbiting
// star). A run without one does not look for it.
class GenerationProgress {
public:
    virtual void RowsFinished(int rowCount) = 0;

protected:
    ~GenerationProgress() = default;
};

// The rules of the game. Every routine writes into the sheet the moment it
// rolls a value and reads earlier results back from the sheet: the row is the
// record, there is no other model of the system. Routines that write rows take
// the row cursor by reference, fill row rowCursor and call NextRow.
class Generator {
public:
    Generator(SystemSheet& sheet, RandomSource& source, GenerationProgress* progress = nullptr)
        : sheet_(sheet), dice_(source), progress_(progress) {}

    SystemSheet& Sheet() { return sheet_; }
    Dice& Roller() { return dice_; }
    NameCounters& Counters() { return counters_; }

    // --- Stars ---------------------------------------------------------------
    int RollStarConfiguration();
    // primaryStarType matters only for RoleOrbitingStar.
    void GenerateStar(int role, int& rowCursor, int primaryStarType = 0);
    // Reads the central star rows while they still hold their type codes.
    int PrimaryStarType() const;
    void WriteStarTypeName(int row);

    // --- World profile -------------------------------------------------------
    std::string_view RollAtmosphere(int size, int orbit, OrbitSet lifeZone);
    int RollHydrography(int size, int orbit, OrbitSet lifeZone);
    int RollClimate(int orbit, OrbitSet lifeZone);
    // Reads colAtmosphere and the bare colHydrography of the row and writes
    // colSettlement itself.
    int RollPopulation(bool moon, int row, int orbit, OrbitSet lifeZone);

    // The world profile of a planet or moon whose colSize is written: atmosphere,
    // hydrography (bare digits), climate, population (empty when 0) with its
    // settlement, and the five ratings when populated. The "%" of colHydrography
    // is left to the caller: the population rule must see the bare number.
    void RollWorldProfile(bool moon, int size, int orbit, OrbitSet lifeZone, int row);
    // Adds that "%" to colHydrography of the row.
    void ShowHydrographyAsShare(int row);

    // --- Society ratings -----------------------------------------------------
    int RollJustice();
    int RollCrime();
    int RollService(int row);
    int RollAvailability(int row);
    std::string_view RollDataGrid(int row);

    // --- Space stations ------------------------------------------------------
    void GenerateStation(bool inBeltOrRing, int& rowCursor);

    // --- Satellites ----------------------------------------------------------
    // parentKind: 1..10 a planet of that size, or a gas giant's ParentKind.
    void GenerateSatellites(int parentKind, int satelliteCount, int orbit, OrbitSet lifeZone,
                            int& rowCursor);

    // --- Orbit bodies --------------------------------------------------------
    void GenerateOrbitBody(int orbit, int bodyNumber, OrbitSet lifeZone, int& rowCursor);
    void GenerateGasGiant(int orbit, OrbitSet lifeZone, int& rowCursor);
    void GenerateEmptyOrbit(int orbit, OrbitSet lifeZone, int& rowCursor);
    void GenerateAsteroidBelt(int orbit, OrbitSet lifeZone, int& rowCursor);
    void GeneratePlanet(int orbit, OrbitSet lifeZone, int bodyNumber, int& rowCursor);

    // --- The whole system ----------------------------------------------------
    // Seeds the source (from the clock unless a seed is given), empties the
    // sheet and the counters, and rolls a complete system into it. Whether the
    // old system may go is for the caller to ask first.
    void GenerateSystem(std::optional<std::uint64_t> seed = std::nullopt);
    void MarkClearedOrbit(int orbit, int& rowCursor);

private:
    void RowsFinished() {
        if (progress_)
            progress_->RowsFinished(sheet_.RowCount());
    }

    SystemSheet& sheet_;
    Dice dice_;
    GenerationProgress* progress_;
    NameCounters counters_;
};

} // namespace kelvoran
