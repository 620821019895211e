/*
 * Checks how log messages are formatted, what the log file holds after a run, and that messages
 * still reach standard output when the file cannot be opened. The format tests call static
 * functions directly. The others create a handler in an inner block, log through Qt's usual macros
 * and look at the output after the block has destroyed the handler.
 */
#include "MessageHandlerNOX.h"

#include <QDateTime>
#include <QFile>
#include <QtTest>

#include <cstdio>
#include <unistd.h>

namespace {
// Gives an empty text when the log cannot be opened, so a test that expects a line to be absent
// also needs one that expects a line to be present.
QString readLog()
{
    QFile file(MessageHandlerNOX::logFilePath());
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readAll());
}
} // namespace

class TestMessageHandler : public QObject
{
    Q_OBJECT

private slots:
    void lineFormat_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected");
        // The level word is padded to eight characters, the length of "Critical", so the columns
        // line up. A space follows the message, and a line break inside it is kept.
        QTest::newRow("info padded to eight") << int(QtInfoMsg) << "GUI: hello"
                                              << "2026-07-21 16:50:14 | Info     | GUI: hello ";
        QTest::newRow("critical fills the width") << int(QtCriticalMsg) << "x"
                                                  << "2026-07-21 16:50:14 | Critical | x ";
        QTest::newRow("warning") << int(QtWarningMsg) << "w" << "2026-07-21 16:50:14 | Warning  | w ";
        QTest::newRow("debug") << int(QtDebugMsg) << "d" << "2026-07-21 16:50:14 | Debug    | d ";
        QTest::newRow("fatal") << int(QtFatalMsg) << "f" << "2026-07-21 16:50:14 | Fatal    | f ";
        QTest::newRow("line break kept") << int(QtInfoMsg) << "one\ntwo"
                                         << "2026-07-21 16:50:14 | Info     | one\ntwo ";
    }

    void lineFormat()
    {
        QFETCH(int, type);
        QFETCH(QString, message);
        QFETCH(QString, expected);
        // The 999 milliseconds show that the time is cut to whole seconds: the expected text says
        // 16:50:14, not 15.
        const QDateTime when(QDate(2026, 7, 21), QTime(16, 50, 14, 999));
        QCOMPARE(MessageHandlerNOX::formatLine(when, QtMsgType(type), message), expected);
    }

    void unknownTypeDoesNotThrow()
    {
        // 42 matches no QtMsgType value, so this reaches the fallback word.
        QCOMPARE(MessageHandlerNOX::levelWord(QtMsgType(42)), QStringLiteral("Unknown"));
    }

    void fileHoldsOnlyTheLatestRunWithoutTheDestructorLine()
    {
        {
            MessageHandlerNOX handler;
            qInfo() << "first run";
        }
        QVERIFY(readLog().contains(QStringLiteral("first run")));
        {
            MessageHandlerNOX handler;
            qInfo() << "second run" << QStringLiteral("text");
            qWarning("two\nlines");
        }
        const QString log = readLog();
        // The second handler must start the file afresh, so the line of the first run is gone.
        QVERIFY(!log.contains(QStringLiteral("first run")));
        QVERIFY(log.contains(QStringLiteral("| Info     | second run \"text\" \n")));
        QVERIFY(log.contains(QStringLiteral("| Warning  | two\nlines \n")));
        QVERIFY(!log.contains(QStringLiteral("DTOR --> MessageHandlerNOX")));
    }

    void unopenableFileStillLogsToStandardOutput()
    {
        // A file where the Logs folder should be makes the folder impossible to create.
        const QString logs = QFileInfo(MessageHandlerNOX::logFilePath()).absolutePath();
        QDir(logs).removeRecursively();
        QDir().mkpath(QFileInfo(logs).absolutePath());
        QFile blocker(logs);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // Standard output still gets every line (and writing must not re-enter the handler).
        QTemporaryFile captured;
        QVERIFY(captured.open());
        // Empties the stdio buffer before the switch, so earlier test output does not land in the
        // captured file. The flush after the block does the reverse: it pushes the handler's lines
        // into the file before standard output is restored.
        std::fflush(stdout);
        const int savedStdout = ::dup(STDOUT_FILENO);
        ::dup2(captured.handle(), STDOUT_FILENO);
        {
            MessageHandlerNOX handler;
            qInfo() << "no file";
            qWarning() << "still alive";
        }
        std::fflush(stdout);
        ::dup2(savedStdout, STDOUT_FILENO);
        ::close(savedStdout);
        // Removes the blocking file so that a later handler can create the folder again.
        QVERIFY(QFile::remove(logs));
        // The duplicated descriptor shares its position with the file, so after the writes it
        // stands at the end and must go back to the start.
        captured.seek(0);
        const QByteArray out = captured.readAll();
        QVERIFY(out.contains("| Info     | no file \n"));
        QVERIFY(out.contains("| Warning  | still alive \n"));
    }
};

QTEST_GUILESS_MAIN(TestMessageHandler)
#include "tst_messagehandler.moc"
