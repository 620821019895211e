#pragma once

#include <array>

class ConfigurationBlock;
class SettingsManager;

// Which setting travels in which slot of the configuration block, both ways.
class ConfigurationMapping
{
public:
    // Valid codes of the coded settings; anything outside is sent clamped, so that a file
    // edited by hand cannot leave a block on the device that every later read-back rejects.
    static constexpr int kInputTypeMax = 4;
    static constexpr int kSubtypeMax = 3;
    static constexpr int kRangeMax = 8;
    static constexpr int kBridgeTypeMax = 1;
    static constexpr int kStrainTypeMax = 10;
    static constexpr int kFilterMax = 3;
    static constexpr int kRateCodeMax = 6;
    static constexpr int kSensorVoltageMax = 1;
    // Displayed decimals: what the settings page accepts.
    static constexpr int kDecimalsMin = 1;
    static constexpr int kDecimalsMax = 7;

    // A bridge channel's scaling points are held by the device in V/V and shown in mV/V.
    static constexpr int kBridgeInputType = 2;
    static constexpr float kBridgeFactor = 1000.0f;
    // A bridge value above this (in V/V) cannot be one; it is shown unconverted.
    static constexpr float kBridgeVoltPerVoltLimit = 0.1f;

    // Fills the slots the program owns from the store and the tare offsets; the device's own
    // slots keep what was last received.
    static void fillFromSettings(ConfigurationBlock& block, const SettingsManager& store,
                                 const std::array<float, 4>& tareOffsets);

    // Tare offsets of a received block: an offset counts only where its tare is on.
    static std::array<float, 4> tareOffsets(const ConfigurationBlock& block);

    // Writes a received block into the store, the ranges last (their labels depend on the
    // rest).
    static void applyToSettings(const ConfigurationBlock& block, SettingsManager& store);
};
