#include "sim/DeviceSimulator.h"

#include "sim/SimEngine.h"

#include <QThread>

DeviceSimulator::DeviceSimulator(QObject *parent) : DeviceSimulator(Options(), parent) {}

DeviceSimulator::DeviceSimulator(const Options &options, QObject *parent)
    : QObject(parent), m_engine(std::make_unique<SimEngine>(options))
{
}

DeviceSimulator::~DeviceSimulator()
{
    stop();
}

bool DeviceSimulator::start() { return false; }
void DeviceSimulator::stop() {}
bool DeviceSimulator::isRunning() const { return false; }
QString DeviceSimulator::errorString() const { return QStringLiteral("not implemented yet"); }
QString DeviceSimulator::portPath() const { return {}; }
QString DeviceSimulator::ptyPath() const { return {}; }
bool DeviceSimulator::isClientOpen() const { return false; }
void DeviceSimulator::powerCycle() {}
QList<DeviceSimulator::TranscriptEntry> DeviceSimulator::transcript() const { return {}; }
QList<QByteArray> DeviceSimulator::receivedCommands() const { return {}; }
void DeviceSimulator::clearTranscript() {}
void DeviceSimulator::setTranscriptFile(const QString &) {}
int DeviceSimulator::firmwareId() const { return 404; }
DeviceSimulator::Mode DeviceSimulator::mode() const { return Mode::Measurement; }
bool DeviceSimulator::isStreaming() const { return false; }
int DeviceSimulator::rateHz() const { return 20; }
bool DeviceSimulator::isCalibrationMode() const { return false; }
bool DeviceSimulator::isBusy() const { return false; }
bool DeviceSimulator::inBootLoader() const { return false; }
QByteArray DeviceSimulator::bootLoaderImage() const { return {}; }
quint32 DeviceSimulator::bootLoaderAddress() const { return 0; }
QByteArray DeviceSimulator::configBlock() const { return {}; }
void DeviceSimulator::setConfigBlock(const QByteArray &) {}
QByteArray DeviceSimulator::permanentConfigBlock() const { return {}; }
void DeviceSimulator::setPermanentConfigBlock(const QByteArray &) {}
QVector<float> DeviceSimulator::calibrationTable() const { return {}; }
void DeviceSimulator::setCalibrationTable(const QVector<float> &) {}
QVector<float> DeviceSimulator::permanentCalibrationTable() const { return {}; }
DeviceSimulator::Counters DeviceSimulator::counters() const { return {}; }
DeviceSimulator::StatusCounters DeviceSimulator::statusCounters() const { return {}; }
void DeviceSimulator::setStatusCounters(const StatusCounters &) {}
void DeviceSimulator::stall(int) {}
void DeviceSimulator::clearStall() {}
void DeviceSimulator::setZombie(ZombieMode) {}
void DeviceSimulator::setIgnoreStop(bool) {}
void DeviceSimulator::injectGarbage(int) {}
void DeviceSimulator::injectBytes(const QByteArray &) {}
void DeviceSimulator::setSplitWrites(bool) {}
void DeviceSimulator::injectBadValue(BadValue, int, int) {}
void DeviceSimulator::injectZeroTimestamp(int) {}
void DeviceSimulator::injectCrcErrors(int) {}
void DeviceSimulator::crcErrorsFor(int) {}
void DeviceSimulator::injectSequenceGap(int) {}
void DeviceSimulator::injectSequenceRepeat(int) {}
void DeviceSimulator::injectTimestampGlitch() {}
void DeviceSimulator::pauseStream(int) {}
void DeviceSimulator::resetClock() {}
void DeviceSimulator::jumpClock(qint64) {}
void DeviceSimulator::setConfigFault(ConfigFault, int, int) {}
void DeviceSimulator::setCalibrationFault(CalibrationFault, int, int) {}
void DeviceSimulator::setStatusFault(StatusFault, int) {}
void DeviceSimulator::setBootLoaderFault(BootLoaderFault, int) {}
void DeviceSimulator::unplug(int) {}
void DeviceSimulator::replug() {}
void DeviceSimulator::setUnopenable(bool) {}
void DeviceSimulator::clearFaults() {}
