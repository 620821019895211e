import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import ThemeModule 1.0
import Module_viewModelsUtility 1.0

// Firmware update: choose an image, the loader tool writes it into the device while the window
// waits; its progress shows above the busy cover and its result on the page.
Rectangle {
    id: page
    objectName: "updates.qml"
    color: Theme.backgroundColor

    property UpdatesVM viewModel: appVMProvider.newUpdatesVM()

    // What accepting the file dialog does with the chosen image.
    function firmwareFileChosen(aUrl) {
        viewModel.setUpdateFileName(aUrl)
    }

    function progressText() {
        return qsTr("%1 of %2 bytes written (%3 %)")
            .arg(viewModel.bytesWritten).arg(viewModel.bytesTotal)
            .arg(Math.floor(viewModel.progress * 100))
    }

    component UpdateProgressBar: ProgressBar {
        id: bar
        from: 0
        to: 1
        background: Rectangle {
            implicitWidth: 420
            implicitHeight: 14
            radius: 3
            color: Theme.panelBackground
            border.color: Theme.borderColor
        }
        contentItem: Item {
            implicitWidth: 420
            implicitHeight: 14
            Rectangle {
                width: bar.visualPosition * parent.width
                height: parent.height
                radius: 3
                color: Theme.buttonBackground
            }
        }
    }

    Column {
        id: buttonColumn
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 10
        spacing: 10

        ButtonNOX {
            id: updateButton
            objectName: "updateFirmwareButton"
            width: 180
            text: qsTr("Update Firmware")
            enabled: page.viewModel.isDeviceConnected && page.viewModel.isFlashToolAvailable
                     && !page.viewModel.isUpdateRunning
            onClicked: firmwareFileDialog.open()
        }
        Text {
            objectName: "deviceFirmwareText"
            visible: page.viewModel.deviceFirmwareVersion !== ""
            text: qsTr("Device firmware: %1").arg(page.viewModel.deviceFirmwareVersion)
            color: Theme.textColor
            font.pixelSize: Math.round(13 * Theme.fontSizeMultiplier)
        }
        // Why the button is off, when the reason is not an update already running.
        Text {
            objectName: "updateHintText"
            width: 360
            wrapMode: Text.WordWrap
            visible: text !== "" && !page.viewModel.isUpdateRunning
            text: !page.viewModel.isFlashToolAvailable
                  ? qsTr("Firmware update program not installed.\nPlease run installer again.")
                  : !page.viewModel.isDeviceConnected ? qsTr("Connect a device to update its firmware.") : ""
            color: Theme.textColorSecondary
            font.pixelSize: Math.round(13 * Theme.fontSizeMultiplier)
        }
    }

    // The outcome of the last update, kept on the page after its dialogs are closed.
    Column {
        anchors.left: buttonColumn.right
        anchors.leftMargin: 30
        anchors.top: parent.top
        anchors.topMargin: 10
        width: 460
        spacing: 10
        visible: page.viewModel.resultText !== "" || page.viewModel.bytesTotal > 0

        Text {
            objectName: "updateResultText"
            width: parent.width
            wrapMode: Text.WordWrap
            text: page.viewModel.resultText
            color: Theme.textColor
            font.pixelSize: Math.round(15 * Theme.fontSizeMultiplier)
        }
        UpdateProgressBar {
            width: parent.width
            value: page.viewModel.progress
            visible: page.viewModel.bytesTotal > 0
        }
        Text {
            text: page.progressText()
            visible: page.viewModel.bytesTotal > 0
            color: Theme.textColorSecondary
            font.pixelSize: Math.round(13 * Theme.fontSizeMultiplier)
        }
    }

    // Above the window's busy cover while the tool runs.
    Popup {
        id: progressPopup
        objectName: "updateProgressPopup"
        parent: Overlay.overlay
        z: 3.5
        modal: false
        dim: false
        closePolicy: Popup.NoAutoClose
        visible: page.viewModel.isUpdateRunning
        width: 460
        x: (parent.width - width) / 2
        y: parent.height / 2 + 50
        padding: 0
        background: Item {}

        Column {
            width: parent.width
            spacing: 8
            UpdateProgressBar {
                objectName: "updateProgressBar"
                width: parent.width
                value: page.viewModel.progress
                visible: page.viewModel.bytesTotal > 0
            }
            Text {
                objectName: "updateProgressText"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: page.viewModel.bytesTotal > 0
                text: page.progressText()
                color: Theme.textColor
                font.pixelSize: Math.round(16 * Theme.fontSizeMultiplier)
            }
            Text {
                objectName: "updateWarningText"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: qsTr("Do not unplug the device or close the program until the update has ended.")
                color: Theme.warningText
                font.pixelSize: Math.round(15 * Theme.fontSizeMultiplier)
                font.bold: true
            }
        }
    }

    FileChooser {
        id: firmwareFileDialog
        objectName: "firmwareFileDialog"
        // The dialog's texts follow the font size setting.
        fontPixelSize: Math.round(13 * Theme.fontSizeMultiplier)
        title: qsTr("Choose Firmware Update File")
        mode: FileChooser.OpenFile
        currentFolder: page.viewModel.firmwareFolder
        nameFilters: ["BIN (*.bin)"]
        onAccepted: page.firmwareFileChosen(selectedFile.toString())
    }

    Dialog {
        id: messageDialog
        objectName: "updatesMessageDialog"
        width: 470
        height: 200
        modal: true
        focus: true
        parent: Overlay.overlay
        anchors.centerIn: parent
        closePolicy: Popup.NoAutoClose
        Overlay.modal: Rectangle { color: Theme.overlayColor }
        background: Rectangle {
            color: Theme.panelBackground
            border.color: Theme.borderColor
            radius: 4
        }
        header: Label {
            objectName: "updatesMessageTitle"
            text: messageDialog.title
            color: Theme.textColor
            font.pixelSize: 18
            font.bold: true
            leftPadding: 16
            topPadding: 12
        }

        Item {
            anchors.fill: parent
            Text {
                objectName: "updatesMessageText"
                id: messageText
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.bottom: messageOkButton.top
                wrapMode: Text.WordWrap
                color: Theme.textColor
                font.pixelSize: 16
            }
            ButtonNOX {
                id: messageOkButton
                objectName: "updatesMessageOkButton"
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                width: 100
                height: 36
                text: qsTr("OK")
                onClicked: messageDialog.close()
            }
        }
    }

    Connections {
        target: page.viewModel
        function onUpdatesPageMessage(aTitle, aMessage) {
            messageDialog.title = aTitle
            messageText.text = aMessage
            messageDialog.open()
        }
    }
}
