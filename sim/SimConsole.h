#pragma once

#include <QString>

class DeviceSimulator;

// The text commands of korvex4-sim's standard input, one per line, mapped onto the
// DeviceSimulator API. "help" lists them.
class SimConsole
{
public:
    explicit SimConsole(DeviceSimulator &device) : m_device(device) {}

    // Runs one command line; returns the reply (no trailing newline). *quit is set by "quit".
    QString execute(const QString &line, bool *quit = nullptr);

    static QString helpText();

private:
    QString statusText() const;
    QString transcriptText(int count) const;

    DeviceSimulator &m_device;
};
