// Fluxload's outside input apart from the line: its command line and its image files. Any
// argument list is parsed and checked without harm, a number it accepts means what it says in
// every base, the data size it uses is one the boot loader takes, and an image assembled from
// a boot loader and an application holds both, byte for byte, where the layout says.
#include "FuzzInput.h"
#include "fluxload/Arguments.h"
#include "fluxload/FirmwareImage.h"
#include "fluxload/FluxloadConstants.h"

#include <cinttypes>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

struct FileCloser
{
    void operator()(std::FILE* file) const
    {
        if (file)
            std::fclose(file);
    }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// A read-only file over the bytes; fmemopen wants a writable buffer of at least one byte.
File memoryFile(std::vector<char>& bytes)
{
    if (bytes.empty())
        return File(std::fopen("/dev/null", "rb"));
    return File(fmemopen(bytes.data(), bytes.size(), "rb"));
}

void commandLine(FuzzInput& in)
{
    // Arguments separated by NUL bytes.
    std::vector<std::string> arguments(1);
    for (const char c : in.rest()) {
        if (c == '\0')
            arguments.emplace_back();
        else
            arguments.back() += c;
    }
    Fluxload::ParseResult result = Fluxload::parseArguments(arguments);
    if (result.outcome != Fluxload::ParseOutcome::Run)
        return;
    Fluxload::checkArguments(result.settings);
    const std::uint32_t dataSize = Fluxload::effectiveDataSize(result.settings.dataSize);
    FUZZ_CHECK(dataSize >= 4 && dataSize <= 252 && dataSize % 4 == 0);
    FUZZ_CHECK(!Fluxload::devicePath(result.settings.comPort).empty());
}

void numbers(FuzzInput& in)
{
    const std::uint32_t value = std::uint32_t(in.byte()) << 24 | std::uint32_t(in.byte()) << 16
                                | std::uint32_t(in.byte()) << 8 | in.byte();
    char text[32];
    for (const char* format : {"%" PRIu32, "0x%" PRIx32, "0%" PRIo32}) {
        std::snprintf(text, sizeof text, format, value);
        std::uint32_t parsed = 0;
        FUZZ_CHECK(Fluxload::parseNumber(text, &parsed));
        FUZZ_CHECK(parsed == value);
    }
    // Any text it accepts reads back the same when written in decimal.
    const QByteArray rest = in.rest();
    std::uint32_t parsed = 0;
    if (Fluxload::parseNumber(std::string(rest.constData(), size_t(rest.size())), &parsed)) {
        std::snprintf(text, sizeof text, "%" PRIu32, parsed);
        std::uint32_t again = 0;
        FUZZ_CHECK(Fluxload::parseNumber(text, &again) && again == parsed);
    }
}

void image(FuzzInput& in)
{
    const bool withBootLoader = in.byte() & 1;
    const std::uint32_t programAddress = std::uint32_t(in.byte()) << 8 | in.byte();
    const size_t bootLoaderSize = in.byte() * 4 + in.byte();
    const QByteArray bootLoaderBytes = in.take(bootLoaderSize);
    const QByteArray applicationBytes = in.rest();
    std::vector<char> bootLoader(bootLoaderBytes.begin(), bootLoaderBytes.end());
    std::vector<char> application(applicationBytes.begin(), applicationBytes.end());

    const Fluxload::ImageLayout layout =
        Fluxload::planImage(withBootLoader, bootLoader.size(), application.size(), programAddress);
    if (!layout.valid) {
        FUZZ_CHECK(withBootLoader && bootLoader.size() > programAddress);
        return;
    }
    FUZZ_CHECK(layout.size == layout.applicationOffset + application.size());
    FUZZ_CHECK(layout.downloadAddress == (withBootLoader ? 0 : programAddress));

    File bootLoaderFile = memoryFile(bootLoader);
    File applicationFile = memoryFile(application);
    FUZZ_CHECK(bootLoaderFile && applicationFile);
    std::uint64_t told = 0;
    FUZZ_CHECK(Fluxload::fileSize(applicationFile.get(), &told) && told == application.size());
    std::vector<std::uint8_t> assembled;
    FUZZ_CHECK(Fluxload::assembleImage(layout, withBootLoader ? bootLoaderFile.get() : nullptr,
                                       applicationFile.get(), &assembled));
    FUZZ_CHECK(assembled.size() == layout.size);
    for (size_t i = 0; i < application.size(); ++i)
        FUZZ_CHECK(assembled[layout.applicationOffset + i] == std::uint8_t(application[i]));
    if (withBootLoader) {
        for (size_t i = 0; i < bootLoader.size(); ++i)
            FUZZ_CHECK(assembled[i] == std::uint8_t(bootLoader[i]));
        for (size_t i = bootLoader.size(); i < layout.applicationOffset; ++i)
            FUZZ_CHECK(assembled[i] == 0xFF);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    switch (in.byte() % 3) {
    case 0:
        commandLine(in);
        break;
    case 1:
        numbers(in);
        break;
    default:
        image(in);
        break;
    }
    return 0;
}
