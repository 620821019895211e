#pragma once

#include "session/MainWindow.h"
#include "sim/DeviceSimulator.h"

#include <QList>
#include <QTemporaryDir>

#include <memory>

// A MainWindow wired to a simulated device on a pseudo-terminal, found through the port
// variable of the link's port discovery.
class SimSession
{
public:
    SimSession();
    ~SimSession();

    // The simulator and then the controller; an empty link path gets one in a private folder.
    bool start(DeviceSimulator::Options options = {});
    DeviceSimulator& sim() { return *m_sim; }
    MainWindow& window() { return *m_window; }

    // Connects (1 download, 2 upload) and waits for the configuration to be processed.
    bool connectAndWait(int index, int timeoutMs = 15000);

    struct Command
    {
        qint64 timeMs;
        QByteArray bytes;
    };
    // Command frames the device received since the transcript was last cleared.
    QList<Command> commands() const;
    // Index of the first frame at or after from equal to bytes; -1 when none.
    static int find(const QList<Command>& commands, const QByteArray& bytes, int from = 0);

private:
    QTemporaryDir m_dir;
    std::unique_ptr<DeviceSimulator> m_sim;
    std::unique_ptr<MainWindow> m_window;
};
