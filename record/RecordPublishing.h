#pragma once

#include "MqttSampleFeed.h"
#include "record/RecordOptions.h"

#include <QObject>
#include <QString>

class MainWindow;

// The recorder's publishing to an MQTT broker (--publish): every sample the controller
// delivers goes to the broker through the same spool and thread as the window's plug-in, and
// the meta message follows the settings. The password comes from --password-file or the
// environment, never from the command line.
class RecordPublishing : public QObject
{
    Q_OBJECT

public:
    explicit RecordPublishing(MainWindow& window, QObject* parent = nullptr);
    ~RecordPublishing() override;

    enum class StartFailure { None, Options, SpoolInUse };
    // Reads the password and starts publishing; false with the reason and its kind.
    bool start(const RecordOptions& options, QString* error, StartFailure* failure);
    // Sends what the broker can still take, "offline", and closes the spool.
    void stop();
    QString statusText() const { return MqttSampleFeed::statusText(m_feed.status()); }
    // Whether the broker took the connection at some time since the start.
    bool reachedBroker() const { return m_reachedBroker; }

signals:
    // "MQTT: connected to ...", or why it cannot publish: for the console.
    void connectionEvent(const QString& line);
    // How many samples were lost and why: for the console, even when it is quiet.
    void lossReported(const QString& line);

private slots:
    void refreshMeta();

private:
    MainWindow& m_window;
    MqttSampleFeed m_feed;
    bool m_reachedBroker = false;
};
