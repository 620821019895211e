/*
 * Writes alarm events as lines of a semicolon-separated UTF-8 file beside a recording and reads
 * them back. open() creates the file and its header, after which write() turns each event into a
 * line through lineFor() and flushes it. readFile() needs no open log: it loads a whole file and
 * passes each line to parseLine(), skipping those that are no event. Reader and writer must use
 * the same number format.
 */
#include "alarms/EventLog.h"

#include <QDateTime>

#include <cmath>

namespace {

const QLatin1String kExtension(".csv");

QString asField(QString text)
{
    // The pair goes first so that a Windows line break becomes one space, not two.
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char(';'), QLatin1Char(','));
    return text;
}

} // namespace

EventLog::EventLog()
    : m_locale(QLocale::system())
{
    m_locale.setNumberOptions(QLocale::OmitGroupSeparator);
}

EventLog::~EventLog()
{
    close();
}

QString EventLog::pathFor(const QString& recordingPath)
{
    // "run.csv" gives "run_events.csv"; a name without that ending only gets the suffix added.
    QString base = recordingPath;
    if (base.endsWith(kExtension, Qt::CaseInsensitive))
        base.chop(kExtension.size());
    return base + QLatin1String("_events") + kExtension;
}

bool EventLog::open(const QString& recordingPath, int significantDigits)
{
    close();
    m_digits = significantDigits;
    m_file.setFileName(pathFor(recordingPath));
    // NewOnly makes this fail when the file already exists, so earlier events are not overwritten.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    const QByteArray header = QByteArray("\xEF\xBB\xBF") + kHeader + '\n';
    if (m_file.write(header) != header.size() || !m_file.flush()) {
        m_file.close();
        return false;
    }
    return true;
}

void EventLog::close()
{
    if (m_file.isOpen())
        m_file.close();
}

QString EventLog::timeText(double time)
{
    // Rounding rather than cutting keeps a product such as 1000.9999 from slipping to the
    // millisecond before.
    return QDateTime::fromMSecsSinceEpoch(std::llround(time * 1000.0)).toString(Qt::ISODateWithMs);
}

QByteArray EventLog::lineFor(const AlarmEvent& event, const QLocale& locale, int significantDigits)
{
    QString text = timeText(event.time);
    text += QLatin1Char(';');
    // An empty channel or value still gets its ';', so parseLine() finds each field at its fixed
    // place.
    if (event.channel >= 1 && event.channel <= 4)
        text += QString::number(event.channel);
    text += QLatin1Char(';');
    text += QLatin1String(AlarmEvent::kindName(event.kind));
    text += QLatin1Char(';');
    // significantDigits counts the digits after the decimal point here: 4 gives 0.9 four decimals.
    if (event.hasValue())
        text += locale.toString(event.value, 'f', significantDigits);
    text += QLatin1Char(';');
    text += asField(event.text);
    return text.toUtf8();
}

bool EventLog::write(const AlarmEvent& event)
{
    if (!m_file.isOpen())
        return false;
    const QByteArray bytes = line(event) + '\n';
    return m_file.write(bytes) == bytes.size() && m_file.flush();
}

QList<AlarmEvent> EventLog::readFile(const QString& eventsPath, const QLocale& locale)
{
    QList<AlarmEvent> events;
    QFile file(eventsPath);
    if (!file.open(QIODevice::ReadOnly))
        return events;
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    for (const QString& line : QString::fromUtf8(bytes).split(QLatin1Char('\n'))) {
        AlarmEvent event;
        if (parseLine(line.trimmed(), locale, &event))
            events.append(event);
    }
    return events;
}

bool EventLog::parseLine(const QString& line, const QLocale& locale, AlarmEvent* event)
{
    const QStringList fields = line.split(QLatin1Char(';'));
    if (fields.size() < 5)
        return false;
    const QDateTime time = QDateTime::fromString(fields[0], Qt::ISODateWithMs);
    AlarmEvent::Kind kind;
    // The header also has five fields; it is turned down because "Time" is no date.
    if (!time.isValid() || !AlarmEvent::kindFromName(fields[2], &kind))
        return false;
    event->time = time.toMSecsSinceEpoch() / 1000.0;
    // An empty field reads as 0, which is how an event without a channel is marked.
    event->channel = fields[1].toInt();
    event->kind = kind;
    bool ok = false;
    const double value = locale.toDouble(fields[3], &ok);
    event->value = ok ? value : std::nan("");
    // A note may hold what was a ';' before it was written; the rest of the line is its text.
    event->text = fields.mid(4).join(QLatin1Char(';'));
    return true;
}
