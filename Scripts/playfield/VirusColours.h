#pragma once
// Colour codes: 1 red, 2 blue, 3 yellow (the base types), and the mixed
// virus colours 4 purple (red + blue), 5 orange (red + yellow), 6 green (blue + yellow).

// The colour code of a pair of base types, or 0 when a type is outside 1 to 3.
inline int ColourCode(int typeA, int typeB) {
    if (typeA < 1 || typeA > 3 || typeB < 1 || typeB > 3) return 0;
    if (typeA == typeB) return typeA;
    const int lo = typeA < typeB ? typeA : typeB;
    const int hi = typeA < typeB ? typeB : typeA;
    if (lo == 1 && hi == 2) return 4;
    if (lo == 1 && hi == 3) return 5;
    return 6;
}
