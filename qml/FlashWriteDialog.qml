import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Basic
import ThemeModule 1.0

// The confirmation that the configuration reached the device's permanent memory. Both
// configuration pages hold one and open it only while they are shown, so that one save
// gives one dialog.
Dialog {
    id: dialog
    objectName: "flashWriteDialog"

    property Item hostPage: null

    // Opens unless the page that holds it is hidden.
    function showIfPageVisible() {
        if (hostPage && hostPage.visible)
            open()
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.round(470 * Theme.fontSizeMultiplier)
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape
    title: qsTr("Flash write")
    Overlay.modal: Rectangle { color: Theme.overlayColor }

    background: Rectangle {
        color: Theme.panelBackground
        border.color: Theme.borderColor
        radius: 4
    }
    header: Label {
        objectName: "flashWriteDialogTitle"
        text: dialog.title
        color: Theme.textColor
        font.pixelSize: Math.round(18 * Theme.fontSizeMultiplier)
        font.bold: true
        leftPadding: 16
        topPadding: 12
    }

    contentItem: Column {
        spacing: 16
        Text {
            objectName: "flashWriteDialogText"
            width: dialog.availableWidth
            text: qsTr("Configuration data succesfully written to non-volatile memory.")
            wrapMode: Text.WordWrap
            color: Theme.textColor
            font.pixelSize: Math.round(16 * Theme.fontSizeMultiplier)
        }
        ButtonNOX {
            objectName: "flashWriteDialogOkButton"
            anchors.right: parent.right
            width: Math.round(100 * Theme.fontSizeMultiplier)
            height: 36
            text: qsTr("OK")
            onClicked: dialog.close()
        }
    }
}
