#pragma once

#include <QByteArray>
#include <QList>
#include <QtGlobal>

#include "sim/SimProtocol.h"

// The device's serial boot loader: packets of size, checksum and data; ACK 0xCC / NAK 0x33;
// download, send data, get status, run and reset. Zero bytes and anything that cannot start
// a packet are skipped, so the frames the program sends while closing the port do no harm.
class SimBootLoader
{
public:
    struct Result
    {
        QByteArray reply;            // bytes to send back
        QList<QByteArray> received;  // packets (and skipped bytes) as the boot loader saw them
        bool exit = false;           // run or reset: hand back to the measurement firmware
        bool imageComplete = false;  // the announced length has just been received in full
    };

    void reset();  // fresh start after FIRMWARE_UPDATE
    Result feed(const QByteArray &bytes, qint64 nowMs);
    QByteArray dropStale(qint64 nowMs);  // an incomplete packet older than the limit is dropped
    QByteArray dropPartial();            // an incomplete packet is dropped now

    // Fault switches; count < 0 means until cleared.
    void setNakCount(int count) { m_nakCount = count; }
    void setErrorStatusCount(int count, quint8 status = SimProtocol::BlStatusFlashFail)
    {
        m_errorStatusCount = count;
        m_errorStatus = status;
    }
    void setSilenceCount(int count) { m_silenceCount = count; }

    const QByteArray &image() const { return m_image; }
    quint32 address() const { return m_address; }
    quint32 expectedLength() const { return m_expected; }
    bool runRequested() const { return m_runRequested; }
    quint32 runAddress() const { return m_runAddress; }
    quint8 status() const { return m_status; }

private:
    void handlePacket(const QByteArray &packet, Result &result);
    void execute(const QByteArray &data, Result &result);

    QByteArray m_partial;
    qint64 m_partialSinceMs = 0;
    bool m_awaitHostAck = false;
    QByteArray m_lastStatusPacket;
    bool m_statusResent = false;

    quint8 m_status = 0x40;
    bool m_downloadActive = false;
    quint32 m_address = 0;
    quint32 m_expected = 0;
    QByteArray m_image;
    bool m_runRequested = false;
    quint32 m_runAddress = 0;

    int m_nakCount = 0;
    int m_errorStatusCount = 0;
    quint8 m_errorStatus = SimProtocol::BlStatusFlashFail;
    int m_silenceCount = 0;
};
