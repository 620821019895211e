/*
 * Gives a settings page one object to bind to. Its properties read straight from the broker
 * target, the meta record and the feed's current status, so there is no second copy here that
 * could fall out of step. Events and alarms that reach the slots go directly to the feed. Every
 * property is tied to one of four signals, for the switch, the settings, the status and the meta
 * data. A binding reads its value again only when its signal comes, so code that changes a value
 * has to lead to the matching signal.
 */
#pragma once

#include "MqttSampleFeed.h"
#include "session/DeviceStreamData.h"

#include <QObject>
#include <QString>
#include <QStringList>

// The MQTT plug-in's object: the settings of its page, kept in a file of their own beside
// the program's settings (the password in a separate file only the user can read), the
// switch, and the status line. Off at every start until the user switches it on.
class MqttPublishControl : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)
    Q_PROPERTY(QString host READ host WRITE setHost NOTIFY settingsChanged)
    Q_PROPERTY(int port READ port WRITE setPort NOTIFY settingsChanged)
    Q_PROPERTY(bool useTls READ useTls WRITE setUseTls NOTIFY settingsChanged)
    Q_PROPERTY(QString caFile READ caFile WRITE setCaFile NOTIFY settingsChanged)
    Q_PROPERTY(QString userName READ userName WRITE setUserName NOTIFY settingsChanged)
    Q_PROPERTY(bool hasPassword READ hasPassword NOTIFY settingsChanged)
    Q_PROPERTY(QString deviceName READ deviceName WRITE setDeviceName NOTIFY settingsChanged)
    Q_PROPERTY(QString topicPrefix READ topicPrefix WRITE setTopicPrefix NOTIFY settingsChanged)
    Q_PROPERTY(QString effectivePrefix READ effectivePrefix NOTIFY settingsChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusChanged)
    Q_PROPERTY(bool connected READ isConnected NOTIFY statusChanged)
    Q_PROPERTY(int messagesPerSecond READ messagesPerSecond NOTIFY statusChanged)
    Q_PROPERTY(qulonglong waitingSamples READ waitingSamples NOTIFY statusChanged)
    Q_PROPERTY(qulonglong droppedSamples READ droppedSamples NOTIFY statusChanged)
    Q_PROPERTY(QStringList channelNames READ channelNames WRITE setChannelNames NOTIFY metaChanged)
    Q_PROPERTY(QStringList channelUnits READ channelUnits WRITE setChannelUnits NOTIFY metaChanged)
    Q_PROPERTY(int rateHz READ rateHz WRITE setRateHz NOTIFY metaChanged)
    Q_PROPERTY(int decimals READ decimals WRITE setDecimals NOTIFY metaChanged)
    // The device's firmware ("4.04"), empty while no device is known: the retained meta
    // message waits for it.
    Q_PROPERTY(QString firmware READ firmware WRITE setFirmware NOTIFY metaChanged)
    Q_PROPERTY(QString programVersion READ programVersion WRITE setProgramVersion NOTIFY metaChanged)

public:
    explicit MqttPublishControl(QObject* parent = nullptr);
    ~MqttPublishControl() override;

    bool isRunning() const { return m_feed.isRunning(); }
    // Connects with the page's settings; publishing goes on (spooled) while the broker is away.
    Q_INVOKABLE void setRunning(bool aRunning);
    // Stores the password in the user-only file; an empty text removes it.
    Q_INVOKABLE bool setPassword(const QString& aPassword);

    QString host() const { return m_target.host; }
    void setHost(const QString& aHost);
    // Returns what the target works out, not a stored number. The publisher connects with the same
    // call, so the page shows the port that is really used.
    int port() const { return m_target.effectivePort(); }
    void setPort(int aPort);
    bool useTls() const { return m_target.tls; }
    void setUseTls(bool aTls);
    QString caFile() const { return m_target.caFile; }
    void setCaFile(const QString& aFile);
    QString userName() const { return m_target.userName; }
    void setUserName(const QString& aName);
    // Tells the page whether a password exists; no property hands out the text itself.
    bool hasPassword() const;
    QString deviceName() const { return m_deviceName; }
    void setDeviceName(const QString& aName);
    // The prefix as it was entered, kept apart from effectivePrefix(), so a page can edit the one
    // and display the other.
    QString topicPrefix() const { return m_customPrefix; }
    void setTopicPrefix(const QString& aPrefix);
    QString effectivePrefix() const;

    QString statusText() const;
    // Narrower than isRunning(): the publisher's thread also runs while it is connecting or
    // waiting to reconnect, and this is false then.
    bool isConnected() const { return m_feed.status().state == MqttStatus::State::Connected; }
    int messagesPerSecond() const { return m_feed.status().messagesPerSecond; }
    qulonglong waitingSamples() const { return m_feed.status().waitingSamples; }
    qulonglong droppedSamples() const { return m_feed.status().droppedSamples; }

    QStringList channelNames() const { return m_meta.names; }
    void setChannelNames(const QStringList& aNames);
    QStringList channelUnits() const { return m_meta.units; }
    void setChannelUnits(const QStringList& aUnits);
    int rateHz() const { return m_meta.rateHz; }
    void setRateHz(int aRate);
    int decimals() const { return m_meta.decimals; }
    void setDecimals(int aDecimals);
    QString firmware() const { return m_meta.firmware; }
    void setFirmware(const QString& aFirmware);
    QString programVersion() const { return m_meta.programVersion; }
    void setProgramVersion(const QString& aVersion);

    static QString settingsPath();
    static QString passwordPath();

public slots:
    void onMessageReceived(const DeviceStreamData& aMessage);
    // Passed on unchanged and without asking isRunning(), so whatever is behind the feed has to
    // cope with events that come while nothing is published.
    void onEventReceived(const AlarmEvent& aEvent) { m_feed.onEventReceived(aEvent); }
    void onAlarmsChanged(const QList<AlarmEvent>& aRaised) { m_feed.onAlarmsChanged(aRaised); }

signals:
    void runningChanged();
    void settingsChanged();
    void statusChanged();
    void metaChanged();

private:
    void loadSettings();
    void saveSettings();
    void changeSetting();
    void changeMeta();

    // Declared first, so it is built before the members below and destroyed after them. Its
    // destructor must therefore not reach back into the settings.
    MqttSampleFeed m_feed;
    MqttTarget m_target;
    QString m_deviceName;
    QString m_customPrefix;
    MqttSampleFeed::Meta m_meta;
};
