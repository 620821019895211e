#pragma once

#include <QFile>
#include <QMutex>
#include <QObject>
#include <QString>

// The process's Qt message handler: every log line goes, stamped with time and level, to the
// application log file (rewritten at each start) and to standard output.
class MessageHandlerNOX : public QObject
{
    Q_OBJECT
public:
    MessageHandlerNOX();
    ~MessageHandlerNOX() override;

    static QString levelWord(QtMsgType type);
    static QString formatLine(const QDateTime& when, QtMsgType type, const QString& message);
    static QString logFilePath();

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message);
    void writeLine(QtMsgType type, const QString& message);

    QMutex m_mutex;
    QFile m_file;
};
