#pragma once

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringList>

// A recording file as the tests read it back: its raw header lines and its rows.
struct RecordCsv
{
    bool valid = false;
    bool startsWithBom = false;
    bool endsWithLineFeed = false;
    QStringList header;   // lines 1 to 5
    QStringList rows;     // line 6 onwards

    static RecordCsv read(const QString& path)
    {
        RecordCsv csv;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return csv;
        const QByteArray bytes = file.readAll();
        csv.startsWithBom = bytes.startsWith("\xEF\xBB\xBF");
        csv.endsWithLineFeed = bytes.endsWith('\n');
        QStringList lines = QString::fromUtf8(bytes.mid(csv.startsWithBom ? 3 : 0)).split(QLatin1Char('\n'));
        if (csv.endsWithLineFeed)
            lines.removeLast();
        if (lines.size() < 5)
            return csv;
        csv.header = lines.mid(0, 5);
        csv.rows = lines.mid(5);
        csv.valid = true;
        return csv;
    }

    // Recording files in a folder, oldest name first; the events files beside them are not.
    static QStringList files(const QString& folder)
    {
        QStringList recordings = QDir(folder).entryList({QStringLiteral("*.csv")}, QDir::Files, QDir::Name);
        recordings.removeIf([](const QString& name) { return name.endsWith(QLatin1String("_events.csv")); });
        return recordings;
    }

    // Milliseconds since the epoch of a row's first field; -1 when it is no time.
    static qint64 rowTime(const QString& row)
    {
        const QDateTime stamp = QDateTime::fromString(row.section(QLatin1Char(';'), 0, 0), Qt::ISODateWithMs);
        return stamp.isValid() ? stamp.toMSecsSinceEpoch() : -1;
    }

    // Index of the first row that is not six fields one period after the row before; -1 if none.
    int firstBrokenRow(qint64 periodMs) const
    {
        for (int i = 0; i < rows.size(); ++i) {
            if (rows[i].count(QLatin1Char(';')) != 5 || rowTime(rows[i]) < 0)
                return i;
            if (i > 0 && rowTime(rows[i]) - rowTime(rows[i - 1]) != periodMs)
                return i;
        }
        return -1;
    }
};
