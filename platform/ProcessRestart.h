#pragma once

// Starts a new, independent copy of the running program with no arguments.
namespace ProcessRestart {
bool startNewCopy();
}
