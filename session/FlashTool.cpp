/*
 * Builds the command line of the loader tool and turns its raw console output into byte counts and
 * a readable last line. Output may arrive cut at any point, so append() keeps its parsing state in
 * members and a marker or count can be split over two calls. Once the marker is seen, characters
 * also pass through takeCountCharacter() until one is neither digit nor backspace.
 */
#include "session/FlashTool.h"

#include <QCoreApplication>

namespace FlashTool {

QString fileName()
{
#if defined(Q_OS_WIN)
    return QStringLiteral("Fluxload.exe");
#else
    return QStringLiteral("fluxload");
#endif
}

QString defaultPath()
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') + fileName();
}

QStringList arguments(const QString& imagePath, quint8 comPortNumber, const QString& portSystemLocation)
{
#if defined(Q_OS_WIN)
    Q_UNUSED(portSystemLocation);
    return {imagePath, QStringLiteral("-c"), QString::number(comPortNumber)};
#else
    Q_UNUSED(comPortNumber);
    return {imagePath, QStringLiteral("-c"), portSystemLocation};
#endif
}

} // namespace FlashTool

void FlashToolOutput::reset()
{
    *this = FlashToolOutput();
}

bool FlashToolOutput::append(const QByteArray& bytes)
{
    static const QByteArray marker(FlashTool::kProgressMarker);
    const qint64 totalBefore = m_total;
    const qint64 remainingBefore = m_remaining;
    for (const char c : bytes) {
        if (m_counting && !takeCountCharacter(c))
            m_counting = false;
        if (c == '\n') {
            m_lastLine = m_shownLine;
            m_rawLine.clear();
            m_shownLine.clear();
            continue;
        }
        if (c == '\r')
            continue;
        if (c == '\b') {
            m_shownLine.chop(1);
        } else if (m_shownLine.size() < FlashTool::kLineLimit) {
            m_shownLine.append(c);
        }
        if (m_rawLine.size() < FlashTool::kLineLimit)
            m_rawLine.append(c);
        // Tested after the character is stored, so the next one is the first digit of the count.
        if (!m_counting && m_rawLine.endsWith(marker)) {
            m_counting = true;
            m_digits.clear();
        }
    }
    return m_total != totalBefore || m_remaining != remainingBefore;
}

// Digits make up a count; backspaces erase it before the next. False ends the counting.
bool FlashToolOutput::takeCountCharacter(char c)
{
    if (c == '\b') {
        m_digits.clear();
        return true;
    }
    if (c < '0' || c > '9')
        return false;
    m_digits.append(c);
    // The first full count becomes the total: "00051200" and later "00025600" give 51200 total,
    // 25600 remaining and 25600 written.
    if (m_digits.size() == FlashTool::kCountDigits) {
        const qint64 count = m_digits.toLongLong();
        if (m_total == 0)
            m_total = count;
        // The cap keeps writtenBytes() from going negative if a later count exceeds the first.
        m_remaining = qMin(count, m_total);
        m_digits.clear();
    }
    return true;
}

QString FlashToolOutput::lastLine() const
{
    // A last line without its line feed still counts.
    return QString::fromLocal8Bit(m_rawLine.isEmpty() ? m_lastLine : m_shownLine);
}
