#pragma once

#include "session/DeviceStreamData.h"
#include "session/StatisticsData.h"
#include "session/StreamParameters.h"
#include "session/StreamTimeBase.h"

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
    // is checked against the computer's clock, so the gap shows in the time column.
    void continueAfterInterruption();

    // The samples end here (the recording closes): a sample held back after a jump in the
    // device's stamps is delivered now rather than lost.
    void releaseHeldSample();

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

    // Measurement time (seconds since the epoch) of the newest placed packet.
    double measurementTime() const { return m_zaman; }

    // A packet after a jump in the device's stamps waits for the next one, which decides its time.
    bool isHoldingSample() const { return m_timeBase.isHolding(); }

    // Elapsed seconds of the open recording; 0 when none is open.
    double recordingElapsed() const { return m_recordElapsed; }
    int timeGapEventCount() const { return m_timeBase.timeGapEventCount(); }
    double driftRemainderMs() const { return m_timeBase.driftRemainderMs(); }
    int statisticsCount() const { return m_count; }

    StatisticsData buildStatistics(const StreamParameters& parameters) const;

signals:
    void newValueReceived(DeviceStreamData aData);
    void newStatisticsDataAvailable(StatisticsData aNewPackage);
    void newAnalogInputValuesAvailable(QString ch1Value, QString ch2Value, QString ch3Value, QString ch4Value);
    // The statistics texts were due: the time of that update (shown as the time of the last update).
    void referenceDateTimeUpdated(QDateTime aDateTime);

private:
    // One packet placed at timeMs (ms since the epoch): the recording clock, and, if its values
    // are plausible, the statistics, the sample and the row.
    void deliver(double timeMs, const std::array<float, 4>& values);
    void advanceRecordingClock(double timeMs);
    void accumulate(const std::array<float, 4>& values);
    void afterFullBatch(const StreamParameters& parameters);
    void emitStatistics(const StreamParameters& parameters);

    QLocale m_cLocale;
    CsvRecorder* m_recorder = nullptr;
    AlarmMonitor* m_alarms = nullptr;

    StreamTimeBase m_timeBase;
    double m_zaman = 0.0;                   // the newest placed time in seconds
    double m_periodMs = 50.0;               // nominal period of the last batch's rate
    quint16 m_rateHz = 20;                  // ... and that rate
    std::array<float, 4> m_heldValues{};    // the packet the time base holds back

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
