#pragma once

#include "alarms/AlarmEvent.h"

#include <QFile>
#include <QLocale>
#include <QString>

// The events file beside a recording. It is named after the recording's first part with
// "_events" before ".csv" and holds, after a byte-order mark, the line
//
//   Time;Channel;Event;Value;Text
//
// and one line per event: the time written like the recording's Time column (local, ISO 8601
// with milliseconds), the channel 1 to 4 or nothing, one of the words "alarm raised",
// "alarm cleared", "no data", "data back", "trigger", "note", the value in the recording's
// number format or nothing, and the rule, note or description (no ';' and no line break in
// it). Every event reaches the disk when it is written: events are few, and one must
// survive a crash that loses the end of the recording.
class EventLog
{
public:
    static constexpr const char* kHeader = "Time;Channel;Event;Value;Text";

    EventLog();
    ~EventLog();

    // The events file's path for a recording whose first part is recordingPath.
    static QString pathFor(const QString& recordingPath);

    // Creates the file beside the recording; false (with errorString()) when it cannot.
    bool open(const QString& recordingPath, int significantDigits);
    void close();
    bool isOpen() const { return m_file.isOpen(); }
    QString filePath() const { return m_file.fileName(); }
    QString errorString() const { return m_file.errorString(); }

    bool write(const AlarmEvent& event);

    // One line of the file, without its line feed.
    QByteArray line(const AlarmEvent& event) const { return lineFor(event, m_locale, m_digits); }
    // The same line in the given number format.
    static QByteArray lineFor(const AlarmEvent& event, const QLocale& locale, int significantDigits);
    // Reverses line(); false for a line that is no event (the header, an empty line).
    static bool parseLine(const QString& line, const QLocale& locale, AlarmEvent* event);

    // Every event of an events file, in its order; empty when there is none or it cannot be read.
    static QList<AlarmEvent> readFile(const QString& eventsPath, const QLocale& locale);

    // The time as the recording's Time column writes it.
    static QString timeText(double time);

private:
    QFile m_file;
    QLocale m_locale;
    int m_digits = 4;
};
