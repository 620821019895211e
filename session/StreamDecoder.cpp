#include "session/StreamDecoder.h"

#include "session/AlarmMonitor.h"
#include "session/CsvRecorder.h"
#include "session/StreamConstants.h"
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
    return std::all_of(values.begin(), values.end(), [](float v) {
        return std::isfinite(v) && std::fabs(v) < kPlausibleMagnitudeLimit;
    });
}

double nominalPeriodMs(quint16 rateHz)
{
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
    setTimeBase(wallClockMs, 0.0);
    m_anchored = false;
    m_resumeAfterGap = false;
    m_pendingJump = false;
    m_driftRemainderMs = 0.0;
    m_resetPending = true;
    if (m_alarms)
        m_alarms->restart();
}

void StreamDecoder::continueAfterInterruption()
{
    m_anchored = false;
    m_resumeAfterGap = true;
    m_pendingJump = false;
    m_driftRemainderMs = 0.0;
}

void StreamDecoder::resetStatistics()
{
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

double StreamDecoder::advanceTimeBase(quint32 timestamp, double n)
{
    if (!m_anchored) {
        const qint64 wallClockMs = QDateTime::currentMSecsSinceEpoch();
        double incrementMs = 0.0;
        if (m_resumeAfterGap) {
            // Never before the last sample: the wall clock may lag the device's clock.
            const double lastMs = double(m_anchorMs) + m_offsetMs;
            const double nextMs = std::max(double(wallClockMs), lastMs + n);
            incrementMs = nextMs - lastMs;
            m_offsetMs += incrementMs;
            setTimeBase(m_anchorMs, m_offsetMs);
            m_resumeAfterGap = false;
        } else {
            setTimeBase(wallClockMs, 0.0);
        }
        m_lastTimestamp = timestamp;
        m_anchored = true;
        return incrementMs / 1000.0;
    }

    const quint32 d = timestamp - m_lastTimestamp;   // wraps: a step backwards is huge
    const double dMs = d;
    double incrementMs;

    if (m_pendingJump) {
        m_pendingJump = false;
        m_lastTimestamp = timestamp;
        const double p = dMs - 2.0 * n;
        if (std::fabs(p) <= 2.0 * n) {
            // Only the stamp before was wrong; its packet already took one period.
            incrementMs = std::max(dMs - n, 0.0);
        } else if (dMs > 4.0 * n && d <= kMaxRealPauseMs) {
            ++m_timeGapEventCount;
            qWarning().nospace() << "12e TS_GAP: gercek zaman boslugu uygulandi ms=" << p
                                 << " dts1=" << m_firstJumpMs << " toplam_olay=" << m_timeGapEventCount;
            incrementMs = dMs - n;
        } else {
            m_driftRemainderMs = 0.0;
            qWarning().nospace() << "12e DEVICE_TS_RESET: ts sicramasi (dts1=" << m_firstJumpMs
                                 << "), yeniden capalandi, kayda devam";
            incrementMs = n;
        }
    } else if (dMs > kJumpPeriods * n) {
        // Keep the old stamp: the next packet tells a bad stamp from a pause or a reset.
        m_pendingJump = true;
        m_firstJumpMs = dMs;
        incrementMs = n;
    } else {
        m_lastTimestamp = timestamp;
        const double e = dMs - n + m_driftRemainderMs;
        const double limit = kMaxPeriodCorrection * n;
        const double c = std::clamp(e, -limit, limit);
        m_driftRemainderMs = e - c;
        incrementMs = n + c;
    }

    setTimeBase(m_anchorMs, m_offsetMs + incrementMs);
    return incrementMs / 1000.0;
}

void StreamDecoder::setTimeBase(qint64 anchorMs, double offsetMs)
{
    m_anchorMs = anchorMs;
    m_offsetMs = offsetMs;
    // Whole milliseconds since the epoch plus a small offset: no rounding builds up over hours.
    m_zaman = (double(m_anchorMs) + m_offsetMs) / 1000.0;
}

void StreamDecoder::advanceRecordingClock()
{
    if (m_recorder && m_recorder->isFileOpen()) {
        if (!m_recordStarted) {
            m_recordStartMs = double(m_anchorMs) + m_offsetMs;
            m_recordStarted = true;
        }
        m_recordElapsed = (double(m_anchorMs) + m_offsetMs - m_recordStartMs) / 1000.0;
    } else {
        m_recordElapsed = 0.0;
        m_recordStarted = false;
    }
}

void StreamDecoder::accumulate(const std::array<float, 4>& values)
{
    m_statisticsPending = true;
    if (m_resetPending) {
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
    const int limit = packetLimitForRate(parameters.rateHz);
    const double n = nominalPeriodMs(parameters.rateHz);

    for (qsizetype offset = 0, taken = 0; batch.size() - offset >= kPacketSize && taken < limit;
         offset += kPacketSize, ++taken) {
        const QByteArrayView packet(batch.constData() + offset, kPacketSize);
        const std::array<float, 4> values = readChannelValues(packet);
        const quint32 timestamp = Protocol::packetTimestamp(packet);

        advanceTimeBase(timestamp, n);
        advanceRecordingClock();

        if (!isPlausible(values))
            continue;

        m_lastValues = values;
        accumulate(values);

        DeviceStreamData sample;
        sample.timeOfMeasurement = m_zaman;
        sample.analogData = {values[0], values[1], values[2], values[3]};
        emit newValueReceived(sample);

        if (m_recorder && m_recorder->isFileOpen())
            m_recorder->writeRow(m_zaman, m_recordElapsed, values);
        if (m_alarms)
            m_alarms->onSample(m_zaman, values, parameters.rateHz);
    }

    afterFullBatch(parameters);
}

void StreamDecoder::afterFullBatch(const StreamParameters& parameters)
{
    const int step = parameters.rateHz == 20 ? 2 : parameters.rateHz == 4 ? 10 : 1;
    // Saturate: while the plot is held the counter keeps climbing.
    m_displayCounter = quint8(std::min(int(m_displayCounter) + step, 255));

    if (m_displayCounter <= kStatisticsRefreshThreshold || !parameters.shouldRefreshPlot)
        return;

    emit referenceDateTimeUpdated(QDateTime::currentDateTime());
    if (m_count == 0) {
        // Nothing accepted since the reset: update on the first batch that has a sample.
        m_displayCounter = kStatisticsRefreshThreshold + 1;
        return;
    }
    emitStatistics(parameters);
}

void StreamDecoder::flushStatistics(const StreamParameters& parameters)
{
    if (m_statisticsPending && m_count > 0 && parameters.shouldRefreshPlot)
        emitStatistics(parameters);
}

void StreamDecoder::emitStatistics(const StreamParameters& parameters)
{
    emit newStatisticsDataAvailable(buildStatistics(parameters));
    m_statisticsPending = false;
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
        stats.channelMeans.append(text(m_count > 0 ? m_sum[ch] / m_count : 0.0, unit));
    }
    return stats;
}

void StreamDecoder::decodeIdleBatch(const QByteArray& batch, const StreamParameters& parameters)
{
    if (batch.size() < kPacketSize || !parameters.sessionInitialised)
        return;

    const std::array<float, 4> values = readChannelValues(QByteArrayView(batch.constData(), kPacketSize));
    ++m_displayCounter;
    // ">=": the counter may come from full decoding, which counts past the idle limit.
    if (m_displayCounter < kIdleRefreshBatches)
        return;
    m_displayCounter = 0;

    const int digits = parameters.significantDigits;
    emit newAnalogInputValuesAvailable(m_cLocale.toString(double(values[0]), 'f', digits),
                                       m_cLocale.toString(double(values[1]), 'f', digits),
                                       m_cLocale.toString(double(values[2]), 'f', digits),
                                       m_cLocale.toString(double(values[3]), 'f', digits));
}
