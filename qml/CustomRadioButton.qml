import QtQuick
import QtQuick.Controls.Basic
import ThemeModule 1.0

// Radio button with a round indicator and an inner dot when checked.
RadioButton {
    id: control

    // A page may keep a locked choice readable.
    property color disabledTextColor: Theme.textColorDisabled

    indicator: Rectangle {
        implicitWidth: 26
        implicitHeight: 26
        x: control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        radius: 13
        color: Theme.inputBackground
        border.width: 1
        border.color: Theme.inputBorder

        Rectangle {
            x: 6
            y: 6
            width: 14
            height: 14
            radius: 7
            visible: control.checked
            color: control.enabled ? Theme.textColorSecondary : Theme.textColorDisabled
        }
    }

    contentItem: Text {
        text: control.text
        font: control.font
        color: control.enabled ? Theme.textColor : control.disabledTextColor
        verticalAlignment: Text.AlignVCenter
        leftPadding: control.indicator.width + control.spacing
        wrapMode: Text.WordWrap
    }
}
