// Fluxload's side of the boot-loader line: packets and answers read off a port that delivers
// the fuzzer's bytes. Each packet read is answered exactly once, with ACK only when its
// checksum holds; no byte lands beyond the buffer, and a packet the client framed reads back
// as it was.
#include "FuzzCheck.h"
#include "fluxload/BootLoaderPacket.h"
#include "fluxload/FluxloadConstants.h"
#include "fluxload/SerialLink.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace {

using Fluxload::BootLoaderPacket::Bytes;

// Reads from a fixed byte string, one read short when it runs out, as a port whose read
// timed out; keeps what is written.
class ScriptedLink : public Fluxload::SerialLink
{
public:
    explicit ScriptedLink(Bytes incoming) : m_incoming(std::move(incoming)) {}

    bool write(const std::uint8_t* data, std::size_t size) override
    {
        m_written.insert(m_written.end(), data, data + size);
        return true;
    }
    bool read(std::uint8_t* data, std::size_t size) override
    {
        if (m_incoming.size() - m_pos < size) {
            m_pos = m_incoming.size();
            return false;
        }
        std::copy_n(m_incoming.begin() + std::ptrdiff_t(m_pos), size, data);
        m_pos += size;
        return true;
    }

    std::size_t position() const { return m_pos; }
    const Bytes& incoming() const { return m_incoming; }
    Bytes takeWritten() { return std::exchange(m_written, {}); }

private:
    Bytes m_incoming;
    std::size_t m_pos = 0;
    Bytes m_written;
};

void receiveAll(ScriptedLink& link, std::size_t capacity)
{
    namespace Packet = Fluxload::BootLoaderPacket;
    // Heap-allocated to its exact size, so that a write past it is caught.
    std::unique_ptr<std::uint8_t[]> buffer(new std::uint8_t[std::max<std::size_t>(capacity, 1)]);
    for (;;) {
        const std::size_t start = link.position();
        const Packet::Received received = Packet::receive(link, buffer.get(), capacity);
        const Bytes written = link.takeWritten();
        if (!received.ok) {
            FUZZ_CHECK(received.length == 0 && written.empty());
            if (link.position() == start)
                return;
            if (link.position() >= link.incoming().size())
                return;
            continue;
        }
        FUZZ_CHECK(written.size() == 1);
        std::size_t at = start;
        while (link.incoming()[at] == 0)
            ++at;
        const std::size_t dataSize = std::size_t(link.incoming()[at]) - Fluxload::PacketHeaderSize;
        const std::uint8_t expected = link.incoming()[at + 1];
        const std::uint8_t* packetData = link.incoming().data() + at + 2;
        FUZZ_CHECK(link.position() == at + 2 + dataSize);
        const bool intact = Packet::checksum(packetData, dataSize) == expected;
        FUZZ_CHECK(written[0] == (intact ? Fluxload::Ack : Fluxload::Nak));
        FUZZ_CHECK(received.length == (intact && dataSize <= capacity ? dataSize : 0));
        FUZZ_CHECK(std::equal(buffer.get(), buffer.get() + received.length, packetData));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace Packet = Fluxload::BootLoaderPacket;
    if (size < 2)
        return 0;
    const uint8_t mode = data[0];
    const std::size_t capacity = data[1];
    const Bytes bytes(data + 2, data + size);

    switch (mode % 3) {
    case 0: {   // packets from the boot loader
        ScriptedLink link(bytes);
        receiveAll(link, capacity);
        break;
    }
    case 1: {   // a command and the answer that follows it
        ScriptedLink link(bytes);
        const Bytes command = Packet::getStatusCommand();
        const bool acked = Packet::send(link, command, true);
        FUZZ_CHECK(link.takeWritten() == Packet::frame(command));
        std::size_t at = 0;
        while (at < bytes.size() && bytes[at] == 0)
            ++at;
        FUZZ_CHECK(acked == (at < bytes.size() && bytes[at] == Fluxload::Ack));
        break;
    }
    default: {  // what the client frames, read back by the same rules
        if (bytes.empty() || bytes.size() + Fluxload::PacketHeaderSize > 0xFF)
            return 0;
        ScriptedLink link(Packet::frame(bytes));
        std::vector<std::uint8_t> buffer(bytes.size());
        const Packet::Received received = Packet::receive(link, buffer.data(), buffer.size());
        FUZZ_CHECK(received.ok && received.length == bytes.size() && buffer == bytes);
        FUZZ_CHECK(link.takeWritten() == Bytes{Fluxload::Ack});
        break;
    }
    }
    return 0;
}
