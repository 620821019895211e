// fluxload: writes a firmware image into the KORVEX-4 through its serial boot loader.

#include "fluxload/Console.h"
#include "fluxload/Fluxload.h"
#include "fluxload/FluxloadConstants.h"
#include "fluxload/SerialLink.h"

#include <string>
#include <vector>

int main(int argc, char *argv[])
{
    Fluxload::StdoutConsole console;
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    return Fluxload::run(arguments, console, [](const std::string &path, std::uint32_t baudRate) {
        return Fluxload::openSerialLink(path, baudRate, Fluxload::SerialTimeouts::uniform(Fluxload::SerialTimeoutMs));
    });
}
