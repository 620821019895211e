// Pictures of the post-processing page in both themes: empty, while a large file is read, with
// a file loaded (and the note on rows that could not be read), and the split-recording question.
// Usage: postprocessing_screenshots <output folder>
#include "ui/UiHarness.h"

#include "settings/SettingsManager.h"
#include "plot/CustomPlotItem.h"
#include "viewmodels/PostProcessingVM.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QtMath>

#include <cstdio>

namespace {

// Writes its own recordings into a temporary folder, starts the program's window through UiHarness
// and photographs one page as it changes state. The same pass runs once per theme: clear, start
// the large file and cancel it, load the small file, set two cursors, with a grab after each step.
// Files reach the page through sendFile, and save lets the window settle before it grabs. The
// split recording comes last, because its question stays open over the page.
const QByteArray kHeader = "\xEF\xBB\xBFSave time: 21.07.2026 16.50.14\nNotes: bench\n\n"
                           "Time;Sample;Supply [V];Load [kN];Bridge [mV/V];Loop [mA]\n\n";

// A minute at 1000 samples per second, or aRows rows.
bool writeRecording(const QString& aPath, int aRows, bool aWithFaults)
{
    QFile file(aPath);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(kHeader);
    QByteArray text;
    // Row i lies i milliseconds after 16:50:14.000. For i = 46000, ms is 60000, which gives minute
    // 51, second 0 and sample time 46.000.
    for (int i = 0; i < aRows; ++i) {
        const double t = i / 1000.0;
        const int ms = 14000 + i;
        char line[160];
        const int length = std::snprintf(
            line, sizeof line, "2026-07-21T16:%02d:%02d.%03d;%.3f;%.4f;%.4f;%.4f;%.4f\n", 50 + ms / 60000,
            ms / 1000 % 60, ms % 1000, t, 2.5 + 1.5 * qSin(t * 0.9), -4.0 + 0.8 * qCos(t * 2.1),
            7.2 + 0.05 * qSin(t * 7.0), 0.6 * qSin(t * 0.35) - 1.0);
        text.append(line, length);
        // One extra row halfway, after row 30000 of 60000, has a value for Load only; its other
        // three channel fields are empty.
        if (aWithFaults && i == aRows / 2)
            text.append("2026-07-21T16:50:44.500;30.500;;-4.1;;\n");
    }
    // The file ends inside a time stamp and without a line break, like a recording cut off in the
    // middle of a write.
    if (aWithFaults)
        text.append("2026-07-21T16:51:");
    file.write(text);
    return true;
}

// The wait runs the event loop, so that bindings, animations and repaints caused by the previous
// step are finished before the grab.
bool save(QQuickWindow* aWindow, const QString& aPath)
{
    QTest::qWait(250);
    const bool ok = aWindow->grabWindow().save(aPath);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(aPath));
    return ok;
}

// The first signal carries the path, the column names as they stand in kHeader and the selection;
// the second repeats the selection with a fifth flag. Both must carry the same four flags, here
// all channels but Bridge.
void sendFile(QQuickWindow* aWindow, const QString& aPath)
{
    QMetaObject::invokeMethod(aWindow, "csvFileReadyToBeProcessed", Q_ARG(QString, aPath),
                              Q_ARG(QString, QStringLiteral("Supply [V]")), Q_ARG(QString, QStringLiteral("Load [kN]")),
                              Q_ARG(QString, QStringLiteral("Bridge [mV/V]")),
                              Q_ARG(QString, QStringLiteral("Loop [mA]")), Q_ARG(bool, true), Q_ARG(bool, true),
                              Q_ARG(bool, false), Q_ARG(bool, true));
    QMetaObject::invokeMethod(aWindow, "notifyPostProcessingAboutSelectedChannels", Q_ARG(bool, true),
                              Q_ARG(bool, true), Q_ARG(bool, false), Q_ARG(bool, true), Q_ARG(bool, false));
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    const QDir out(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("."));
    QDir().mkpath(out.absolutePath());
    QTemporaryDir dir;
    const QString small = dir.filePath(QStringLiteral("21.07.2026 16.50.14_Save_part_0.csv"));
    const QString large = dir.filePath(QStringLiteral("large.csv"));
    // The question needs a second part beside the opened one, so the ten rows of part 1 are also
    // copied as part 0. The small file has no such sibling and opens directly.
    const QString split = dir.filePath(QStringLiteral("22.07.2026 09.00.00_Save_part_1.csv"));
    if (!writeRecording(small, 60000, true) || !writeRecording(large, 800000, false)
        || !writeRecording(split, 10, false)
        || !QFile::copy(split, dir.filePath(QStringLiteral("22.07.2026 09.00.00_Save_part_0.csv"))))
        return 1;

    UiHarness ui;
    if (!ui.start())
        return 1;
    QQuickWindow* window = ui.window();
    QMetaObject::invokeMethod(window, "navigateToPage", Q_ARG(QVariant, QStringLiteral("postProcessing.qml")));
    QQuickItem* page = ui.item(QStringLiteral("postProcessing.qml"));
    if (!page)
        return 1;
    auto* vm = qvariant_cast<PostProcessingVM*>(page->property("viewModel"));

    bool ok = true;
    for (int theme : {0, 1}) {
        const QString suffix = theme == 0 ? QStringLiteral("dark") : QStringLiteral("light");
        ui.settings()->setProperty("ui_themeIndex", theme);
        // The second pass starts with the recording and cursors of the first, so the empty picture
        // needs this clear.
        ui.click(QStringLiteral("clearButton"));
        ok &= save(window, out.filePath(QStringLiteral("postprocessing_empty_%1.png").arg(suffix)));

        // The spy must exist before the file is sent, or an early progress signal would be missed.
        QSignalSpy progress(vm, &PostProcessingVM::loadProgressChanged);
        sendFile(window, large);
        progress.wait(10000);
        // Grabbed at once instead of through save, whose 250 ms wait would let the read move on or
        // finish.
        const QImage loading = window->grabWindow();
        const QString loadingPath = out.filePath(QStringLiteral("postprocessing_loading_%1.png").arg(suffix));
        ok &= loading.save(loadingPath);
        std::printf("wrote %s\n", qPrintable(loadingPath));
        vm->cancelLoading();
        ok &= save(window, out.filePath(QStringLiteral("postprocessing_canceled_%1.png").arg(suffix)));

        QSignalSpy shown(vm, &PostProcessingVM::recordingShown);
        sendFile(window, small);
        ok &= shown.wait(20000);
        // The overview is shown first; the picture waits until the samples themselves are in the
        // plot.
        ok &= QTest::qWaitFor([&] { return vm->isFullResolution(); }, 20000);
        ok &= save(window, out.filePath(QStringLiteral("postprocessing_loaded_%1.png").arg(suffix)));

        auto* plot = qobject_cast<CustomPlotItem*>(ui.item(QStringLiteral("postProcessingPlot")));
        // Two left clicks, at 30 and 60 percent of the plot's width, set the two cursors.
        for (double share : {0.3, 0.6}) {
            const QPointF at(plot->width() * share, plot->height() / 2);
            QTest::mouseClick(window, Qt::LeftButton, {}, plot->mapToScene(at).toPoint());
        }
        QTest::qWait(200);
        ok &= save(window, out.filePath(QStringLiteral("postprocessing_cursors_%1.png").arg(suffix)));
    }
    // The loop ended with theme 1, so this picture is in the light theme, as its name says.
    sendFile(window, split);
    ok &= save(window, out.filePath(QStringLiteral("postprocessing_split_question_light.png")));
    return ok ? 0 : 1;
}
