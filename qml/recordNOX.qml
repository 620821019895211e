import QtQuick
import QtQuick.Controls.Basic
import ThemeModule 1.0
import Module_viewModelsUtility 1.0

// Page shell: the navigation target with its view model. Its controls come with the page itself.
Rectangle {
    id: page
    objectName: "recordNOX.qml"
    color: Theme.backgroundColor

    property RecordingVM viewModel: appVMProvider.newRecordingVM()

    Text {
        objectName: "pageTitle"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 20
        text: qsTr("Recording")
        color: Theme.textColor
        font.pixelSize: Math.round(22 * Theme.fontSizeMultiplier)
        font.bold: true
    }
}
