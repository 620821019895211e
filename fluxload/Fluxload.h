#pragma once

#include "fluxload/SerialLink.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Fluxload {

class Console;

using PortOpener = std::function<std::unique_ptr<SerialLink>(const std::string &devicePath, std::uint32_t baudRate)>;

// One run of the tool: parse and check the arguments (those after the program name), open the
// files and the port, print the banner, download, then run or reset. Returns the exit status.
int run(const std::vector<std::string> &arguments, Console &console, const PortOpener &openPort);

} // namespace Fluxload
