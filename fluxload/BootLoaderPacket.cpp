/*
 * Builds the commands as byte arrays and moves them over the link as a size byte, a checksum byte
 * and the data. The command functions produce only the data part; send() adds the two header bytes
 * and can wait for the acknowledgement. receive() takes a packet apart in the same order and
 * acknowledges it itself, so its caller must not answer again.
 */
#include "fluxload/BootLoaderPacket.h"

#include "fluxload/FluxloadConstants.h"
#include "fluxload/SerialLink.h"

namespace Fluxload::BootLoaderPacket {

namespace {

// Reserved up front: the packets are small and built once each.
Bytes withCommand(std::uint8_t command, std::size_t dataSize)
{
    Bytes bytes;
    bytes.reserve(1 + dataSize);
    bytes.push_back(command);
    return bytes;
}

void appendBigEndian(Bytes &bytes, std::uint32_t value)
{
    // Highest byte first: 0x4000 goes out as 00 00 40 00.
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(std::uint8_t(value >> shift));
}

// Reads single bytes until one that is not zero arrives.
bool readNonZero(SerialLink &link, std::uint8_t *byte)
{
    // Zero is neither a valid packet size nor an acknowledgement, so it can be skipped; the loop
    // ends with another value or a failed read.
    do {
        if (!link.read(byte, 1))
            return false;
    } while (*byte == 0);
    return true;
}

} // namespace

std::uint8_t checksum(const std::uint8_t *data, std::size_t size)
{
    // The sum is kept modulo 256: 0xF0 + 0x20 gives 0x10.
    std::uint8_t sum = 0;
    for (std::size_t i = 0; i < size; ++i)
        sum = std::uint8_t(sum + data[i]);
    return sum;
}

Bytes downloadCommand(std::uint32_t address, std::uint32_t byteCount)
{
    Bytes data = withCommand(CommandDownload, 8);
    appendBigEndian(data, address);
    appendBigEndian(data, byteCount);
    return data;
}

Bytes runCommand(std::uint32_t address)
{
    Bytes data = withCommand(CommandRun, 4);
    appendBigEndian(data, address);
    return data;
}

Bytes getStatusCommand()
{
    return withCommand(CommandGetStatus, 0);
}

Bytes sendDataCommand(const std::uint8_t *data, std::size_t size)
{
    Bytes bytes = withCommand(CommandSendData, size);
    bytes.insert(bytes.end(), data, data + size);
    return bytes;
}

Bytes resetCommand()
{
    return withCommand(CommandReset, 0);
}

Bytes frame(const Bytes &data)
{
    Bytes bytes;
    bytes.reserve(PacketHeaderSize + data.size());
    // The size counts the two header bytes too, so a download command with 9 data bytes announces
    // 11. The largest data packet, 252 bytes plus the command code, gives 255 and just fits the
    // byte.
    bytes.push_back(std::uint8_t(data.size() + PacketHeaderSize));
    bytes.push_back(checksum(data.data(), data.size()));
    bytes.insert(bytes.end(), data.begin(), data.end());
    return bytes;
}

bool send(SerialLink &link, const Bytes &data, bool awaitAck)
{
    const std::uint8_t size = std::uint8_t(data.size() + PacketHeaderSize);
    const std::uint8_t sum = checksum(data.data(), data.size());
    if (!link.write(&size, 1) || !link.write(&sum, 1) || !link.write(data.data(), data.size()))
        return false;
    if (!awaitAck)
        return true;
    std::uint8_t answer = 0;
    // Whatever non-zero byte comes first decides the result; anything other than ACK, NAK
    // included, is a failure.
    return readNonZero(link, &answer) && answer == Ack;
}

Received receive(SerialLink &link, std::uint8_t *buffer, std::size_t capacity)
{
    Received result;
    std::uint8_t size = 0;
    std::uint8_t expected = 0;
    // The minimum of 3 guarantees at least one data byte after the header is subtracted.
    if (!readNonZero(link, &size) || size < MinReceivedPacketSize || !link.read(&expected, 1))
        return result;
    const std::size_t dataSize = size - PacketHeaderSize;
    // Bytes beyond the buffer are read one by one and only counted into the checksum.
    std::uint8_t sum = 0;
    // The loop runs to the announced end even when the buffer is full, so that no leftover bytes
    // are taken for the start of the next packet.
    for (std::size_t i = 0; i < dataSize; ++i) {
        std::uint8_t byte = 0;
        if (!link.read(&byte, 1))
            return result;
        if (i < capacity)
            buffer[i] = byte;
        sum = std::uint8_t(sum + byte);
    }
    const bool intact = sum == expected;
    // The answer depends on the checksum alone: an intact packet too long for the buffer is
    // acknowledged, yet reported with length 0.
    const std::uint8_t answer = intact ? Ack : Nak;
    if (!link.write(&answer, 1))
        return result;
    result.ok = true;
    result.length = intact && dataSize <= capacity ? dataSize : 0;
    return result;
}

} // namespace Fluxload::BootLoaderPacket
