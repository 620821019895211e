/*
 * Turns the words of the command line into Settings and supplies the usage text and the device
 * name. parseArguments() walks the words once, holding back an option letter until the next word
 * brings its value, which storeOption() converts and stores. checkArguments() has to run after
 * that, because its rules compare settings whose options may come in any order. It can also
 * rewrite the settings, so they are final only once it has returned.
 */
#include "fluxload/Arguments.h"

#include <limits>

namespace Fluxload {

namespace {

const char *const UsageLines[] = {
    "",
    "Usage: fluxload filename -p [program address] -r [execution address]",
    "    -c [COM port number] -d -l [Boot Loader filename] -b [baud rate]",
    "    -s [data size]",
    "",
    "-p [program address]:",
    "    if address is not specified it is assumed to be 0x00000000",
    "    if there is no 0x prefix is added then the address is assumed to be ",
    "    in decimal",
    "-r [execution address]:",
    "    if address is not specified then no run command will be sent.",
    "-c [COM port number]:",
    "    This is the number of the COM port to use.",
    "-l [Boot Loader filename]:",
    "    This specifies a boot loader binary that will be loaded to the device",
    "    before downloading the application specified by the filename parameter.",
    "-b [baud rate]:",
    "    Specifies the baud rate in decimal.",
    "-d  Disable Auto-Baud support",
    "-s [data size]:",
    "    Specifies the number of data bytes to be sent in each data packet.  Must",
    "    be a multiple of 4 between 4 and 252 (inclusive).",
    "",
    "    Example: Download test.bin using COM 1 to address 0x800 and run at 0x820",
    "        fluxload test.bin -p 0x800 -r 0x820 -c 1",
};

#if defined(_WIN32)
constexpr char DevicePrefix[] = "\\\\.\\COM";
#else
constexpr char DevicePrefix[] = "/dev/ttyUSB";
#endif

int digitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    // Larger than every base in use, so the one comparison in parseNumber() rejects foreign
    // characters as well as digits too high for the base, such as '8' in an octal number.
    return 99;
}

// Stores the value of an option letter; false for a letter that takes no value.
bool storeOption(char letter, const std::string &value, Settings &settings)
{
    std::uint32_t number = 0;
    switch (letter) {
    case 'b':
        if (!parseNumber(value, &number))
            return false;
        settings.baudRate = number;
        return true;
    case 'c':
        settings.comPort = value;
        return true;
    case 'l':
        settings.bootLoaderFile = value;
        return true;
    case 'p':
        if (!parseNumber(value, &number))
            return false;
        settings.programAddress = number;
        return true;
    case 'r':
        if (!parseNumber(value, &number))
            return false;
        settings.executionAddress = number;
        return true;
    case 's':
        if (!parseNumber(value, &number))
            return false;
        // An out-of-range size is replaced here, not refused; only text that is no number makes -s
        // fail.
        settings.dataSize = effectiveDataSize(number);
        return true;
    default:
        return false;
    }
}

} // namespace

bool parseNumber(const std::string &text, std::uint32_t *value)
{
    unsigned base = 10;
    std::size_t at = 0;
    // The prefix decides the base: "0x10" gives 16, "010" gives 8 and "10" gives 10. A lone "0" is
    // too short for either prefix and is read as decimal zero.
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        at = 2;
    } else if (text.size() >= 2 && text[0] == '0') {
        base = 8;
        at = 1;
    }
    // Catches an empty text and a bare "0x", which have no digits to read.
    if (at >= text.size())
        return false;
    std::uint64_t result = 0;
    for (; at < text.size(); ++at) {
        const int digit = digitValue(text[at]);
        if (digit >= int(base))
            return false;
        result = result * base + unsigned(digit);
        // Tested after each digit, so the 64-bit result cannot wrap: it enters a step below 2^32,
        // and multiplying by at most 16 stays far inside the range.
        if (result > std::numeric_limits<std::uint32_t>::max())
            return false;
    }
    *value = std::uint32_t(result);
    return true;
}

std::uint32_t effectiveDataSize(std::uint32_t requested)
{
    if (requested < MinDataSize || requested > MaxDataSize)
        requested = DefaultDataSize;
    // 250 becomes 248. The smallest size that gets here is 4, so the result is never zero, which
    // the download loop needs in order to advance.
    return requested - requested % DataSizeGranule;
}

ParseResult parseArguments(const std::vector<std::string> &arguments)
{
    ParseResult result;
    Settings &settings = result.settings;
    char pending = 0;
    bool pendingSet = false;
    for (const std::string &argument : arguments) {
        // A leading dash marks an option even while another one waits for its value; the new
        // letter then replaces the waiting one, whose setting keeps its default. Only the
        // character after the dash is looked at, so a value must be a word of its own.
        if (!argument.empty() && argument[0] == '-') {
            const char letter = argument.size() > 1 ? argument[1] : '\0';
            if (letter == '-' || letter == '?' || letter == 'h') {
                result.outcome = ParseOutcome::Usage;
                return result;
            }
            // Takes no value and leaves the pending letter alone: in "-c -d 1" the 1 still goes to
            // -c.
            if (letter == 'd') {
                settings.autoBaudDisabled = true;
            } else {
                // The letter is not checked yet; an unknown one is refused by storeOption() when
                // its value arrives.
                pending = letter;
                pendingSet = true;
            }
            continue;
        }
        if (pendingSet) {
            pendingSet = false;
            if (!storeOption(pending, argument, settings)) {
                result.outcome = ParseOutcome::InvalidArgument;
                return result;
            }
            continue;
        }
        // Only one word may stand without an option, the application file; a second one ends in
        // the usage text.
        if (!settings.applicationFile.empty()) {
            result.outcome = ParseOutcome::Usage;
            return result;
        }
        settings.applicationFile = argument;
    }
    return result;
}

std::string checkArguments(Settings &settings)
{
    if (settings.applicationFile.empty() && settings.bootLoaderFile.empty())
        return "ERROR: no file names specified.\n";
    // A lone boot loader is downloaded like an application, but at address 0. Clearing its own
    // name makes hasBootLoader() false, so the zero address passes the next check.
    if (settings.applicationFile.empty()) {
        settings.applicationFile = settings.bootLoaderFile;
        settings.bootLoaderFile.clear();
        settings.programAddress = 0;
    }
    // The boot loader occupies the image from address 0 upwards, so an application at 0 would
    // leave it no room.
    if (settings.hasBootLoader() && settings.programAddress == 0)
        return "ERROR: Download address cannot be zero and specify a boot loader \n"
               "binary as well as an application binary\n";
    return {};
}

std::string devicePath(const std::string &comPort)
{
#if !defined(_WIN32)
    if (comPort.find('/') != std::string::npos)
        return comPort;
#endif
    return DevicePrefix + comPort;
}

std::string usageText()
{
    std::string text;
    for (const char *line : UsageLines) {
        text += line;
        text += '\n';
    }
    return text;
}

} // namespace Fluxload
