// Assembles the program as start-up does (controller, view-model provider, QML engine with the
// root document), connects to the device named by KORVEX4_PORT, opens the measurements page at
// 1000 samples per second with all four channels, starts a recording and keeps streaming.
// Prints "STREAMING <pid>" when the measured phase begins and "MEASURED <samples>" when it
// ends, then stops the recording and quits. Usage: bench_pages_stream_driver [seconds]
#include "common/DrivenProgram.h"

#include <QApplication>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QTimer>

#include <cstdio>
#include <unistd.h>

namespace {
constexpr int kSettleMs = 2000;
constexpr int kConnectDeadlineMs = 30000;
} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QQuickStyle::setStyle(QStringLiteral("Basic"));
    const int seconds = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 60;

    DrivenProgram program;
    if (!program.load()) {
        std::fprintf(stderr, "driver: root document did not load\n");
        return 2;
    }
    MainWindow& controller = program.controller;

    quint64 samples = 0;
    QObject::connect(&controller, &MainWindow::newValueReceived, &app, [&samples] { ++samples; });

    auto fail = [](const char* what) {
        std::fprintf(stderr, "driver: %s\n", what);
        QCoreApplication::exit(3);
    };
    QTimer::singleShot(kConnectDeadlineMs, &app, [&] {
        if (!controller.isMeasurementRunning())
            fail("no measurement within the deadline");
    });

    QObject::connect(&controller, &MainWindow::configurationProcessingCompleted, &app, [&] {
        program.chooseFullRateOnAllChannels();
        // Wait for the window to be released before showing the page, as a user would.
        QTimer::singleShot(kSettleMs, &app, [&] {
            program.showPage(QStringLiteral("measurements.qml"));
            QTimer::singleShot(kSettleMs, &app, [&] {
                if (!controller.isMeasurementRunning())
                    return fail("measurement did not start");
                controller.onSaveFilePushButtonClicked(QStringLiteral("processor use benchmark"));
                samples = 0;
                std::printf("STREAMING %d recording=%d\n", int(getpid()), int(controller.isRecordingInProgress()));
                std::fflush(stdout);
                QTimer::singleShot(seconds * 1000, &app, [&] {
                    std::printf("MEASURED %llu\n", static_cast<unsigned long long>(samples));
                    std::fflush(stdout);
                    controller.onStopSavePushButtonClicked();
                    controller.onExitGUIHandler();
                    QTimer::singleShot(500, &app, [] { QCoreApplication::quit(); });
                });
            });
        });
    });
    controller.on_connect_comboBox_currentIndexChanged(1);
    return app.exec();
}
