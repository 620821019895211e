// korvex4-sim: one simulated KORVEX-4 until stopped. The first line of standard output is
// the port path; fault commands arrive on standard input, one per line ("help" lists them).

#include "sim/DeviceSimulator.h"
#include "sim/SimConsole.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Carries a signal into the event loop: onSignal writes to [1], a notifier in main watches [0]. It
// is global because a signal handler receives no context pointer.
int g_signalPipe[2] = {-1, -1};

// Only async-signal-safe calls are allowed here; write() is one, QCoreApplication::quit() is not.
void onSignal(int)
{
    const char c = 1;
    // The pipe is non-blocking, so a full one cannot hang the handler. A lost byte does no harm,
    // as one unread byte already wakes the loop.
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

void print(const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
    // Standard output is block-buffered when it is a pipe; without the flush a parent process
    // would wait in vain for the port path.
    std::fflush(stdout);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("korvex4-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("A simulated KORVEX-4 on a pseudo-terminal.\n\n") + SimConsole::helpText());
    parser.addHelpOption();
    const QCommandLineOption linkOpt(QStringLiteral("link"), QStringLiteral("Publish the port as this symlink."),
                                     QStringLiteral("PATH"), DeviceSimulator::defaultLinkPath());
    const QCommandLineOption firmwareOpt(QStringLiteral("firmware"), QStringLiteral("Firmware identifier, 400 to 404."),
                                         QStringLiteral("ID"), QStringLiteral("404"));
    const QCommandLineOption flashOpt(QStringLiteral("flash"), QStringLiteral("Permanent memory file."), QStringLiteral("FILE"));
    const QCommandLineOption imageOpt(QStringLiteral("image-out"), QStringLiteral("Where the boot loader writes a received image."),
                                      QStringLiteral("FILE"));
    const QCommandLineOption transcriptOpt(QStringLiteral("transcript"), QStringLiteral("Append every received frame to this file."),
                                           QStringLiteral("FILE"));
    const QCommandLineOption packetLogOpt(QStringLiteral("packet-log"),
                                          QStringLiteral("Append every measurement packet written to the port to this file "
                                                         "(\"<sequence> <time stamp> k\", c when its CRC is spoiled; \"boot <cause>\" at power-up)."),
                                          QStringLiteral("FILE"));
    const QCommandLineOption seedOpt(QStringLiteral("seed"), QStringLiteral("Noise seed."), QStringLiteral("N"), QStringLiteral("1"));
    parser.addOptions({linkOpt, firmwareOpt, flashOpt, imageOpt, transcriptOpt, packetLogOpt, seedOpt});
    // Exits by itself on --help or an unknown option, before any device has been started.
    parser.process(app);

    DeviceSimulator::Options options;
    options.linkPath = parser.value(linkOpt);
    bool ok = false;
    options.firmwareId = parser.value(firmwareOpt).toInt(&ok);
    // ok catches text that is no number. Exit code 2 means a bad argument, 1 a device that did not
    // start.
    if (!ok || options.firmwareId < 400 || options.firmwareId > 404) {
        std::fprintf(stderr, "korvex4-sim: --firmware must be 400 to 404\n");
        return 2;
    }
    options.flashFile = parser.value(flashOpt);
    options.imageOutFile = parser.value(imageOpt);
    options.transcriptFile = parser.value(transcriptOpt);
    options.packetLogFile = parser.value(packetLogOpt);
    options.seed = parser.value(seedOpt).toUInt();

    DeviceSimulator device(options);
    if (!device.start()) {
        std::fprintf(stderr, "korvex4-sim: %s\n", qPrintable(device.errorString()));
        return 1;
    }
    // Printed only after start() has succeeded, and ahead of any console reply, to keep the path
    // on the first line.
    print(device.portPath());

    // SIGINT and SIGTERM end the event loop cleanly, so the link is removed.
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        // The handlers go in only once the pipe exists. If pipe2 fails, both signals keep their
        // default action and end the process without device.stop().
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
        auto *sigNotifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
        QObject::connect(sigNotifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    }
    // With SIGPIPE ignored, writing to a closed standard output returns an error instead of
    // killing the process before device.stop() runs.
    std::signal(SIGPIPE, SIG_IGN);

    SimConsole console(device);
    // Holds an incomplete line between reads: "he" followed by "lp\nqu" executes "help" and leaves
    // "qu". The lambda captures it by reference, so it must live until app.exec() returns.
    QByteArray pending;
    auto *stdinNotifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, &app);
    QObject::connect(stdinNotifier, &QSocketNotifier::activated, &app, [&] {
        char buf[1024];
        // Plain read() rather than stdio, whose own buffer could hold lines the notifier knows
        // nothing about.
        const ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
        if (n <= 0) {
            // A descriptor at end of file stays readable, so an enabled notifier would fire
            // without pause.
            stdinNotifier->setEnabled(false);   // end of input: the device keeps running
            return;
        }
        pending.append(buf, qsizetype(n));
        qsizetype nl;
        while ((nl = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromLocal8Bit(pending.left(nl)).trimmed();
            pending.remove(0, nl + 1);
            bool quit = false;
            const QString reply = console.execute(line, &quit);
            if (!reply.isEmpty())
                print(reply);
            // quit() only asks the loop to end; complete lines already in pending are still
            // executed.
            if (quit)
                QCoreApplication::quit();
        }
    });

    const int rc = app.exec();
    // Reached by the quit command and by a handled signal alike, so both shut the device down the
    // same way.
    device.stop();
    return rc;
}
