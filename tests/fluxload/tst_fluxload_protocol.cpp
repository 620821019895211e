// The boot-loader client on byte arrays: argument rules, packets, the status check, the
// download's packets and progress output, and the image layout.

#include "FakeSerialLink.h"

#include "fluxload/Arguments.h"
#include "fluxload/BootLoaderClient.h"
#include "fluxload/BootLoaderPacket.h"
#include "fluxload/Console.h"
#include "fluxload/FirmwareImage.h"

#include <QTest>

using namespace Fluxload;

namespace {

// Splits on single spaces and drops empty parts, so a line cannot carry an argument that is empty
// or contains a space. numbers() therefore hands its text to parseArguments in a list of its own,
// which is how its empty row gets through.
std::vector<std::string> words(const QString &line)
{
    std::vector<std::string> out;
    const QStringList parts = line.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &part : parts)
        out.push_back(part.toStdString());
    return out;
}

// The QByteArray constructor copies the data, so the result stays valid after the temporary vector
// that frame() returns is gone.
QByteArray bytes(const BootLoaderPacket::Bytes &b)
{
    return QByteArray(reinterpret_cast<const char *>(b.data()), qsizetype(b.size()));
}

// What the boot loader answers to one command with an answer awaited and a status check after it.
QByteArray ackAndStatus(quint8 status)
{
    QByteArray s;
    s.append(char(0xCC));                       // ACK of the command
    s.append(char(0xCC));                       // ACK of get status
    // A packet is its size, its checksum and its payload. The size counts itself and the checksum,
    // so one status byte gives 3. The checksum is the sum of the payload, here the status itself:
    // status 0x40 goes out as 03 40 40.
    s.append(char(3)).append(char(status)).append(char(status));  // the status packet
    return s;
}

} // namespace

// Qt Test calls a slot once for each row of the slot of the same name ending in _data. The packet
// tests script the device's answers in a FakeSerialLink and then compare the bytes written to it,
// so an expected answer has to be in the script before the call that reads it.
class TestFluxloadProtocol : public QObject
{
    Q_OBJECT

private slots:
    void dataSize_data();
    void dataSize();
    void numbers_data();
    void numbers();
    void optionRules_data();
    void optionRules();
    void fileChecks();
    void usageText();
    void devicePath();

    void commandPackets();
    void sendAwaitsAckSkippingZeros();
    void receive_data();
    void receive();
    void statusCheck_data();
    void statusCheck();
    void downloadSplitsIntoPacketsWithProgress();
    void downloadFailureStopsAtThePacket();

    void imageLayout_data();
    void imageLayout();
};

// Sizes from 4 to 252 are accepted and rounded down to a multiple of four: 250 leaves a remainder
// of 2 and becomes 248. A number outside that range gives 8 instead of being brought to the
// nearest limit, so 253 ends at 8 and not at 252.
void TestFluxloadProtocol::dataSize_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<uint>("size");
    QTest::newRow("250 rounds down") << "250" << 248u;
    QTest::newRow("2 too small") << "2" << 8u;
    QTest::newRow("300 too large") << "300" << 8u;
    QTest::newRow("hex 0x10") << "0x10" << 16u;
    QTest::newRow("lowest 4") << "4" << 4u;
    QTest::newRow("highest 252") << "252" << 252u;
    QTest::newRow("253 too large") << "253" << 8u;
    QTest::newRow("7 rounds down") << "7" << 4u;
}

void TestFluxloadProtocol::dataSize()
{
    QFETCH(QString, value);
    QFETCH(uint, size);
    const ParseResult result = parseArguments({"image.bin", "-s", value.toStdString()});
    // An unusable size is no error: the outcome stays Run for 2, 253 and 300 too.
    QCOMPARE(int(result.outcome), int(ParseOutcome::Run));
    QCOMPARE(result.settings.dataSize, size);
}

// The prefix picks the base as in C: 0x or 0X is hexadecimal, a leading 0 is octal, anything else
// is decimal. The whole text has to be a number, so a bad character refuses it instead of ending
// it early.
void TestFluxloadProtocol::numbers_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<uint>("value");
    QTest::newRow("8 is no octal digit") << "0800" << false << 0u;
    // 4 * 8 * 8 * 8 = 2048, the same value as 0x800 in the next row. Read as decimal it would be
    // 4000.
    QTest::newRow("octal 04000") << "04000" << true << 2048u;
    QTest::newRow("hex 0x800") << "0x800" << true << 2048u;
    QTest::newRow("hex upper 0XFF") << "0XFF" << true << 255u;
    QTest::newRow("decimal 800") << "800" << true << 800u;
    QTest::newRow("zero") << "0" << true << 0u;
    QTest::newRow("largest") << "0xFFFFFFFF" << true << 0xFFFFFFFFu;
    // One above the largest 32-bit value. It has to be refused, because cut to 32 bits it would
    // become 0, which is a valid address.
    QTest::newRow("too large") << "0x100000000" << false << 0u;
    QTest::newRow("prefix only") << "0x" << false << 0u;
    // The third character from the end is a zero but the one before it is the letter O, so reading
    // up to the bad digit would yield 4.
    QTest::newRow("letters") << "0x4O00" << false << 0u;
    QTest::newRow("sign") << "+5" << false << 0u;
    QTest::newRow("empty") << "" << false << 0u;
}

void TestFluxloadProtocol::numbers()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(uint, value);
    // No row expects 12345, so a parseNumber that returned true without storing a result would
    // fail the comparison below.
    std::uint32_t parsed = 12345;
    QCOMPARE(parseNumber(text.toStdString(), &parsed), valid);
    if (valid)
        QCOMPARE(parsed, value);
    // A value the number rules refuse is an invalid option value.
    const ParseResult result = parseArguments({"-p", text.toStdString(), "image.bin"});
    // The zero row is Run here as well: parsing takes address 0, and it is checkArguments that
    // refuses it when a boot loader and an application are both given.
    QCOMPARE(result.outcome, valid ? ParseOutcome::Run : ParseOutcome::InvalidArgument);
}

void TestFluxloadProtocol::optionRules_data()
{
    QTest::addColumn<QString>("line");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("port");
    QTest::addColumn<uint>("address");
    QTest::addColumn<uint>("run");
    // The execution address when no -r is given. It cannot be 0, since 0 is an address that -r
    // could name.
    const uint none = 0xFFFFFFFFu;
    QTest::newRow("defaults") << "a.bin" << int(ParseOutcome::Run) << "a.bin" << "" << 0x4000u << none;
    QTest::newRow("any order") << "-c 7 -p 0x800 a.bin -r 0x820" << int(ParseOutcome::Run) << "a.bin" << "7" << 0x800u << 0x820u;
    // The 5 stuck to the letter is dropped and the value comes from the next word, so the port is
    // 12.
    QTest::newRow("letter after the dash counts") << "a.bin -c5 12" << int(ParseOutcome::Run) << "a.bin" << "12" << 0x4000u << none;
    // With no word left to serve as the value, -p is passed over and the default address 0x4000
    // stays.
    QTest::newRow("last option without value ignored") << "a.bin -p" << int(ParseOutcome::Run) << "a.bin" << "" << 0x4000u << none;
    // If -d took a value it would swallow a.bin and leave no file name.
    QTest::newRow("d takes no value") << "-d a.bin" << int(ParseOutcome::Run) << "a.bin" << "" << 0x4000u << none;
    // Rows that do not end in Run hold empty and zero columns from here on, because optionRules()
    // returns before it reads them.
    QTest::newRow("help ?") << "a.bin -?" << int(ParseOutcome::Usage) << "" << "" << 0u << 0u;
    QTest::newRow("help h") << "-h" << int(ParseOutcome::Usage) << "" << "" << 0u << 0u;
    QTest::newRow("help --") << "--" << int(ParseOutcome::Usage) << "" << "" << 0u << 0u;
    // A second file name asks for the usage text, whereas an unknown letter, as in the row below,
    // is an invalid argument.
    QTest::newRow("second file") << "a.bin b.bin" << int(ParseOutcome::Usage) << "" << "" << 0u << 0u;
    QTest::newRow("unknown letter with value") << "a.bin -x 5" << int(ParseOutcome::InvalidArgument) << "" << "" << 0u << 0u;
}

void TestFluxloadProtocol::optionRules()
{
    QFETCH(QString, line);
    QFETCH(int, outcome);
    const ParseResult result = parseArguments(words(line));
    QCOMPARE(int(result.outcome), outcome);
    if (result.outcome != ParseOutcome::Run)
        return;
    QFETCH(QString, file);
    QFETCH(QString, port);
    QFETCH(uint, address);
    QFETCH(uint, run);
    QCOMPARE(QString::fromStdString(result.settings.applicationFile), file);
    QCOMPARE(QString::fromStdString(result.settings.comPort), port);
    QCOMPARE(result.settings.programAddress, address);
    QCOMPARE(result.settings.executionAddress, run);
    // No row sets a baud rate, so the default has to come through whatever other options are
    // given.
    QCOMPARE(result.settings.baudRate, 115200u);
}

void TestFluxloadProtocol::fileChecks()
{
    // checkArguments reports through its text: an empty string means the settings can be used.
    Settings none;
    QCOMPARE(QString::fromStdString(checkArguments(none)), QStringLiteral("ERROR: no file names specified.\n"));

    // A boot loader given alone is treated as the application and goes to address 0. The 0x800
    // from -p is dropped, and hasBootLoader() is false afterwards, so later steps see a single
    // file.
    Settings onlyBootLoader = parseArguments({"-l", "boot.bin", "-p", "0x800"}).settings;
    QVERIFY(checkArguments(onlyBootLoader).empty());
    QCOMPARE(onlyBootLoader.applicationFile, std::string("boot.bin"));
    QVERIFY(!onlyBootLoader.hasBootLoader());
    QCOMPARE(onlyBootLoader.programAddress, 0u);

    // With two files the image starts at 0 with the boot loader and the application lies at the
    // program address. Address 0 would put both in the same place.
    Settings both = parseArguments({"-l", "boot.bin", "app.bin", "-p", "0"}).settings;
    QCOMPARE(QString::fromStdString(checkArguments(both)),
             QStringLiteral("ERROR: Download address cannot be zero and specify a boot loader \n"
                            "binary as well as an application binary\n"));
}

void TestFluxloadProtocol::usageText()
{
    // The Fluxload qualifier is needed: inside this slot the plain name finds the slot itself,
    // which returns nothing. devicePath() below needs it for the same reason.
    const QStringList lines = QString::fromStdString(Fluxload::usageText()).split(QLatin1Char('\n'));
    QCOMPARE(lines.size(), 26);   // 25 lines, each ending with a line feed
    QCOMPARE(lines.last(), QString());
    QCOMPARE(lines.at(0), QString());
    QCOMPARE(lines.at(1), QStringLiteral("Usage: fluxload filename -p [program address] -r [execution address]"));
    // The space at the end of the line belongs to the expected text, so an editor that trims
    // strings would break this check.
    QVERIFY(lines.at(7).endsWith(QStringLiteral("assumed to be ")));
    QCOMPARE(lines.at(18), QStringLiteral("-d  Disable Auto-Baud support"));
    QCOMPARE(lines.at(24), QStringLiteral("        fluxload test.bin -p 0x800 -r 0x820 -c 1"));
}

void TestFluxloadProtocol::devicePath()
{
    QCOMPARE(QString::fromStdString(Fluxload::devicePath("5")), QStringLiteral("/dev/ttyUSB5"));
    // An empty port is what the settings hold when -c is missing. It yields the bare prefix and no
    // error here; the failure comes when the port is opened.
    QCOMPARE(QString::fromStdString(Fluxload::devicePath("")), QStringLiteral("/dev/ttyUSB"));
    QCOMPARE(QString::fromStdString(Fluxload::devicePath("/run/user/0/ttyKORVEX0")), QStringLiteral("/run/user/0/ttyKORVEX0"));
}

void TestFluxloadProtocol::commandPackets()
{
    using namespace BootLoaderPacket;
    // Addresses and sizes go out with the highest byte first. The payload is 21, 00004000,
    // 00000014, nine bytes, so the size byte is 9 + 2 = 0x0b and the checksum 0x21 + 0x40 + 0x14 =
    // 0x75.
    QCOMPARE(bytes(frame(downloadCommand(0x4000, 20))), QByteArray::fromHex("0b75210000400000000014"));
    QCOMPARE(bytes(frame(runCommand(0x4100))), QByteArray::fromHex("07632200004100"));
    // With a payload of one byte the checksum equals the command, hence the doubled 23, and 25 for
    // reset.
    QCOMPARE(bytes(frame(getStatusCommand())), QByteArray::fromHex("032323"));
    QCOMPARE(bytes(frame(resetCommand())), QByteArray::fromHex("032525"));
    // Chosen to make the checksum overflow a byte: 0x24 + 0xFF + 0x02 = 0x125, of which 0x25 is
    // kept.
    const std::uint8_t data[] = {0xFF, 0x02};
    QCOMPARE(bytes(frame(sendDataCommand(data, 2))), QByteArray::fromHex("052524ff02"));
}

// After writing the frame, send() reads past zero bytes to the first other byte: 0xCC is success
// and 0x33 failure. Running out of input is a failure too, and not an endless wait.
void TestFluxloadProtocol::sendAwaitsAckSkippingZeros()
{
    FakeSerialLink acked(QByteArray::fromHex("0000cc"));
    QVERIFY(BootLoaderPacket::send(acked, BootLoaderPacket::getStatusCommand(), true));
    QCOMPARE(acked.written, QByteArray::fromHex("032323"));

    FakeSerialLink naked(QByteArray::fromHex("0033"));
    QVERIFY(!BootLoaderPacket::send(naked, BootLoaderPacket::getStatusCommand(), true));

    FakeSerialLink silent;
    QVERIFY(!BootLoaderPacket::send(silent, BootLoaderPacket::getStatusCommand(), true));

    // The link has nothing to read, yet the call succeeds: with false as the last argument the
    // result does not depend on an answer.
    FakeSerialLink noAnswerAwaited;
    QVERIFY(BootLoaderPacket::send(noAnswerAwaited, BootLoaderPacket::resetCommand(), false));
    QCOMPARE(noAnswerAwaited.written, QByteArray::fromHex("032525"));
}

void TestFluxloadProtocol::receive_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<qsizetype>("consumed");
    // Two zeros are skipped, then 03 is the size, 40 the checksum and 40 the payload: five bytes
    // read, and 0xCC sent back.
    QTest::newRow("status after zeros") << QByteArray::fromHex("0000034040") << true << 1 << QByteArray::fromHex("cc") << qsizetype(5);
    // The sum is 0x40 but the packet says 0x41. It is answered with 0x33 and still counts as
    // received, with length 0.
    QTest::newRow("wrong checksum") << QByteArray::fromHex("034140") << true << 0 << QByteArray::fromHex("33") << qsizetype(3);
    // The checksum is right, 0x40 + 0x41 + 0x42 = 0xC3, but three bytes do not fit a buffer of
    // one. The packet is read to its end and acknowledged so that the next read starts on a packet
    // boundary; 88 and 99 stay unread.
    QTest::newRow("longer than one byte, read to its end")
        << QByteArray::fromHex("05c34041428899") << true << 0 << QByteArray::fromHex("cc") << qsizetype(5);
    // Size and checksum take two bytes themselves, so a size below 3 leaves no payload. receive()
    // gives up after the size byte and sends no answer.
    QTest::newRow("size 2 fails") << QByteArray::fromHex("020040") << false << 0 << QByteArray() << qsizetype(1);
    QTest::newRow("size 1 fails") << QByteArray::fromHex("0140") << false << 0 << QByteArray() << qsizetype(1);
    QTest::newRow("cut short") << QByteArray::fromHex("0540") << false << 0 << QByteArray() << qsizetype(2);
    QTest::newRow("silent") << QByteArray() << false << 0 << QByteArray() << qsizetype(0);
}

void TestFluxloadProtocol::receive()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, ok);
    QFETCH(int, length);
    QFETCH(QByteArray, answer);
    QFETCH(qsizetype, consumed);
    FakeSerialLink link(input);
    // One byte of room, then a guard that a longer packet must leave alone.
    std::uint8_t buffer[2] = {0x00, 0xEE};
    const BootLoaderPacket::Received received = BootLoaderPacket::receive(link, buffer, 1);
    // ok says that a whole packet came in, not that its data can be used. A wrong checksum or a
    // packet too long gives true with length 0, so a caller has to look at the length as well.
    QCOMPARE(received.ok, ok);
    QCOMPARE(int(received.length), length);
    QCOMPARE(link.written, answer);
    QCOMPARE(link.consumed, consumed);
    QCOMPARE(buffer[1], std::uint8_t(0xEE));
    if (length == 1)
        QCOMPARE(buffer[0], std::uint8_t(0x40));
}

void TestFluxloadProtocol::statusCheck_data()
{
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("output");
    QTest::newRow("success") << QByteArray::fromHex("cc034040") << true << "";
    // The status is printed as four hexadecimal digits, so 0x41 becomes 0041.
    QTest::newRow("unknown command") << QByteArray::fromHex("cc034141") << false
                                     << "Failed to get download command Return Code: 0041\n";
    QTest::newRow("get status NAKed") << QByteArray::fromHex("33") << false << "Failed to Get Status\n";
    QTest::newRow("no status packet") << QByteArray::fromHex("cc") << false << "Failed to Get Packet\n";
    // 0x40 + 0x40 = 0x80, so the checksum holds and the length of two is the one reason to fail.
    QTest::newRow("status packet too long") << QByteArray::fromHex("cc04804040") << false << "Failed to Get Packet\n";
    QTest::newRow("status checksum wrong") << QByteArray::fromHex("cc034140") << false << "Failed to Get Packet\n";
}

void TestFluxloadProtocol::statusCheck()
{
    QFETCH(QByteArray, input);
    QFETCH(bool, ok);
    QFETCH(QString, output);
    FakeSerialLink link(input);
    StringConsole console;
    BootLoaderClient client(link, console);
    QCOMPARE(client.checkStatus(), ok);
    QCOMPARE(QString::fromStdString(console.output), output);
}

void TestFluxloadProtocol::downloadSplitsIntoPacketsWithProgress()
{
    QByteArray script;
    // Each round takes five bytes from the script: an ACK for the packet, an ACK for get status,
    // and the three bytes of the status packet.
    for (int i = 0; i < 4; ++i)   // download command and three data packets
        script += ackAndStatus(0x40);
    FakeSerialLink link(script);
    StringConsole console;
    BootLoaderClient client(link, console);
    std::vector<std::uint8_t> image(20);
    // The values 1 to 20 are all different, so a byte lost, repeated or moved between packets
    // changes the expected bytes below.
    for (int i = 0; i < 20; ++i)
        image[std::size_t(i)] = std::uint8_t(i + 1);

    QVERIFY(client.download(image, 0x4000, 8));
    // One backspace for each of the eight digits, so that the next count overwrites the last one
    // on a terminal.
    const QByteArray bs(8, '\b');
    // A count is printed before its packet is sent: 20, then 12 and 4 after eight bytes each. The
    // final 0 and the line feed follow the last packet.
    QCOMPARE(QByteArray::fromStdString(console.output),
             "Remaining Bytes: 00000020" + bs + "00000012" + bs + "00000004" + bs + "00000000\n");
    const QByteArray status = QByteArray::fromHex("032323cc");   // get status, then our ACK of its answer
    QByteArray expected = QByteArray::fromHex("0b75210000400000000014") + status;
    // Eight data bytes and the command make a size of 9 + 2 = 0x0b. The checksum is 0x24 + 36 =
    // 0x48. The last packet has four data bytes, hence size 07 and checksum 0x24 + 74 = 0x6e.
    expected += QByteArray::fromHex("0b") + char(0x24 + 1 + 2 + 3 + 4 + 5 + 6 + 7 + 8) + QByteArray::fromHex("240102030405060708") + status;
    expected += QByteArray::fromHex("0b") + char(0x24 + 9 + 10 + 11 + 12 + 13 + 14 + 15 + 16) + QByteArray::fromHex("24090a0b0c0d0e0f10") + status;
    expected += QByteArray::fromHex("07") + char(0x24 + 17 + 18 + 19 + 20) + QByteArray::fromHex("2411121314") + status;
    QCOMPARE(link.written.toHex(' '), expected.toHex(' '));
}

void TestFluxloadProtocol::downloadFailureStopsAtThePacket()
{
    // The second data packet is NAKed: nothing after it goes out, and no final count.
    FakeSerialLink link(ackAndStatus(0x40) + ackAndStatus(0x40) + QByteArray::fromHex("33"));
    StringConsole console;
    BootLoaderClient client(link, console);
    QVERIFY(!client.download(std::vector<std::uint8_t>(20, 0xAB), 0x4000, 8));
    // The count 12 was printed before the refused packet went out, and the message follows on the
    // same line because no line feed has been written yet.
    QCOMPARE(QByteArray::fromStdString(console.output),
             "Remaining Bytes: 00000020" + QByteArray(8, '\b') + "00000012Failed to Send Packet data\n");

    // The command itself is acknowledged and its status is then 0x41, so the failure comes from
    // the status check.
    FakeSerialLink rejected(QByteArray::fromHex("cc") + QByteArray::fromHex("cc034141"));
    StringConsole rejectedConsole;
    BootLoaderClient rejectedClient(rejected, rejectedConsole);
    QVERIFY(!rejectedClient.download(std::vector<std::uint8_t>(20, 0xAB), 0x4000, 8));
    // Two messages, from the inside out: checkStatus() names the code, then download() names the
    // step. There is no count, since no data packet was due.
    QCOMPARE(QString::fromStdString(rejectedConsole.output),
             QStringLiteral("Failed to get download command Return Code: 0041\nFailed to Send Download Command\n"));
}

void TestFluxloadProtocol::imageLayout_data()
{
    QTest::addColumn<bool>("withBootLoader");
    QTest::addColumn<qulonglong>("bootSize");
    QTest::addColumn<qulonglong>("appSize");
    QTest::addColumn<uint>("programAddress");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<uint>("address");
    QTest::addColumn<uint>("size");
    QTest::newRow("application alone") << false << 0ull << 100ull << 0x4000u << true << 0x4000u << 100u;
    // The image runs from 0 to the end of the application: 0x4000 + 100 = 0x4064, gap included.
    QTest::newRow("boot loader and application") << true << 0x1000ull << 100ull << 0x4000u << true << 0u << 0x4064u;
    // The boot loader fills 0 to 0x3FFF, so it may be exactly as large as the program address; one
    // byte more, as in the next row, would overlap the application.
    QTest::newRow("boot loader up to the address") << true << 0x4000ull << 4ull << 0x4000u << true << 0u << 0x4004u;
    QTest::newRow("boot loader past the address") << true << 0x4001ull << 4ull << 0x4000u << false << 0u << 0u;
    // 0xFFFFFF00 + 0x200 = 0x100000100, which in 32 bits would wrap to a harmless looking 0x100.
    QTest::newRow("sum overflows 32 bits") << true << 0x10ull << 0x200ull << 0xFFFFFF00u << false << 0u << 0u;
    // The file sizes are passed as 64-bit numbers so that this one is seen at all; cut to 32 bits
    // it would be 0.
    QTest::newRow("application over 4 GiB") << false << 0ull << 0x100000000ull << 0u << false << 0u << 0u;
}

void TestFluxloadProtocol::imageLayout()
{
    QFETCH(bool, withBootLoader);
    QFETCH(qulonglong, bootSize);
    QFETCH(qulonglong, appSize);
    QFETCH(uint, programAddress);
    QFETCH(bool, valid);
    const ImageLayout layout = planImage(withBootLoader, bootSize, appSize, programAddress);
    QCOMPARE(layout.valid, valid);
    if (!valid)
        return;
    QFETCH(uint, address);
    QFETCH(uint, size);
    QCOMPARE(layout.downloadAddress, address);
    QCOMPARE(layout.size, size);
    // The offset counts from the start of the image. With a boot loader the image starts at
    // address 0, so offset and program address are the same number.
    QCOMPARE(layout.applicationOffset, withBootLoader ? programAddress : 0u);
}

// No application object is created, so a test added here cannot rely on an event loop.
QTEST_APPLESS_MAIN(TestFluxloadProtocol)
#include "tst_fluxload_protocol.moc"
