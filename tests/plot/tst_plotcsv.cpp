// Reading recorded CSV files into the post-processing plot. Built twice: once in a
// locale with a decimal point and once in one with a decimal comma, because recordings
// carry the number format of the system locale, which is fixed for a process.
#include "plot/CustomPlotItem.h"

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <qcustomplot.h>

#include <algorithm>
#include <cmath>
#include <memory>

#ifndef PLOT_CSV_TEST_LOCALE
#error "PLOT_CSV_TEST_LOCALE must name the locale the test runs in"
#endif

namespace {

const QString kDecimal = QStringLiteral("{d}");

// A recording as the recorder writes it: BOM, save time, notes, blank line, column
// header, blank line, then the rows. "{d}" in rows stands for the decimal separator.
QString writeRecording(const QString &path, const QString &notes, const QStringList &rows)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    QString text = QStringLiteral("\xFEFF") + "Save time: 21.07.2026 16.50.14\nNotes: " + notes + "\n\n"
                   + "Time;Sample;Load [kN];Temp [C];Ch3 [V];Ch4 [mA]\n\n";
    for (const QString &row : rows)
        text += QString(row).replace(kDecimal, QLocale::system().decimalPoint()) + "\n";
    file.write(text.toUtf8());
    return QString();
}

double keyOf(const char *isoTime)
{
    return QDateTime::fromString(QString::fromLatin1(isoTime), Qt::ISODateWithMs).toMSecsSinceEpoch() / 1000.0;
}

QList<double> valuesOf(QCPGraph *graph)
{
    QList<double> values;
    for (auto it = graph->data()->constBegin(); it != graph->data()->constEnd(); ++it)
        values.append(it->value);
    return values;
}

const QStringList kNames{"Load", "Temp", "Ch3", "Ch4"};

} // namespace

class TestPlotCsv : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void readsRecordedFile_data();
    void readsRecordedFile();
    void minMaxOfSelectedSignals();
    void missingRowsBreakTheLine();
    void unreadableFileKeepsPlot();

private:
    QTemporaryDir m_dir;
};

void TestPlotCsv::initTestCase()
{
    // Make sure the process really runs in the locale this build is meant to check.
    const QString expected = QStringLiteral(PLOT_CSV_TEST_LOCALE).startsWith("de") ? "," : ".";
    QCOMPARE(QLocale::system().decimalPoint(), expected);
    QVERIFY(m_dir.isValid());
}

void TestPlotCsv::readsRecordedFile_data()
{
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QList<bool>>("selected");
    QTest::addColumn<QList<QList<double>>>("expected");

    const QStringList twoRows{"2026-07-21T16:50:14.125;0{d}000;12{d}3456;;0{d}0012;",
                              "2026-07-21T16:50:14.175;0{d}050;12{d}3461;;0{d}0013;"};
    QTest::newRow("saved channels selected")
        << "bench test" << twoRows << QList<bool>{true, false, true, false}
        << QList<QList<double>>{{12.3456, 12.3461}, {}, {0.0012, 0.0013}, {}};
    // An empty or missing field is no measurement: a point at 0 would draw a drop to zero.
    QTest::newRow("unsaved channel selected gets no points")
        << "bench test" << twoRows << QList<bool>{false, true, false, false}
        << QList<QList<double>>{{}, {}, {}, {}};
    QTest::newRow("one data row")
        << "x" << QStringList{"2026-07-21T16:50:14.125;0{d}000;-1{d}5;2{d}25;3;4{d}125"}
        << QList<bool>{true, true, true, true} << QList<QList<double>>{{-1.5}, {2.25}, {3.0}, {4.125}};
    QTest::newRow("short row: missing field gets no point")
        << "x" << QStringList{"2026-07-21T16:50:14.125;0{d}000;7{d}5"} << QList<bool>{true, false, false, true}
        << QList<QList<double>>{{7.5}, {}, {}, {}};
    // A note with a line break pushes the column header down by one line; that line
    // is then read as a row and must not become a sample.
    QTest::newRow("two-line note")
        << "first\nsecond" << twoRows << QList<bool>{true, false, false, false}
        << QList<QList<double>>{{12.3456, 12.3461}, {}, {}, {}};
}

void TestPlotCsv::readsRecordedFile()
{
    QFETCH(QString, notes);
    QFETCH(QStringList, rows);
    QFETCH(QList<bool>, selected);
    QFETCH(QList<QList<double>>, expected);

    const QString path = m_dir.filePath(QString::fromLatin1(QTest::currentDataTag()) + ".csv");
    QCOMPARE(writeRecording(path, notes, rows), QString());

    CustomPlotItem item;
    item.setSize(QSizeF(600, 400));
    item.setGraphName(QStringLiteral("postProcessing"));
    item.setGraphVisibility(true, true, true, true, true);
    item.setLegendNames("old1", "old2", "old3", "old4", "Encoder");
    item.processCSVFile(path, kNames.at(0), kNames.at(1), kNames.at(2), kNames.at(3), selected.at(0),
                        selected.at(1), selected.at(2), selected.at(3));

    QCustomPlot *plot = item.customPlot();
    for (int n = 0; n < 4; ++n) {
        QCOMPARE(valuesOf(plot->graph(n)), expected.at(n));
        QCOMPARE(plot->graph(n)->name(), kNames.at(n));
        if (!expected.at(n).isEmpty())
            QCOMPARE(plot->graph(n)->data()->constBegin()->key, keyOf("2026-07-21T16:50:14.125"));
    }
    QVERIFY(plot->graph(4)->name().isEmpty());
    // The view is rescaled onto the file's samples, when there are any.
    if (std::all_of(expected.begin(), expected.end(), [](const QList<double> &values) { return values.isEmpty(); }))
        return;
    const double firstKey = keyOf("2026-07-21T16:50:14.125");
    QVERIFY(plot->xAxis->range().contains(firstKey));
    QVERIFY(qAbs(plot->xAxis->range().center() - firstKey) < 1.0);
}

void TestPlotCsv::minMaxOfSelectedSignals()
{
    const QString path = m_dir.filePath("minmax.csv");
    QCOMPARE(writeRecording(path, "n",
                            {"2026-07-21T16:50:14.000;0{d}000;1{d}5;-3{d}25;9;",
                             "2026-07-21T16:50:14.001;0{d}001;2{d}5;4{d}75;-9;"}),
             QString());
    CustomPlotItem item;
    item.setGraphName(QStringLiteral("postProcessing"));
    item.set_shouldRefreshPlot(false);
    item.processCSVFile(path, kNames.at(0), kNames.at(1), kNames.at(2), kNames.at(3), true, true, true, false);
    item.setGraphVisibility(true, true, false, false, false);

    const QLocale locale;
    QCOMPARE(item.getSignalNamesModel(), (QStringList{"Load", "Temp", "All Signals"}));
    item.setMaxMinForSelectedSignal("Temp");
    QCOMPARE(item.minValue(), locale.toString(-3.25, 'g', 6));
    QCOMPARE(item.maxValue(), locale.toString(4.75, 'g', 6));
    // The hidden third channel holds the extremes but does not count.
    item.setMaxMinForSelectedSignal("All Signals");
    QCOMPARE(item.minValue(), locale.toString(-3.25, 'g', 6));
    QCOMPARE(item.maxValue(), locale.toString(4.75, 'g', 6));
    item.setMaxMinForSelectedSignal("unknown");
    QCOMPARE(item.maxValue(), QStringLiteral("0"));

    item.clearCurrentGraph();
    QVERIFY(!item.checkIfDataExistsInGraph());
    QVERIFY(item.getSignalNamesModel().isEmpty());
    QVERIFY(!item.customPlot()->legend->visible());
    QCOMPARE(item.minValue(), QStringLiteral("0"));
}

// Rows missing from a recording leave a gap in the line, not a straight join across it; the
// values, the minimum and maximum and the scaling are those of the recorded samples alone.
void TestPlotCsv::missingRowsBreakTheLine()
{
    const QDateTime start = QDateTime::fromString(QStringLiteral("2026-07-21T16:50:14.000"), Qt::ISODateWithMs);
    QStringList rows;
    QList<double> recorded;
    auto addRow = [&](int aMs, int aValue) {
        rows << start.addMSecs(aMs).toString(Qt::ISODateWithMs) + QStringLiteral(";0{d}000;%1;1{d}5;;").arg(aValue);
        recorded << aValue;
    };
    for (int i = 0; i < 10; ++i)
        addRow(i * 50, i);
    // Five seconds without rows.
    for (int i = 0; i < 5; ++i)
        addRow(5450 + i * 50, 20 + i);
    const QString path = m_dir.filePath("gap.csv");
    QCOMPARE(writeRecording(path, "n", rows), QString());

    CustomPlotItem item;
    item.setSize(QSizeF(600, 400));
    item.setGraphName(QStringLiteral("postProcessing"));
    item.set_shouldRefreshPlot(false);
    item.processCSVFile(path, kNames.at(0), kNames.at(1), kNames.at(2), kNames.at(3), true, true, false, false);
    item.setGraphVisibility(true, true, false, false, false);

    QCPGraph *graph = item.customPlot()->graph(0);
    const QList<double> values = valuesOf(graph);
    QCOMPARE(values.size(), recorded.size() + 1);
    QVERIFY(std::isnan(values.at(10)));
    const double breakKey = (graph->data()->constBegin() + 10)->key;
    QVERIFY(breakKey > keyOf("2026-07-21T16:50:14.450") && breakKey < keyOf("2026-07-21T16:50:19.450"));
    QList<double> measured = values;
    measured.removeAt(10);
    QCOMPARE(measured, recorded);
    // Every selected channel breaks at the same place.
    QVERIFY(std::isnan(valuesOf(item.customPlot()->graph(1)).at(10)));

    const QLocale locale;
    item.setMaxMinForSelectedSignal(QStringLiteral("Load"));
    QCOMPARE(item.minValue(), locale.toString(0.0, 'g', 6));
    QCOMPARE(item.maxValue(), locale.toString(24.0, 'g', 6));
    item.autoScalePlot();
    const QCPRange shown = item.customPlot()->yAxis->range();
    QVERIFY(std::isfinite(shown.lower) && std::isfinite(shown.upper));
    QVERIFY(shown.contains(0.0) && shown.contains(24.0) && shown.contains(1.5));
}

void TestPlotCsv::unreadableFileKeepsPlot()
{
    const QString path = m_dir.filePath("keep.csv");
    QCOMPARE(writeRecording(path, "n", {"2026-07-21T16:50:14.000;0{d}000;1;2;3;4"}), QString());
    CustomPlotItem item;
    item.setGraphName(QStringLiteral("postProcessing"));
    item.processCSVFile(path, "a", "b", "c", "d", true, true, true, true);
    item.processCSVFile(m_dir.filePath("missing.csv"), "e", "f", "g", "h", true, true, true, true);

    QCOMPARE(item.customPlot()->graph(0)->data()->size(), 1);
    QCOMPARE(item.customPlot()->graph(0)->name(), QStringLiteral("a"));
}

int main(int argc, char **argv)
{
    // The system locale is read once at start-up.
    qputenv("LC_ALL", PLOT_CSV_TEST_LOCALE);
    QApplication app(argc, argv);
    TestPlotCsv test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_plotcsv.moc"
