#pragma once

#include <cstdint>
#include <vector>

namespace Fluxload {

class Console;
class SerialLink;

// The host's side of a download session with the boot loader; every failure is printed as it
// happens, and nothing is retried.
class BootLoaderClient
{
public:
    BootLoaderClient(SerialLink &link, Console &console) : m_link(link), m_console(console) {}

    // Asks for the status and checks that the last command succeeded.
    bool checkStatus();
    // The download command, then the image in packets of at most dataSize bytes with the
    // remaining byte count printed before each.
    bool download(const std::vector<std::uint8_t> &image, std::uint32_t address, std::uint32_t dataSize);
    bool run(std::uint32_t address);
    bool reset();

private:
    SerialLink &m_link;
    Console &m_console;
};

} // namespace Fluxload
