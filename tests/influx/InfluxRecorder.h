#pragma once

#include "../record/RecordCsv.h"
#include "InfluxTestServer.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtTest>

#include <cmath>

// korvex4-record as a process, with what it says on standard error gathered as it comes.
class InfluxRecorder
{
public:
    InfluxRecorder()
    {
        QObject::connect(&m_process, &QProcess::readyReadStandardError, [this] {
            m_stderr += QString::fromLocal8Bit(m_process.readAllStandardError());
        });
    }
    ~InfluxRecorder()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    void start(const QStringList& aArguments) { m_process.start(QStringLiteral(KORVEX4_RECORD), aArguments); }
    QProcess& process() { return m_process; }
    bool finished() const { return m_process.state() == QProcess::NotRunning; }
    QString errors() const { return m_stderr; }
    // Samples recorded so far, from the last progress line.
    qint64 samples() const
    {
        static const QRegularExpression progress(QStringLiteral("(\\d+) samples "));
        qint64 last = 0;
        for (auto it = progress.globalMatch(m_stderr); it.hasNext();)
            last = it.next().captured(1).toLongLong();
        return last;
    }

private:
    QProcess m_process;
    QString m_stderr;
};

// Row times of every recording file in a folder, in order.
inline QList<qint64> rowTimes(const QString& aFolder)
{
    QList<qint64> times;
    for (const QString& name : RecordCsv::files(aFolder)) {
        for (const QString& row : RecordCsv::read(aFolder + QLatin1Char('/') + name).rows)
            times.append(RecordCsv::rowTime(row));
    }
    return times;
}
