import QtQuick
import QtQuick.Controls.Basic
import ThemeModule 1.0
import Module_viewModelsUtility 1.0
import "qrc:/"

// Entry page of the InfluxDB plug-in: the server's write endpoint, the token, the device
// name, the switch, and a status line that says whether the server takes the points and how
// many wait on disk. Hands the channel names and the recording's channel choice to the
// plug-in, which writes them as the points' fields.
Rectangle {
    id: page
    objectName: "influxWritePage"
    color: Theme.backgroundColor

    readonly property string title: qsTr("InfluxDB Writing")
    property BroadcastingVM viewModel: appVMProvider.newBroadcastingVM()
    readonly property var settings: viewModel.settingsManager()
    // The plug-in's object, shown to QML under the plug-in's name.
    readonly property QtObject influx: influxWrite
    readonly property int labelWidth: 200
    readonly property int textSize: Math.round(14 * Theme.fontSizeMultiplier)
    // Values beside their labels stay inside the page, however narrow the window.
    readonly property int valueWidth: Math.max(160, Math.min(460, content.width - labelWidth))

    Binding {
        target: page.influx
        property: "channelNames"
        value: [page.settings.an_in1_name, page.settings.an_in2_name, page.settings.an_in3_name,
                page.settings.an_in4_name]
    }
    Binding {
        target: page.influx
        property: "channelsInUse"
        value: [page.settings.ain_enable_1, page.settings.ain_enable_2, page.settings.ain_enable_3,
                page.settings.ain_enable_4]
    }
    Binding {
        target: page.influx
        property: "channelsSaved"
        value: [page.settings.save_ain1_enable, page.settings.save_ain2_enable, page.settings.save_ain3_enable,
                page.settings.save_ain4_enable]
    }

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
        id: content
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
            text: qsTr("Writes every sample to an InfluxDB server as a point of the measurement korvex4, tagged with the device name, one field per recorded channel. While the server cannot take them the points wait on disk and are written in order when it is back.")
        }

        CustomCheckBox {
            objectName: "influxRunningBox"
            indicatorWidth: 23
            text: qsTr("Write live samples")
            font.pixelSize: page.textSize
            checked: page.influx.running
            onToggled: {
                page.influx.setRunning(checked)
                checked = Qt.binding(function() { return page.influx.running })
            }
        }

        SettingRow {
            label: qsTr("Write URL")
            TextFieldNOX {
                objectName: "influxUrlField"
                width: page.valueWidth
                enabled: !page.influx.running
                placeholderText: "http://host:8086/write?db=NAME"
                text: page.influx.url
                onEditingFinished: page.influx.url = text
            }
        }
        SettingRow {
            label: qsTr("Token")
            TextFieldNOX {
                objectName: "influxTokenField"
                width: 260
                enabled: !page.influx.running
                echoMode: TextInput.Password
                placeholderText: page.influx.hasToken ? qsTr("stored (type to replace)") : qsTr("none stored")
                onEditingFinished: {
                    if (text !== "") {
                        page.influx.setToken(text)
                        text = ""
                    }
                }
            }
        }
        SettingRow {
            label: qsTr("CA file")
            visible: page.influx.url.toLowerCase().startsWith("https:")
            TextFieldNOX {
                objectName: "influxCaField"
                width: page.valueWidth
                enabled: !page.influx.running
                placeholderText: qsTr("empty: the system's certificate authorities")
                text: page.influx.caFile
                onEditingFinished: page.influx.caFile = text
            }
        }
        SettingRow {
            label: qsTr("Device name")
            TextFieldNOX {
                objectName: "influxDeviceField"
                width: 260
                enabled: !page.influx.running
                text: page.influx.deviceName
                onEditingFinished: page.influx.deviceName = text
            }
        }

        Grid {
            columns: 2
            rowSpacing: 10
            Label { width: page.labelWidth; text: qsTr("Fields") }
            Label {
                objectName: "influxFieldsText"
                width: page.valueWidth
                wrapMode: Text.WordWrap
                text: page.influx.fieldNames.length > 0 ? page.influx.fieldNames.join(", ")
                                                         : qsTr("none: no channel is in use")
                color: page.influx.running ? Theme.linkText : Theme.textColorDisabled
            }
            Label { width: page.labelWidth; text: qsTr("Status") }
            Label {
                objectName: "influxStatusText"
                width: page.valueWidth
                wrapMode: Text.WordWrap
                text: page.influx.statusText
                color: page.influx.running && !page.influx.connected ? Theme.warningText : Theme.textColor
            }
        }
    }
}
