/*
 * Saves the configuration through the command sequencer and checks it by reading it back. start()
 * queues the stop, the settings mode, the block and the store command, then drainStep() polls the
 * link until no bytes are pending. After a pause startReadBack() asks the owner for the device's
 * block, and the owner passes that to finishVerify(), which compares it with m_sent. A closed port
 * or too many polls ends the save with failed() instead.
 */
#include "session/ConfigurationSave.h"

#include "link/Protocol.h"
#include "session/CommandSequencer.h"
#include "session/SessionTiming.h"

#include <QDebug>

ConfigurationSave::ConfigurationSave(CommandSequencer& sequencer, std::function<bool()> portOpen,
                                     std::function<int()> pendingBytes, QObject* parent)
    : QObject(parent)
    , m_sequencer(sequencer)
    , m_portOpen(std::move(portOpen))
    , m_pendingBytes(std::move(pendingBytes))
{
    m_drainTimer.setSingleShot(true);
    connect(&m_drainTimer, &QTimer::timeout, this, &ConfigurationSave::drainStep);
}

QString ConfigurationSave::refusal(bool portOpen, bool recovering, bool cachePoisoned)
{
    if (!portOpen || recovering) {
        qWarning() << "GUI: Flash write rejected - device not ready"
                   << "(portOpen:" << portOpen << "recovery:" << recovering << ")";
        return tr("Device is not ready (connection unstable).\nPlease wait for a stable connection and try again.");
    }
    if (cachePoisoned) {
        qWarning() << "GUI: Flash write rejected - config cache poisoned (son indirme başarısız)";
        return tr("Last configuration read from the device failed.\nPlease reconnect (download from device) before "
                  "saving to permanent memory.");
    }
    return QString();
}

void ConfigurationSave::start(std::function<ConfigurationBlock()> sendBlock)
{
    const SessionTiming& timing = SessionTiming::current();
    m_sequencer.send(Protocol::frameSTOP());
    m_sequencer.wait(timing.uploadStopMs);
    m_sequencer.send(Protocol::frameSETTINGS());
    m_sequencer.wait(timing.saveSettingsMs);
    // Frames queued inside this step run right after it and ahead of the drain step below, so the
    // pending bytes are first looked at once the store, measure and start frames have been handed
    // to the sender.
    m_sequencer.call([this, sendBlock] {
        m_sent = sendBlock();
        m_sequencer.send(Protocol::downloadConfig(Protocol::kConfigStore));
        m_sequencer.send(Protocol::frameMEAS());
        m_sequencer.send(Protocol::frameSTART());
    });
    m_sequencer.call([this] {
        m_drainPolls = 0;
        drainStep();
    });
}

void ConfigurationSave::cancel()
{
    // Ends the polling and the wait for the block; steps already queued are dropped by the
    // sequencer's own cancel().
    m_drainTimer.stop();
    m_verifying = false;
}

void ConfigurationSave::drainStep()
{
    const SessionTiming& timing = SessionTiming::current();
    if (!m_portOpen()) {
        qWarning() << "GUI: Flash write aborted - port closed while sending";
        emit failed(tr("Connection lost while saving to permanent memory.\nPlease reconnect and save again."), true);
        return;
    }
    const int pending = m_pendingBytes();
    if (pending > 0) {
        // With a limit of 3, three looks that still find bytes start the timer again and the
        // fourth gives up.
        if (++m_drainPolls > timing.drainPollLimit) {
            qWarning() << "GUI: Flash write verification timed out, pending bytes:" << pending;
            emit failed(tr("Save to permanent memory could not be verified.\nPlease try again."), false);
            return;
        }
        m_drainTimer.start(timing.drainPollMs);
        return;
    }
    // The delay counts from the moment the link has nothing left to send, not from the moment the
    // store command was queued.
    m_sequencer.wait(timing.readBackDelayMs);
    m_sequencer.call([this] { startReadBack(); });
}

void ConfigurationSave::startReadBack()
{
    if (!m_portOpen()) {
        qWarning() << "GUI: Save verify aborted - port closed";
        emit failed(tr("Connection lost while saving to permanent memory.\nPlease reconnect and save again."), false);
        return;
    }
    qInfo() << "GUI: Save verify - config geri-okuma başlatılıyor";
    emit busy(tr("Verifying configuration (read-back)..."));
    // Set before the signal, so a receiver that acts at once already finds isVerifying() true.
    m_verifying = true;
    emit readBackWanted();
}

bool ConfigurationSave::finishVerify(const ConfigurationBlock& readBack)
{
    m_verifying = false;
    bool allEqual = true;
    // The loop goes on after a mismatch, so that the log names each slot that differs.
    for (int slot : ConfigurationBlock::kVerifiedSlots) {
        const quint32 expected = m_sent.integer(slot);
        const quint32 received = readBack.integer(slot);
        if (expected != received) {
            allEqual = false;
            qWarning() << "GUI: Save verify MISMATCH - slot" << slot << "beklenen:" << expected
                       << "okunan:" << received;
        }
    }
    if (allEqual)
        qInfo() << "GUI: Save verify OK - kalıcı kayıt cihazdan doğrulandı";
    return allEqual;
}
