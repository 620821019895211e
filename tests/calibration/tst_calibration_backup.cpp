// The calibration backup file as pure text: labels, name, every header line, the value
// format, and the parse of edited files with each of its error messages.
#include "calibration/CalibrationBackup.h"
#include "link/Protocol.h"

#include <QTest>
#include <QtEndian>

#include <limits>

namespace {

// Packs the floats as the device's table, four little-endian bytes each whatever the host's byte
// order: 529 values give 2116 bytes.
QByteArray tableOf(const QVector<float>& values)
{
    QByteArray bytes(values.size() * 4, '\0');
    for (int i = 0; i < values.size(); ++i)
        qToLittleEndian<float>(values[i], bytes.data() + 4 * i);
    return bytes;
}

// Fills the table with quarter steps, which a float holds exactly, so the expected text can be
// worked out by hand: index 300 gives 300 * 0.25 - 3 = 72. A few entries are then replaced by
// values that are harder to print.
QVector<float> sampleValues()
{
    QVector<float> values(529);
    for (int i = 0; i < values.size(); ++i)
        values[i] = float(i) * 0.25f - 3.0f;
    values[0] = 1.0e-7f;
    // A float cannot hold this number; the nearest one is 123456792, which is what the file has to
    // show.
    values[1] = 123456789.0f;
    values[2] = 0.1f;
    values[528] = 7.0f;
    return values;
}

// Data lines "index<TAB>label<TAB>value" for the given indices.
QString dataLines(const QVector<float>& values, const QList<int>& indices)
{
    // The label and the value go in through one two-argument arg() call, so a percent sign in the
    // first could not be taken for a placeholder of the second.
    QString text;
    for (int i : indices)
        text += QStringLiteral("%1\t%2\t%3\n").arg(i).arg(CalibrationBackup::label(i), CalibrationBackup::valueText(values[i]));
    return text;
}

QList<int> allIndices()
{
    QList<int> indices;
    for (int i = 0; i < 529; ++i)
        indices.append(i);
    return indices;
}

} // namespace

// Exercises CalibrationBackup and the upload block without a device or a page. Tables are built as
// floats, turned into device bytes by tableOf() and into file lines by dataLines(), and the
// results are compared with text or bytes. Writing and parsing are tested separately against fixed
// text, then together in the round trip, so an error made equally on both sides would still show.
class TestCalibrationBackup : public QObject
{
    Q_OBJECT

private slots:
    // The rows take both ends of each zone, where an off-by-one would show: index 503 is gain 503
    // - 252 = 251, and 504 already starts the next zone. The first index past the table gives an
    // empty label.
    void labels_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("label");
        QTest::newRow("first offset") << 0 << "ADC_Offset[0]";
        QTest::newRow("last offset") << 251 << "ADC_Offset[251]";
        QTest::newRow("first gain") << 252 << "ADC_Gain[0]";
        QTest::newRow("last gain") << 503 << "ADC_Gain[251]";
        QTest::newRow("current source") << 504 << "Akim_Kaynagi[0]";
        QTest::newRow("last current source") << 511 << "Akim_Kaynagi[7]";
        QTest::newRow("dac") << 512 << "DAC[0]";
        QTest::newRow("last dac") << 527 << "DAC[15]";
        QTest::newRow("state") << 528 << "CalState";
        QTest::newRow("outside") << 529 << "";
    }
    void labels()
    {
        QFETCH(int, index);
        QFETCH(QString, label);
        QCOMPARE(CalibrationBackup::label(index), label);
    }

    void fileNameCarriesTheLocalTime()
    {
        // Hour, minute and second have one digit each, so the expected 090507 also proves the zero
        // padding.
        const QDateTime when(QDate(2026, 12, 14), QTime(9, 5, 7));
        QCOMPARE(CalibrationBackup::fileName(when), QStringLiteral("KORVEX-4_kalibrasyon_2026-12-14_090507.txt"));
    }

    void textLineByLine_data()
    {
        QTest::addColumn<QString>("serial");
        QTest::addColumn<int>("deviceId");
        QTest::addColumn<QString>("serialLine");
        QTest::addColumn<QString>("idLine");
        QTest::newRow("known device") << "FT7XK2A1" << 41017 << "# Cihaz (FTDI S/N): FT7XK2A1"
                                      << "# Cihaz ic ID    : 41017  (config'ten)";
        // An empty serial number and an ID of 0 both mean "not known", and each changes its header
        // line.
        QTest::newRow("nothing known") << "" << 0 << "# Cihaz (FTDI S/N): bilinmiyor"
                                       << "# Cihaz ic ID    : 0  (config'ten; 0 = henuz okunmadi)";
    }
    void textLineByLine()
    {
        QFETCH(QString, serial);
        QFETCH(int, deviceId);
        QFETCH(QString, serialLine);
        QFETCH(QString, idLine);
        const QVector<float> values = sampleValues();
        CalibrationBackup::Header header{QDateTime(QDate(2026, 12, 14), QTime(10, 15, 0)), serial, deviceId};
        const QString text = CalibrationBackup::text(tableOf(values), header);

        QVERIFY(text.endsWith(QLatin1Char('\n')));
        // The text itself has plain line feeds on every platform.
        QVERIFY(!text.contains(QLatin1Char('\r')));
        const QStringList lines = text.split(QLatin1Char('\n'));
        // 14 header lines, 529 values and the empty piece that split() leaves after the final line
        // feed.
        QCOMPARE(lines.size(), 14 + 529 + 1);
        const QStringList head{
            "# KORVEX-4 Kalibrasyon Yedegi",
            "# Tarih         : 2026-12-14 10:15:00",
            serialLine,
            idLine,
            "# Toplam         : 2116 bayt (529 float)",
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
        // The whole header is compared at once, so an added, lost or moved line fails here.
        QCOMPARE(lines.mid(0, 14), head);
        // Nine significant digits are enough to get any float back exactly, which is why 1.0e-7f
        // is written with its rounding visible.
        QCOMPARE(lines.at(14), QStringLiteral("0\tADC_Offset[0]\t1.00000001e-07"));
        QCOMPARE(lines.at(15), QStringLiteral("1\tADC_Offset[1]\t123456792"));
        QCOMPARE(lines.at(16), QStringLiteral("2\tADC_Offset[2]\t0.100000001"));
        // Index 300 lies in the gain zone, 300 - 252 = 48, and the header of 14 lines shifts it to
        // list position 314.
        QCOMPARE(lines.at(14 + 300), QStringLiteral("300\tADC_Gain[48]\t72"));
        QCOMPARE(lines.at(14 + 528), QStringLiteral("528\tCalState\t7"));
    }

    void writtenTextParsesBackToTheSameBytes_data()
    {
        QTest::addColumn<QVector<float>>("values");
        QTest::newRow("sample values") << sampleValues();
        // Every bit of the device's table comes back, the sign of a zero included.
        QVector<float> edges = sampleValues();
        // Negative zero compares equal to zero as a float, so a lost sign shows up only in the
        // bytes.
        edges[3] = -0.0f;
        // The smallest subnormal is lost if either direction flushes tiny numbers to zero.
        edges[4] = std::numeric_limits<float>::denorm_min();
        edges[5] = -std::numeric_limits<float>::denorm_min();
        edges[6] = std::numeric_limits<float>::max();
        edges[7] = std::numeric_limits<float>::lowest();
        edges[8] = std::numeric_limits<float>::min();
        QTest::newRow("negative zero and the float limits") << edges;
    }
    void writtenTextParsesBackToTheSameBytes()
    {
        QFETCH(QVector<float>, values);
        const QByteArray table = tableOf(values);
        const CalibrationBackup::ParseResult result
            = CalibrationBackup::parse(CalibrationBackup::text(table, CalibrationBackup::Header{}));
        QVERIFY2(result.ok, qPrintable(result.error));
        // Bytes are compared, not floats, so that the sign of a zero counts.
        QCOMPARE(result.table, table);
    }

    void reversedLinesWithCommentsAndCarriageReturns()
    {
        const QVector<float> values = sampleValues();
        QList<int> reversed = allIndices();
        // The parser has to place each value by its index and not by the position of its line.
        std::reverse(reversed.begin(), reversed.end());
        QString text = QStringLiteral("# edited by hand\r\n\r\n   # indented comment\r\n");
        // The first 200 lines, indices 528 down to 329, get carriage returns; the rest keep plain
        // line feeds, so one file mixes both endings.
        text += dataLines(values, reversed.mid(0, 200)).replace(QLatin1String("\n"), QLatin1String("\r\n"));
        text += QStringLiteral("\n#  half way\n  \t \n");
        text += dataLines(values, reversed.mid(200));
        // Index 300 is in the second part, so the text to be replaced is found with its tabs. The
        // new line is indented, separated by several spaces and has trailing ones.
        text.replace(QStringLiteral("300\tADC_Gain[48]\t72"), QStringLiteral("  300    ADC_Gain[48]   72.5  "));

        const CalibrationBackup::ParseResult result = CalibrationBackup::parse(text);
        QVERIFY2(result.ok, qPrintable(result.error));
        QVector<float> expected = values;
        expected[300] = 72.5f;
        QCOMPARE(result.table, tableOf(expected));
    }

    void errors_data()
    {
        QTest::addColumn<QString>("badLine");
        QTest::addColumn<QString>("message");
        const QString invalid = QStringLiteral("Invalid calibration file (line 15):\n%1");
        QTest::newRow("extra word after the value") << "5\tADC_Offset[5]\t1.5\tzz" << invalid.arg("5\tADC_Offset[5]\t1.5\tzz");
        QTest::newRow("only an index") << "5" << invalid.arg("5");
        QTest::newRow("index not a number") << "five\tADC_Offset[5]\t1" << invalid.arg("five\tADC_Offset[5]\t1");
        QTest::newRow("index 529") << "529\tX\t1" << invalid.arg("529\tX\t1");
        QTest::newRow("index -1") << "-1\tX\t1" << invalid.arg("-1\tX\t1");
        QTest::newRow("nan") << "5\tADC_Offset[5]\tnan" << invalid.arg("5\tADC_Offset[5]\tnan");
        QTest::newRow("inf") << "5\tADC_Offset[5]\tinf" << invalid.arg("5\tADC_Offset[5]\tinf");
        // 1e39 fits a double but exceeds the largest float, about 3.4e38, so a parser that reads
        // doubles must still check the range.
        QTest::newRow("beyond a float") << "5\tADC_Offset[5]\t1e39" << invalid.arg("5\tADC_Offset[5]\t1e39");
        QTest::newRow("decimal comma") << "5\tADC_Offset[5]\t1,5" << invalid.arg("5\tADC_Offset[5]\t1,5");
        // The line has 72 characters; the message may quote the first 60.
        const QString longLine = QStringLiteral("5 ") + QString(70, QLatin1Char('x'));
        QTest::newRow("long line cut to 60") << longLine << invalid.arg(longLine.left(60));
        QTest::newRow("duplicate index") << "3\tADC_Offset[3]\t9"
                                         << "Invalid calibration file: duplicate index 3 (line 15)";
    }
    // The bad line replaces the line of index 5 (file line 15 after a header of 9 lines).
    void errors()
    {
        QFETCH(QString, badLine);
        QFETCH(QString, message);
        const QVector<float> values = sampleValues();
        QString text = QStringLiteral("#\n#\n#\n#\n#\n#\n#\n#\n#\n");
        text += dataLines(values, {0, 1, 2, 3, 4});
        text += badLine + QLatin1Char('\n');
        // Index 5 is left out here, so its value is missing too. The expected messages show that
        // the faulty line is reported ahead of the missing value.
        text += dataLines(values, allIndices().mid(6));
        const CalibrationBackup::ParseResult result = CalibrationBackup::parse(text);
        QVERIFY(!result.ok);
        QCOMPARE(result.error, message);
        // A failed parse hands out no partly filled table that a caller might send.
        QVERIFY(result.table.isEmpty());
    }

    void missingValuesAreCounted_data()
    {
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("message");
        QTest::newRow("one missing") << 528 << "Invalid calibration file: 1 of 529 values are missing.";
        QTest::newRow("empty file") << 0 << "Invalid calibration file: 529 of 529 values are missing.";
    }
    void missingValuesAreCounted()
    {
        QFETCH(int, lines);
        QFETCH(QString, message);
        // The first 528 indices leave out just CalState; a length of 0 parses an empty text, which
        // is reported as missing values like any short file.
        const CalibrationBackup::ParseResult result
            = CalibrationBackup::parse(dataLines(sampleValues(), allIndices().mid(0, lines)));
        QVERIFY(!result.ok);
        QCOMPARE(result.error, message);
    }

    void blockChecksum_data()
    {
        QTest::addColumn<QByteArray>("table");
        QTest::addColumn<int>("checksum");
        QTest::newRow("all zero") << tableOf(QVector<float>(529, 0.0f)) << 0;
        QVector<float> one(529, 0.0f);
        // 1.0f is stored as the bytes 00 00 80 3F, and 0x80 + 0x3F = 0xBF.
        one[17] = 1.0f;
        QTest::newRow("a single 1.0") << tableOf(one) << 0x00BF;
        // 2116 * 255 = 539580, which leaves 15292 (0x3BBC) in 16 bits. A sum kept wider or cut to
        // 8 bits would not match.
        QTest::newRow("wraps at 65536") << QByteArray(2116, char(0xFF)) << int((2116 * 255) % 65536);
    }
    void blockChecksum()
    {
        QFETCH(QByteArray, table);
        QFETCH(int, checksum);
        QCOMPARE(int(Protocol::calibBlockChecksum(table)), checksum);
        const QByteArray block = Protocol::calibBlock(table);
        // The block is the unchanged table followed by the two checksum bytes, 2116 + 2.
        QCOMPARE(block.size(), 2118);
        QCOMPARE(block.left(2116), table);
        // The low byte goes first: for 0x3BBC the block ends with BC 3B.
        QCOMPARE(quint8(block[2116]), quint8(checksum & 0xFF));
        QCOMPARE(quint8(block[2117]), quint8(checksum >> 8));
    }
};

QTEST_GUILESS_MAIN(TestCalibrationBackup)
#include "tst_calibration_backup.moc"
