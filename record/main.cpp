#include "platform/BrokenPipe.h"
#include "platform/TerminationRequest.h"
#include "record/RecordInflux.h"
#include "record/RecordLog.h"
#include "record/RecordOptions.h"
#include "record/RecordPublishing.h"
#include "record/RecordRunner.h"
#include "session/MainWindow.h"

#include <QCoreApplication>
#include <QDebug>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

constexpr char kApplicationName[] = "korvex4-record";

void writeLine(std::FILE* stream, const QString& line)
{
    const QByteArray bytes = line.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

} // namespace

int main(int argc, char* argv[])
{
    // A closed standard error must not end a recording with its file open.
    BrokenPipe::ignore();
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QString::fromLatin1(kApplicationName));

    const RecordArguments::Result parsed = RecordArguments::parse(app.arguments().mid(1));
    if (!parsed.ok()) {
        writeLine(stderr, QStringLiteral("korvex4-record: ") + parsed.error);
        writeLine(stderr, RecordArguments::usage().trimmed());
        return int(RecordExit::Usage);
    }
    if (parsed.options.help) {
        writeLine(stdout, RecordArguments::usage().trimmed());
        return int(RecordExit::Done);
    }

    RecordLog log;
    qInfo() << "korvex4-record started:" << app.arguments().mid(1);
    // Ctrl+C and SIGTERM end the recording through the same path as --seconds; once the file
    // is closed, another one ends the program at once.
    TerminationRequest termination;
    // The window's plug-ins are for the window: none is loaded here.
    MainWindow window(nullptr, MainWindow::Plugins::Skip);
    RecordRunner runner(window, parsed.options,
                        {[](const QString& line) { writeLine(stderr, line); },
                         [](const QString& line) { writeLine(stdout, line); }});
    // Declared after the controller, so it says "offline" and closes its spool first.
    std::unique_ptr<RecordPublishing> publishing;
    if (!parsed.options.publish.isEmpty()) {
        publishing = std::make_unique<RecordPublishing>(window);
        if (!parsed.options.quiet)
            QObject::connect(publishing.get(), &RecordPublishing::connectionEvent, &app,
                             [](const QString& line) { writeLine(stderr, line); });
        QObject::connect(publishing.get(), &RecordPublishing::lossReported, &app,
                         [](const QString& line) { writeLine(stderr, QStringLiteral("korvex4-record: ") + line); });
        QString error;
        RecordPublishing::StartFailure failure = RecordPublishing::StartFailure::None;
        if (!publishing->start(parsed.options, &error, &failure)) {
            writeLine(stderr, QStringLiteral("korvex4-record: ") + error);
            return int(failure == RecordPublishing::StartFailure::SpoolInUse ? RecordExit::SpoolInUse
                                                                              : RecordExit::Usage);
        }
    }
    std::unique_ptr<RecordInflux> influx;
    if (!parsed.options.influx.isEmpty()) {
        influx = std::make_unique<RecordInflux>(window);
        QObject::connect(&runner, &RecordRunner::sampleRecorded, influx.get(), &RecordInflux::onSampleRecorded);
        if (!parsed.options.quiet)
            QObject::connect(influx.get(), &RecordInflux::connectionEvent, &app,
                             [](const QString& line) { writeLine(stderr, line); });
        QObject::connect(influx.get(), &RecordInflux::lossEvent, &app,
                         [](const QString& line) { writeLine(stderr, line); });
        QString error;
        RecordInflux::StartFailure failure = RecordInflux::StartFailure::None;
        if (!influx->start(parsed.options, &error, &failure)) {
            writeLine(stderr, QStringLiteral("korvex4-record: ") + error);
            return int(failure == RecordInflux::StartFailure::SpoolInUse ? RecordExit::SpoolInUse : RecordExit::Usage);
        }
    }
    QObject::connect(&termination, &TerminationRequest::requested, &runner, &RecordRunner::requestStop);
    QObject::connect(&runner, &RecordRunner::closing, &termination,
                     [&termination] { termination.exitAtOnceOnRequest(int(RecordExit::Interrupted)); });
    QObject::connect(&runner, &RecordRunner::finished, &app, [&publishing, &influx](int status) {
        // A run that went well but never reached the broker or the database published nothing
        // there: the samples wait in the spool for the next run.
        if (status == int(RecordExit::Done) && publishing && !publishing->reachedBroker()) {
            writeLine(stderr, QStringLiteral("korvex4-record: ") + QStringLiteral("the broker was never reached: %1")
                                                                    .arg(publishing->statusText()));
            status = int(RecordExit::NeverPublished);
        }
        // What the database still takes goes first: a short run may end before its first write.
        if (influx)
            influx->stop();
        if (status == int(RecordExit::Done) && influx && !influx->reachedServer()) {
            writeLine(stderr, QStringLiteral("korvex4-record: ") + QStringLiteral("the database was never reached: %1")
                                                                    .arg(influx->statusText()));
            status = int(RecordExit::NeverPublished);
        }
        QCoreApplication::exit(status);
    });
    QTimer::singleShot(0, &runner, &RecordRunner::start);
    return app.exec();
}
