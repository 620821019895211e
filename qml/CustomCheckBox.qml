import QtQuick
import QtQuick.Controls.Basic
import ThemeModule 1.0

// Check box with a square indicator and an inner square as its check mark.
CheckBox {
    id: control

    property int indicatorWidth: 26

    indicator: Rectangle {
        implicitWidth: control.indicatorWidth
        implicitHeight: control.indicatorWidth
        x: control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        radius: 3
        border.width: 1
        border.color: Theme.inputBorder
        color: control.enabled ? Theme.inputBackground : Theme.disabledBorder

        Rectangle {
            width: parent.width * 0.64
            height: width
            anchors.centerIn: parent
            radius: 2
            visible: control.checked
            color: control.enabled ? Theme.textColorSecondary : Theme.textColorDisabled
        }
    }

    contentItem: Text {
        text: control.text
        font: control.font
        color: control.enabled ? Theme.textColor : Theme.textColorDisabled
        verticalAlignment: Text.AlignVCenter
        leftPadding: control.indicator.width + control.spacing
        wrapMode: Text.WordWrap
    }
}
