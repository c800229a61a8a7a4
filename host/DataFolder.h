#pragma once

#include <string>

#include "framework/DataFolderLock.h"

// Takes the data folder for this program (DataFolderLock) and says on standard error, naming
// the folder, when another program holds it (this one then writes nothing there) or when it
// cannot be locked. What was found.
DataFolderLock::State TakeDataFolder(const std::string& data);
