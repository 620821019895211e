#include "session/CsvRecorder.h"

#include <QDebug>
#include <QDir>
#include <QStringConverter>
#include <QTextStream>

#include <algorithm>
#include <cmath>

namespace {

const QLatin1String kPartInfix("_Save_part_");
const QLatin1String kExtension(".csv");

// The post-processing reader expects the column header on line 4.
QString asOneLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

// Channel names and units become fields of the column header, which is split at ';'.
QString asHeaderField(const QString& text)
{
    QString field = asOneLine(text);
    field.replace(QLatin1Char(';'), QLatin1Char(','));
    return field;
}

} // namespace

CsvRecorder::CsvRecorder(QObject* parent)
    : QObject(parent)
    , m_numbers([] {
        QLocale locale = QLocale::system();
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        return locale;
    }())
{
    m_partTimer.setInterval(kPartCheckIntervalMs);
    connect(&m_partTimer, &QTimer::timeout, this, &CsvRecorder::checkPart);
}

CsvRecorder::~CsvRecorder()
{
    // Leaves the state alone: the program is ending, only the rows must reach the disk.
    m_file.close();
}

QString CsvRecorder::saveTimeTextFor(const QDateTime& dateTime)
{
    return dateTime.toString(QStringLiteral("dd.MM.yyyy' 'hh.mm.ss"));
}

QString CsvRecorder::partPath(quint16 part) const
{
    return m_setup.dataFolder + QLatin1Char('/') + m_baseName + kPartInfix + QString::number(part) + kExtension;
}

QString CsvRecorder::uniqueBaseName(const QString& saveTimeText) const
{
    const QString folder = m_setup.dataFolder + QLatin1Char('/');
    const QString firstPart = kPartInfix + QLatin1Char('0') + kExtension;
    QString candidate = saveTimeText;
    for (int counter = 2; QFile::exists(folder + candidate + firstPart); ++counter)
        candidate = saveTimeText + QStringLiteral(" (%1)").arg(counter);
    return candidate;
}

CsvRecorder::StartResult CsvRecorder::start(const CsvRecordingSetup& setup, const QString& notes,
                                            const QDateTime& startTime)
{
    const bool anySelected = setup.saveTemperature
        || std::find(setup.saveChannel.begin(), setup.saveChannel.end(), true) != setup.saveChannel.end();
    if (!anySelected)
        return StartResult::NothingSelected;

    if (m_file.isOpen()) {
        emit showWarningMessage(tr("Warning"), tr("Unable to access because file is open."));
        return StartResult::AlreadyOpen;
    }

    m_setup = setup;
    m_notes = notes;
    m_saveTimeText = saveTimeTextFor(startTime);
    m_baseName = uniqueBaseName(m_saveTimeText + setup.nameSuffix);
    m_partNumber = 0;
    m_cachedSecond = -1;
    m_rowsWritten = 0;

    if (!openPart(m_partNumber)) {
        const QString message = tr("Unable to create the recording file %1.\n%2")
                                    .arg(QDir::toNativeSeparators(m_path), m_file.errorString());
        abortRecording(message);
        return StartResult::Failed;
    }

    setRecording(true);
    m_partTimer.start();
    return StartResult::Started;
}

bool CsvRecorder::openPart(quint16 part)
{
    m_path = partPath(part);
    m_file.setFileName(m_path);
    // NewOnly: an existing recording is never overwritten.
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;

    QTextStream output(&m_file);
    writeCsvHeader(output, m_notes);
    output.flush();
    return output.status() == QTextStream::Ok && m_file.error() == QFileDevice::NoError;
}

void CsvRecorder::writeCsvHeader(QTextStream& output, const QString& notes)
{
    output.setEncoding(QStringConverter::Utf8);
    output.setGenerateByteOrderMark(true);
    output << tr("Save time: ") << m_saveTimeText << '\n'
           << tr("Notes: ") << asOneLine(notes) << '\n'
           << '\n'
           << tr("Time") << ';' << tr("Sample");
    for (int ch = 0; ch < 4; ++ch)
        output << ';' << asHeaderField(m_setup.names[ch]) << " [" << asHeaderField(m_setup.units[ch]) << ']';
    output << '\n' << '\n';
}

const QByteArray& CsvRecorder::datePrefixFor(qint64 msecs)
{
    const qint64 second = msecs >= 0 ? msecs / 1000 : (msecs - 999) / 1000;
    if (second != m_cachedSecond) {
        m_cachedSecond = second;
        m_cachedDatePrefix = QDateTime::fromMSecsSinceEpoch(second * 1000).toString(Qt::ISODate).toUtf8();
    }
    return m_cachedDatePrefix;
}

void CsvRecorder::writeRow(double timeOfMeasurement, double elapsedSeconds, const std::array<float, 4>& values)
{
    if (!m_file.isOpen())
        return;

    const qint64 msecs = std::llround(timeOfMeasurement * 1000.0);
    const int milli = int(msecs - (msecs >= 0 ? msecs / 1000 : (msecs - 999) / 1000) * 1000);

    QByteArray& line = m_line;
    line.resize(0); // keeps its capacity
    line += datePrefixFor(msecs);
    const char fraction[] = {'.', char('0' + milli / 100), char('0' + milli / 10 % 10), char('0' + milli % 10), ';'};
    line.append(fraction, sizeof fraction);
    m_numbers.append(line, elapsedSeconds, 3);
    for (int ch = 0; ch < 4; ++ch) {
        line += ';';
        // A channel that is not in use is never recorded, whatever its saving choice says.
        if (m_setup.saveChannel[ch] && m_setup.channelInUse[ch])
            m_numbers.append(line, double(values[ch]), m_setup.significantDigits);
    }
    line += '\n';

    if (m_file.write(line) != line.size()) {
        abortRecording(writeFailedText());
        return;
    }
    ++m_rowsWritten;
}

void CsvRecorder::checkPart()
{
    if (!m_file.isOpen())
        return;

    if (!m_file.flush()) {
        abortRecording(writeFailedText());
        return;
    }
    if (m_file.size() <= m_partSizeLimit)
        return;

    m_file.close();
    ++m_partNumber;
    if (!openPart(m_partNumber)) {
        abortRecording(tr("Recording stopped: the next part %1 could not be created.\n%2")
                           .arg(QDir::toNativeSeparators(m_path), m_file.errorString()));
    }
}

void CsvRecorder::stop()
{
    const bool flushed = !m_file.isOpen() || m_file.flush();
    const QString failure = flushed ? QString() : writeFailedText();
    closeRecording();
    if (!flushed)
        emit showWarningMessage(tr("Warning"), failure);
}

void CsvRecorder::abortRecording(const QString& message)
{
    qWarning() << "GUI: recording stopped -" << message;
    closeRecording();
    emit showWarningMessage(tr("Warning"), message);
}

void CsvRecorder::closeRecording()
{
    setRecording(false);
    m_path.clear();
    m_partTimer.stop();
    m_file.close();
    m_partNumber = 0;
}

QString CsvRecorder::writeFailedText() const
{
    return tr("Recording stopped: writing to %1 failed.\n%2").arg(QDir::toNativeSeparators(m_path), m_file.errorString());
}

void CsvRecorder::setRecording(bool recording)
{
    if (m_recording == recording)
        return;
    m_recording = recording;
    emit isRecordingInProgressChanged();
}
