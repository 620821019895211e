import QtQuick
import QtQuick.Controls.Basic
import ThemeModule 1.0
import Module_viewModelsUtility 1.0
import "qrc:/"

// Entry page of the MQTT plug-in: the broker, the login and the topic prefix, the switch, and
// a status line that says whether the broker has the samples and how many wait on disk. Also
// hands the channel names, units, rate, precision, firmware and version to the published meta message.
Rectangle {
    id: page
    objectName: "mqttPublishPage"
    color: Theme.backgroundColor

    readonly property string title: qsTr("MQTT Publishing")
    property BroadcastingVM viewModel: appVMProvider.newBroadcastingVM()
    readonly property var settings: viewModel.settingsManager()
    // The plug-in's object, shown to QML under the plug-in's name.
    readonly property QtObject mqtt: mqttPublish
    readonly property int labelWidth: 200
    readonly property int textSize: Math.round(14 * Theme.fontSizeMultiplier)
    readonly property var rates: [1000, 500, 200, 100, 50, 20, 4]

    Binding {
        target: page.mqtt
        property: "channelNames"
        value: [page.settings.an_in1_name, page.settings.an_in2_name, page.settings.an_in3_name,
                page.settings.an_in4_name]
    }
    Binding {
        target: page.mqtt
        property: "channelUnits"
        value: [page.settings.an_in1_unit, page.settings.an_in2_unit, page.settings.an_in3_unit,
                page.settings.an_in4_unit]
    }
    Binding { target: page.mqtt; property: "rateHz"; value: page.rates[page.settings.freq_sel] || 0 }
    Binding { target: page.mqtt; property: "decimals"; value: page.settings.significant_digit }
    Binding { target: page.mqtt; property: "firmware"; value: page.viewModel.firmwareVersion }
    Binding { target: page.mqtt; property: "programVersion"; value: page.viewModel.programVersion }

    component Label: Text {
        color: Theme.textColor
        font.pixelSize: page.textSize
    }
    component SettingRow: Row {
        property alias label: rowLabel.text
        spacing: 0
        Label {
            id: rowLabel
            width: page.labelWidth
            height: 32
            verticalAlignment: Text.AlignVCenter
        }
    }

    Column {
        x: 24
        y: 24
        width: Math.min(page.width - 48, 680)
        spacing: 12

        Label {
            text: page.title
            font.pixelSize: Math.round(22 * Theme.fontSizeMultiplier)
            font.bold: true
        }

        Label {
            width: parent.width
            wrapMode: Text.WordWrap
            color: Theme.textColorHint
            text: qsTr("Publishes every sample to an MQTT broker under the topic prefix: <prefix>/samples, <prefix>/meta and <prefix>/status. While the broker cannot be reached the samples wait on disk and are sent in order when it is back.")
        }

        CustomCheckBox {
            objectName: "mqttRunningBox"
            indicatorWidth: 23
            text: qsTr("Publish live samples")
            font.pixelSize: page.textSize
            checked: page.mqtt.running
            onToggled: {
                page.mqtt.setRunning(checked)
                checked = Qt.binding(function() { return page.mqtt.running })
            }
        }

        SettingRow {
            label: qsTr("Broker host")
            TextFieldNOX {
                objectName: "mqttHostField"
                width: 260
                enabled: !page.mqtt.running
                text: page.mqtt.host
                onEditingFinished: page.mqtt.host = text
            }
        }
        SettingRow {
            label: qsTr("Port")
            TextFieldNOX {
                objectName: "mqttPortField"
                width: 120
                enabled: !page.mqtt.running
                text: page.mqtt.port
                validator: IntValidator { bottom: 1; top: 65535 }
                onEditingFinished: page.mqtt.port = parseInt(text)
            }
        }
        CustomCheckBox {
            objectName: "mqttTlsBox"
            indicatorWidth: 23
            enabled: !page.mqtt.running
            text: qsTr("TLS (the broker's certificate is checked)")
            font.pixelSize: page.textSize
            checked: page.mqtt.useTls
            onToggled: page.mqtt.useTls = checked
        }
        SettingRow {
            label: qsTr("CA file")
            visible: page.mqtt.useTls
            TextFieldNOX {
                objectName: "mqttCaField"
                width: 420
                enabled: !page.mqtt.running
                placeholderText: qsTr("empty: the system's certificate authorities")
                text: page.mqtt.caFile
                onEditingFinished: page.mqtt.caFile = text
            }
        }
        SettingRow {
            label: qsTr("User name")
            TextFieldNOX {
                objectName: "mqttUserField"
                width: 260
                enabled: !page.mqtt.running
                placeholderText: qsTr("empty: no login")
                text: page.mqtt.userName
                onEditingFinished: page.mqtt.userName = text
            }
        }
        SettingRow {
            label: qsTr("Password")
            TextFieldNOX {
                objectName: "mqttPasswordField"
                width: 260
                enabled: !page.mqtt.running
                echoMode: TextInput.Password
                placeholderText: page.mqtt.hasPassword ? qsTr("stored (type to replace)") : qsTr("none stored")
                onEditingFinished: {
                    if (text !== "") {
                        page.mqtt.setPassword(text)
                        text = ""
                    }
                }
            }
        }
        SettingRow {
            label: qsTr("Device name")
            TextFieldNOX {
                objectName: "mqttDeviceField"
                width: 260
                enabled: !page.mqtt.running
                text: page.mqtt.deviceName
                onEditingFinished: page.mqtt.deviceName = text
            }
        }
        SettingRow {
            label: qsTr("Topic prefix")
            TextFieldNOX {
                objectName: "mqttPrefixField"
                width: 260
                enabled: !page.mqtt.running
                placeholderText: "korvex4/" + page.mqtt.deviceName
                text: page.mqtt.topicPrefix
                onEditingFinished: page.mqtt.topicPrefix = text
            }
        }

        Grid {
            columns: 2
            rowSpacing: 10
            Label { width: page.labelWidth; text: qsTr("Topics") }
            Label {
                objectName: "mqttTopicsText"
                text: page.mqtt.effectivePrefix + "/samples, /meta, /status"
                color: page.mqtt.running ? Theme.linkText : Theme.textColorDisabled
            }
            Label { width: page.labelWidth; text: qsTr("Status") }
            Label {
                objectName: "mqttStatusText"
                // Within the page: a reason may name a long folder, broken anywhere if it must.
                width: Math.max(200, parent.parent.width - page.labelWidth)
                wrapMode: Text.Wrap
                text: page.mqtt.statusText
                color: page.mqtt.running && !page.mqtt.connected ? Theme.warningText : Theme.textColor
            }
        }
    }
}
