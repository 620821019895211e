// A test plug-in whose object has no slot for the samples.
#include "plugins/NoxPluginInterface.h"

#include <QObject>

class SilentObject : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int received READ received CONSTANT)

public:
    // Reads 0 whatever is sent, so the property exists as on a counting object but never shows a
    // sample.
    int received() const { return 0; }
};

class NoSlotPlugin : public QObject, public NoxPluginInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID NoxPluginInterface_iid)
    Q_INTERFACES(NoxPluginInterface)

public:
    QString pluginName() const override { return QStringLiteral(TEST_PLUGIN_NAME); }
    // The plug-in keeps ownership: the object is a member and goes away with it.
    QObject* pluginObject() override { return &m_object; }
    QString entryComponent() const override { return QString(); }

private:
    SilentObject m_object;
};

#include "NoSlotPlugin.moc"
