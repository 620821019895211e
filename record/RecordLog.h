#pragma once

#include <QFile>
#include <QMutex>
#include <QString>
#include <QtGlobal>

// The recorder's Qt message handler while it exists: the controller's and the link's log
// lines go to a log file of its own in the Logs folder, appended, so that standard error
// keeps only the recorder's progress and error lines and the window's log is left alone.
class RecordLog
{
public:
    static constexpr char kFileName[] = "korvex4-record_log.txt";

    RecordLog();
    ~RecordLog();
    RecordLog(const RecordLog&) = delete;
    RecordLog& operator=(const RecordLog&) = delete;

    static QString filePath();

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message);

    QMutex m_mutex;
    QFile m_file;
    QtMessageHandler m_previous = nullptr;
};
