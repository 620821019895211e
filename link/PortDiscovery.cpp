/*
 * Matches port names by trimmed, case-insensitive comparison: " COM3" equals "com3".
 */
#include "link/PortDiscovery.h"

bool PortDiscovery::sameName(const QString& a, const QString& b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}
