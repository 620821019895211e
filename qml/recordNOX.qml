import QtQuick
import QtQuick.Controls.Basic
import ThemeModule 1.0
import Module_viewModelsUtility 1.0

// Whether recording to CSV is offered at all, which signals a recording holds (both in the
// settings store), and the recording itself: where it goes, what the next file is called, its
// notes, start and stop, and the running recording's name, time and size.
Rectangle {
    id: page
    objectName: "recordNOX.qml"
    color: Theme.backgroundColor

    property RecordingVM viewModel: appVMProvider.newRecordingVM()
    readonly property var settings: viewModel.settingsManager()
    readonly property int indicatorSize: 23
    readonly property real fontFactor: Theme.fontSizeMultiplier
    readonly property bool anySignalSelected: settings.save_ain1_enable || settings.save_ain2_enable
                                              || settings.save_ain3_enable || settings.save_ain4_enable
                                              || settings.save_temperature_enable
    // Why "Start recording" cannot be used now; empty when it can.
    readonly property string startBlockedReason: {
        if (viewModel.isRecordingInProgress)
            return ""
        if (!settings.record_enable)
            return qsTr("Recording is switched off. Tick \"Enable recording\" to record.")
        if (!viewModel.isDeviceConnected)
            return qsTr("Connect to a device to record.")
        if (!anySignalSelected)
            return qsTr("No signal is selected for recording. Tick at least one in \"Save Signal Selection\".")
        return ""
    }

    // Refreshed each second: the next name follows the clock, the running file its size.
    Timer {
        interval: 1000
        repeat: true
        running: page.visible
        triggeredOnStart: true
        onTriggered: {
            nextFileText.text = page.viewModel.nextFileName()
            recordingProgress.text = page.viewModel.recordingProgressText()
        }
    }
    Connections {
        target: page.viewModel
        function onIsRecordingInProgressChanged() {
            nextFileText.text = page.viewModel.nextFileName()
            recordingProgress.text = page.viewModel.recordingProgressText()
        }
    }

    // The page scrolls once the alarm section below the recording runs past its foot (large
    // fonts, small windows).
    Flickable {
        id: pageScroll
        objectName: "recordingPageScroll"
        anchors.fill: parent
        clip: contentHeight > height
        contentWidth: width
        contentHeight: Math.max(height, alarmsSection.y + alarmsSection.height + 20)
        interactive: contentHeight > height
        flickableDirection: Flickable.VerticalFlick
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {
            policy: pageScroll.contentHeight > pageScroll.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }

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

        // ---- the recording ------------------------------------------------------------------------
        Rectangle {
            id: recordingPanel
            objectName: "recordingPanel"
            x: selectionGroup.x + selectionGroup.width + 30
            y: enableRecordingBox.y
            width: Math.max(300, Math.min(Math.round(620 * page.fontFactor), page.width - x - 20))
            height: panelColumn.implicitHeight + 24
            radius: 4
            color: "transparent"
            border.width: 1
            border.color: Theme.inputBorder

            component Caption: Text {
                color: Theme.textColorHint
                font.pixelSize: Math.round(12 * page.fontFactor)
            }
            component Value: Text {
                width: parent.width
                color: Theme.textColor
                font.pixelSize: Math.round(13 * page.fontFactor)
                wrapMode: Text.WrapAtWordBoundaryOrAnywhere
            }

            Column {
                id: panelColumn
                x: 12
                y: 12
                width: parent.width - 24
                spacing: 6

                Text {
                    text: qsTr("Recording")
                    color: Theme.textColor
                    font.bold: true
                    font.pixelSize: Math.round(14 * page.fontFactor)
                }
                Caption { text: qsTr("Folder:") }
                Value {
                    objectName: "recordingFolderText"
                    text: page.viewModel.recordingFolder()
                }
                // Shown while a recording runs too, so that the buttons below never move under the
                // pointer.
                Caption { text: qsTr("Next file:") }
                Value {
                    id: nextFileText
                    objectName: "nextFileText"
                }
                Caption {
                    width: parent.width
                    wrapMode: Text.WordWrap
                    text: qsTr("Files are named by the date and time the recording starts.")
                }

                Item {
                    width: parent.width
                    height: Math.max(notesCaption.implicitHeight, clearNotesButton.height)
                    Caption {
                        id: notesCaption
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Record Notes:")
                    }
                    ButtonNOX {
                        id: clearNotesButton
                        objectName: "clearNotesButton"
                        anchors.right: parent.right
                        width: wholeWordsWidth
                        height: Math.round(26 * page.fontFactor)
                        leftPadding: 8
                        rightPadding: 8
                        text: qsTr("Clear")
                        toolTipVisible: true
                        toolTipText: qsTr("Clear the notes of the next recording")
                        enabled: page.viewModel.recordingNotes !== ""
                        onClicked: page.viewModel.recordingNotes = ""
                    }
                }
                RecordingNotesArea {
                    width: parent.width
                    height: Math.round(64 * page.fontFactor)
                    viewModel: page.viewModel
                    fontFactor: page.fontFactor
                }

                Row {
                    spacing: 12
                    ButtonNOX {
                        id: startButton
                        objectName: "startRecordingButton"
                        width: Math.max(Math.round(170 * page.fontFactor), wholeWordsWidth)
                        height: Math.round(40 * page.fontFactor)
                        text: qsTr("Start recording")
                        imgSource: "qrc:/My_resource/Files/save.png"
                        enabled: page.startBlockedReason === "" && !page.viewModel.isRecordingInProgress
                        onClicked: page.viewModel.startRecording()
                    }
                    ButtonNOX {
                        objectName: "stopRecordingButton"
                        width: Math.max(Math.round(170 * page.fontFactor), wholeWordsWidth)
                        height: Math.round(40 * page.fontFactor)
                        text: qsTr("Stop recording")
                        imgSource: "qrc:/My_resource/Files/Stop.png"
                        enabled: page.viewModel.isRecordingInProgress
                        onClicked: page.viewModel.stopRecording()
                    }
                }
                Text {
                    objectName: "startBlockedReason"
                    width: parent.width
                    visible: text !== ""
                    text: page.startBlockedReason
                    color: Theme.warningText
                    wrapMode: Text.WordWrap
                    font.pixelSize: Math.round(12 * page.fontFactor)
                }
                Text {
                    id: recordingProgress
                    objectName: "recordingProgressText"
                    width: parent.width
                    visible: text !== ""
                    color: Theme.textColor
                    wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                    font.pixelSize: Math.round(13 * page.fontFactor)
                }
                Text {
                    objectName: "recordingSavedText"
                    width: parent.width
                    visible: text !== "" && !page.viewModel.isRecordingInProgress
                    text: page.viewModel.recordingSavedText
                    color: Theme.textColor
                    wrapMode: Text.WrapAtWordBoundaryOrAnywhere
                    font.pixelSize: Math.round(13 * page.fontFactor)
                }
            }
        }

        // ---- alarm rules, and continuous recording or recording on trigger -------------------------
        AlarmsSection {
            id: alarmsSection
            objectName: "alarmsSection"
            viewModel: page.viewModel
            x: recordingPanel.x
            y: recordingPanel.y + recordingPanel.height + 20
            width: recordingPanel.width
        }
    }
}
