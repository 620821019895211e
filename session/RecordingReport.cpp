/*
 * Keeps the user's texts about recordings; started() has to come first, because addGap() and
 * stopped() refer to the file it sets.
 */
#include "session/RecordingReport.h"

#include <QDebug>
#include <QDir>

RecordingReport::RecordingReport(QObject* parent)
    : QObject(parent)
{
}

void RecordingReport::started(const QString& path)
{
    m_currentFile = QDir::toNativeSeparators(path);
    m_startedAt = QDateTime::currentDateTime();
    if (!m_savedText.isEmpty()) {
        m_savedText.clear();
        emit savedTextChanged();
    }
}

void RecordingReport::addGap(const QDateTime& from, const QDateTime& to)
{
    // started() leaves the old list alone; the first gap in a different file replaces it.
    if (m_gapFile != m_currentFile) {
        m_gapFile = m_currentFile;
        m_gapTexts.clear();
    }
    const QString text = gapText(from, to);
    m_gapTexts << text;
    qWarning().noquote() << "GUI: recording gap" << text << "in" << m_gapFile;
    emit gapsChanged();
}

void RecordingReport::stopped(qint64 rows)
{
    // The plural count is an int, so it is capped at INT_MAX; the log line keeps the full number.
    m_savedText = tr("Saved to %1 (%n rows)", nullptr, int(qMin<qint64>(rows, INT_MAX)))
                      .arg(m_currentFile);
    qInfo().noquote() << "GUI: recording saved to" << m_currentFile << "-" << rows << "rows";
    emit savedTextChanged();
}

void RecordingReport::dismissGaps()
{
    if (m_gapTexts.isEmpty())
        return;
    m_gapTexts.clear();
    m_gapFile.clear();
    emit gapsChanged();
}

QString RecordingReport::gapText(const QDateTime& from, const QDateTime& to)
{
    const QString clock = QStringLiteral("hh:mm:ss");
    if (!to.isValid())
        return tr("%1–end of recording").arg(from.toString(clock));
    // Rounds to the nearest second: 7600 ms gives 8100 / 1000 = 8, 7400 ms gives 7. If the clock
    // was set back in between, the result is 0.
    const qint64 seconds = qMax<qint64>(0, (from.msecsTo(to) + 500) / 1000);
    return tr("%1–%2 (%3 s)").arg(from.toString(clock), to.toString(clock)).arg(seconds);
}
