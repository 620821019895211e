#pragma once

#include <QStringList>
#include <QtGlobal>

// Collects every log line of the process while it exists (and still passes them on), so a
// test can look for the lines the program writes.
class LogCapture
{
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QStringList lines() const;
    // Lines containing the text.
    QStringList matching(const QString& text) const;
    int count(const QString& text) const { return int(matching(text).size()); }
    void clear();

private:
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message);
    QtMessageHandler m_previous = nullptr;
};
