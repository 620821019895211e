/*
 * Turns a byte stream cut at arbitrary points into validated packets and full batches. feed()
 * appends the new bytes, looks for a footer at the framing position, and then either takes 40
 * bytes for checking or slides on to look again. Packets that pass join the batch buffer and, with
 * the CRC gate on, have their sequence number compared with the last one. Unframed bytes and short
 * batches stay for the next call.
 */
#include "link/PacketFramer.h"

#include <utility>

#include "link/LinkTiming.h"
#include "link/Protocol.h"

#include <QDateTime>

namespace {

// Hot-path lines are limited per process, not per framer: a reconnect must not flood the log.
int g_validLogged = 0;
int g_invalidPacketLogged = 0;
int g_faultLogged = 0;
int g_emitLogged = 0;

constexpr int kValidLogLimit = 5;
constexpr int kInvalidPacketLogLimit = 20;
constexpr int kFaultLogLimit = 10;
constexpr int kEmitLogLimit = 5;

qint64 systemClock()
{
    return QDateTime::currentMSecsSinceEpoch();
}

} // namespace

// Without a clock the framer uses wall time; an empty log sink mutes it, as log() tests the sink
// first.
PacketFramer::PacketFramer(LogSink log, Clock clock)
    : m_log(std::move(log))
    , m_clock(clock ? std::move(clock) : Clock(systemClock))
{
}

void PacketFramer::log(const QString& line) const
{
    if (m_log)
        m_log(line);
}

QByteArray PacketFramer::takePendingPackets()
{
    return std::exchange(m_batch, QByteArray());
}

void PacketFramer::clearBuffers()
{
    clearReceiveBuffer();
    m_batch.clear();
}

void PacketFramer::clearReceiveBuffer()
{
    m_rx.clear();
    m_pos = 0;
}

// The totals of CRC failures and lost packets run on.
void PacketFramer::setCrcGate(bool enabled)
{
    m_crcGate = enabled;
    m_haveLastSeq = false;
    m_crcStreak = 0;
    m_streakStartMs = 0;
    m_crcLogBudget = kCrcLogBudget;
}

PacketFramer::Result PacketFramer::feed(QByteArrayView bytes)
{
    constexpr int P = Protocol::kPacketSize;
    Result result;
    m_rx.append(bytes);

    // Overflow drops the unframed bytes, the new ones included, but the batch buffer keeps its
    // valid packets.
    if (receiveBufferSize() > kMaxReceiveBuffer) {
        log(QStringLiteral("WARNING: Buffer overflow (%1 bytes), clearing!").arg(receiveBufferSize()));
        clearReceiveBuffer();
        m_invalidCount = 0;
        return result;
    }

    while (receiveBufferSize() >= P) {
        const QByteArrayView window(m_rx.constData() + m_pos, P);
        if (Protocol::hasPacketFooter(window)) {
            // Moving on before the check means a packet that fails it is skipped whole; window
            // still points at it, as m_rx is not changed until the loop ends.
            m_pos += P;
            if (validate(window, result)) {
                m_batch.append(window);
                m_invalidCount = 0;
                ++result.validPackets;
                followSequence(window, result);
                if (g_validLogged < kValidLogLimit) {
                    ++g_validLogged;
                    log(QStringLiteral("SR PACKET_OK validPackets=%1 bytes").arg(m_batch.size()));
                }
            } else {
                ++m_invalidCount;
                if (g_invalidPacketLogged < kInvalidPacketLogLimit) {
                    ++g_invalidPacketLogged;
                    log(QStringLiteral("SR VALIDATE_FAIL (footer OK but data invalid) skip 40 bytes"));
                }
            }
        } else {
            slideOne();
        }
    }
    m_rx.remove(0, m_pos);
    m_pos = 0;

    const int size = m_emissionSize;
    // With size 800 and 1000 bytes waiting, one batch goes out and 200 bytes stay. Size 0 would
    // never shrink the buffer, so the loop excludes it.
    while (size > 0 && m_batch.size() >= size) {
        result.batches.append(m_batch.left(size));
        m_batch.remove(0, size);
        if (g_emitLogged < kEmitLogLimit) {
            ++g_emitLogged;
            log(QStringLiteral("SR EMIT %1 bytes (%2 packets)").arg(size).arg(size / P));
        }
    }
    return result;
}

void PacketFramer::slideOne()
{
    constexpr int P = Protocol::kPacketSize;
    ++m_pos;
    ++m_invalidCount;
    if (m_invalidCount == 10 || m_invalidCount == 50 || m_invalidCount % 200 == 0) {
        const qsizetype headLen = qMin<qsizetype>(6, receiveBufferSize());
        log(QStringLiteral("SR RESYNC invalid=%1 rxBuf=%2 head=[%3]")
                .arg(m_invalidCount)
                .arg(receiveBufferSize())
                .arg(Protocol::hexSpaced(QByteArrayView(m_rx.constData() + m_pos, headLen))));
    }
    // Ten misses with no valid packet between them force a jump of 40 more bytes, but only while
    // more than 80 wait: with 100 left, 60 remain. The counter restarts either way.
    if (m_invalidCount >= kResyncThreshold) {
        if (receiveBufferSize() > 2 * P) {
            m_pos += P;
            log(QStringLiteral("SR RESYNC_AGGRESSIVE skip 40 bytes, rxBuf=%1").arg(receiveBufferSize()));
        }
        m_invalidCount = 0;
    }
}

bool PacketFramer::validate(QByteArrayView packet, Result& result)
{
    const Protocol::PacketCheck check = Protocol::checkPacketStructure(packet);
    if (!check.ok()) {
        if (check.fault != Protocol::PacketFault::Structure && g_faultLogged < kFaultLogLimit) {
            ++g_faultLogged;
            log(Protocol::packetFaultLine(check));
        }
        return false;
    }
    if (!m_crcGate)
        return true;
    if (Protocol::packetCrcMatches(packet)) {
        m_crcStreak = 0;
        return true;
    }

    ++m_crcFailures;
    const qint64 now = m_clock();
    if (m_crcStreak == 0)
        m_streakStartMs = now;
    ++m_crcStreak;
    if (m_crcLogBudget > 0) {
        --m_crcLogBudget;
        log(QStringLiteral("SR CRC_FAIL cnt=%1 streak=%2").arg(m_crcFailures).arg(m_crcStreak));
    }
    // Both limits must be met, so a burst of eight failures in one read does not switch the gate
    // off. The packet that trips this is still rejected; the next one is judged by structure
    // alone.
    if (m_crcStreak >= kCrcStreakMin && now - m_streakStartMs >= LinkTiming::current().crcGateStreakMs) {
        m_crcGate = false;
        m_crcStreak = 0;
        result.gateAutoDisabled = true;
        log(QStringLiteral("SR CRC_GATE AUTO-DISABLED: surekli CRC hatasi \u2014 imaj 403 diyor ama CRC yazmiyor "
                           "olabilir! Cihaz imaji MD5 ile dogrulanmali."));
    }
    return false;
}

void PacketFramer::followSequence(QByteArrayView packet, Result& result)
{
    if (!m_crcGate)
        return;
    const quint16 seq = Protocol::packetSequence(packet);
    if (m_haveLastSeq) {
        // With last 65535 and seq 2 the gap is 2, the numbers 0 and 1. A repeated number gives
        // 65535, beyond kMaxGap, so it is a rebase and not a loss.
        const quint16 lost = Protocol::sequenceGap(m_lastSeq, seq);
        if (lost >= 1 && lost <= kMaxGap) {
            m_packetsLost += lost;
            ++m_gapEvents;
            if (m_gapEvents <= 10 || m_gapEvents % 100 == 0) {
                log(QStringLiteral("SR SEQ_GAP lost=%1 total=%2 olay=%3")
                        .arg(lost)
                        .arg(m_packetsLost)
                        .arg(m_gapEvents));
            }
            result.gaps.append(lost);
        } else if (lost > kMaxGap) {
            log(QStringLiteral("SR SEQ_REBASE (cihaz reset?) seq=%1 last=%2").arg(seq).arg(m_lastSeq));
        }
    }
    // Also taken over after a rebase, so the next packet is measured from the new numbering.
    m_lastSeq = seq;
    m_haveLastSeq = true;
}
