/*
 * Exits 0 when default-built values of both session types compare equal.
 */
#include "session/DeviceStreamData.h"
#include "session/StatisticsData.h"

int main()
{
    return DeviceStreamData{} == DeviceStreamData{} && StatisticsData{} == StatisticsData{} ? 0 : 1;
}
