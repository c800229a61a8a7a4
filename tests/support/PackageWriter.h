#pragma once

// The package writer lives in the tools' library, shared by tests, benchmarks and the bundle
// builder; this header keeps the tests' include path.
#include "tools/packwriter/PackageWriter.h"
