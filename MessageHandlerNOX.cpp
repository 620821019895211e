/*
 * Sends Qt's log messages from any thread to one object, which writes each line to the log file
 * and to standard output. Qt accepts only a plain function as handler, so a static function finds
 * the object through an atomic pointer that the constructor sets and the destructor clears. A
 * mutex keeps lines from different threads whole. If the folder or file cannot be made, logging
 * goes on to standard output alone.
 */
#include "MessageHandlerNOX.h"

#include "platform/AppPaths.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QTextStream>

#include <atomic>
#include <cstdio>

namespace {
std::atomic<MessageHandlerNOX*> g_instance{nullptr};
constexpr int kLevelWidth = 8;
}

MessageHandlerNOX::MessageHandlerNOX()
{
    const QString base = AppPaths::baseFolder();
    const QString logs = AppPaths::logsFolder();
    if (!QDir(base).exists() && !QDir().mkpath(base)) {
        qWarning() << "Failed to create base directory:" << base;
    } else if (!QDir(logs).exists() && !QDir().mkpath(logs)) {
        qWarning() << "Failed to create Logs directory:" << logs;
    } else {
        m_file.setFileName(logFilePath());
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Text))
            qWarning() << "Failed to open log file.";
    }
    // The pointer is set before the handler is installed, so the first message already finds its
    // object. The warnings above go to the previous handler.
    g_instance.store(this);
    qInstallMessageHandler(&MessageHandlerNOX::handler);
}

MessageHandlerNOX::~MessageHandlerNOX()
{
    // Later messages, the qInfo() below among them, go to Qt's default handler.
    qInstallMessageHandler(nullptr);
    g_instance.store(nullptr);
    {
        QMutexLocker lock(&m_mutex);
        if (m_file.isOpen())
            m_file.close();
    }
    qInfo() << "DTOR --> MessageHandlerNOX, COMPLETED";
}

QString MessageHandlerNOX::logFilePath()
{
    return AppPaths::logsFolder() + QStringLiteral("/TelmoraNOX1704_log.txt");
}

QString MessageHandlerNOX::levelWord(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return QStringLiteral("Debug");
    case QtInfoMsg: return QStringLiteral("Info");
    case QtWarningMsg: return QStringLiteral("Warning");
    case QtCriticalMsg: return QStringLiteral("Critical");
    case QtFatalMsg: return QStringLiteral("Fatal");
    }
    // An exception thrown from a message handler would end the process: log the line anyway.
    return QStringLiteral("Unknown");
}

QString MessageHandlerNOX::formatLine(const QDateTime& when, QtMsgType type, const QString& message)
{
    // The three-argument arg() replaces all markers in one pass, so a "%1" inside the message
    // stays as it is. "Critical" fills the 8 columns exactly.
    return QStringLiteral("%1 | %2 | %3 ")
        .arg(when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")),
             levelWord(type).leftJustified(kLevelWidth, QLatin1Char(' ')),
             message);
}

void MessageHandlerNOX::handler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    if (MessageHandlerNOX* self = g_instance.load())
        self->writeLine(type, message);
}

void MessageHandlerNOX::writeLine(QtMsgType type, const QString& message)
{
    // The mutex is not recursive: logging through Qt while it is held would block this thread on
    // itself.
    QMutexLocker lock(&m_mutex);
    const QString line = formatLine(QDateTime::currentDateTime(), type, message);
    // Writing to a file that never opened would make Qt warn, which re-enters this handler.
    if (m_file.isOpen()) {
        QTextStream out(&m_file);
        out << line << '\n';
    }
    const QByteArray bytes = line.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
