#pragma once

#include <QByteArray>
#include <QByteArrayView>

// The device's answers to STATUS_DUMP and CALIB_DOWNLOAD, collected out of whatever the port
// delivers, in any chunking. Pure code on byte arrays; the reader owns one of each.

// Finds the 34-byte status frame: bytes before its header are skipped; a buffer that grows
// without a whole frame keeps only its tail, where a header may be starting.
class StatusFrameCollector
{
public:
    static constexpr qsizetype kBufferLimit = 512;
    static constexpr qsizetype kBufferKeep = 40;

    // The 34 bytes from the first header on once they are all there (the collector is then
    // empty again); empty until then. The caller checks the footer.
    QByteArray feed(QByteArrayView bytes);
    qsizetype bufferSize() const { return m_buffer.size(); }
    void clear() { m_buffer.clear(); }

private:
    QByteArray m_buffer;
};

// Collects the 2120-byte calibration frame (header, table, footer): bytes before its header
// are dropped; once 2120 bytes from the header are there, the table is taken if the footer is
// right. Either way the collector is empty again.
class CalibrationFrameCollector
{
public:
    enum class State { Waiting, Complete, FooterMismatch };
    struct Result
    {
        State state = State::Waiting;
        QByteArray table;          // 2116 bytes when Complete
        qsizetype skipped = 0;     // residual bytes dropped before the header
    };

    Result feed(QByteArrayView bytes);
    qsizetype bufferSize() const { return m_buffer.size(); }
    void clear() { m_buffer.clear(); }

private:
    QByteArray m_buffer;
};
