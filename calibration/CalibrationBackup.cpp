/*
 * Turns a calibration table of little-endian floats into tab-separated text and reads such text
 * back into table bytes. Writing goes value by value through floatAt, label and valueText; reading
 * goes by the index and value columns and ignores the label between them. Nine significant digits
 * and a separate negative zero let finite values survive the round trip bit for bit. A parse
 * either yields a complete table or stops with an error message and an empty table.
 */
#include "calibration/CalibrationBackup.h"

#include "calibration/CalibrationConstants.h"

#include <QIODevice>
#include <QRegularExpression>
#include <QTextStream>
#include <QtEndian>

#include <cmath>
#include <vector>

namespace {

// Each line begins with '#', which is what makes parse skip it when the file is read back.
const char* const kHeaderLines[] = {
    "#",
    "# Bu dosya elle duzenlenip cihaza geri yuklenebilir (YUKLE butonu, firmware >= 4.02).",
    "# Kurallar: '#' satirlarina dokunabilirsiniz; veri satirlarinda yalnizca DEGER",
    "# kolonunu degistirin, index sirasini/sayisini bozmayin (529 satir olmali).",
    "#",
    "# Bolgeler: [0..251] ADC Offset (9 aralik x 7 hiz x 4 kanal)",
    "#           [252..503] ADC Gain  [504..511] Akim Kaynagi  [512..527] DAC  [528] CalState",
    "#",
    "# Index\tEtiket\tDeger",
};

// Reads little-endian whatever the host's byte order. There is no bounds check: the caller keeps 4
// * index + 4 within the array's size.
float floatAt(const QByteArray& bytes, int index)
{
    return qFromLittleEndian<float>(bytes.constData() + 4 * index);
}

} // namespace

QString CalibrationBackup::label(int index)
{
    for (const Calibration::Region& region : Calibration::kRegions) {
        if (index < region.first || index >= region.first + region.count)
            continue;
        const QString text = QString::fromLatin1(region.label);
        // Index 513 falls in the region that starts at 512 and gives "DAC[1]". A single-value
        // label has no placeholder, and calling arg on it would make Qt log a warning.
        return region.count == 1 ? text : text.arg(index - region.first);
    }
    return {};
}

QString CalibrationBackup::fileName(const QDateTime& localTime)
{
    return QLatin1String(Calibration::kBackupFilePrefix)
        + localTime.toString(QLatin1String(Calibration::kBackupFileStamp))
        + QLatin1String(Calibration::kBackupFileSuffix);
}

QString CalibrationBackup::valueText(float value)
{
    // Qt writes a negative zero as "0"; the file must give back the very bytes it was made from.
    if (value == 0.0f && std::signbit(value))
        return QStringLiteral("-0");
    // Nine significant digits tell any two floats apart; with fewer, a value could read back as
    // its neighbour.
    return QString::number(double(value), 'g', Calibration::kValueDigits);
}

QString CalibrationBackup::text(const QByteArray& tableBytes, const Header& header)
{
    // Integer division: bytes after the last whole float get no line.
    const int floats = int(tableBytes.size() / 4);
    QString out;
    QTextStream stream(&out);
    stream << "# KORVEX-4 Kalibrasyon Yedegi\n";
    stream << "# Tarih         : " << header.writtenAt.toString(QLatin1String(Calibration::kBackupDateFormat)) << '\n';
    stream << "# Cihaz (FTDI S/N): "
           << (header.ftdiSerial.isEmpty() ? QStringLiteral("bilinmiyor") : header.ftdiSerial) << '\n';
    stream << "# Cihaz ic ID    : " << header.deviceId
           << (header.deviceId != 0 ? "  (config'ten)" : "  (config'ten; 0 = henuz okunmadi)") << '\n';
    stream << "# Toplam         : " << tableBytes.size() << " bayt (" << floats << " float)\n";
    for (const char* line : kHeaderLines)
        stream << line << '\n';
    for (int i = 0; i < floats; ++i)
        stream << i << '\t' << label(i) << '\t' << valueText(floatAt(tableBytes, i)) << '\n';
    stream.flush();
    return out;
}

CalibrationBackup::ParseResult CalibrationBackup::parse(const QString& text)
{
    // QTextStream wants a pointer to a non-const string, hence the copy.
    QString copy = text;
    QTextStream in(&copy, QIODevice::ReadOnly);
    return parse(in);
}

CalibrationBackup::ParseResult CalibrationBackup::parse(QTextStream& in)
{
    static const QRegularExpression kSpaces(QStringLiteral("\\s+"));
    ParseResult result;
    std::vector<float> values(Calibration::kFloatCount, 0.0f);
    std::vector<bool> seen(Calibration::kFloatCount, false);

    int lineNumber = 0;
    QString raw;
    while (in.readLineInto(&raw)) {
        // Comments and blank lines count too, so a reported number matches what a text editor
        // shows.
        ++lineNumber;
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;

        // First column is the index, last the value, so "12 0.5" without a label is accepted. The
        // number needs a decimal point in any locale; "0,5" is refused.
        const QStringList parts = line.split(kSpaces, Qt::SkipEmptyParts);
        bool indexOk = false;
        bool valueOk = false;
        const int index = parts.size() >= 2 ? parts.first().toInt(&indexOk, 10) : -1;
        const double value = parts.size() >= 2 ? parts.last().toDouble(&valueOk) : 0.0;
        // A value the device cannot hold as a float is as wrong as one that is no number.
        const float single = float(value);
        // 1e39 is a finite double but infinite as a float, so both forms are tested. The range
        // check also guards the indexing of seen and values below.
        if (!indexOk || !valueOk || index < 0 || index >= Calibration::kFloatCount || !std::isfinite(value)
            || !std::isfinite(single)) {
            result.error = tr("Invalid calibration file (line %1):\n%2")
                               .arg(lineNumber)
                               .arg(line.left(Calibration::kParseLineEcho));
            return result;
        }
        // A repeated index is refused rather than letting the later line win silently.
        if (seen[index]) {
            result.error = tr("Invalid calibration file: duplicate index %1 (line %2)").arg(index).arg(lineNumber);
            return result;
        }
        seen[index] = true;
        values[index] = single;
    }

    // Lines may come in any order, so completeness can only be judged at the end: 528 distinct
    // lines report 1 of 529 missing.
    int missing = 0;
    for (bool s : seen)
        missing += s ? 0 : 1;
    if (missing > 0) {
        result.error = tr("Invalid calibration file: %1 of %2 values are missing.")
                           .arg(missing)
                           .arg(Calibration::kFloatCount);
        return result;
    }

    result.table.resize(Calibration::kTableBytes);
    for (int i = 0; i < Calibration::kFloatCount; ++i)
        qToLittleEndian<float>(values[i], result.table.data() + 4 * i);
    result.ok = true;
    return result;
}
