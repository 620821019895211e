#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace Fluxload {

// Where the parts of the downloaded image lie. Without a boot loader the image is the
// application at the program address; with one, a single image at address 0: the boot loader,
// 0xFF up to the program address, then the application.
struct ImageLayout
{
    bool valid = false;
    std::uint32_t downloadAddress = 0;
    std::uint32_t size = 0;
    std::uint32_t applicationOffset = 0;
};

// Checks the sizes before anything is allocated: the boot loader must end at or before the
// program address, and the whole image must fit the 32-bit byte count of the download command.
ImageLayout planImage(bool withBootLoader, std::uint64_t bootLoaderSize, std::uint64_t applicationSize,
                      std::uint32_t programAddress);

// Fills the image from the files (bootLoader may be null); false when a file cannot be read in
// full or the image cannot be held in memory.
bool assembleImage(const ImageLayout &layout, std::FILE *bootLoader, std::FILE *application,
                   std::vector<std::uint8_t> *image);

// The length of an open file, read from its start; false when it cannot be told.
bool fileSize(std::FILE *file, std::uint64_t *size);

// Why the named file cannot be read whole as an image, told before it is opened (opening a
// pipe may wait for a writer for ever): a folder, a pipe or a device, or more bytes than the
// download command can count. The message to print, or empty when it may be opened; a file
// that is not there is left to the opening, which says so.
std::string imageFileProblem(const std::string &name);

// More bytes than this cannot be downloaded: the download command counts them in 32 bits.
inline constexpr std::uint64_t MaxImageSize = 0xFFFFFFFFu;

} // namespace Fluxload
