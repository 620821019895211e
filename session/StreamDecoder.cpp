/*
 * Decodes packet batches along two paths. A full batch gives each packet a time through the time
 * base, and deliver then passes plausible values to the statistics, the sample signal, the
 * recorder and the alarms, in that order. After the batch, afterFullBatch decides whether the
 * statistics texts are due. An idle batch skips the time axis and the statistics and only formats
 * its first packet now and then. Both paths share m_displayCounter, so a change of mode carries
 * the count over.
 */
#include "session/StreamDecoder.h"

#include "session/AlarmMonitor.h"
#include "session/CsvRecorder.h"
#include "session/StreamConstants.h"
#include "link/LinkTiming.h"
#include "link/Protocol.h"

#include <QDebug>

#include <algorithm>
#include <cmath>

using namespace StreamConstants;

namespace {

constexpr int kChannelCount = Protocol::kPacketChannels;
constexpr int kPacketSize = Protocol::kPacketSize;

std::array<float, 4> readChannelValues(QByteArrayView packet)
{
    std::array<float, 4> values;
    for (int ch = 0; ch < kChannelCount; ++ch)
        values[ch] = Protocol::channelValue(packet, ch);
    return values;
}

bool isPlausible(const std::array<float, 4>& values)
{
    // One bad channel rejects the whole packet, even if that channel is disabled. The limit itself
    // is already rejected.
    return std::all_of(values.begin(), values.end(), [](float v) {
        return std::isfinite(v) && std::fabs(v) < kPlausibleMagnitudeLimit;
    });
}

double nominalPeriodMs(quint16 rateHz)
{
    // A rate of 0 counts as 1 Hz, which keeps the period finite; 20 Hz gives 50 ms.
    return 1000.0 / std::max<quint16>(rateHz, 1);
}

} // namespace

StreamDecoder::StreamDecoder(QObject* parent)
    : QObject(parent)
    , m_cLocale(QLocale::c())
{
    m_cLocale.setNumberOptions(QLocale::OmitGroupSeparator);
    qRegisterMetaType<DeviceStreamData>();
    qRegisterMetaType<StatisticsData>();
}

int StreamDecoder::packetLimitForRate(quint16 rateHz)
{
    // As many packets as the reader hands on per batch at that rate.
    if (rateHz == Protocol::kConfigModeEmission)
        return 1;
    return Protocol::emissionSizeForRate(rateHz) / kPacketSize;
}

void StreamDecoder::startMeasurement(qint64 wallClockMs)
{
    m_timeBase.start(wallClockMs, LinkTiming::current().stallMs);
    // Until the first packet is placed, the measurement time reads as the start time.
    m_zaman = m_timeBase.lastTimeMs() / 1000.0;
    m_resetPending = true;
    if (m_alarms)
        m_alarms->restart();
}

void StreamDecoder::continueAfterInterruption()
{
    m_timeBase.markInterruption();
}

void StreamDecoder::releaseHeldSample()
{
    // The held sample takes one period of the last decoded rate. Call this while the file is still
    // open, because deliver writes a row only then.
    if (const std::optional<double> timeMs = m_timeBase.releaseHeld(m_periodMs))
        deliver(*timeMs, m_heldValues);
}

void StreamDecoder::resetStatistics()
{
    // The zeros are placeholders, and m_resetPending makes the next sample overwrite them. Without
    // it, a signal that stays above zero would keep a minimum of 0.
    m_min.fill(0.0);
    m_max.fill(0.0);
    m_sum.fill(0.0);
    m_count = 0;
    m_resetPending = true;
}

void StreamDecoder::setRecorder(CsvRecorder* recorder)
{
    m_recorder = recorder;
}

void StreamDecoder::advanceRecordingClock(double timeMs)
{
    if (m_recorder && m_recorder->isFileOpen()) {
        // The first packet placed while the file is open sets time zero, even if its values are
        // then rejected. With a start at 5000 ms, a packet at 5250 ms has an elapsed time of 0.25
        // s.
        if (!m_recordStarted) {
            m_recordStartMs = timeMs;
            m_recordStarted = true;
        }
        m_recordElapsed = (timeMs - m_recordStartMs) / 1000.0;
    } else {
        m_recordElapsed = 0.0;
        m_recordStarted = false;
    }
}

void StreamDecoder::accumulate(const std::array<float, 4>& values)
{
    m_statisticsPending = true;
    if (m_resetPending) {
        // The first sample is minimum, maximum and sum at once, so nothing from before the reset
        // remains.
        for (int ch = 0; ch < kChannelCount; ++ch)
            m_min[ch] = m_max[ch] = m_sum[ch] = values[ch];
        m_count = 1;
        m_resetPending = false;
        return;
    }
    ++m_count;
    for (int ch = 0; ch < kChannelCount; ++ch) {
        const double v = values[ch];
        m_sum[ch] += v;
        if (v > m_max[ch])
            m_max[ch] = v;
        if (v < m_min[ch])
            m_min[ch] = v;
    }
}

void StreamDecoder::decodeFullBatch(const QByteArray& batch, const StreamParameters& parameters)
{
    // Limited by the rate and by the whole packets present; trailing bytes of an incomplete packet
    // are ignored.
    const qsizetype count = std::min<qsizetype>(packetLimitForRate(parameters.rateHz), batch.size() / kPacketSize);
    const double n = nominalPeriodMs(parameters.rateHz);
    m_periodMs = n;
    m_rateHz = parameters.rateHz;
    // Read once for the batch, so the estimated send times keep an even spacing: with five packets
    // at 10 ms, the first counts as sent 40 ms before arrival.
    const qint64 arrivalMs = QDateTime::currentMSecsSinceEpoch();

    for (qsizetype i = 0; i < count; ++i) {
        const QByteArrayView packet(batch.constData() + i * kPacketSize, kPacketSize);
        const std::array<float, 4> values = readChannelValues(packet);
        // The packets of a batch left the device a period apart, the last just before it arrived.
        const qint64 sentMs = arrivalMs - qint64(std::llround(double(count - 1 - i) * n));
        const StreamTimeBase::Placement placement = m_timeBase.place(Protocol::packetTimestamp(packet), n, sentMs);
        // The held packet goes out before the current one, which keeps samples and rows in time
        // order.
        if (placement.placesHeld)
            deliver(placement.heldMs, m_heldValues);
        if (placement.holdsPacket) {
            // Only the values are kept here; the time base remembers the stamp and decides the
            // time when the next packet comes.
            m_heldValues = values;
            continue;
        }
        deliver(placement.timeMs, values);
    }

    afterFullBatch(parameters);
}

void StreamDecoder::deliver(double timeMs, const std::array<float, 4>& values)
{
    // Both clocks move before the plausibility check, so a rejected packet still advances the time
    // but leaves no sample, row or alarm check.
    m_zaman = timeMs / 1000.0;
    advanceRecordingClock(timeMs);

    if (!isPlausible(values))
        return;

    m_lastValues = values;
    accumulate(values);

    DeviceStreamData sample;
    sample.timeOfMeasurement = m_zaman;
    sample.analogData = {values[0], values[1], values[2], values[3]};
    emit newValueReceived(sample);

    if (m_recorder && m_recorder->isFileOpen())
        m_recorder->writeRow(m_zaman, m_recordElapsed, values);
    if (m_alarms)
        m_alarms->onSample(m_zaman, values, m_rateHz);
}

void StreamDecoder::afterFullBatch(const StreamParameters& parameters)
{
    // Slow rates count faster so the texts don't lag. The counter must exceed 39: from 0 that
    // takes 4 batches at 4 Hz, 20 at 20 Hz and 40 at other rates.
    const int step = parameters.rateHz == 20 ? 2 : parameters.rateHz == 4 ? 10 : 1;
    // Saturate: while the plot is held the counter keeps climbing.
    m_displayCounter = quint8(std::min(int(m_displayCounter) + step, 255));

    if (m_displayCounter <= kStatisticsRefreshThreshold || !parameters.shouldRefreshPlot)
        return;

    emit referenceDateTimeUpdated(QDateTime::currentDateTime());
    // The update time above is announced even without a sample; only the texts wait.
    if (m_count == 0) {
        // Nothing accepted since the reset: update on the first batch that has a sample.
        m_displayCounter = kStatisticsRefreshThreshold + 1;
        return;
    }
    emitStatistics(parameters);
}

void StreamDecoder::flushStatistics(const StreamParameters& parameters)
{
    // Without a new sample since the last update the texts would not change, so nothing is sent.
    // While the plot is held, the pending flag stays set.
    if (m_statisticsPending && m_count > 0 && parameters.shouldRefreshPlot)
        emitStatistics(parameters);
}

void StreamDecoder::emitStatistics(const StreamParameters& parameters)
{
    emit newStatisticsDataAvailable(buildStatistics(parameters));
    m_statisticsPending = false;
    // Restarts the interval, also after a flush, so the next regular update is a full count away.
    m_displayCounter = 0;
}

StatisticsData StreamDecoder::buildStatistics(const StreamParameters& parameters) const
{
    StatisticsData stats;
    const int digits = parameters.significantDigits;
    auto text = [&](double value, const QString& unit) {
        return m_cLocale.toString(value, 'f', digits) + QLatin1Char(' ') + unit;
    };
    for (int ch = 0; ch < kChannelCount; ++ch) {
        // Empty entries keep the lists at four, so an index still matches its channel.
        if (!parameters.channelEnabled[ch]) {
            stats.channelValues.append(QString());
            stats.channelMaxs.append(QString());
            stats.channelMins.append(QString());
            stats.channelMeans.append(QString());
            continue;
        }
        const QString& unit = parameters.units[ch];
        stats.channelValues.append(text(m_lastValues[ch], unit));
        stats.channelMaxs.append(text(m_max[ch], unit));
        stats.channelMins.append(text(m_min[ch], unit));
        // The mean is computed from the running sum only when needed; before any sample it shows 0
        // instead of dividing by zero.
        stats.channelMeans.append(text(m_count > 0 ? m_sum[ch] / m_count : 0.0, unit));
    }
    return stats;
}

void StreamDecoder::decodeIdleBatch(const QByteArray& batch, const StreamParameters& parameters)
{
    // At least one whole packet is needed, since only the first is read.
    if (batch.size() < kPacketSize || !parameters.sessionInitialised)
        return;

    const std::array<float, 4> values = readChannelValues(QByteArrayView(batch.constData(), kPacketSize));
    ++m_displayCounter;
    // ">=": the counter may come from full decoding, which counts past the idle limit.
    if (m_displayCounter < kIdleRefreshBatches)
        return;
    // Counting from 0, the 20th idle batch is the one that gets shown.
    m_displayCounter = 0;

    const int digits = parameters.significantDigits;
    emit newAnalogInputValuesAvailable(m_cLocale.toString(double(values[0]), 'f', digits),
                                       m_cLocale.toString(double(values[1]), 'f', digits),
                                       m_cLocale.toString(double(values[2]), 'f', digits),
                                       m_cLocale.toString(double(values[3]), 'f', digits));
}
