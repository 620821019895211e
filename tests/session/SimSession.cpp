/*
 * Starts the simulated device first and the controller second, then lets a test drive the
 * connection and read the received commands back from the simulator's transcript.
 */
#include "SimSession.h"

#include <QSignalSpy>

SimSession::SimSession() = default;

SimSession::~SimSession()
{
    // The controller goes first, so it never outlives the device it talks to.
    m_window.reset();
    if (m_sim)
        m_sim->stop();
}

bool SimSession::start(DeviceSimulator::Options options)
{
    if (options.linkPath.isEmpty())
        options.linkPath = m_dir.filePath(QStringLiteral("ttyKORVEX0"));
    m_sim = std::make_unique<DeviceSimulator>(options);
    if (!m_sim->start())
        return false;
    // Set before the window is constructed, so its port discovery can find the simulator.
    qputenv("KORVEX4_PORT", m_sim->portPath().toLocal8Bit());
    m_window = std::make_unique<MainWindow>();
    return true;
}

bool SimSession::connectAndWait(int index, int timeoutMs)
{
    QSignalSpy done(m_window.get(), &MainWindow::configurationProcessingCompleted);
    m_window->on_connect_comboBox_currentIndexChanged(index);
    return done.wait(timeoutMs);
}

QList<SimSession::Command> SimSession::commands() const
{
    QList<Command> result;
    for (const DeviceSimulator::TranscriptEntry& entry : m_sim->transcript()) {
        if (entry.kind == DeviceSimulator::FrameKind::Command)
            result.append({entry.timeMs, entry.bytes});
    }
    return result;
}

int SimSession::find(const QList<Command>& commands, const QByteArray& bytes, int from)
{
    // A negative start counts as 0, and one past the end gives -1.
    for (int i = qMax(0, from); i < commands.size(); ++i) {
        if (commands[i].bytes == bytes)
            return i;
    }
    return -1;
}
