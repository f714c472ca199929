#pragma once

// The words the rules write into the cells of a sheet and by which every
// reader of a sheet knows its rows again. Written here once, so that what the
// generator rolls and what the structured reading and the map take it for
// cannot drift apart. Cells are compared whole, exactly and with case.
//
// The star type names are in star_types.h, with the rest of the star type
// table; the texts of the world profile and the ratings in world_tables.h.

#include <array>
#include <string_view>

namespace kelvoran {

// --- colOrbit, beside the orbit numbers ---------------------------------------

inline constexpr std::string_view OrbitOfCentralStar = "Z";
// An orbiting star's row until its orbit number is written in its place.
inline constexpr std::string_view OrbitNotYetNumbered = "Orbit";

// --- colLifeZone --------------------------------------------------------------

// An orbit body whose orbit lies in the life zone.
inline constexpr std::string_view LifeZoneMark = "L";
// An orbit cleared beside the orbiting star.
inline constexpr std::string_view ClearedOrbitMark = "-";

// --- colType ------------------------------------------------------------------

inline constexpr std::string_view TypeStar = "Sonne";
inline constexpr std::string_view TypeGasGiant = "Gasriese";
inline constexpr std::string_view TypeAsteroidBelt = "Asteroiden";
inline constexpr std::string_view TypePlanet = "Planet";
inline constexpr std::string_view TypeMoon = "Mond";
inline constexpr std::string_view TypeRing = "Ring";
inline constexpr std::string_view TypeStation = "RS"; // a space station

// --- colName: each followed by the new value of its counter -------------------

inline constexpr std::string_view NameOfStar = "Sonne-";
inline constexpr std::string_view NameOfGasGiant = "Gasriese-";
inline constexpr std::string_view NameOfAsteroidBelt = "Asteroiden-";
inline constexpr std::string_view NameOfPlanet = "Planet-";
inline constexpr std::string_view NameOfSatellite = "Begleiter-"; // moons and rings
inline constexpr std::string_view NameOfStation = "Raumstation-";

// --- colSize of a gas giant: its size kind ------------------------------------

// In the order of the size roll (1 or 2, 3 or 4, 5 or 6), which is also the
// order of the satellites' parent kinds 11, 12 and 13.
inline constexpr std::array<std::string_view, 3> GasGiantSizeKinds = {"kG", "mG", "gG"};
inline constexpr std::string_view SizeKindKG = GasGiantSizeKinds[0];
inline constexpr std::string_view SizeKindMG = GasGiantSizeKinds[1];
inline constexpr std::string_view SizeKindGG = GasGiantSizeKinds[2];

} // namespace kelvoran
