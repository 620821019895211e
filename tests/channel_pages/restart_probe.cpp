// Stands in for the program in the restart test: a started copy leaves the file named by
// KORVEX4_RESTART_MARK behind and ends.
#include <QFile>
#include <QtGlobal>

int main()
{
    const QByteArray path = qgetenv("KORVEX4_RESTART_MARK");
    if (path.isEmpty())
        return 1;
    QFile mark(QString::fromLocal8Bit(path));
    if (!mark.open(QIODevice::WriteOnly))
        return 1;
    mark.write("started\n");
    return 0;
}
