#pragma once

#include <QtGlobal>

// Every byte value and size the simulated device speaks, in one place.
namespace SimProtocol {

// Command frames (host to device).
constexpr int CommandSize = 6;
constexpr quint8 OpMode = 0x00;            // value 0: settings mode, non-zero: measurement mode
constexpr quint8 OpStream = 0x01;          // value 0: STOP, non-zero: START
constexpr quint8 OpRangeSelect = 0x02;
constexpr quint8 OpRateSelect = 0x04;
constexpr quint8 OpInputType = 0x05;
constexpr quint8 OpFilterSelect = 0x06;
constexpr quint8 OpSensorVoltage = 0x09;
constexpr quint8 OpExcitation10V = 0x0B;
constexpr quint8 OpSensorType = 0x0C;
constexpr quint8 OpTare = 0x12;
constexpr quint8 OpStrainType = 0x13;
constexpr quint8 OpGaugeFactor = 0x14;
constexpr quint8 OpTraverse = 0x15;
constexpr quint8 OpBridgeType = 0x16;
constexpr quint8 OpResistor = 0x1B;
constexpr quint8 OpCalibCmd = 0x2A;
constexpr quint8 OpBack = 0x2E;
constexpr quint8 OpFirmwareUpdate = 0x2F;
constexpr quint8 OpLedCtrl = 0x30;
constexpr quint8 OpDownloadConfig = 0x31;
constexpr quint8 OpWake = 0x34;
constexpr quint8 OpCalibDownload = 0x40;
constexpr quint8 OpCalibUpload = 0x41;
constexpr quint8 OpCalibSave = 0x42;
constexpr quint8 OpStatusDump = 0x43;

constexpr quint8 FirmwareUpdateKey = 0x55;  // byte 5 of FIRMWARE_UPDATE
constexpr quint8 CalibKey = 0xA5;           // byte 5 of CALIB_UPLOAD and CALIB_SAVE
constexpr quint8 StatusDumpKey = 0x55;      // byte 5 of STATUS_DUMP

constexpr quint8 ConfigSend = 0;     // DOWNLOAD_CONFIG values
constexpr quint8 ConfigReceive = 1;
constexpr quint8 ConfigStore = 2;

constexpr quint8 CalibKindOffset = 0;
constexpr quint8 CalibKindGain = 1;
constexpr quint8 CalibKindCurrentSource = 2;

// Rate codes 0..6 and their packets per second.
constexpr int RateCount = 7;
constexpr int RatesHz[RateCount] = {1000, 500, 200, 100, 50, 20, 4};

// Measurement packet (device to host).
constexpr int PacketSize = 40;
constexpr int PacketAuxFixedOffset = 16;   // big-endian signed 8.8
constexpr int PacketAuxFloatOffset = 18;
constexpr int PacketStatusOffset = 22;
constexpr int PacketStampOffset = 23;      // big-endian, unaligned
constexpr int PacketSequenceOffset = 27;   // little-endian
constexpr int PacketCrcOffset = 29;        // little-endian, over bytes 0..28
constexpr int PacketCrcCoverage = 29;
constexpr int PacketFooterOffset = 38;
constexpr quint8 PacketFooter1 = 0xAA;
constexpr quint8 PacketFooter2 = 0x55;
constexpr float ValueLimit = 1.0e30f;
constexpr int FirstCrcFirmware = 403;      // images from here on fill sequence and CRC
constexpr int FirstStatusFirmware = 403;   // ... and answer STATUS_DUMP
constexpr int FirstCalibUploadFirmware = 402;

// Configuration block.
constexpr int ConfigBlockSize = 1200;
constexpr int IntSlotCount = 150;
constexpr int FloatSlotFirst = 150;
constexpr int FloatSlotCount = 65;
constexpr int TextFieldOffset = 860;
constexpr int TextFieldSize = 20;
constexpr int TextFieldCount = 17;

constexpr int SlotInputType = 0;       // + channel index 0..3
constexpr int SlotSensorType = 4;
constexpr int SlotRange = 8;
constexpr int SlotBridgeType = 12;
constexpr int SlotStrainType = 16;
constexpr int SlotTareStatus = 20;
constexpr int SlotFilter = 28;
constexpr int SlotRateCode = 33;
constexpr int SlotEnableMask = 60;
constexpr int SlotSensorVoltage = 61;
constexpr int SlotExcitation10V = 62;
constexpr int SlotSignificantDigit = 76;
constexpr int SlotDeviceId = 78;
constexpr int SlotHardwareRevision = 80;
constexpr int SlotSerialNumber = 81;
constexpr int SlotFirmwareId = 82;
constexpr int SlotDeviceDataFirst = 83;
constexpr int SlotReferenceVoltage = 151;   // float slots from here on
constexpr int SlotBoardTemperature = 153;
constexpr int SlotXMin = 154;
constexpr int SlotXMax = 158;
constexpr int SlotYMin = 162;
constexpr int SlotYMax = 166;
constexpr int SlotTareOffset = 170;
constexpr int SlotGauge = 174;
constexpr int SlotTraverse = 178;
constexpr int SlotResistor = 182;
constexpr int NameField = 0;   // text fields 0..3 names, 4..7 units
constexpr int UnitField = 4;

// Input types, bridge modes and RTD subtypes.
constexpr int TypeVoltage = 0;
constexpr int TypeCurrent = 1;
constexpr int TypeBridge = 2;
constexpr int TypeThermocouple = 3;
constexpr int TypeRtd = 4;
constexpr int RtdSubtypeResistor = 2;
constexpr int BridgeStrainGauge = 1;

// Calibration table.
constexpr int CalibFloatCount = 529;
constexpr int CalibTableBytes = CalibFloatCount * 4;        // 2116
constexpr int CalibBlockSize = CalibTableBytes + 2;         // 2118, table and checksum
constexpr int CalibFrameSize = CalibTableBytes + 4;         // 2120, header, table, footer
constexpr quint8 CalibHeader = 0xAA;
constexpr quint8 CalibFooter = 0x55;
constexpr int CalibOffsetFirst = 0;
constexpr int CalibGainFirst = 252;
constexpr int CalibCurrentFirst = 504;
constexpr int CalibDacFirst = 512;
constexpr int CalibStateIndex = 528;

// Status frame.
constexpr int StatusFrameSize = 34;
constexpr quint8 StatusHeader[3] = {0xAA, 0xAA, 0x43};
constexpr quint8 StatusFooter = 0x55;
constexpr quint32 ResetPowerOn = 1;
constexpr quint32 ResetWatchdog = 8;
constexpr quint32 ResetSoftware = 16;
constexpr quint8 CalibOpTaken = 1;
constexpr quint8 CalibOpRejected = 2;
constexpr quint8 CalibOpStarted = 3;
constexpr quint8 CalibOpSaved = 4;

// Boot loader.
constexpr quint8 BlAck = 0xCC;
constexpr quint8 BlNak = 0x33;
constexpr quint8 BlDownload = 0x21;
constexpr quint8 BlRun = 0x22;
constexpr quint8 BlGetStatus = 0x23;
constexpr quint8 BlSendData = 0x24;
constexpr quint8 BlReset = 0x25;
constexpr quint8 BlStatusSuccess = 0x40;
constexpr quint8 BlStatusUnknownCommand = 0x41;
constexpr quint8 BlStatusInvalidCommand = 0x42;
constexpr quint8 BlStatusFlashFail = 0x44;
constexpr int BlMinPacketSize = 3;   // size byte counts itself, the checksum and at least a command

} // namespace SimProtocol
