#pragma once

#include <QString>

// A log file of the link in the user's Documents folder. Each line is appended with the file
// opened and closed again, so a crash loses nothing and other readers see every line at once.
class LinkLog
{
public:
    enum class Echo { ToDebug, FileOnly };

    explicit LinkLog(const QString& fileName, Echo echo = Echo::ToDebug);

    // "yyyy-MM-dd hh:mm:ss.zzz - message"
    void write(const QString& message) const;
    // A complete line as given (line feed added).
    void appendLine(const QString& line) const;
    QString filePath() const { return m_path; }

    static QString documentsFolder();

private:
    QString m_path;
    Echo m_echo;
};
