/*
 * Plays the device side of the boot-loader protocol as a state machine fed with raw bytes. feed()
 * collects bytes into packets, handlePacket() checks and acknowledges them, and execute() carries
 * out the command. What should be sent or done next is gathered in one Result for the caller.
 * Partial packets, the download and the pending status exchange are kept between calls, with the
 * time supplied by the caller.
 */
#include "sim/SimBootLoader.h"

#include "sim/SimCodec.h"
#include "sim/SimCountdown.h"
#include "sim/SimProtocol.h"
#include "sim/SimTiming.h"

#include <utility>

using namespace SimProtocol;

namespace {

// The caller must make sure four bytes exist from at onward. Bytes 00 01 02 00 give 66048.
quint32 u32BE(const QByteArray &data, int at)
{
    quint32 v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | quint8(data[at + i]);
    return v;
}

} // namespace

void SimBootLoader::reset()
{
    // Fault switches outlive a reset, so they are saved around the reassignment that clears
    // everything else. A new switch has to be added here too.
    const int nak = m_nakCount, err = m_errorStatusCount, silence = m_silenceCount;
    const quint8 errorStatus = m_errorStatus;
    *this = SimBootLoader();
    m_nakCount = nak;
    m_errorStatusCount = err;
    m_errorStatus = errorStatus;
    m_silenceCount = silence;
}

QByteArray SimBootLoader::dropStale(qint64 nowMs)
{
    // Age counts from the packet's first byte, not its latest, so a slow trickle can still go
    // stale.
    if (m_partial.isEmpty() || nowMs - m_partialSinceMs < SimTiming::StaleBootPacketMs)
        return {};
    return dropPartial();
}

QByteArray SimBootLoader::dropPartial()
{
    return std::exchange(m_partial, {});
}

SimBootLoader::Result SimBootLoader::feed(const QByteArray &bytes, qint64 nowMs)
{
    Result result;
    // Done before the new bytes are looked at, so they start a new packet instead of completing an
    // abandoned one.
    const QByteArray stale = dropStale(nowMs);
    if (!stale.isEmpty())
        result.received.append(stale);
    for (char c : bytes) {
        const quint8 b = quint8(c);
        if (m_partial.isEmpty()) {
            // Zeros are skipped between packets only; inside a packet they are data.
            if (b == 0)
                continue;
            if (m_awaitHostAck) {
                // The host answers our status packet; a NAK earns one more copy.
                m_awaitHostAck = false;
                result.received.append(QByteArray(1, c));
                // One resend per status request: a second NAK is recorded but gets no further
                // copy.
                if (b == BlNak && !m_statusResent) {
                    m_statusResent = true;
                    result.reply.append(m_lastStatusPacket);
                    m_awaitHostAck = true;
                }
                continue;
            }
            if (b < BlMinPacketSize) {
                result.received.append(QByteArray(1, c));   // cannot start a packet: skipped
                continue;
            }
            m_partialSinceMs = nowMs;
        }
        m_partial.append(c);
        // The size byte counts itself and the checksum, so a first byte of 11 completes on the
        // eleventh byte, leaving 9 bytes of data.
        if (m_partial.size() == quint8(m_partial[0])) {
            const QByteArray packet = m_partial;
            m_partial.clear();
            result.received.append(packet);
            handlePacket(packet, result);
        }
    }
    return result;
}

void SimBootLoader::handlePacket(const QByteArray &packet, Result &result)
{
    if (SimCountdown::take(m_silenceCount))
        return;
    const QByteArray data = packet.mid(2);
    quint8 sum = 0;
    for (char c : data)
        sum = quint8(sum + quint8(c));
    // A packet with a bad checksum does not use up a forced NAK, because the countdown is not
    // reached.
    if (sum != quint8(packet[1]) || SimCountdown::take(m_nakCount)) {
        result.reply.append(char(BlNak));
        return;
    }
    // ACK means the packet arrived intact, not that the command worked; the outcome goes into
    // m_status for a later status request.
    result.reply.append(char(BlAck));
    execute(data, result);
}

void SimBootLoader::execute(const QByteArray &data, Result &result)
{
    const quint8 command = quint8(data[0]);
    switch (command) {
    case BlDownload:
        // One command byte, four of address and four of length. A refused download leaves the
        // previous one untouched.
        if (data.size() != 9) {
            m_status = BlStatusInvalidCommand;
            break;
        }
        m_address = u32BE(data, 1);
        m_expected = u32BE(data, 5);
        m_image.clear();
        m_downloadActive = true;
        m_status = BlStatusSuccess;
        break;
    case BlSendData: {
        const QByteArray payload = data.mid(1);
        // The sum is taken in 64 bits so it cannot wrap. With 100 bytes announced and 90 held, a
        // 20-byte payload is refused whole.
        if (!m_downloadActive || quint64(m_image.size()) + quint64(payload.size()) > m_expected) {
            m_status = BlStatusInvalidCommand;   // nothing announced, or beyond the announced length
            break;
        }
        m_image.append(payload);
        m_status = BlStatusSuccess;
        if (quint32(m_image.size()) == m_expected) {
            m_downloadActive = false;
            result.imageComplete = true;
        }
        break;
    }
    case BlGetStatus: {
        // A forced error changes the reported byte only; m_status keeps the real result.
        const quint8 reported = SimCountdown::take(m_errorStatusCount) ? m_errorStatus : m_status;
        m_lastStatusPacket = SimCodec::bootLoaderPacket(QByteArray(1, char(reported)));
        m_statusResent = false;
        m_awaitHostAck = true;
        result.reply.append(m_lastStatusPacket);
        break;
    }
    case BlRun:
        m_runRequested = true;
        m_runAddress = data.size() >= 5 ? u32BE(data, 1) : 0;
        result.exit = true;
        break;
    case BlReset:
        result.exit = true;
        break;
    default:
        m_status = BlStatusUnknownCommand;
        break;
    }
}
