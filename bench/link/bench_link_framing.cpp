#include "link/PacketFramer.h"
#include "link/Protocol.h"

#include <QtEndian>

#include <benchmark/benchmark.h>

// Framing, validation and CRC over a long stream of valid packets with a little garbage,
// fed in the pieces a busy port delivers. The "xLinkLimit" counter is the throughput as a
// multiple of what the line can carry: 921600 baud 8N1 = 92160 bytes per second.

namespace {

constexpr double kLinkBytesPerSecond = 92160.0;

QByteArray makeStream(int packetCount)
{
    QByteArray stream;
    stream.reserve(packetCount * (Protocol::kPacketSize + 1));
    quint32 seed = 12345;
    for (int i = 0; i < packetCount; ++i) {
        QByteArray p(Protocol::kPacketSize, '\0');
        for (int ch = 0; ch < 4; ++ch)
            qToLittleEndian<float>(float(i % 1000) * 0.001f + float(ch), p.data() + 4 * ch);
        qToBigEndian<quint32>(quint32(i + 1), p.data() + Protocol::kPacketTimestampOffset);
        qToLittleEndian<quint16>(quint16(i), p.data() + Protocol::kPacketSequenceOffset);
        const quint16 crc = Protocol::crc16X25(QByteArrayView(p).first(Protocol::kPacketCrcCoverage));
        qToLittleEndian<quint16>(crc, p.data() + Protocol::kPacketCrcOffset);
        p[38] = char(0xAA);
        p[39] = char(0x55);
        stream.append(p);
        // A stray byte every 100 packets, a short burst every 1000.
        if (i % 100 == 50) {
            seed = seed * 1103515245u + 12345u;
            stream.append(char(seed >> 24));
        }
        if (i % 1000 == 500)
            stream.append(QByteArray(17, '\x33'));
    }
    return stream;
}

void BM_FrameValidateCrc(benchmark::State& state)
{
    const QByteArray stream = makeStream(20000);
    const qsizetype chunk = state.range(0);
    qint64 valid = 0;
    for (auto _ : state) {
        PacketFramer framer;
        framer.setEmissionSize(Protocol::emissionSizeForRate(1000));
        framer.setCrcGate(true);
        for (qsizetype pos = 0; pos < stream.size(); pos += chunk) {
            const PacketFramer::Result r = framer.feed(QByteArrayView(stream).sliced(pos, qMin(chunk, stream.size() - pos)));
            valid += r.validPackets;
            benchmark::DoNotOptimize(r.batches.size());
        }
    }
    const double bytes = double(stream.size()) * double(state.iterations());
    state.SetBytesProcessed(int64_t(bytes));
    state.counters["xLinkLimit"] = benchmark::Counter(bytes / kLinkBytesPerSecond, benchmark::Counter::kIsRate);
    state.counters["validPerPass"] = double(valid) / double(state.iterations());
}

} // namespace

BENCHMARK(BM_FrameValidateCrc)->Arg(64)->Arg(800)->Arg(4096)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
