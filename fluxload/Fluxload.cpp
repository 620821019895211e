/*
 * Carries one download from the command line to an exit status; a failure at any point up to the
 * end of the download ends the run with ExitFailure. Arguments are parsed and checked, the files
 * opened and the layout held against the flash size before the port is opened. That layout then
 * decides which bytes are loaded and where the boot loader client sends them, and a run or reset
 * command closes the session. The text formatter shared through the console header is defined here
 * as well.
 */
#include "fluxload/Fluxload.h"

#include "fluxload/Arguments.h"
#include "fluxload/BootLoaderClient.h"
#include "fluxload/Console.h"
#include "fluxload/FirmwareImage.h"
#include "fluxload/FluxloadConstants.h"

#include <cstdarg>
#include <cstdio>

namespace Fluxload {

// Formats into a stack buffer first and allocates a larger string only when the text does not fit.
// A formatting error gives an empty string.
std::string format(const char *pattern, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, pattern);
    const int n = std::vsnprintf(buffer, sizeof buffer, pattern, args);
    va_end(args);
    if (n < 0)
        return {};
    // vsnprintf returns the full length without the terminator, even when it had to cut the text.
    // A length of 511 still fits the 512 bytes; 512 does not and takes the second pass.
    if (std::size_t(n) < sizeof buffer)
        return std::string(buffer, std::size_t(n));
    // One extra byte makes room for the terminator that vsnprintf writes; the resize below drops
    // it again.
    std::string text(std::size_t(n) + 1, '\0');
    // The first pass used up the argument list, so it has to be started anew before it is read
    // again.
    va_start(args, pattern);
    std::vsnprintf(text.data(), text.size(), pattern, args);
    va_end(args);
    text.resize(std::size_t(n));
    return text;
}

namespace {

// Closes the file when the run ends, whichever way.
struct FileCloser
{
    // unique_ptr calls this only for a non-null pointer, so a file that was never opened is not
    // passed to fclose.
    void operator()(std::FILE *file) const { std::fclose(file); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

bool openFile(const std::string &name, File *file, Console &console)
{
    // The name is screened before fopen because opening can itself block. A missing file passes
    // the screening and gets its message from the failed fopen below.
    const std::string problem = imageFileProblem(name);
    if (!problem.empty()) {
        console.print(problem);
        return false;
    }
    file->reset(std::fopen(name.c_str(), "rb"));
    if (!*file)
        console.print(format("Failed to open file: %s\n", name.c_str()));
    return bool(*file);
}

// The sizes are read before anything is loaded: an image that cannot be right is refused with
// its reason before the port is touched. Empty: the download may go on, or the boot loader
// does not end before the program address, which fails the download without a message.
std::string checkImage(const Settings &settings, std::FILE *bootLoader, std::FILE *application, ImageLayout *layout)
{
    // Stays 0 when there is no boot loader.
    std::uint64_t bootSize = 0;
    std::uint64_t applicationSize = 0;
    if (bootLoader && !fileSize(bootLoader, &bootSize))
        return format("ERROR: The size of %s cannot be read.\n", settings.bootLoaderFile.c_str());
    if (!fileSize(application, &applicationSize))
        return format("ERROR: The size of %s cannot be read.\n", settings.applicationFile.c_str());
    if (applicationSize == 0)
        return format("ERROR: The image file %s is empty.\n", settings.applicationFile.c_str());
    *layout = planImage(bootLoader != nullptr, bootSize, applicationSize, settings.programAddress);
    // Without a boot loader, the application's size is the only thing that can make the layout
    // invalid.
    if (!layout->valid && !bootLoader)
        return format("ERROR: The image file %s is too large (%llu bytes): a download carries at most %llu bytes.\n",
                      settings.applicationFile.c_str(), static_cast<unsigned long long>(applicationSize),
                      static_cast<unsigned long long>(MaxImageSize));
    // Reached with an invalid layout only when there is a boot loader. If it ends in time, the
    // total size must be what failed; if not, the function falls through to the empty text and
    // assembleImage refuses the layout.
    if (!layout->valid && bootSize <= settings.programAddress)
        return format("ERROR: The image (%llu bytes with the boot loader) is too large: a download carries at most "
                      "%llu bytes.\n",
                      static_cast<unsigned long long>(settings.programAddress + applicationSize),
                      static_cast<unsigned long long>(MaxImageSize));
    // The sum is taken in 64 bits, since a high address plus the size could wrap around in 32 bits
    // and seem to fit. At address 0x4000 an application of 0x3C000 bytes ends exactly at 0x40000
    // and is accepted; one more byte is refused.
    if (layout->valid && std::uint64_t(layout->downloadAddress) + layout->size > DeviceFlashSize)
        return format("ERROR: The image (%llu bytes at 0x%x) does not fit the device's flash (%llu bytes).\n",
                      static_cast<unsigned long long>(layout->size), unsigned(layout->downloadAddress),
                      static_cast<unsigned long long>(DeviceFlashSize));
    return {};
}

// The image in memory only for the download; failures here print nothing.
bool downloadImage(const ImageLayout &layout, const Settings &settings, std::FILE *bootLoader, std::FILE *application,
                   BootLoaderClient &client)
{
    // Local to this function, so the memory is released before the run or reset command is sent.
    std::vector<std::uint8_t> image;
    if (!assembleImage(layout, bootLoader, application, &image))
        return false;
    return client.download(image, layout.downloadAddress, settings.dataSize);
}

} // namespace

int run(const std::vector<std::string> &arguments, Console &console, const PortOpener &openPort)
{
    ParseResult parsed = parseArguments(arguments);
    if (parsed.outcome != ParseOutcome::Run) {
        if (parsed.outcome == ParseOutcome::InvalidArgument)
            console.print("ERROR: Invalid argument\n");
        console.print(usageText());
        return ExitFailure;
    }
    // A reference, because checkArguments may move a lone boot loader file into the application's
    // place; hasBootLoader() gives its final answer only after that call.
    Settings &settings = parsed.settings;
    const std::string error = checkArguments(settings);
    if (!error.empty()) {
        console.print(error);
        return ExitFailure;
    }

    File bootLoader;
    File application;
    // The boot loader is opened first, and if that fails the application is not tried, so one
    // message is printed at most.
    if ((settings.hasBootLoader() && !openFile(settings.bootLoaderFile, &bootLoader, console))
        || !openFile(settings.applicationFile, &application, console))
        return ExitFailure;
    ImageLayout layout;
    const std::string imageError = checkImage(settings, bootLoader.get(), application.get(), &layout);
    if (!imageError.empty()) {
        console.print(imageError);
        return ExitFailure;
    }

    const std::string path = devicePath(settings.comPort);
    // Declared before the client, which keeps a reference to it, so the link outlives the client
    // on every return.
    const std::unique_ptr<SerialLink> link = openPort(path, settings.baudRate);
    if (!link) {
        console.print("Failed to configure Host UART\n");
        return ExitFailure;
    }

    console.print("\n");
    if (settings.hasBootLoader())
        console.print(format("Boot Loader    : %s\n", settings.bootLoaderFile.c_str()));
    console.print(format("Application    : %s\n", settings.applicationFile.c_str()));
    console.print(format("Program Address: 0x%x\n", unsigned(settings.programAddress)));
    console.print(format("       COM Port: %s\n", path.c_str()));
    console.print(format("      Baud Rate: %d\n", int(settings.baudRate)));
    console.print("Erasing Flash:\n");

    BootLoaderClient client(*link, console);
    // The client prints its own download failures, while an image that cannot be assembled ends
    // the run here without a message.
    if (!downloadImage(layout, settings, bootLoader.get(), application.get(), client))
        return ExitFailure;

    // Neither waits for an answer: the device leaves its boot loader at once.
    if (settings.hasExecutionAddress()) {
        if (client.run(settings.executionAddress))
            console.print(format("Running from address %08x\n", unsigned(settings.executionAddress)));
        else
            console.print("Failed to Send Run command\n");
    } else {
        client.reset();
    }
    // Closes the application file ahead of the final message; the boot loader file, if open, is
    // closed when the function returns.
    application.reset();
    console.print("Successfully downloaded to device.\n");
    return ExitSuccess;
}

} // namespace Fluxload
