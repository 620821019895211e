#pragma once

#include "session/DeviceStreamData.h"
#include "session/StatisticsData.h"
#include "session/StreamParameters.h"

#include <QByteArray>
#include <QDateTime>
#include <QLocale>
#include <QObject>
#include <QString>

#include <array>

class AlarmMonitor;
class CsvRecorder;

// Turns batches of measurement packets into samples, running statistics and
// their texts. Rebuilds a continuous time axis from the device's millisecond
// counter, drops implausible packets and, while a recording is open, hands every
// accepted sample to the recorder. Runs on the main thread, 1000 packets a second.
class StreamDecoder : public QObject
{
    Q_OBJECT

public:
    explicit StreamDecoder(QObject* parent = nullptr);

    // Packets decoded from one batch at the given rate; the rest of the batch is ignored.
    static int packetLimitForRate(quint16 rateHz);

    // A measurement starts: the time axis restarts from the wall clock (given in
    // ms since the epoch), the next packet anchors the device clock, and the next
    // accepted sample restarts the statistics.
    void startMeasurement(qint64 wallClockMs);

    // The stream broke off (the port was lost, the device may have restarted): the next packet
    // anchors the time axis to the wall clock again, never before the last sample, so the gap
    // shows in the time column.
    void continueAfterInterruption();

    // Zeroes the accumulators; the next accepted sample restarts the statistics.
    void resetStatistics();

    // While a recording is open every accepted sample becomes one of its rows.
    // The recorder is not owned; pass nullptr to detach.
    void setRecorder(CsvRecorder* recorder);
    // Every accepted sample is checked against the alarm and trigger rules. Not owned.
    void setAlarmMonitor(AlarmMonitor* monitor) { m_alarms = monitor; }

    void decodeFullBatch(const QByteArray& batch, const StreamParameters& parameters);
    // The stream fell silent: the statistics take in the samples accepted since their last
    // update at once, so what stays on the page is what was received last.
    void flushStatistics(const StreamParameters& parameters);
    void decodeIdleBatch(const QByteArray& batch, const StreamParameters& parameters);

    // Measurement time (seconds since the epoch) of the newest packet.
    double measurementTime() const { return m_zaman; }

    // Elapsed seconds of the open recording; 0 when none is open.
    double recordingElapsed() const { return m_recordElapsed; }
    int timeGapEventCount() const { return m_timeGapEventCount; }
    double driftRemainderMs() const { return m_driftRemainderMs; }
    int statisticsCount() const { return m_count; }

    StatisticsData buildStatistics(const StreamParameters& parameters) const;

signals:
    void newValueReceived(DeviceStreamData aData);
    void newStatisticsDataAvailable(StatisticsData aNewPackage);
    void newAnalogInputValuesAvailable(QString ch1Value, QString ch2Value, QString ch3Value, QString ch4Value);
    // The statistics texts were due: the time of that update (shown as the time of the last update).
    void referenceDateTimeUpdated(QDateTime aDateTime);

private:
    // Advances the time base by one packet with device time stamp T; returns the increment in seconds.
    double advanceTimeBase(quint32 timestamp, double nominalPeriodMs);
    void setTimeBase(qint64 anchorMs, double offsetMs);
    void advanceRecordingClock();
    void accumulate(const std::array<float, 4>& values);
    void afterFullBatch(const StreamParameters& parameters);
    void emitStatistics(const StreamParameters& parameters);

    QLocale m_cLocale;
    CsvRecorder* m_recorder = nullptr;
    AlarmMonitor* m_alarms = nullptr;

    // The time of the newest packet is the anchor (ms since the epoch) plus the device time
    // since then; m_zaman is that sum in seconds.
    qint64 m_anchorMs = 0;
    double m_offsetMs = 0.0;
    double m_zaman = 0.0;

    // Time base
    bool m_anchored = false;
    bool m_resumeAfterGap = false;
    bool m_pendingJump = false;
    quint32 m_lastTimestamp = 0;
    double m_firstJumpMs = 0.0;
    double m_driftRemainderMs = 0.0;
    int m_timeGapEventCount = 0;

    std::array<float, 4> m_lastValues{};

    // Statistics
    std::array<double, 4> m_min{};
    std::array<double, 4> m_max{};
    std::array<double, 4> m_sum{};
    int m_count = 0;
    bool m_resetPending = true;
    bool m_statisticsPending = false;   // samples accepted since the last statistics update

    quint8 m_displayCounter = 0;

    // Recording clock
    double m_recordElapsed = 0.0;
    double m_recordStartMs = 0.0;
    bool m_recordStarted = false;
};
