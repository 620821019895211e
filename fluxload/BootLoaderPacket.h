#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Fluxload {

class SerialLink;

// Boot-loader packets: built and checked as byte arrays, sent and received over a SerialLink.
namespace BootLoaderPacket {

using Bytes = std::vector<std::uint8_t>;

std::uint8_t checksum(const std::uint8_t *data, std::size_t size);

// The data of each command packet, command code first; addresses and counts big-endian.
Bytes downloadCommand(std::uint32_t address, std::uint32_t byteCount);
Bytes runCommand(std::uint32_t address);
Bytes getStatusCommand();
Bytes sendDataCommand(const std::uint8_t *data, std::size_t size);
Bytes resetCommand();

// Size byte, checksum byte, data: the three pieces in the order they go out.
Bytes frame(const Bytes &data);

// Writes the size byte, the checksum byte and the data as three writes; with awaitAck, reads
// single bytes, skipping zeros, until one arrives: true only for ACK.
bool send(SerialLink &link, const Bytes &data, bool awaitAck);

struct Received
{
    bool ok = false;          // a whole packet was read off the line
    std::size_t length = 0;   // data bytes kept; 0 after a wrong checksum or a packet too long to keep
};

// Reads one packet (zeros before its size byte skipped) and answers ACK, or NAK when its
// checksum is wrong. Keeps at most `capacity` data bytes: a longer packet is read to its end
// and discarded. A size byte below 3 fails.
Received receive(SerialLink &link, std::uint8_t *buffer, std::size_t capacity);

} // namespace BootLoaderPacket
} // namespace Fluxload
