#pragma once

// The constants table: the game's named integers (screen layout numbers, indexes, times,
// gameplay and progression tuning, limits) and its command ids, generated at build time
// from game/ConstantsTable.csv and game/CommandIds.csv.
//
// - A row whose value is the same in all five languages is a compile-time constant of its
//   name: Constants::gemValue, Constants::cmdBack (command ids also as CommandIdValues::...).
//   A 16.16 fixed-point row stands for its value divided by 65536; Constants::<name>Real is
//   that real number (Constants::playLinePositionFPReal is 8.18670654296875).
// - Every row has a virtual getter <name>Fct(). Constants answers the base (English) values;
//   ConstantsGerman, ConstantsEnglish, ConstantsSpanish, ConstantsFrench and ConstantsItalian
//   answer their language's value in the 29 rows that differ by language and the base value
//   everywhere else. The language rows have no compile-time constant: read them through the
//   current object of the FConstantsManager.
// - Getters are declared in ASCII order of the row names. kConstantsRows lists every row with
//   its getter and its five language values.

#include <cstdint>

#include "game/ConstantsGenerated.h"

// The real number a 16.16 fixed-point value stands for.
constexpr float Fixed16ToReal(int32_t value) {
    return static_cast<float>(value) / 65536.0f;
}
