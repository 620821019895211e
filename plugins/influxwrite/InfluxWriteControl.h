#pragma once

#include "InfluxWriter.h"
#include "session/DeviceStreamData.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

// The InfluxDB plug-in's object: the settings of its page, kept in a file of their own beside
// the program's settings (the token in a separate file only the user can read), the switch,
// and the status line. Off at every start until the user switches it on.
class InfluxWriteControl : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool running READ isRunning NOTIFY runningChanged)
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY settingsChanged)
    Q_PROPERTY(QString caFile READ caFile WRITE setCaFile NOTIFY settingsChanged)
    Q_PROPERTY(bool hasToken READ hasToken NOTIFY settingsChanged)
    Q_PROPERTY(QString deviceName READ deviceName WRITE setDeviceName NOTIFY settingsChanged)
    Q_PROPERTY(QString statusText READ statusText NOTIFY statusChanged)
    Q_PROPERTY(bool connected READ isConnected NOTIFY statusChanged)
    Q_PROPERTY(int pointsPerSecond READ pointsPerSecond NOTIFY statusChanged)
    Q_PROPERTY(qulonglong waitingPoints READ waitingPoints NOTIFY statusChanged)
    Q_PROPERTY(qulonglong refusedPoints READ refusedPoints NOTIFY statusChanged)
    Q_PROPERTY(QStringList channelNames READ channelNames WRITE setChannelNames NOTIFY fieldsChanged)
    Q_PROPERTY(QVariantList channelsInUse READ channelsInUse WRITE setChannelsInUse NOTIFY fieldsChanged)
    Q_PROPERTY(QVariantList channelsSaved READ channelsSaved WRITE setChannelsSaved NOTIFY fieldsChanged)
    Q_PROPERTY(QStringList fieldNames READ fieldNames NOTIFY fieldsChanged)

public:
    explicit InfluxWriteControl(QObject* parent = nullptr);
    ~InfluxWriteControl() override;

    bool isRunning() const { return m_writer.isRunning(); }
    // Starts writing with the page's settings; the points wait on disk while the server is away.
    Q_INVOKABLE void setRunning(bool aRunning);
    // Stores the token in the user-only file; an empty text removes it.
    Q_INVOKABLE bool setToken(const QString& aToken);

    QString url() const { return m_url; }
    void setUrl(const QString& aUrl);
    QString caFile() const { return m_caFile; }
    void setCaFile(const QString& aFile);
    bool hasToken() const;
    QString deviceName() const { return m_deviceName; }
    void setDeviceName(const QString& aName);

    QString statusText() const;
    bool isConnected() const { return m_writer.status().state == InfluxStatus::State::Connected; }
    int pointsPerSecond() const { return m_writer.status().pointsPerSecond; }
    qulonglong waitingPoints() const { return m_writer.status().waitingPoints; }
    qulonglong refusedPoints() const { return m_writer.status().refusedPoints; }

    QStringList channelNames() const { return m_names; }
    void setChannelNames(const QStringList& aNames);
    QVariantList channelsInUse() const { return m_inUse; }
    void setChannelsInUse(const QVariantList& aInUse);
    QVariantList channelsSaved() const { return m_saved; }
    void setChannelsSaved(const QVariantList& aSaved);
    // The fields the points carry: the channels chosen for recording, or every channel in use
    // while none is chosen.
    QStringList fieldNames() const;
    InfluxLines::Fields fields() const;

    static QString settingsPath();
    static QString tokenPath();

public slots:
    void onMessageReceived(const DeviceStreamData& aMessage);

signals:
    void runningChanged();
    void settingsChanged();
    void statusChanged();
    void fieldsChanged();

private:
    void loadSettings();
    void saveSettings();
    void changeSetting();
    void changeFields();

    InfluxWriter m_writer;
    QString m_url;
    QString m_caFile;
    QString m_deviceName;
    QString m_startError;
    QStringList m_names;
    QVariantList m_inUse;
    QVariantList m_saved;
};
