#pragma once

#include "session/DeviceStreamData.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QTimer>

#include <cmath>

// Samples at 1000 a second on the main thread, as the controller delivers them, each with
// its own time and four values; remembers the time of every sample it gave.
class MqttSampleSource : public QObject
{
    Q_OBJECT

public:
    static constexpr double kPeriodS = 0.001;

    MqttSampleSource()
    {
        m_timer.setInterval(10);
        connect(&m_timer, &QTimer::timeout, this, &MqttSampleSource::tick);
    }
    void start()
    {
        if (m_times.isEmpty())
            m_start = std::floor(QDateTime::currentMSecsSinceEpoch() / 1000.0);
        m_clock.start();
        m_given = m_times.size();
        m_timer.start();
    }
    void stop()
    {
        tick();
        m_timer.stop();
    }
    const QList<double>& times() const { return m_times; }

signals:
    void sample(const DeviceStreamData& aSample);

private:
    void tick()
    {
        const qint64 due = m_given + m_clock.elapsed();
        while (m_times.size() < due) {
            DeviceStreamData data;
            data.timeOfMeasurement = m_start + double(m_times.size()) * kPeriodS;
            const float x = float(m_times.size());
            data.analogData = {x, -x / 2.0f, 1.25f, std::nanf("")};
            m_times.append(data.timeOfMeasurement);
            emit sample(data);
        }
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_start = 0.0;
    qsizetype m_given = 0;
    QList<double> m_times;
};
