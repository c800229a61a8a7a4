/*
 * Integer math with shared global state. Sines and cosines of whole degrees come from one
 * quarter-wave table, using the symmetries of the four quadrants. Modulo returns a non-negative
 * remainder. Rand and Random draw from one linear congruential generator whose 32-bit state is set
 * by Seed, so the same seed replays the same sequence.
 */
#include "framework/VnMath.h"

namespace VnMath {

// One entry per whole degree from 0 to 90 inclusive. After folding, the sine and cosine code only
// ever indexes this range.
const int32_t SIN_TABLE[91] = {
    0,    18,   36,   54,   71,   89,   107,  125,  143,  160,  178, 195, 213, 230, 248,  265,
    282,  299,  316,  333,  350,  367,  384,  400,  416,  433,  449, 465, 481, 496, 512,  527,
    543,  558,  573,  587,  602,  616,  630,  644,  658,  672,  685, 698, 711, 724, 737,  749,
    761,  773,  784,  796,  807,  818,  828,  839,  849,  859,  868, 878, 887, 896, 904,  912,
    920,  928,  935,  943,  949,  956,  962,  968,  974,  979,  984, 989, 994, 998, 1002, 1005,
    1008, 1011, 1014, 1016, 1018, 1020, 1022, 1023, 1023, 1024, 1024};

namespace {

int32_t gSeed = 0;

// Folds an angle into 0..360: values above 360 lose whole turns until they are at most 360
// (so 360 and 720 give 360), negative values gain whole turns until they are at least 0.
int Fold(int degrees) {
    if (degrees > 360) {
        // For example, 725 gives (724 % 360) + 1 = 5, and 720 gives 359 + 1 = 360.
        return static_cast<int>((static_cast<int64_t>(degrees) - 1) % 360 + 1);
    }
    if (degrees < 0) {
        // For example, -30 gives 330, and -360 gives 0.
        int r = degrees % 360;
        return r < 0 ? r + 360 : r;
    }
    return degrees;
}

// The next step of the linear congruential generator, as the exact 64-bit product.
int64_t Step() {
    int64_t p = static_cast<int64_t>(gSeed) * 214013 + 2531011;
    // Only the low 32 bits are kept as the state; the full product is returned so callers can take
    // the bits above them.
    gSeed = static_cast<int32_t>(static_cast<uint32_t>(p));
    return p;
}

int32_t HighWord31(int64_t p) {
    return static_cast<int32_t>((p >> 32) & 0x7FFFFFFF);
}

} // namespace

int Sin1024(int degrees) {
    int a = Fold(degrees);
    if (a <= 90) {
        return SIN_TABLE[a];
    }
    if (a <= 180) {
        // Each quadrant mirrors into 0..90. For example, Sin1024(200) folds to 200 and returns
        // -SIN_TABLE[20], and Cos1024(100) returns -SIN_TABLE[10].
        return SIN_TABLE[180 - a];
    }
    if (a <= 270) {
        return -SIN_TABLE[a - 180];
    }
    return -SIN_TABLE[360 - a];
}

int Cos1024(int degrees) {
    int a = Fold(degrees);
    if (a <= 90) {
        return SIN_TABLE[90 - a];
    }
    if (a <= 180) {
        return -SIN_TABLE[a - 90];
    }
    if (a <= 270) {
        return -SIN_TABLE[270 - a];
    }
    return SIN_TABLE[a - 270];
}

int Modulo(int a, int b) {
    // A divisor of zero or below returns 0 instead of dividing. Modulo(-7, 3) gives -1 + 3 = 2.
    if (b <= 0) {
        return 0;
    }
    int r = a % b;
    return r < 0 ? r + b : r;
}

void Seed(int32_t seed) {
    gSeed = seed;
}

int32_t GetSeed() {
    return gSeed;
}

int Rand(bool short15) {
    int64_t p = Step();
    if (short15) {
        // The short form takes bits 16 to 30 of the new state, giving 0..32767; the other form
        // takes bits 32 to 62 of the product.
        return (gSeed >> 16) & 0x7FFF;
    }
    return HighWord31(p);
}

int Random(int low, int high) {
    // An empty or reversed range returns low without advancing the generator.
    if (low >= high) {
        return low;
    }
    // The span is computed in 64 bits so that high - low + 1 cannot overflow. Random(1, 6) has
    // span 6, so r % 6 is 0..5 and the result is 1..6.
    int64_t span = static_cast<int64_t>(high) - low + 1;
    int64_t r = HighWord31(Step());
    return static_cast<int>(low + r % span);
}

} // namespace VnMath
