#pragma once

#include <QString>

// Starts a new, independent copy of the program with no arguments: the executable of that
// name in the folder of the running one.
namespace ProcessRestart {
bool startNewCopy(const QString& executableName);
}
