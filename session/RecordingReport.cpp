/*
 * Builds the user's texts about a recording from stored facts: gaps as pairs of times, the saved
 * path with its row count, and the start time. The texts are formed when asked for, so the signals
 * carry none and only tell that they should be read again. started() comes first, as it sets the
 * path that the gap, save and progress methods rely on.
 */
#include "session/RecordingReport.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QLocale>

RecordingReport::RecordingReport(QObject* parent)
    : QObject(parent)
{
}

void RecordingReport::started(const QString& path)
{
    m_currentFile = QDir::toNativeSeparators(path);
    m_startedAt = QDateTime::currentDateTime();
    // The gaps of the recording before are no gaps of this one.
    if (!m_gaps.isEmpty() && m_gapFile != m_currentFile) {
        m_gaps.clear();
        m_gapFile.clear();
        emit gapsChanged();
    }
    setDiskNotice(QString());
    if (!m_savedFile.isEmpty()) {
        m_savedFile.clear();
        emit savedTextChanged();
    }
}

void RecordingReport::addGap(const QDateTime& from, const QDateTime& to)
{
    // The first gap of a file ties the list to it; starting again on the same path keeps the gaps
    // already listed.
    if (m_gapFile != m_currentFile) {
        m_gapFile = m_currentFile;
        m_gaps.clear();
    }
    m_gaps.append(Gap{from, to});
    qWarning().noquote() << "GUI: recording gap" << gapText(from, to) << "in" << m_gapFile;
    emit gapsChanged();
}

void RecordingReport::stopped(qint64 rows)
{
    m_savedFile = m_currentFile;
    m_savedRows = rows;
    qInfo().noquote() << "GUI: recording saved to" << m_currentFile << "-" << rows << "rows";
    emit savedTextChanged();
}

void RecordingReport::setDiskNotice(const QString& text)
{
    if (m_diskNotice == text)
        return;
    m_diskNotice = text;
    emit diskNoticeChanged();
}

void RecordingReport::dismissGaps()
{
    if (m_gaps.isEmpty())
        return;
    m_gaps.clear();
    m_gapFile.clear();
    emit gapsChanged();
}

QStringList RecordingReport::gapTexts() const
{
    QStringList texts;
    texts.reserve(m_gaps.size());
    for (const Gap& gap : m_gaps)
        texts << gapText(gap.from, gap.to);
    return texts;
}

QString RecordingReport::savedText() const
{
    if (m_savedFile.isEmpty())
        return QString();
    // The %n count is an int, so a larger number of rows is shown as INT_MAX while m_savedRows
    // keeps the real one.
    return tr("Saved to %1 (%n rows)", nullptr, int(qMin<qint64>(m_savedRows, INT_MAX))).arg(m_savedFile);
}

void RecordingReport::retranslate()
{
    if (!m_gaps.isEmpty())
        emit gapsChanged();
    if (!m_savedFile.isEmpty())
        emit savedTextChanged();
}

QString RecordingReport::gapText(const QDateTime& from, const QDateTime& to)
{
    const QString clock = QStringLiteral("hh:mm:ss");
    if (!to.isValid())
        return tr("%1–end of recording").arg(from.toString(clock));
    // Rounded to the nearest second: 12,600 ms gives 13 and 12,400 gives 12; a clock set back
    // between the two times gives 0, not a negative length.
    const qint64 seconds = qMax<qint64>(0, (from.msecsTo(to) + 500) / 1000);
    return tr("%1–%2 (%3 s)").arg(from.toString(clock), to.toString(clock)).arg(seconds);
}

QString RecordingReport::progressText(const QString& partPath) const
{
    if (m_currentFile.isEmpty() || partPath.isEmpty())
        return QString();
    const QFileInfo file(partPath);
    const qint64 seconds = qMax<qint64>(0, m_startedAt.secsTo(QDateTime::currentDateTime()));
    // 3,725 s becomes 01:02:05; the hours do not wrap at 24.
    const QString elapsed = QStringLiteral("%1:%2:%3")
                                .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                                .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                                .arg(seconds % 60, 2, 10, QLatin1Char('0'));
    // One arg() call fills all four places in a single pass, so a "%1" inside a file or folder
    // name is left as it is.
    return tr("Recording to %1 in %2 - %3, %4")
        .arg(file.fileName(), QDir::toNativeSeparators(file.absolutePath()), elapsed,
             QLocale().formattedDataSize(file.size()));
}
