#pragma once

#include <QtGlobal>

#include <optional>

// Places each measurement packet on the time axis (ms since the epoch). The axis starts at the
// computer's clock and then follows the device's millisecond counter, at most a tenth of a
// period off the nominal step per packet, so slow drift is followed without steps.
//
// A jump in the device's stamps is held back until the next packet tells what it was, so no
// sample is shown under a time that is not its own: a single bad stamp (the held packet takes
// one period), a real pause (the held packet at its own stamp) or a restarted device clock
// (nominal periods).
//
// After a silence (no packet for longer than the link's stall threshold, or a reopened port)
// the device clock may have stood still with its stream, or restarted: where it moved more than
// about a second less than the computer's clock, the axis moves forward to the computer's clock,
// so the gap shows and the rows after it are not early by its length. The axis never goes back.
class StreamTimeBase
{
public:
    // What one packet decided. A held packet places nothing yet; the packet after it places
    // the held one (placesHeld, heldMs) and itself.
    struct Placement
    {
        bool holdsPacket = false;
        bool placesHeld = false;
        double heldMs = 0.0;
        double timeMs = 0.0;
    };

    // A measurement starts at wallClockMs: the next packet anchors the axis to the computer's
    // clock. A gap between two packets longer than silenceMs is a silence.
    void start(qint64 wallClockMs, qint64 silenceMs);

    // The port was lost and reopened: the next packet follows a silence, however soon it comes.
    void markInterruption();

    // Places the packet with device stamp `stamp` that reached the computer at wallMs (its
    // estimated send time, ms since the epoch); periodMs is the nominal period of the rate.
    Placement place(quint32 stamp, double periodMs, qint64 wallMs);

    // The stream ends while a packet is held: it takes one period after the last placed one,
    // as an undecided jump does, and the next packet is judged as the held one's follower.
    std::optional<double> releaseHeld(double periodMs);

    bool isHolding() const { return m_holding; }
    // The newest placed time; before the first packet the start of the measurement.
    double lastTimeMs() const { return double(m_anchorMs) + m_offsetMs; }

    int timeGapEventCount() const { return m_timeGapEventCount; }
    double driftRemainderMs() const { return m_driftRemainderMs; }

private:
    // Where the packet that ends a pending jump goes, and where the held one goes, relative to
    // the last time placed before the jump.
    struct JumpDecision
    {
        double heldMs;
        double currentMs;
    };
    JumpDecision decideJump(quint32 d, double n);
    // How much further the computer's clock moved than the axis would, from the last placed
    // packet to one placed at offsetMs that was sent at wallMs.
    double lagBehindComputer(double offsetMs, qint64 wallMs) const;
    double offsetOf(qint64 wallMs) const { return double(wallMs - m_anchorMs); }
    // Makes offsetMs the newest placed time; returns it as ms since the epoch.
    double commit(double offsetMs, qint64 wallMs);

    // The axis is an anchor in whole milliseconds plus an offset: no rounding builds up over hours.
    qint64 m_anchorMs = 0;
    double m_offsetMs = 0.0;
    qint64 m_lastPlacedWallMs = 0;   // computer's clock at the last placed packet
    qint64 m_lastWallMs = 0;         // computer's clock at the last packet seen (placed or held)
    qint64 m_silenceMs = 5000;

    bool m_anchored = false;
    bool m_pendingJump = false;      // the last stamp jumped; the next packet decides
    bool m_holding = false;          // ... and its packet waits for that decision
    bool m_interrupted = false;
    bool m_afterSilence = false;     // a silence came before the packet still to be decided
    quint32 m_lastTimestamp = 0;
    double m_firstJumpMs = 0.0;
    qint64 m_heldWallMs = 0;
    double m_driftRemainderMs = 0.0;
    int m_timeGapEventCount = 0;
};
