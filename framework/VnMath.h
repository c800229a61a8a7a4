#pragma once

#include <cstdint>

// Whole-degree sine and cosine, a non-negative modulo and the framework's one shared
// pseudo-random generator. Main thread only: the seed is not locked.
namespace VnMath {

// round(1024 * sin(i degrees)) for i = 0..90.
extern const int32_t SIN_TABLE[91];

// Sine and cosine of whole degrees, times 1024 (-1024..1024).
int Sin1024(int degrees);
int Cos1024(int degrees);

// a modulo b in 0..b-1, also for negative a. b must be positive; 0 is returned otherwise.
int Modulo(int a, int b);

// Sets and reads the shared seed (0 at start).
void Seed(int32_t seed);
int32_t GetSeed();

// Steps the generator: 15 bits (0..32767) when short15 is true, 31 bits otherwise.
int Rand(bool short15);

// A number from low to high inclusive. Equal bounds (or low above high) return low and leave
// the seed alone.
int Random(int low, int high);

} // namespace VnMath
