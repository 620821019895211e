import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import QtQuick.Layouts
import ThemeModule 1.0
import Module_viewModelsUtility 1.0

// Service page behind a password: on-device calibration runs, the calibration table backup,
// restore and commit, and the device status query. The view model refuses every device
// request until the password was accepted; the covers only show that state.
Rectangle {
    id: page
    objectName: "calibration.qml"
    color: Theme.backgroundColor

    property CalibrationVM viewModel: appVMProvider.newCalibrationVM()

    function confirm(aTitle, aText, aAction) {
        confirmDialog.title = aTitle
        confirmDialog.text = aText
        confirmDialog.action = aAction
        confirmDialog.open()
    }

    function showResult(aTitle, aMessage) {
        resultDialog.title = aTitle
        resultDialog.text = aMessage
        resultDialog.open()
    }

    Connections {
        target: page.viewModel
        function onCalibrationUploadFinished(success, message) {
            page.showResult(qsTr("UPLOAD CALIBRATION"), message)
        }
        function onCalibrationSaveFinished(success, message) {
            page.showResult(qsTr("SAVE TO DEVICE FLASH"), message)
        }
        function onCalibrationDownloadFinished(success, title, message) {
            page.showResult(title, message)
        }
        function onDeviceStatusRowsReady(rows) {
            statusGroup.rows = rows
            statusButton.busy = false
        }
        function onDeviceStatusFailed(reason) {
            statusGroup.rows = []
            statusButton.busy = false
            page.showResult("Durum Sorgula", reason)
        }
    }

    // A titled frame: the title at the top left, the frame from 18 pixels below the top.
    component ServiceGroup: Item {
        id: group
        property string title: ""
        property int contentSpacing: 16
        default property alias content: inner.data
        implicitHeight: inner.implicitHeight + 18 + 2 * 16

        Label {
            x: 10
            text: group.title
            color: Theme.textColor
            font.pixelSize: Math.round(13 * Theme.fontSizeMultiplier)
            font.bold: true
        }
        Rectangle {
            id: frame
            anchors.fill: parent
            anchors.topMargin: 18
            color: "transparent"
            border.color: Theme.inputBorder
            radius: 4
        }
        Column {
            id: inner
            anchors.centerIn: frame
            spacing: group.contentSpacing
        }
    }

    component FieldLabel: Label {
        color: Theme.textColor
        width: Math.max(70, implicitWidth)
        font.pixelSize: Math.round(14 * Theme.fontSizeMultiplier)
        anchors.verticalCenter: parent.verticalCenter
    }

    Flickable {
        id: scroller
        objectName: "calibrationScroller"
        width: page.width * 0.95
        height: page.height * 0.9
        anchors.centerIn: parent
        contentWidth: width
        contentHeight: Math.max(height, content.implicitHeight)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        // The status table lies below the fold of a small window: a new table is brought into view.
        onContentHeightChanged: {
            const bottom = Math.max(0, contentHeight - height)
            contentY = statusGroup.rows.length > 0 ? bottom : Math.min(contentY, bottom)
        }
        ScrollBar.vertical: ScrollBar {
            objectName: "calibrationScrollBar"
            policy: content.implicitHeight > scroller.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
        }

        Column {
            id: content
            objectName: "calibrationContent"
            width: scroller.width
            spacing: 20
            enabled: passwordCover.isGoodToGo

            RowLayout {
                width: parent.width
                height: scroller.height * 0.52
                spacing: 24

                Item { Layout.fillWidth: true }

                ServiceGroup {
                    objectName: "adcGroup"
                    title: qsTr("ADC Calibration")
                    Layout.preferredWidth: content.width * 0.4
                    Layout.fillHeight: true

                    ButtonNOX {
                        id: offsetButton
                        objectName: "adcOffsetButton"
                        width: 260
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: qsTr("ADC offset calibration")
                        onClicked: page.confirm(text, qsTr("Apply 0V to all analog input ports"), function() {
                            page.viewModel.requestADCOffsetCalibration(adcChannelBox.currentIndex,
                                                                       rangeBox.currentIndex)
                        })
                    }
                    ButtonNOX {
                        objectName: "adcGainButton"
                        width: 260
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: qsTr("ADC gain calibration")
                        onClicked: page.confirm(text, qsTr("Apply your maximum voltage to all analog input ports"),
                                                function() {
                            page.viewModel.requestADCGainCalibration(adcChannelBox.currentIndex,
                                                                     rangeBox.currentIndex)
                        })
                    }
                    Row {
                        spacing: 10
                        anchors.horizontalCenter: parent.horizontalCenter
                        FieldLabel { text: qsTr("Channel:") }
                        ComboBoxNOX {
                            id: adcChannelBox
                            objectName: "adcChannelBox"
                            model: page.viewModel.channelLabels
                        }
                    }
                    Row {
                        spacing: 10
                        anchors.horizontalCenter: parent.horizontalCenter
                        FieldLabel { text: qsTr("Range:") }
                        ComboBoxNOX {
                            id: rangeBox
                            objectName: "voltageRangeBox"
                            model: page.viewModel.voltageRangeLabels
                        }
                    }
                }

                ServiceGroup {
                    objectName: "currentSourceGroup"
                    title: qsTr("Current Source Calibration")
                    Layout.preferredWidth: content.width * 0.4
                    Layout.fillHeight: true

                    ButtonNOX {
                        objectName: "currentSourceButton"
                        width: 260
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: qsTr("Current source calibration")
                        onClicked: page.confirm(text, qsTr("Connect 100 ohm resistor to all analog input ports"),
                                                function() {
                            page.viewModel.requestCurrentSourceCalibration(currentChannelBox.currentIndex)
                        })
                    }
                    Row {
                        spacing: 10
                        anchors.horizontalCenter: parent.horizontalCenter
                        FieldLabel { text: qsTr("Channel:") }
                        ComboBoxNOX {
                            id: currentChannelBox
                            objectName: "currentSourceChannelBox"
                            model: page.viewModel.channelLabels
                        }
                    }
                }

                Item { Layout.fillWidth: true }
            }

            ServiceGroup {
                id: backupGroup
                objectName: "backupGroup"
                title: qsTr("Calibration Backup / Restore")
                width: content.width * 0.83
                anchors.horizontalCenter: parent.horizontalCenter
                contentSpacing: 14

                // An upload verified on this connection may be committed; the controller holds
                // that token and takes it back whenever the device's table may have changed.
                readonly property bool uploadPending: page.viewModel.isCommitAvailable

                Row {
                    spacing: 16
                    anchors.horizontalCenter: parent.horizontalCenter
                    ButtonNOX {
                        objectName: "downloadCalibrationButton"
                        width: 220
                        text: qsTr("DOWNLOAD CALIBRATION")
                        onClicked: page.viewModel.requestCalibrationDownload()
                    }
                    ButtonNOX {
                        objectName: "uploadCalibrationButton"
                        width: 220
                        text: qsTr("UPLOAD CALIBRATION")
                        onClicked: calibrationFileDialog.open()
                    }
                    ButtonNOX {
                        objectName: "saveToFlashButton"
                        width: 220
                        text: qsTr("SAVE TO DEVICE FLASH")
                        enabled: backupGroup.uploadPending
                        onClicked: page.confirm(text, qsTr("The device's PERMANENT calibration will be overwritten.\n"
                                                           + "It is recommended to download a backup first. Continue?"),
                                                function() { page.viewModel.requestCalibrationSaveToFlash() })
                    }
                }
                Text {
                    objectName: "backupHint"
                    width: backupGroup.width * 0.9
                    anchors.horizontalCenter: parent.horizontalCenter
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    color: Theme.textColorHint
                    font.pixelSize: 12
                    text: qsTr("Download saves the device calibration as an editable text file "
                               + "(Documents/Telmora_Measurement_Technologies/Calibration). Upload loads a file to "
                               + "the device temporarily (RAM); use SAVE TO DEVICE FLASH to make it permanent. "
                               + "Requires firmware 4.02 or newer.")
                }
            }

            ServiceGroup {
                id: statusGroup
                objectName: "statusGroup"
                title: qsTr("DEVICE STATUS (SERVICE)")
                width: content.width * 0.83
                anchors.horizontalCenter: parent.horizontalCenter

                property var rows: []

                ButtonNOX {
                    id: statusButton
                    objectName: "statusQueryButton"
                    property bool busy: false
                    width: 220
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: busy ? "Sorgulanıyor..." : "Durum Sorgula"
                    enabled: page.viewModel.isDeviceConnected && !busy
                    onClicked: {
                        busy = true
                        statusGroup.rows = []
                        page.viewModel.queryDeviceStatus()
                    }
                }
                Rectangle {
                    objectName: "statusPanel"
                    width: 560
                    height: statusColumn.implicitHeight + 16
                    anchors.horizontalCenter: parent.horizontalCenter
                    visible: statusGroup.rows.length > 0
                    color: Theme.servicePanel
                    border.color: Theme.servicePanelBorder
                    radius: 4

                    Column {
                        id: statusColumn
                        x: 10
                        y: 8
                        spacing: 3
                        Repeater {
                            model: statusGroup.rows
                            Row {
                                required property var modelData
                                required property int index
                                Text {
                                    width: 210
                                    text: modelData.name
                                    color: Theme.textColor
                                    font.pixelSize: 13
                                }
                                Text {
                                    objectName: "statusValue" + index
                                    width: 110
                                    text: modelData.value
                                    color: modelData.warning ? Theme.warningText : Theme.textColor
                                    font.pixelSize: 13
                                    font.bold: true
                                }
                                Text {
                                    width: 200
                                    text: modelData.note
                                    color: Theme.textColorSecondary
                                    font.pixelSize: 12
                                    wrapMode: Text.WordWrap
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    // ---- covers ----------------------------------------------------------------------------------

    component Cover: Item {
        anchors.fill: parent
        Rectangle {
            anchors.fill: parent
            color: Theme.backgroundColor
            opacity: 0.95
        }
        MouseArea {
            anchors.fill: parent
            acceptedButtons: Qt.AllButtons
            hoverEnabled: true
            onWheel: function(wheel) { wheel.accepted = true }
        }
    }

    Cover {
        id: passwordCover
        objectName: "passwordCover"
        z: 1
        readonly property bool isGoodToGo: page.viewModel.isUnlocked
        visible: !isGoodToGo

        function tryPassword() {
            if (page.viewModel.unlock(passwordField.text)) {
                passwordField.text = ""
                passwordMessage.text = ""
            } else {
                passwordField.text = ""
                passwordMessage.text = qsTr("Password not correct!")
            }
        }

        Column {
            anchors.centerIn: parent
            spacing: 10
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("Please enter password")
                color: Theme.textColor
                font.pixelSize: 20
            }
            TextFieldNOX {
                id: passwordField
                objectName: "passwordField"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 200
                placeholderText: qsTr("Password")
                echoMode: TextInput.Password
                onTextChanged: if (text !== "") passwordMessage.text = ""
                onAccepted: passwordCover.tryPassword()
            }
            ButtonNOX {
                objectName: "passwordOkButton"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 100
                text: qsTr("OK")
                onClicked: passwordCover.tryPassword()
            }
            Text {
                id: passwordMessage
                objectName: "passwordMessage"
                anchors.horizontalCenter: parent.horizontalCenter
                color: "red"
                font.pixelSize: 14
            }
        }
    }

    Cover {
        objectName: "connectionCover"
        z: 2
        visible: !page.viewModel.isDeviceConnected
        Text {
            anchors.centerIn: parent
            text: qsTr("Please connect to a device first.")
            color: Theme.textColor
            font.pixelSize: 26
        }
    }

    // ---- dialogs ---------------------------------------------------------------------------------

    component PageDialog: Dialog {
        id: pageDialog
        property string text: ""
        modal: true
        anchors.centerIn: Overlay.overlay
        closePolicy: Popup.CloseOnEscape
        Overlay.modal: Rectangle { color: Theme.overlayColor }
        background: Rectangle {
            color: Theme.panelBackground
            border.color: Theme.inputBorder
            radius: 4
        }
        header: Label {
            text: pageDialog.title
            color: Theme.textColor
            font.pixelSize: Math.round(16 * Theme.fontSizeMultiplier)
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            topPadding: 14
        }
    }

    PageDialog {
        id: confirmDialog
        objectName: "confirmDialog"
        width: 430
        height: 250
        property var action: null

        Item {
            anchors.fill: parent
            Text {
                objectName: "confirmDialogText"
                width: parent.width
                y: parent.height * 0.25 - height / 2
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: confirmDialog.text
                color: Theme.textColor
                font.pixelSize: 16
            }
            Row {
                anchors.centerIn: parent
                anchors.verticalCenterOffset: parent.height * 0.2
                spacing: 10
                ButtonNOX {
                    objectName: "confirmCancelButton"
                    width: 120
                    text: qsTr("Cancel")
                    onClicked: confirmDialog.close()
                }
                ButtonNOX {
                    objectName: "confirmOkButton"
                    width: 120
                    text: qsTr("OK")
                    onClicked: {
                        const action = confirmDialog.action
                        confirmDialog.close()
                        if (action)
                            action()
                    }
                }
            }
        }
    }

    PageDialog {
        id: resultDialog
        objectName: "resultDialog"
        width: 470
        height: 250

        Item {
            anchors.fill: parent
            Text {
                objectName: "resultDialogText"
                width: parent.width
                y: parent.height * 0.2 - 10
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: resultDialog.text
                color: Theme.textColor
                font.pixelSize: 14
            }
            ButtonNOX {
                objectName: "resultOkButton"
                anchors.horizontalCenter: parent.horizontalCenter
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 16
                width: 100
                text: qsTr("OK")
                onClicked: resultDialog.close()
            }
        }
    }

    FileChooser {
        id: calibrationFileDialog
        objectName: "calibrationFileDialog"
        // The dialog's texts follow the font size setting.
        fontPixelSize: Math.round(13 * Theme.fontSizeMultiplier)
        title: qsTr("Select calibration file")
        mode: FileChooser.OpenFile
        currentFolder: page.viewModel.calibrationFolderUrl()
        nameFilters: [qsTr("Calibration file (*.txt)"), qsTr("All files (*)")]
        onAccepted: {
            const file = selectedFile.toString()
            page.confirm(qsTr("UPLOAD CALIBRATION"),
                         qsTr("The calibration in the file will be loaded to the\ndevice temporarily (RAM only). Continue?"),
                         function() { page.viewModel.requestCalibrationUpload(file) })
        }
    }
}
