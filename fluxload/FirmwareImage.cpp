/*
 * Lays out and fills the single block of bytes that is sent to the device. planImage() works from
 * the file sizes alone and either returns a valid layout or leaves it marked invalid.
 * assembleImage() then allocates the block and reads each file into its place, refusing an invalid
 * layout.
 */
#include "fluxload/FirmwareImage.h"

#include "fluxload/FluxloadConstants.h"

#include <limits>
#include <new>
#include <stdexcept>

namespace Fluxload {

namespace {

constexpr std::uint64_t MaxImageSize = std::numeric_limits<std::uint32_t>::max();

bool readExactly(std::FILE *file, std::uint8_t *into, std::size_t size)
{
    // Rewinds first, so the result does not depend on earlier reads; a file shorter than expected
    // counts as a failure.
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
    // Subtracting from the maximum avoids an overflowing sum. With a boot loader of 0x3000 bytes,
    // program address 0x4000 and an application of 0x1000 bytes, the image is 0x5000 bytes long
    // with a gap from 0x3000 to 0x3FFF.
    if (bootLoaderSize > programAddress || applicationSize > MaxImageSize - programAddress)
        return layout;
    layout.downloadAddress = 0;
    layout.applicationOffset = programAddress;
    layout.size = std::uint32_t(programAddress + applicationSize);
    layout.valid = true;
    return layout;
}

bool fileSize(std::FILE *file, std::uint64_t *size)
{
    if (std::fseek(file, 0, SEEK_END) != 0)
        return false;
    const long end = std::ftell(file);
    if (end < 0 || std::fseek(file, 0, SEEK_SET) != 0)
        return false;
    *size = std::uint64_t(end);
    return true;
}

bool assembleImage(const ImageLayout &layout, std::FILE *bootLoader, std::FILE *application,
                   std::vector<std::uint8_t> *image)
{
    if (!layout.valid)
        return false;
    try {
        // The whole image starts as gap filler; the reads below overwrite the rest, and what they
        // leave untouched is the gap.
        image->assign(layout.size, ImageGapFill);
    } catch (const std::bad_alloc &) {
        return false;
    } catch (const std::length_error &) {
        return false;
    }
    std::uint64_t bootSize = 0;
    // The boot loader is measured again because the layout does not record its size; one longer
    // than the offset would run into the application's place.
    if (bootLoader && (!fileSize(bootLoader, &bootSize) || bootSize > layout.applicationOffset
                       || !readExactly(bootLoader, image->data(), std::size_t(bootSize))))
        return false;
    // Without a boot loader the offset is 0, so the application fills the whole image.
    const std::size_t applicationSize = layout.size - layout.applicationOffset;
    return readExactly(application, image->data() + layout.applicationOffset, applicationSize);
}

} // namespace Fluxload
