#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace Fluxload {

// The five timeouts of a serial port, in milliseconds: a read of n bytes gives up after
// readPerByteMs * n + readConstantMs, or when readIntervalMs pass between two bytes; a write
// of n bytes after writePerByteMs * n + writeConstantMs.
struct SerialTimeouts
{
    std::uint32_t readIntervalMs;
    std::uint32_t readPerByteMs;
    std::uint32_t readConstantMs;
    std::uint32_t writePerByteMs;
    std::uint32_t writeConstantMs;

    static SerialTimeouts uniform(std::uint32_t ms) { return {ms, ms, ms, ms, ms}; }
};

// An open serial port, configured raw, 8N1, without flow control; exclusively ours until closed.
class SerialLink
{
public:
    virtual ~SerialLink() = default;
    // False on a failed or short write.
    virtual bool write(const std::uint8_t *data, std::size_t size) = 0;
    // False on a failed or short read (the timeouts ran out first).
    virtual bool read(std::uint8_t *data, std::size_t size) = 0;
};

// Opens and configures the device; null when any step fails.
std::unique_ptr<SerialLink> openSerialLink(const std::string &devicePath, std::uint32_t baudRate,
                                           const SerialTimeouts &timeouts);

} // namespace Fluxload
