// Measurement stream framing: any byte stream, split anywhere, with or without the CRC gate.
#include "FuzzInput.h"
#include "link/PacketFramer.h"
#include "link/Protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    const uint8_t options = in.byte();
    qint64 now = 0;
    PacketFramer framer({}, [&now] { return now; });
    framer.setCrcGate(options & 1);
    // Emission sizes the link uses: 1, 2, 5, 10 or 20 packets.
    static constexpr quint16 kPackets[] = {1, 2, 5, 10, 20, 1, 2, 20};
    const quint16 emission = quint16(kPackets[(options >> 1) & 7] * 40);
    framer.setEmissionSize(emission);

    while (in.remaining() > 0) {
        const size_t chunk = size_t(in.byte()) + 1;
        now += in.byte();
        const PacketFramer::Result result = framer.feed(in.take(chunk));
        for (const QByteArray& batch : result.batches) {
            FUZZ_CHECK(batch.size() == emission);
            for (qsizetype at = 0; at + 40 <= batch.size(); at += 40)
                FUZZ_CHECK(Protocol::hasPacketFooter(QByteArrayView(batch).sliced(at, 40)));
        }
        FUZZ_CHECK(result.validPackets >= 0);
        FUZZ_CHECK(framer.receiveBufferSize() <= PacketFramer::kMaxReceiveBuffer);
        FUZZ_CHECK(framer.batchBufferSize() < emission);
        for (uint gap : result.gaps)
            FUZZ_CHECK(gap >= 1 && gap <= PacketFramer::kMaxGap);
    }
    return 0;
}
