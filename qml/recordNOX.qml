import QtQuick
import QtQuick.Controls.Basic
import ThemeModule 1.0
import Module_viewModelsUtility 1.0

// Whether recording to CSV is offered at all and which signals a recording holds. Everything
// here lives in the settings store; recordings are started on the measurements page.
Rectangle {
    id: page
    objectName: "recordNOX.qml"
    color: Theme.backgroundColor

    property RecordingVM viewModel: appVMProvider.newRecordingVM()
    readonly property var settings: viewModel.settingsManager()
    readonly property int indicatorSize: 23

    CustomCheckBox {
        id: enableRecordingBox
        objectName: "enableRecordingBox"
        x: 20
        y: 20
        indicatorWidth: page.indicatorSize
        text: qsTr("Enable recording")
        checked: page.settings.record_enable
        onToggled: page.settings.record_enable = checked
    }

    Rectangle {
        id: selectionGroup
        objectName: "signalSelectionGroup"
        anchors.left: enableRecordingBox.left
        anchors.top: enableRecordingBox.bottom
        anchors.topMargin: 50
        // At large fonts the frame grows with what it holds.
        width: Math.max(280, channelRow.width + 16)
        height: Math.max(110, temperatureNote.y + temperatureNote.height + 10)
        radius: 4
        color: "transparent"
        border.width: 1
        border.color: Theme.inputBorder
        visible: enableRecordingBox.checked

        Text {
            x: 10
            y: -height / 2
            text: qsTr("Save Signal Selection")
            color: Theme.textColor
            font.bold: true
            leftPadding: 4
            rightPadding: 4
            Rectangle {
                anchors.fill: parent
                z: -1
                color: page.color
            }
        }

        Row {
            id: channelRow
            x: 8
            y: 18
            spacing: 4

            Repeater {
                model: 4
                CustomCheckBox {
                    id: channelBox
                    required property int index
                    readonly property int channel: index + 1
                    readonly property string saveKey: "save_ain" + channel + "_enable"
                    objectName: "saveChannelBox" + channel
                    indicatorWidth: page.indicatorSize
                    // Four boxes side by side within the frame's fixed width.
                    leftPadding: 2
                    rightPadding: 2
                    spacing: 4
                    text: qsTr("Ch%1").arg(channel)
                    // The box only mirrors the setting; a click flips the setting itself.
                    checkable: false
                    enabled: page.settings["ain_enable_" + channel]
                    checked: page.settings[saveKey] && enabled
                    onClicked: page.settings[saveKey] = !page.settings[saveKey]
                    // A channel that is switched off is never recorded.
                    onEnabledChanged: {
                        if (!enabled)
                            page.settings[saveKey] = false
                    }
                }
            }
        }

        CustomCheckBox {
            id: temperatureBox
            objectName: "saveTemperatureBox"
            x: 8
            leftPadding: 2
            anchors.top: channelRow.bottom
            anchors.topMargin: 8
            indicatorWidth: page.indicatorSize
            text: qsTr("Internal Temperature")
            checked: page.settings.save_temperature_enable
            onCheckedChanged: page.settings.save_temperature_enable = checked
        }
        Text {
            id: temperatureNote
            objectName: "temperatureNote"
            x: 8
            anchors.top: temperatureBox.bottom
            anchors.topMargin: 4
            width: parent.width - 16
            text: qsTr("Recordings have no temperature column: the internal temperature is not written to the file.")
            color: Theme.textColorHint
            wrapMode: Text.WordWrap
            font.pixelSize: Math.round(11 * Theme.fontSizeMultiplier)
        }
    }

    AlarmsSection {
        objectName: "alarmsSection"
        viewModel: page.viewModel
        x: Math.max(selectionGroup.x + selectionGroup.width, enableRecordingBox.x + enableRecordingBox.width) + 40
        y: 20
    }
}
