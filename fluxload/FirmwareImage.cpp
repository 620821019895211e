/*
 * Turns one or two files into a single block of bytes ready for download. A file name is screened
 * before opening, the layout is planned from sizes alone, and only then does assembleImage
 * allocate memory and read the contents. Filling trusts the offsets of the layout it is given, so
 * that layout has to come from the sizes of the same files.
 */
#include "fluxload/FirmwareImage.h"

#include "fluxload/Console.h"
#include "fluxload/FluxloadConstants.h"

#include <filesystem>
#include <new>
#include <stdexcept>
#include <system_error>

namespace Fluxload {

namespace {

// Seeks to the start first, so the result does not depend on where an earlier read left the file.
// A file shorter than the requested size gives false.
bool readExactly(std::FILE *file, std::uint8_t *into, std::size_t size)
{
    return std::fseek(file, 0, SEEK_SET) == 0 && std::fread(into, 1, size, file) == size;
}

} // namespace

ImageLayout planImage(bool withBootLoader, std::uint64_t bootLoaderSize, std::uint64_t applicationSize,
                      std::uint32_t programAddress)
{
    ImageLayout layout;
    if (!withBootLoader) {
        if (applicationSize > MaxImageSize)
            return layout;
        layout.downloadAddress = programAddress;
        layout.size = std::uint32_t(applicationSize);
        layout.valid = true;
        return layout;
    }
    // The application limit is tested by subtraction, which cannot go below zero because a 32-bit
    // address never exceeds MaxImageSize. For a 0x1000-byte boot loader, a 0x2000-byte application
    // and address 0x4000, the offset is 0x4000 and the size 0x6000, with 0x1000 to 0x3FFF as
    // filler.
    if (bootLoaderSize > programAddress || applicationSize > MaxImageSize - programAddress)
        return layout;
    layout.downloadAddress = 0;
    layout.applicationOffset = programAddress;
    layout.size = std::uint32_t(programAddress + applicationSize);
    layout.valid = true;
    return layout;
}

// A 32-bit long cannot tell the length of a file over 2 GiB.
bool fileSize(std::FILE *file, std::uint64_t *size)
{
#if defined(_WIN32)
    if (_fseeki64(file, 0, SEEK_END) != 0)
        return false;
    const long long end = _ftelli64(file);
#else
    if (fseeko(file, 0, SEEK_END) != 0)
        return false;
    const long long end = ftello(file);
#endif
    // Rewinds as part of the check, so a caller can read from the first byte after asking for the
    // size.
    if (end < 0 || std::fseek(file, 0, SEEK_SET) != 0)
        return false;
    *size = std::uint64_t(end);
    return true;
}

std::string imageFileProblem(const std::string &name)
{
    namespace fs = std::filesystem;
    std::error_code error;
    // The name as fopen() reads it: the system's narrow encoding.
    const fs::path path(name);
    // Symbolic links are followed, so a link to a regular file passes as one.
    const fs::file_status status = fs::status(path, error);
    if (error || !fs::exists(status))
        return {};
    if (fs::is_directory(status))
        return format("ERROR: %s is a folder, not an image file.\n", name.c_str());
    if (!fs::is_regular_file(status))
        return format("ERROR: %s is not a regular file (a pipe or a device): an image must be a file that can be "
                      "read whole.\n",
                      name.c_str());
    const std::uintmax_t size = fs::file_size(path, error);
    if (error)
        return format("ERROR: The size of %s cannot be read.\n", name.c_str());
    if (size > MaxImageSize)
        return format("ERROR: The image file %s is too large (%llu bytes): a download carries at most %llu bytes.\n",
                      name.c_str(), static_cast<unsigned long long>(size),
                      static_cast<unsigned long long>(MaxImageSize));
    return {};
}

bool assembleImage(const ImageLayout &layout, std::FILE *bootLoader, std::FILE *application,
                   std::vector<std::uint8_t> *image)
{
    if (!layout.valid)
        return false;
    try {
        image->assign(layout.size, ImageGapFill);
    } catch (const std::bad_alloc &) {
        return false;
    } catch (const std::length_error &) {
        return false;
    }
    // The boot loader is measured again because the layout does not hold its size; one reaching
    // past the application's offset is refused before it can overwrite that area.
    std::uint64_t bootSize = 0;
    if (bootLoader && (!fileSize(bootLoader, &bootSize) || bootSize > layout.applicationOffset
                       || !readExactly(bootLoader, image->data(), std::size_t(bootSize))))
        return false;
    const std::size_t applicationSize = layout.size - layout.applicationOffset;
    return readExactly(application, image->data() + layout.applicationOffset, applicationSize);
}

} // namespace Fluxload
