/*
 * Runs the command sequence of a download over a borrowed link and console, both of which must
 * outlive the client. The download command announces the address and the total length, then the
 * image follows in order, piece by piece. After each of these packets checkStatus() asks for the
 * outcome, since the acknowledgement covers the packet and the status covers the command. Run and
 * reset are sent without waiting for either.
 */
#include "fluxload/BootLoaderClient.h"

#include "fluxload/BootLoaderPacket.h"
#include "fluxload/Console.h"
#include "fluxload/FluxloadConstants.h"

#include <algorithm>

namespace Fluxload {

namespace {
// Eight backspaces, matching the eight digits that "%08ld" prints for a count.
constexpr char ProgressErase[] = "\b\b\b\b\b\b\b\b";   // the next count overwrites this one
}

bool BootLoaderClient::checkStatus()
{
    if (!BootLoaderPacket::send(m_link, BootLoaderPacket::getStatusCommand(), true)) {
        m_console.print("Failed to Get Status\n");
        return false;
    }
    std::uint8_t status[StatusPacketCapacity] = {};
    const BootLoaderPacket::Received received = BootLoaderPacket::receive(m_link, status, sizeof status);
    // A packet with a wrong checksum still comes back as ok but with length 0, so the length has
    // to be tested as well.
    if (!received.ok || received.length != StatusPacketCapacity) {
        m_console.print("Failed to Get Packet\n");
        return false;
    }
    if (status[0] != StatusSuccess) {
        m_console.print(format("Failed to get download command Return Code: %04x\n", unsigned(status[0])));
        return false;
    }
    return true;
}

bool BootLoaderClient::download(const std::vector<std::uint8_t> &image, std::uint32_t address,
                                std::uint32_t dataSize)
{
    if (!BootLoaderPacket::send(m_link, BootLoaderPacket::downloadCommand(address, std::uint32_t(image.size())), true)
        || !checkStatus()) {
        m_console.print("Failed to Send Download Command\n");
        return false;
    }
    m_console.print("Remaining Bytes: ");
    std::size_t offset = 0;
    while (offset < image.size()) {
        const std::size_t remaining = image.size() - offset;
        m_console.print(format("%08ld", long(remaining)));
        // The last packet may be shorter: 20 bytes at a dataSize of 8 go out as 8, 8 and 4. A
        // dataSize of 0 would never move the offset.
        const std::size_t chunk = std::min<std::size_t>(remaining, dataSize);
        if (!BootLoaderPacket::send(m_link, BootLoaderPacket::sendDataCommand(image.data() + offset, chunk), true)
            || !checkStatus()) {
            m_console.print("Failed to Send Packet data\n");
            return false;
        }
        offset += chunk;
        m_console.print(ProgressErase);
    }
    m_console.print("00000000\n");
    return true;
}

bool BootLoaderClient::run(std::uint32_t address)
{
    return BootLoaderPacket::send(m_link, BootLoaderPacket::runCommand(address), false);
}

bool BootLoaderClient::reset()
{
    return BootLoaderPacket::send(m_link, BootLoaderPacket::resetCommand(), false);
}

} // namespace Fluxload
