// Times every recovery path of the link with the real timings: one simulated device per fault,
// all running side by side, each measured from the moment its fault is injected to the first
// packet afterwards (or to the moment the link gives up). Run with HOME pointing at a scratch
// folder: the link writes its logs into the Documents folder below it. An optional argument
// runs only the scenarios whose name contains it.

#include "link/PortDiscovery.h"
#include "link/Protocol.h"
#include "link/serial_port.h"
#include "sim/DeviceSimulator.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace {

// The device's port is "listed" while its path exists, as the system's list would show it.
class PathDiscovery : public PortDiscovery
{
public:
    explicit PathDiscovery(QString path) : m_path(std::move(path)) {}
    QList<DevicePortInfo> candidates() const override
    {
        if (!QFileInfo::exists(m_path))
            return {};
        return {{m_path, m_path, 0x0403, 0x6015, QStringLiteral("BENCH")}};
    }
    bool isListed(const QString& portName) const override
    {
        return sameName(portName, m_path) && QFileInfo::exists(m_path);
    }

private:
    QString m_path;
};

constexpr int kSettleMs = 2000;       // streaming before the fault
constexpr int kInFlightMs = 300;      // packets already on their way when the fault hits
constexpr int kLimitMs = 420000;

struct Scenario
{
    QString name;
    std::function<void(DeviceSimulator&)> fault;

    std::unique_ptr<DeviceSimulator> sim;
    std::unique_ptr<serial_port> link;
    QElapsedTimer sinceFault;
    bool faulted = false;
    qint64 firstPacketMs = -1;
    qint64 giveUpMs = -1;
    QString giveUp;
    int recoveriesCompleted = 0;
    int recoveriesStarted = 0;
    bool done = false;
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir ports;
    QTextStream out(stdout);

    std::vector<std::unique_ptr<Scenario>> scenarios;
    auto add = [&](const QString& name, std::function<void(DeviceSimulator&)> fault) {
        auto s = std::make_unique<Scenario>();
        s->name = name;
        s->fault = std::move(fault);
        scenarios.push_back(std::move(s));
    };
    add(QStringLiteral("stall until the port is reopened"), [](DeviceSimulator& d) { d.stall(0); });
    add(QStringLiteral("stall 20 s (ends by itself)"), [](DeviceSimulator& d) { d.stall(20); });
    add(QStringLiteral("zombie until reopened, stream stalled"), [](DeviceSimulator& d) {
        d.stall(0);
        d.setZombie(DeviceSimulator::ZombieMode::UntilReopen);
    });
    add(QStringLiteral("zombie for good, stream stalled"), [](DeviceSimulator& d) {
        d.stall(0);
        d.setZombie(DeviceSimulator::ZombieMode::ForGood);
    });
    add(QStringLiteral("zombie for good after a replug"), [](DeviceSimulator& d) {
        d.setZombie(DeviceSimulator::ZombieMode::ForGood);
        d.unplug(3);
    });
    add(QStringLiteral("unplug, replug after 3 s"), [](DeviceSimulator& d) { d.unplug(3); });
    add(QStringLiteral("unplug for good"), [](DeviceSimulator& d) { d.unplug(); });
    add(QStringLiteral("listed but not openable"), [](DeviceSimulator& d) {
        d.setUnopenable(true);
        d.unplug();
        d.replug();
        d.setUnopenable(true);
    });

    // An argument picks the scenarios whose name contains it (the link log then tells one story).
    if (argc > 1) {
        const QString only = QString::fromLocal8Bit(argv[1]);
        std::erase_if(scenarios, [&](const auto& s) { return !s->name.contains(only); });
    }

    int index = 0;
    for (auto& sp : scenarios) {
        Scenario* s = sp.get();
        DeviceSimulator::Options options;
        options.linkPath = ports.filePath(QStringLiteral("ttyKORVEX%1").arg(index++));
        s->sim = std::make_unique<DeviceSimulator>(options);
        if (!s->sim->start()) {
            out << "simulator did not start: " << s->sim->errorString() << Qt::endl;
            return 1;
        }
        s->link = std::make_unique<serial_port>(nullptr, std::make_shared<PathDiscovery>(options.linkPath));
        QObject::connect(s->link.get(), &serial_port::serial_read_data, [s] {
            if (s->faulted && s->firstPacketMs < 0 && s->sinceFault.elapsed() > kInFlightMs) {
                s->firstPacketMs = s->sinceFault.elapsed();
                s->done = true;
            }
        });
        QObject::connect(s->link.get(), &serial_port::recoveryCompleted, [s](bool ok, int) {
            if (ok)
                ++s->recoveriesCompleted;
        });
        QObject::connect(s->link.get(), &serial_port::recoveryStarted, [s] { ++s->recoveriesStarted; });
        QObject::connect(s->link.get(), &serial_port::recoveryNeeded, [s](int attempts) {
            if (s->giveUpMs < 0 && s->faulted) {
                s->giveUpMs = s->sinceFault.elapsed();
                s->giveUp = QStringLiteral("recoveryNeeded(%1)").arg(attempts);
            }
        });
        s->link->set_serial_port(QStringLiteral("921600"), options.linkPath);
        s->link->open_serial();
        s->link->set_add_queue(false);
        s->link->set_frequency(100);
        for (const QByteArray& frame : {Protocol::frameSTOP(), Protocol::frameSETTINGS(), Protocol::rateSelect(100),
                                        Protocol::frameMEAS(), Protocol::frameSTART()})
            s->link->write_serial(frame);
        s->link->set_add_queue(true);
        QTimer::singleShot(kSettleMs, s->link.get(), [s] {
            s->faulted = true;
            s->sinceFault.start();
            s->fault(*s->sim);
        });
    }

    QElapsedTimer total;
    total.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        bool allDone = true;
        for (auto& s : scenarios) {
            // A give-up ends the scenario unless the device may still come back by itself.
            if (!s->done && s->giveUpMs >= 0 && s->sinceFault.elapsed() > s->giveUpMs + 30000)
                s->done = true;
            allDone = allDone && s->done;
        }
        if (allDone || total.elapsed() > kLimitMs)
            app.quit();
    });
    poll.start(500);
    app.exec();

    out << "fault | first packet after fault | give-up after fault | recoveries started/completed ok\n";
    for (auto& s : scenarios) {
        out << s->name << " | "
            << (s->firstPacketMs >= 0 ? QStringLiteral("%1 ms").arg(s->firstPacketMs) : QStringLiteral("none")) << " | "
            << (s->giveUpMs >= 0 ? QStringLiteral("%1 ms, %2").arg(s->giveUpMs).arg(s->giveUp) : QStringLiteral("-"))
            << " | " << s->recoveriesStarted << "/" << s->recoveriesCompleted << "\n";
    }
    out.flush();
    for (auto& s : scenarios) {
        s->link.reset();
        s->sim->stop();
    }
    return 0;
}
