#pragma once

#include "fluxload/FluxloadConstants.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Fluxload {

// What one run is asked to do, with the defaults of options not given.
struct Settings
{
    std::string applicationFile;
    std::string bootLoaderFile;
    std::uint32_t programAddress = DefaultProgramAddress;
    std::uint32_t executionAddress = NoExecutionAddress;
    std::string comPort;   // as given after -c; see devicePath()
    std::uint32_t baudRate = DefaultBaudRate;
    bool autoBaudDisabled = true;   // auto-baud synchronisation is never performed
    std::uint32_t dataSize = DefaultDataSize;

    bool hasExecutionAddress() const { return executionAddress != NoExecutionAddress; }
    bool hasBootLoader() const { return !bootLoaderFile.empty(); }
};

enum class ParseOutcome {
    Run,              // settings complete; go on with the argument checks
    Usage,            // print the usage text and stop
    InvalidArgument,  // print "ERROR: Invalid argument", then the usage text, and stop
};

struct ParseResult
{
    ParseOutcome outcome = ParseOutcome::Run;
    Settings settings;
};

// The arguments after the program name, in any order.
ParseResult parseArguments(const std::vector<std::string> &arguments);

// The checks after parsing; may move a lone boot loader file into the application's place.
// Returns an empty text when the run may go on, otherwise the message to print.
std::string checkArguments(Settings &settings);

// "0x" prefix: hexadecimal; leading "0": octal; otherwise decimal. Only a complete number
// that fits 32 bits is accepted.
bool parseNumber(const std::string &text, std::uint32_t *value);

// A data size below 4 or above 252 becomes 8; the result is rounded down to a multiple of 4.
std::uint32_t effectiveDataSize(std::uint32_t requested);

// The device the -c value names: on Windows "\\.\COM" followed by the value; elsewhere a value
// holding a '/' is the device path itself, any other value follows "/dev/ttyUSB".
std::string devicePath(const std::string &comPort);

// The usage text, line by line, each line ending with a line feed.
std::string usageText();

} // namespace Fluxload
