import QtQuick
import QtQuick.Controls.Basic
import ThemeModule 1.0

// Text field with explicit mouse handling: a double-click selects everything, a single click
// focuses the field and puts the cursor where the user clicked.
TextField {
    id: control

    color: Theme.inputText
    selectByMouse: false

    background: Rectangle {
        implicitWidth: 137
        implicitHeight: 30
        radius: 2
        color: Theme.inputBackground
        border.color: Theme.inputBorder
        border.width: 1
        opacity: control.enabled ? 1.0 : 0.5
    }

    MouseArea {
        anchors.fill: parent
        enabled: control.enabled
        cursorShape: Qt.IBeamCursor
        onClicked: function(mouse) {
            control.forceActiveFocus()
            control.deselect()
            control.cursorPosition = control.positionAt(mouse.x, mouse.y)
        }
        onDoubleClicked: {
            control.forceActiveFocus()
            control.selectAll()
        }
    }
}
