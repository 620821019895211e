import QtQuick
import QtQuick.Controls

ApplicationWindow {
    id: root
    objectName: "mainWindow"
    visible: true
    width: 1280
    height: 800
    title: qsTr("KORVEX-4")
}
