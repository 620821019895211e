/*
 * Each collector gathers port bytes in its own buffer until a fixed-size reply can be cut out
 * behind its header. The status search takes the frame wherever the header stands, while the
 * calibration path first shifts the header to the front.
 */
#include "link/ReplyFrames.h"

#include "link/Protocol.h"

QByteArray StatusFrameCollector::feed(QByteArrayView bytes)
{
    m_buffer.append(bytes);
    const qsizetype p = m_buffer.indexOf(QByteArrayView(Protocol::kStatusHeader, Protocol::kStatusHeaderSize));
    if (p >= 0 && m_buffer.size() - p >= Protocol::kStatusFrameSize) {
        const QByteArray frame = m_buffer.mid(p, Protocol::kStatusFrameSize);
        m_buffer.clear();
        return frame;
    }
    // An unfinished frame starts within the last 33 bytes, so keeping 40 never cuts into it.
    if (m_buffer.size() > kBufferLimit)
        m_buffer = m_buffer.right(kBufferKeep);
    return {};
}

CalibrationFrameCollector::Result CalibrationFrameCollector::feed(QByteArrayView bytes)
{
    Result result;
    m_buffer.append(bytes);
    if (m_buffer.size() < 2)
        return result;
    const QByteArrayView header(Protocol::kCalibHeader, 2);
    if (!m_buffer.startsWith(header)) {
        const qsizetype p = m_buffer.indexOf(header);
        if (p < 0) {
            // A lone header byte at the end may be the first of the two.
            if (m_buffer.size() > Protocol::kCalibFrameSize)
                m_buffer = m_buffer.right(1);
            return result;
        }
        m_buffer.remove(0, p);
        result.skipped = p;
    }
    if (m_buffer.size() < Protocol::kCalibFrameSize)
        return result;
    if (Protocol::hasCalibFooter(m_buffer)) {
        result.state = State::Complete;
        result.table = m_buffer.mid(2, Protocol::kCalibTableSize);
    } else {
        result.state = State::FooterMismatch;
    }
    // Bytes behind the frame are dropped too, so nothing is carried into the next download.
    m_buffer.clear();
    return result;
}
