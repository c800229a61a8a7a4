#pragma once

// Fills the package type table with every class of the framework library a package can
// hold or count: controllers and key-frame sequences, videos, and the sizes of the math
// value types. The reader's own rows (texts, time systems, arrays) are built with the table.
// Safe to call more than once; the program calls it at start-up before any package loads.
void RegisterFrameworkTypes();
