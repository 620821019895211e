#pragma once

#include <cstddef>
#include <cstdint>

// Every byte value, default and timeout of the boot-loader client, in one place.
namespace Fluxload {

// Packets: size byte (data length + 2), checksum byte, data.
constexpr std::size_t PacketHeaderSize = 2;
constexpr std::size_t MinReceivedPacketSize = 3;   // a packet the boot loader sends carries at least one byte
constexpr std::size_t StatusPacketCapacity = 1;    // the status packet carries one byte

constexpr std::uint8_t Ack = 0xCC;
constexpr std::uint8_t Nak = 0x33;

constexpr std::uint8_t CommandDownload = 0x21;
constexpr std::uint8_t CommandRun = 0x22;
constexpr std::uint8_t CommandGetStatus = 0x23;
constexpr std::uint8_t CommandSendData = 0x24;
constexpr std::uint8_t CommandReset = 0x25;

constexpr std::uint8_t StatusSuccess = 0x40;

// Settings not given on the command line.
constexpr std::uint32_t DefaultProgramAddress = 0x4000;
constexpr std::uint32_t NoExecutionAddress = 0xFFFFFFFF;
constexpr std::uint32_t DefaultBaudRate = 115200;
constexpr std::uint32_t DefaultDataSize = 8;
constexpr std::uint32_t MinDataSize = 4;
constexpr std::uint32_t MaxDataSize = 252;
constexpr std::uint32_t DataSizeGranule = 4;

// The device's flash: an image must end inside it. With the default program address the
// application may take up to DeviceFlashSize - DefaultProgramAddress bytes.
constexpr std::uint64_t DeviceFlashSize = 0x40000;

// Every serial timeout (read interval, read per byte, read constant, write per byte, write constant).
constexpr std::uint32_t SerialTimeoutMs = 8000;

// Byte filling the gap between the boot loader and the application in a combined image.
constexpr std::uint8_t ImageGapFill = 0xFF;

constexpr int ExitSuccess = 0;
constexpr int ExitFailure = -1;

} // namespace Fluxload
