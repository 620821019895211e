#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// How the controller starts the firmware loader console tool and reads what it prints.
namespace FlashTool {

constexpr char kProgressMarker[] = "Remaining Bytes: ";
constexpr int kCountDigits = 8;       // the tool prints each remaining count as eight digits
constexpr int kLineLimit = 4096;      // longest line kept of the tool's output

// "Fluxload.exe" on Windows, "fluxload" elsewhere.
QString fileName();
// Only beside the program's own executable: never the working folder or the search path.
QString defaultPath();
// The image, "-c" and the port: its COM number on Windows, its device path elsewhere.
QStringList arguments(const QString& imagePath, quint8 comPortNumber, const QString& portSystemLocation);

} // namespace FlashTool

// Follows the tool's standard output as it arrives: the remaining byte counts of the download
// (printed over each other with backspaces) and the last line, as a console would show it.
class FlashToolOutput
{
public:
    void reset();
    // True when the counts changed.
    bool append(const QByteArray& bytes);

    qint64 totalBytes() const { return m_total; }          // the first count; 0 before it
    qint64 remainingBytes() const { return m_remaining; }
    qint64 writtenBytes() const { return m_total - m_remaining; }
    QString lastLine() const;

private:
    bool takeCountCharacter(char c);

    QByteArray m_rawLine;       // the current line as printed, to spot the progress marker
    QByteArray m_shownLine;     // the current line with backspaces applied
    QByteArray m_lastLine;      // the last complete line, backspaces applied
    bool m_counting = false;
    QByteArray m_digits;
    qint64 m_total = 0;
    qint64 m_remaining = 0;
};
