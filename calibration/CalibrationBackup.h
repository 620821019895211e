#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDateTime>
#include <QString>

class QTextStream;

// The calibration backup text file: its name, the text written from a device table and the
// parse of an (edited) file back into table bytes. Pure code; the caller does the file I/O.
class CalibrationBackup
{
    Q_DECLARE_TR_FUNCTIONS(CalibrationBackup)

public:
    struct Header
    {
        QDateTime writtenAt;     // local time
        QString ftdiSerial;      // empty: unknown
        int deviceId = 0;        // 0: not read yet
    };

    struct ParseResult
    {
        bool ok = false;
        QString error;           // the user's message when not ok
        QByteArray table;        // 2116 bytes, floats in index order, when ok
    };

    // "ADC_Gain[3]" for index 255; empty outside the table.
    static QString label(int index);
    // "KORVEX-4_kalibrasyon_2026-12-14_101500.txt"
    static QString fileName(const QDateTime& localTime);
    // The whole file: header comments and one line per float of the table bytes.
    static QString text(const QByteArray& tableBytes, const Header& header);
    // Comments and blank lines are skipped; data lines may come in any order.
    static ParseResult parse(QTextStream& in);
    static ParseResult parse(const QString& text);
    // The table's floats as the file writes them: up to 9 significant digits.
    static QString valueText(float value);
};
