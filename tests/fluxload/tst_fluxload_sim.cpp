// The fluxload program against the simulator's boot loader over a pseudo-terminal: the image
// and its packets as the device receives them, the console output, and the failures.

#include "SimBootLoaderSession.h"

#include "fluxload/Console.h"
#include "fluxload/Fluxload.h"

#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

#include <sys/stat.h>

namespace {

// Bounds one whole run of the tool, not a single packet. A run that goes over it is killed and
// keeps the exit code -1.
constexpr int kToolTimeoutMs = 60000;
// The tool rubs out its eight-digit byte count with eight backspaces before it prints the next
// one, so expected output needs them between the counts.
const QByteArray kErase(8, '\b');

// Negative codes come from the harness, since a process that ends normally on Unix reports 0 to
// 255: -1 means it did not start or finish in time, -2 that it crashed.
struct ToolRun
{
    int exitCode = -1;
    QByteArray output;
};

// Byte i is (i * 7 + seed) mod 256, so pattern(20, 1) begins 1, 8, 15. As 7 is odd, all 256 values
// appear before the sequence repeats, which makes a shifted or swapped packet visible. Different
// seeds tell two images in one download apart.
QByteArray pattern(int size, int seed)
{
    QByteArray bytes(size, '\0');
    for (int i = 0; i < size; ++i)
        bytes[i] = char((i * 7 + seed) & 0xFF);
    return bytes;
}

} // namespace

class TestFluxloadSim : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around each test and each data row, so no row sees the
    // simulator state or files of another.
    void init();
    void cleanup();

    void twentyBytesGoOutAsThreePackets();
    void dataSize_data();
    void dataSize();
    void programAddress_data();
    void programAddress();
    void runAddressStartsTheApplication();
    void bootLoaderAndApplicationMakeOneImage();
    void answerFailsTheDownload_data();
    void answerFailsTheDownload();
    void silentBootLoaderFailsAfterTheTimeout();
    void failsBeforeTheDevice_data();
    void failsBeforeTheDevice();

private:
    // Both file helpers return the full path inside m_dir, or an empty string when the file could
    // not be made.
    QString writeFile(const QString &name, const QByteArray &bytes);
    QString sparseFile(const QString &name, qint64 size);
    ToolRun runTool(const QStringList &arguments);

    // Null outside the span between init() and cleanup(), and still null when init() gives up on
    // the folder.
    std::unique_ptr<DeviceSimulator> m_sim;
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestFluxloadSim::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_sim = std::make_unique<DeviceSimulator>();
    QVERIFY2(m_sim->start(), qPrintable(m_sim->errorString()));
    // The frame is handled by the simulator in its own time, so the state it leads to is waited
    // for below instead of being checked at once.
    QVERIFY(SimBootLoaderSession::enterBootLoader(*m_sim));
    QTRY_VERIFY(m_sim->inBootLoader());
    // The tool must find the port without another client, so the close of the entering client has
    // to be noticed first.
    QTRY_VERIFY(!m_sim->isClientOpen());
    // Cleared last: from here on the transcript holds what the test itself causes, which the
    // checks for "no packet" and "last packet" depend on.
    m_sim->clearTranscript();
}

void TestFluxloadSim::cleanup()
{
    if (m_sim)
        m_sim->stop();
    m_sim.reset();
    // Removing the folder takes the images, sparse files and named pipe of the test with it.
    m_dir.reset();
}

QString TestFluxloadSim::writeFile(const QString &name, const QByteArray &bytes)
{
    const QString path = m_dir->filePath(name);
    QFile file(path);
    // A short write counts as a failure, so a truncated image never reaches a test under a valid
    // path.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    // The file's destructor closes it on return, which flushes the data before the tool opens the
    // same path.
    return path;
}

// waitForFinished() blocks without running this thread's event loop, so the exchange relies on the
// simulator answering the tool without that loop.
ToolRun TestFluxloadSim::runTool(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(FLUXLOAD_BINARY), arguments);
    ToolRun run;
    // Also false when the binary could not be started, in which case the kill below has nothing to
    // do and -1 is returned as well.
    if (!process.waitForFinished(kToolTimeoutMs)) {
        process.kill();
        // Waits for the killed process to be gone before the QProcess is destroyed.
        process.waitForFinished();
        return run;
    }
    // exitCode() means nothing after a crash, hence the separate value. A status of -1 from the
    // tool arrives here as 255, because Unix keeps only the low eight bits.
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    // Standard output only; the channels are not merged, so text on standard error would not show
    // up in the comparisons.
    run.output = process.readAllStandardOutput();
    return run;
}

void TestFluxloadSim::twentyBytesGoOutAsThreePackets()
{
    const QByteArray image = pattern(20, 1);
    const QString path = writeFile(QStringLiteral("twenty.bin"), image);
    const ToolRun run = runTool({path, QStringLiteral("-c"), m_sim->portPath()});

    QCOMPARE(run.exitCode, 0);
    // The count falls by the size of each packet: 20 - 8 = 12, 12 - 8 = 4, 4 - 4 = 0. The whole
    // output is compared, so one extra line or space fails the test.
    const QByteArray expected = "\nApplication    : " + path.toLocal8Bit() + "\nProgram Address: 0x4000\n"
        "       COM Port: " + m_sim->portPath().toLocal8Bit() + "\n      Baud Rate: 115200\nErasing Flash:\n"
        "Remaining Bytes: 00000020" + kErase + "00000012" + kErase + "00000004" + kErase + "00000000\n"
        "Successfully downloaded to device.\n";
    QCOMPARE(run.output, expected);
    QCOMPARE(m_sim->bootLoaderImage(), image);
    QCOMPARE(m_sim->bootLoaderAddress(), 0x4000u);
    QCOMPARE(SimBootLoaderSession::dataPacketSizes(*m_sim), QList<int>({8, 8, 4}));
    // Without an execution address the device is reset and runs its firmware again.
    QTRY_VERIFY(!m_sim->inBootLoader());
    // In a packet, byte 0 is the size, byte 1 the checksum and byte 2 the command. 0x25 is the
    // reset, and it has to be the last thing sent.
    QCOMPARE(quint8(SimBootLoaderSession::packets(*m_sim).last()[2]), quint8(0x25));
}

void TestFluxloadSim::dataSize_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("imageSize");
    QTest::addColumn<QList<int>>("packets");
    // 250 is not a multiple of four and goes out as 248, so 600 bytes make 248 + 248 + 104.
    QTest::newRow("250 gives 248") << "250" << 600 << QList<int>{248, 248, 104};
    // 2 and 300 both end up at 8, the size also used when -s is absent: 20 = 8 + 8 + 4.
    QTest::newRow("2 gives 8") << "2" << 20 << QList<int>{8, 8, 4};
    QTest::newRow("300 gives 8") << "300" << 20 << QList<int>{8, 8, 4};
    // The prefix is honoured: read as sixteen, it splits 40 bytes into 16 + 16 + 8.
    QTest::newRow("0x10 gives 16") << "0x10" << 40 << QList<int>{16, 16, 8};
}

void TestFluxloadSim::dataSize()
{
    QFETCH(QString, value);
    QFETCH(int, imageSize);
    QFETCH(QList<int>, packets);
    const QByteArray image = pattern(imageSize, 3);
    const QString path = writeFile(QStringLiteral("image.bin"), image);
    const ToolRun run = runTool({QStringLiteral("-s"), value, path, QStringLiteral("-c"), m_sim->portPath()});
    QCOMPARE(run.exitCode, 0);
    // Sizes and content are checked separately, since the right sizes could still carry wrong
    // bytes, and the right image could arrive in packets of another size.
    QCOMPARE(SimBootLoaderSession::dataPacketSizes(*m_sim), packets);
    QCOMPARE(m_sim->bootLoaderImage(), image);
}

void TestFluxloadSim::programAddress_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<uint>("address");
    // Addresses follow the C prefixes: a leading 0 makes 04000 octal, 4 * 512 = 2048, the same
    // number as 0x800. Without a prefix, 800 stays decimal.
    QTest::newRow("octal") << "04000" << 2048u;
    QTest::newRow("hexadecimal") << "0x800" << 2048u;
    QTest::newRow("decimal") << "800" << 800u;
}

void TestFluxloadSim::programAddress()
{
    QFETCH(QString, value);
    QFETCH(uint, address);
    const QString path = writeFile(QStringLiteral("image.bin"), pattern(12, 5));
    const ToolRun run = runTool({path, QStringLiteral("-p"), value, QStringLiteral("-c"), m_sim->portPath()});
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(m_sim->bootLoaderAddress(), address);
    // The tool echoes the address in hexadecimal whatever base it was given in, so 800 appears as
    // 0x320. The newline in the search text stops 0x800 from matching a longer number such as
    // 0x8000.
    QVERIFY(run.output.contains("Program Address: 0x" + QByteArray::number(address, 16) + "\n"));
}

void TestFluxloadSim::runAddressStartsTheApplication()
{
    const QString path = writeFile(QStringLiteral("image.bin"), pattern(16, 9));
    const ToolRun run = runTool({path, QStringLiteral("-r"), QStringLiteral("0x4100"), QStringLiteral("-c"), m_sim->portPath()});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.output.endsWith("00000000\nRunning from address 00004100\nSuccessfully downloaded to device.\n"));
    QTRY_VERIFY(!m_sim->inBootLoader());
    const QByteArray last = SimBootLoaderSession::packets(*m_sim).last();
    // Size 07 counts the whole packet: size, checksum, command and four address bytes. The
    // checksum is the sum of the bytes after it, 0x22 + 0x00 + 0x00 + 0x41 + 0x00 = 0x63, and the
    // address goes out high byte first.
    QCOMPARE(last.toHex(), QByteArrayLiteral("07632200004100"));
    // The run command takes the place of the reset; a reset as well would restart the firmware
    // instead of the application.
    QVERIFY(!SimBootLoaderSession::receivedCommand(*m_sim, 0x25));
}

// With -l the download starts at 0 with the boot loader, and -p gives the place of the application
// inside that one image.
void TestFluxloadSim::bootLoaderAndApplicationMakeOneImage()
{
    const QByteArray bootLoader = pattern(0x1000, 11);
    const QByteArray application = pattern(100, 13);
    const QString bootPath = writeFile(QStringLiteral("boot.bin"), bootLoader);
    const QString appPath = writeFile(QStringLiteral("app.bin"), application);
    const ToolRun run = runTool({appPath, QStringLiteral("-l"), bootPath, QStringLiteral("-p"), QStringLiteral("0x4000"),
                                 QStringLiteral("-s"), QStringLiteral("252"), QStringLiteral("-c"), m_sim->portPath()});
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.output.startsWith("\nBoot Loader    : " + bootPath.toLocal8Bit() + "\nApplication    : "));
    // The gap is sent too: 4096 bytes of boot loader, 12288 of filling and 100 of application make
    // 16484, which is 0x4064.
    QVERIFY(run.output.contains("Remaining Bytes: 00016484"));
    QCOMPARE(m_sim->bootLoaderAddress(), 0u);
    const QByteArray image = m_sim->bootLoaderImage();
    QCOMPARE(image.size(), 0x4064);
    QCOMPARE(image.left(0x1000), bootLoader);
    // From 0x1000 up to the application at 0x4000 lie 0x3000 bytes that belong to neither file,
    // filled with 0xFF.
    QCOMPARE(image.mid(0x1000, 0x3000), QByteArray(0x3000, char(0xFF)));
    QCOMPARE(image.mid(0x4000), application);
}

void TestFluxloadSim::answerFailsTheDownload_data()
{
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("param");
    QTest::addColumn<QByteArray>("ending");
    QTest::newRow("NAK") << int(DeviceSimulator::BootLoaderFault::Nak) << 0
                         << QByteArray("Erasing Flash:\nFailed to Send Download Command\n");
    // A status adds a line with its value as four hexadecimal digits, so 0x41 reads 0041. After a
    // NAK there is no status to print and that line is missing.
    QTest::newRow("status 0x41") << int(DeviceSimulator::BootLoaderFault::ErrorStatus) << 0x41
                                 << QByteArray("Erasing Flash:\nFailed to get download command Return Code: 0041\n"
                                               "Failed to Send Download Command\n");
}

void TestFluxloadSim::answerFailsTheDownload()
{
    QFETCH(int, fault);
    QFETCH(int, param);
    QFETCH(QByteArray, ending);
    // Set before the tool starts, so that the fault already applies to the download command.
    m_sim->setBootLoaderFault(DeviceSimulator::BootLoaderFault(fault), 1, param);
    const QString path = writeFile(QStringLiteral("image.bin"), pattern(20, 1));
    const ToolRun run = runTool({path, QStringLiteral("-c"), m_sim->portPath()});
    QCOMPARE(run.exitCode, 255);
    // Only the ending is compared, because the banner before it holds the temporary path and the
    // port.
    QVERIFY2(run.output.endsWith(ending), run.output.constData());
    // Neither run nor reset: the device stays in its boot loader.
    QVERIFY(m_sim->inBootLoader());
    QVERIFY(!SimBootLoaderSession::receivedCommand(*m_sim, 0x22));
    QVERIFY(!SimBootLoaderSession::receivedCommand(*m_sim, 0x25));
    // No data packet either: the refused download command ends the run before any of the image is
    // sent.
    QVERIFY(!SimBootLoaderSession::receivedCommand(*m_sim, 0x24));
}

void TestFluxloadSim::silentBootLoaderFailsAfterTheTimeout()
{
    // The program's own code on the same port, with timeouts short enough for a test.
    m_sim->setBootLoaderFault(DeviceSimulator::BootLoaderFault::Silence, 1);
    const QString path = writeFile(QStringLiteral("image.bin"), pattern(20, 1));
    Fluxload::StringConsole console;
    // The arguments leave out the program name. The last parameter opens the port, which lets the
    // test pass 150 as every timeout while the link stays a real one on the simulator's terminal.
    const int status = Fluxload::run({path.toStdString(), "-c", m_sim->portPath().toStdString()}, console,
                                     [](const std::string &device, std::uint32_t baudRate) {
                                         return Fluxload::openSerialLink(device, baudRate,
                                                                         Fluxload::SerialTimeouts::uniform(150));
                                     });
    // Called in process, the status keeps its value of -1; through runTool() the same failure
    // reads 255.
    QCOMPARE(status, -1);
    QVERIFY2(QByteArray::fromStdString(console.output).endsWith("Erasing Flash:\nFailed to Send Download Command\n"),
             console.output.c_str());
    QVERIFY(m_sim->bootLoaderImage().isEmpty());
}

// This function runs before init() has made the folder and the port, so rows name them by
// upper-case placeholders that the test replaces with real paths.
void TestFluxloadSim::failsBeforeTheDevice_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("output");
    QTest::newRow("no port given") << QStringList{QStringLiteral("IMAGE")} << QByteArray("Failed to configure Host UART\n");
    // The image file itself is given as the port: it can be opened, but it is no terminal to
    // configure.
    QTest::newRow("not a terminal") << QStringList{QStringLiteral("IMAGE"), QStringLiteral("-c"), QStringLiteral("IMAGE")}
                                    << QByteArray("Failed to configure Host UART\n");
    QTest::newRow("missing image") << QStringList{QStringLiteral("missing.bin"), QStringLiteral("-c"), QStringLiteral("PORT")}
                                   << QByteArray("Failed to open file: missing.bin\n");
    QTest::newRow("no file") << QStringList{QStringLiteral("-c"), QStringLiteral("PORT")}
                             << QByteArray("ERROR: no file names specified.\n");
    // Only the start of the output is compared, so the rest of the usage text may follow.
    QTest::newRow("invalid argument") << QStringList{QStringLiteral("IMAGE"), QStringLiteral("-q"), QStringLiteral("1")}
                                      << QByteArray("ERROR: Invalid argument\n\nUsage: fluxload filename");
    QTest::newRow("empty image") << QStringList{QStringLiteral("EMPTY"), QStringLiteral("-c"), QStringLiteral("PORT")}
                                 << QByteArray("ERROR: The image file EMPTY is empty.\n");
    // One byte more than the flash holds above the default program address.
    QTest::newRow("image larger than the flash")
        << QStringList{QStringLiteral("HUGE"), QStringLiteral("-c"), QStringLiteral("PORT")}
        << QByteArray("ERROR: The image (245761 bytes at 0x4000) does not fit the device's flash (262144 bytes).\n");
    // A boot loader moves the start to 0 while the application stays at 0x4000, so the total is
    // 16384 + 245761 = 262145 bytes, again one too many.
    QTest::newRow("boot loader and image larger than the flash")
        << QStringList{QStringLiteral("-l"), QStringLiteral("IMAGE"), QStringLiteral("HUGE"), QStringLiteral("-c"),
                       QStringLiteral("PORT")}
        << QByteArray("ERROR: The image (262145 bytes at 0x0) does not fit the device's flash (262144 bytes).\n");
    // Images that cannot be read whole: more than the download's 32-bit count, a folder, a pipe
    // (which may never end, or never start), a device.
    QTest::newRow("image over 4 GiB") << QStringList{QStringLiteral("OVER4G"), QStringLiteral("-c"), QStringLiteral("PORT")}
        << QByteArray("ERROR: The image file OVER4G is too large (4294967297 bytes): a download carries at most "
                      "4294967295 bytes.\n");
    // NEAR4G alone would fit the 32-bit count. Placed behind 0x4000 bytes it reaches exactly
    // 4294967296, one more than the count can hold.
    QTest::newRow("boot loader and image over 4 GiB together")
        << QStringList{QStringLiteral("-l"), QStringLiteral("IMAGE"), QStringLiteral("NEAR4G"), QStringLiteral("-c"),
                       QStringLiteral("PORT")}
        << QByteArray("ERROR: The image (4294967296 bytes with the boot loader) is too large: a download carries at "
                      "most 4294967295 bytes.\n");
    const QByteArray notRegular = " is not a regular file (a pipe or a device): an image must be a file that can be "
                                  "read whole.\n";
    QTest::newRow("folder") << QStringList{QStringLiteral("FOLDER"), QStringLiteral("-c"), QStringLiteral("PORT")}
                            << QByteArray("ERROR: FOLDER is a folder, not an image file.\n");
    QTest::newRow("folder as the boot loader")
        << QStringList{QStringLiteral("-l"), QStringLiteral("FOLDER"), QStringLiteral("IMAGE"), QStringLiteral("-c"),
                       QStringLiteral("PORT")}
        << QByteArray("ERROR: FOLDER is a folder, not an image file.\n");
    // Opening a pipe for reading normally blocks until a writer appears. A tool that did so would
    // hang until kToolTimeoutMs and report -1 instead of 255.
    QTest::newRow("named pipe without a writer")
        << QStringList{QStringLiteral("FIFO"), QStringLiteral("-c"), QStringLiteral("PORT")}
        << "ERROR: FIFO" + notRegular;
    // QProcess connects the child's standard input to a pipe, so /dev/stdin leads to one here.
    QTest::newRow("standard input, a pipe")
        << QStringList{QStringLiteral("/dev/stdin"), QStringLiteral("-c"), QStringLiteral("PORT")}
        << "ERROR: /dev/stdin" + notRegular;
    QTest::newRow("device") << QStringList{QStringLiteral("/dev/null"), QStringLiteral("-c"), QStringLiteral("PORT")}
                            << "ERROR: /dev/null" + notRegular;
}

void TestFluxloadSim::failsBeforeTheDevice()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, output);
    const QString image = writeFile(QStringLiteral("image.bin"), pattern(20, 1));
    const QString empty = writeFile(QStringLiteral("empty.bin"), QByteArray());
    // 262144 - 16384 + 1 = 245761 bytes, one past the end of the flash when placed at 0x4000.
    const QString huge = writeFile(QStringLiteral("huge.bin"), pattern(0x40000 - 0x4000 + 1, 2));
    // Sparse: their size costs no disk.
    const QMap<QString, QString> paths = {
        {QStringLiteral("IMAGE"), image},
        {QStringLiteral("EMPTY"), empty},
        {QStringLiteral("HUGE"), huge},
        {QStringLiteral("OVER4G"), sparseFile(QStringLiteral("over4g.bin"), 0x100000001LL)},
        {QStringLiteral("NEAR4G"), sparseFile(QStringLiteral("near4g.bin"), 0x100000000LL - 0x4000)},
        {QStringLiteral("FOLDER"), m_dir->path()},
        {QStringLiteral("FIFO"), m_dir->filePath(QStringLiteral("image.fifo"))},
        {QStringLiteral("PORT"), m_sim->portPath()},
    };
    QCOMPARE(::mkfifo(QFile::encodeName(paths.value(QStringLiteral("FIFO"))).constData(), 0600), 0);
    // Whole arguments are looked up; options and names without an entry, such as -c or
    // missing.bin, pass through unchanged.
    for (QString &argument : arguments)
        argument = paths.value(argument, argument);
    // Here the placeholders are replaced inside the text. The match is case-sensitive, so the word
    // "image" in a message is left alone.
    for (auto it = paths.begin(); it != paths.end(); ++it)
        output.replace(it.key().toLatin1(), QFile::encodeName(it.value()));
    const ToolRun run = runTool(arguments);
    QCOMPARE(run.exitCode, 255);
    QVERIFY2(run.output.startsWith(output), run.output.constData());
    // Refused before the port: the banner follows the opening of the port.
    QVERIFY(!run.output.contains("Erasing Flash"));
    QVERIFY(SimBootLoaderSession::packets(*m_sim).isEmpty());
}

// Growing an empty file with resize() sets its length without writing data, so lengths beyond 4
// GiB can be tested quickly.
QString TestFluxloadSim::sparseFile(const QString &name, qint64 size)
{
    const QString path = m_dir->filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.resize(size))
        return QString();
    return path;
}

// No window system is needed, but QProcess and the QTRY macros still need the core application
// object this creates.
QTEST_GUILESS_MAIN(TestFluxloadSim)
#include "tst_fluxload_sim.moc"
