/*
 * Sends Qt's log messages to the recorder's file from construction to destruction, then puts the
 * previous handler back. Qt calls a plain function, so that function finds the object through
 * g_instance, and the mutex keeps lines from several threads whole.
 */
#include "record/RecordLog.h"

#include "MessageHandlerNOX.h"
#include "platform/AppPaths.h"

#include <QDateTime>
#include <QDir>
#include <QMutexLocker>

#include <atomic>

namespace {
std::atomic<RecordLog*> g_instance{nullptr};
} // namespace

QString RecordLog::filePath()
{
    return AppPaths::logsFolder() + QLatin1Char('/') + QLatin1String(kFileName);
}

RecordLog::RecordLog()
{
    QDir().mkpath(AppPaths::logsFolder());
    m_file.setFileName(filePath());
    // Without the file the lines are dropped: standard error belongs to the recorder.
    if (!m_file.open(QIODevice::Append | QIODevice::Text))
        m_file.setFileName(QString());
    g_instance = this;
    // Installed last, so the file and g_instance are ready before the first message arrives.
    m_previous = qInstallMessageHandler(&RecordLog::handler);
}

RecordLog::~RecordLog()
{
    // New messages are turned away first; the lock then waits for a line still being written
    // before the file closes.
    qInstallMessageHandler(m_previous);
    QMutexLocker lock(&m_mutex);
    g_instance = nullptr;
    m_file.close();
}

void RecordLog::handler(QtMsgType type, const QMessageLogContext&, const QString& message)
{
    RecordLog* self = g_instance.load();
    if (!self)
        return;
    QMutexLocker lock(&self->m_mutex);
    if (!self->m_file.isOpen())
        return;
    const QByteArray line = MessageHandlerNOX::formatLine(QDateTime::currentDateTime(), type, message).toUtf8();
    self->m_file.write(line);
    self->m_file.write("\n", 1);
    // Flushed line by line, so the last messages are not left in the buffer if the process
    // crashes.
    self->m_file.flush();
}
