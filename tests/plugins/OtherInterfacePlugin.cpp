// A test plug-in of another program: a valid Qt plug-in that does not implement the
// program's interface.
#include <QObject>
#include <QtPlugin>

class OtherInterface
{
public:
    virtual ~OtherInterface() = default;
    virtual int answer() const = 0;
};
#define OtherInterface_iid "org.example.other.OtherInterface"
Q_DECLARE_INTERFACE(OtherInterface, OtherInterface_iid)

class OtherInterfacePlugin : public QObject, public OtherInterface
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID OtherInterface_iid)
    Q_INTERFACES(OtherInterface)

public:
    int answer() const override { return 42; }
};

#include "OtherInterfacePlugin.moc"
