// Measurement packet content through the stream decoder: device time stamps that step, repeat,
// jump, pause, go backwards or wrap, values that are not measurements, and broken-off streams.
// No sample time ever goes backwards, exactly the plausible packets within each batch's limit
// come out, in order and with the values they were sent with, and every emitted value is finite.
#include "FuzzInput.h"
#include "link/Protocol.h"
#include "session/StreamConstants.h"
#include "session/StreamDecoder.h"

#include <QList>
#include <QtEndian>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

namespace {

constexpr quint16 kRates[] = {1000, 500, 200, 100, 50, 20, 10, 4};
constexpr qint64 kStartWallClockMs = 1780000000000;
constexpr float kNotMeasurements[] = {std::numeric_limits<float>::quiet_NaN(),
                                      std::numeric_limits<float>::infinity(), StreamConstants::kPlausibleMagnitudeLimit, -1.0e7f};

QByteArray measurementPacket(const std::array<float, 4>& values, quint32 stamp, quint16 sequence)
{
    QByteArray p(Protocol::kPacketSize, '\0');
    for (int ch = 0; ch < Protocol::kPacketChannels; ++ch)
        qToLittleEndian<float>(values[ch], p.data() + 4 * ch);
    qToBigEndian<quint32>(stamp, p.data() + Protocol::kPacketTimestampOffset);
    qToLittleEndian<quint16>(sequence, p.data() + Protocol::kPacketSequenceOffset);
    qToLittleEndian<quint16>(Protocol::crc16X25(QByteArrayView(p).first(Protocol::kPacketCrcCoverage)),
                             p.data() + Protocol::kPacketCrcOffset);
    p[Protocol::kPacketFooterOffset] = char(Protocol::kPacketFooter1);
    p[Protocol::kPacketFooterOffset + 1] = char(Protocol::kPacketFooter2);
    return p;
}

quint32 amount(FuzzInput& in)
{
    return quint32(in.byte()) << 8 | in.byte();
}

// The next device time stamp: low three bits of op pick a step near the period, a repeat,
// a forward jump (short or up to hours) or a step backwards, which may wrap the counter.
quint32 nextStamp(FuzzInput& in, quint8 op, quint32 stamp, quint32 periodMs)
{
    switch (op & 7) {
    case 4: return stamp;
    case 5: return stamp + amount(in);
    case 6: return stamp + amount(in) * 100;
    case 7: return stamp - amount(in);
    default: return stamp + periodMs + (op & 3) - 1;
    }
}

bool plausible(const std::array<float, 4>& values)
{
    for (float v : values) {
        if (!std::isfinite(v) || std::fabs(v) >= StreamConstants::kPlausibleMagnitudeLimit)
            return false;
    }
    return true;
}

bool sameBits(float a, float b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The decoder reports every time base anomaly; at fuzzing speed that is only noise.
    qInstallMessageHandler(quiet);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzInput in(data, size);
    const uint8_t options = in.byte();
    StreamParameters parameters;
    parameters.rateHz = kRates[options & 7];
    parameters.channelEnabled = {true, true, true, true};
    parameters.sessionInitialised = true;
    parameters.shouldRefreshPlot = options & 8;
    const quint32 periodMs = 1000u / parameters.rateHz;
    const int limit = StreamDecoder::packetLimitForRate(parameters.rateHz);

    StreamDecoder decoder;
    QList<DeviceStreamData> emitted;
    QObject::connect(&decoder, &StreamDecoder::newValueReceived,
                     [&emitted](const DeviceStreamData& sample) { emitted.append(sample); });
    decoder.startMeasurement(kStartWallClockMs);

    quint32 stamp = quint32(amount(in)) << 16 | amount(in);
    quint16 sequence = 0;
    QList<std::array<float, 4>> expected;
    qsizetype fed = 0;
    double lastTime = -std::numeric_limits<double>::infinity();
    double lastMeasurementTime = lastTime;

    while (in.remaining() > 0) {
        const uint8_t control = in.byte();
        if (control & 0x80)
            decoder.continueAfterInterruption();
        const int count = 1 + (control & 31);
        QByteArray batch;
        for (int i = 0; i < count && in.remaining() > 0; ++i, ++sequence) {
            const uint8_t op = in.byte();
            stamp = nextStamp(in, op, stamp, periodMs);
            std::array<float, 4> values;
            for (float& v : values)
                v = float(qint16(amount(in))) / 100.0f;
            if (op & 8)
                values[(op >> 4) & 3] = kNotMeasurements[op >> 6];
            batch += measurementPacket(values, stamp, sequence);
            if (i < limit && plausible(values))
                expected.append(values);
        }
        fed += batch.size() / Protocol::kPacketSize;
        const qsizetype before = emitted.size();
        decoder.decodeFullBatch(batch, parameters);

        FUZZ_CHECK(decoder.measurementTime() >= lastMeasurementTime);
        lastMeasurementTime = decoder.measurementTime();
        FUZZ_CHECK(emitted.size() <= fed);
        // Only the packet after a jump in the stamps may wait for the next batch.
        FUZZ_CHECK(emitted.size() == expected.size()
                   || (decoder.isHoldingSample() && emitted.size() + 1 == expected.size()));
        for (qsizetype k = before; k < emitted.size(); ++k) {
            const DeviceStreamData& sample = emitted.at(k);
            FUZZ_CHECK(std::isfinite(sample.timeOfMeasurement));
            FUZZ_CHECK(sample.timeOfMeasurement >= lastTime);
            lastTime = sample.timeOfMeasurement;
            FUZZ_CHECK(sample.analogData.size() == Protocol::kPacketChannels);
            for (int ch = 0; ch < Protocol::kPacketChannels; ++ch) {
                FUZZ_CHECK(std::isfinite(sample.analogData.at(ch)));
                FUZZ_CHECK(sameBits(sample.analogData.at(ch), expected.at(k)[ch]));
            }
        }
    }
    return 0;
}
