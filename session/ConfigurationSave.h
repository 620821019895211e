#pragma once

#include "session/ConfigurationBlock.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class CommandSequencer;

// A save of the configuration to the device's permanent memory. The block goes out through the
// link's command queue; the save waits until the queue has sent all of it, with the port open
// all along, then asks for the device's block, which must hold what was sent in every verified
// slot: only that read-back makes the save done. Holds the block sent until the read-back.
class ConfigurationSave : public QObject
{
    Q_OBJECT

public:
    // portOpen and pendingBytes look at the link: its port, and the bytes it has not sent yet.
    ConfigurationSave(CommandSequencer& sequencer, std::function<bool()> portOpen, std::function<int()> pendingBytes,
                      QObject* parent = nullptr);

    // Why a save may not start now; empty when it may.
    static QString refusal(bool portOpen, bool recovering, bool cachePoisoned);
    // Queues the save; sendBlock sends the configuration block and gives it back as sent.
    void start(std::function<ConfigurationBlock()> sendBlock);
    // The connection ended, or its transfer flags were dropped: no step of the save follows.
    void cancel();
    // The block asked for after the save is awaited.
    bool isVerifying() const { return m_verifying; }
    // The device's block after the save: true when every verified slot holds what was sent.
    bool finishVerify(const ConfigurationBlock& readBack);

signals:
    // The window waits, saying this.
    void busy(QString message);
    // The save ended without being verified; resetLink: the port closed while the block went out.
    void failed(QString message, bool resetLink);
    // Everything went out: the device's block must be read back now.
    void readBackWanted();

private:
    void drainStep();
    void startReadBack();

    CommandSequencer& m_sequencer;
    std::function<bool()> m_portOpen;
    std::function<int()> m_pendingBytes;
    QTimer m_drainTimer;
    ConfigurationBlock m_sent;
    int m_drainPolls = 0;
    bool m_verifying = false;
};
