/*
 * Appends time-stamped lines to a named file in the Documents folder, with an optional echo to the
 * debug output that carries no time stamp.
 */
#include "link/LinkLog.h"

#include "link/Protocol.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QStandardPaths>

LinkLog::LinkLog(const QString& fileName, Echo echo)
    : m_path(documentsFolder() + QLatin1Char('/') + fileName)
    , m_echo(echo)
{
}

QString LinkLog::documentsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

void LinkLog::write(const QString& message) const
{
    if (m_echo == Echo::ToDebug)
        qDebug().noquote() << message;
    appendLine(Protocol::logTimestamp(QDateTime::currentDateTime()) + QStringLiteral(" - ") + message);
}

void LinkLog::appendLine(const QString& line) const
{
    QFile file(m_path);
    // When the file cannot be opened, the line is dropped and the caller gets no sign of it.
    if (!file.open(QIODevice::Append | QIODevice::Text))
        return;
    file.write(line.toUtf8());
    file.write("\n", 1);
}
