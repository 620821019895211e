/*
 * Feeds byte streams to the two collectors in pieces of a given size and checks that one frame
 * comes out, whatever stands before it and wherever the pieces are cut. The data functions pair a
 * lead of stray bytes with a chunk size; the tests build lead plus frame, cut it with chunks() and
 * gather what feed() returns. The buffer size is checked too, since stray input must not make it
 * grow without bound.
 */
#include "link/Protocol.h"
#include "link/ReplyFrames.h"

#include <QtTest>

// The status and calibration answers collected in any chunking, as the port may deliver them.
class ReplyFramesTest : public QObject
{
    Q_OBJECT
private slots:
    void statusFrameInAnyChunking_data();
    void statusFrameInAnyChunking();
    void calibrationFrameInAnyChunking_data();
    void calibrationFrameInAnyChunking();
    void calibrationHeaderSplitByOverflow();
};

namespace {

QByteArray statusFrame()
{
    QByteArray frame(Protocol::kStatusHeader, Protocol::kStatusHeaderSize);
    // Each payload byte holds its own index in the frame, so a lost or shifted byte shows in the
    // comparison.
    for (int i = frame.size(); i < Protocol::kStatusFrameSize - 2; ++i)
        frame += char(i);
    return frame + "\x55\x55";
}

QByteArray calibTable()
{
    QByteArray table;
    // Steps of 7, cut to a byte, pass through all 256 values before repeating. 0xAA and 0x55
    // therefore occur as data, but never twice in a row as in the header and footer.
    for (int i = 0; i < Protocol::kCalibTableSize; ++i)
        table += char(i * 7);
    return table;
}

QList<QByteArray> chunks(const QByteArray& stream, int size)
{
    QList<QByteArray> out;
    // The last piece may be shorter, as mid() stops at the end. The size must be positive, or the
    // loop would not advance.
    for (qsizetype at = 0; at < stream.size(); at += size)
        out.append(stream.mid(at, size));
    return out;
}

void addChunkRows(const QByteArray& lead)
{
    for (int size : {1, 2, 7, 33, 600, 5000})
        QTest::addRow("%d-byte chunks after %d stray bytes", size, int(lead.size())) << lead << size;
}

} // namespace

void ReplyFramesTest::statusFrameInAnyChunking_data()
{
    QTest::addColumn<QByteArray>("lead");
    QTest::addColumn<int>("chunk");
    addChunkRows({});
    // More than the buffer holds before the frame: only its tail is kept, and the frame is in it.
    addChunkRows(QByteArray(StatusFrameCollector::kBufferLimit + 7, '\xAA'));
}

void ReplyFramesTest::statusFrameInAnyChunking()
{
    QFETCH(QByteArray, lead);
    QFETCH(int, chunk);
    StatusFrameCollector collector;
    QList<QByteArray> frames;
    for (const QByteArray& bytes : chunks(lead + statusFrame() + "\x01\x02", chunk)) {
        const QByteArray frame = collector.feed(bytes);
        if (!frame.isEmpty())
            frames.append(frame);
        QVERIFY(collector.bufferSize() <= StatusFrameCollector::kBufferLimit);
    }
    // One frame only: the two bytes sent after it must not yield another.
    QCOMPARE(frames, QList<QByteArray>{statusFrame()});
}

void ReplyFramesTest::calibrationFrameInAnyChunking_data()
{
    QTest::addColumn<QByteArray>("lead");
    QTest::addColumn<int>("chunk");
    addChunkRows({});
    // A lone 0xAA followed by another value is a false start, not a header.
    addChunkRows(QByteArray("\xAA\x01\x55", 3));
    addChunkRows(QByteArray(Protocol::kCalibFrameSize + 3, '\x11'));
}

void ReplyFramesTest::calibrationFrameInAnyChunking()
{
    QFETCH(QByteArray, lead);
    QFETCH(int, chunk);
    CalibrationFrameCollector collector;
    QList<CalibrationFrameCollector::Result> done;
    for (const QByteArray& bytes : chunks(lead + "\xAA\xAA" + calibTable() + "\x55\x55", chunk)) {
        const CalibrationFrameCollector::Result result = collector.feed(bytes);
        if (result.state != CalibrationFrameCollector::State::Waiting)
            done.append(result);
    }
    QCOMPARE(done.size(), 1);
    QCOMPARE(done.first().state, CalibrationFrameCollector::State::Complete);
    QCOMPARE(done.first().table, calibTable());
    QCOMPARE(collector.bufferSize(), 0);
}

// Stray bytes fill the buffer just as the first header byte arrives: that byte is kept.
void ReplyFramesTest::calibrationHeaderSplitByOverflow()
{
    CalibrationFrameCollector collector;
    QCOMPARE(collector.feed(QByteArray(Protocol::kCalibFrameSize, '\x11') + '\xAA').state,
             CalibrationFrameCollector::State::Waiting);
    QCOMPARE(collector.bufferSize(), 1);
    // The second 0xAA completes the header begun in the feed before. The wrong footer can only be
    // noticed once the whole length is counted from there, so a mismatch instead of Waiting proves
    // that the kept byte was used.
    const CalibrationFrameCollector::Result result = collector.feed("\xAA" + calibTable() + "\x12\x55");
    QCOMPARE(result.state, CalibrationFrameCollector::State::FooterMismatch);
    QCOMPARE(collector.bufferSize(), 0);
}

QTEST_GUILESS_MAIN(ReplyFramesTest)
#include "tst_reply_frames.moc"
