#pragma once

#include "InfluxWriter.h"
#include "record/RecordOptions.h"

#include <QObject>
#include <QString>

class MainWindow;

// The recorder's writing to InfluxDB (--influx): every recorded sample becomes a point through
// the same spool and thread as the window's plug-in, with the recorded channels as its fields. The token comes from --token-file or the environment, never from
// the command line.
class RecordInflux : public QObject
{
    Q_OBJECT

public:
    explicit RecordInflux(MainWindow& window, QObject* parent = nullptr);
    ~RecordInflux() override;

    enum class StartFailure { None, Options, SpoolInUse };
    // Reads the token and starts writing; false with the reason and what failed.
    bool start(const RecordOptions& options, QString* error, StartFailure* failure);
    // Writes what the server still takes and keeps the rest in the spool.
    void stop();
    QString statusText() const { return InfluxWriter::statusText(m_writer.status()); }
    // Whether the server answered a write at any time of the run.
    bool reachedServer() const { return m_reachedServer; }

    // The token in a file: refused when others than its owner may read it.
    static bool readTokenFile(const QString& path, QString* token, QString* error);

public slots:
    void onSampleRecorded(const DeviceStreamData& sample) { m_writer.onMessageReceived(sample); }

signals:
    // "InfluxDB: writing to ...", or why it cannot: for the console.
    void connectionEvent(const QString& line);
    // Points refused by the server, or left in the spool at the end: printed even with --quiet.
    void lossEvent(const QString& line);

private slots:
    void refreshFields();

private:
    MainWindow& m_window;
    InfluxWriter m_writer;
    bool m_reachedServer = false;
};
