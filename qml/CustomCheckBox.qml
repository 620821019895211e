import QtQuick
import QtQuick.Controls.Basic
import ThemeModule 1.0

// Check box whose ticked state shows a check mark on a filled square, so that on and off never
// look alike in either theme.
CheckBox {
    id: control

    property int indicatorWidth: 26

    indicator: Rectangle {
        id: box
        objectName: "checkIndicator"
        implicitWidth: control.indicatorWidth
        implicitHeight: control.indicatorWidth
        x: control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        radius: 3
        border.width: 1
        border.color: control.checked && control.enabled ? Theme.buttonBackground : Theme.inputBorder
        color: !control.enabled ? Theme.disabledBorder
                                : control.checked ? Theme.buttonBackground : Theme.inputBackground

        Canvas {
            id: checkMark
            anchors.fill: parent
            visible: control.checked
            readonly property color markColor: control.enabled ? Theme.buttonText : Theme.textColorDisabled
            onMarkColorChanged: requestPaint()
            onWidthChanged: requestPaint()
            onVisibleChanged: requestPaint()
            onPaint: {
                const ctx = getContext("2d")
                ctx.reset()
                ctx.strokeStyle = markColor
                ctx.lineWidth = Math.max(2, width * 0.13)
                ctx.lineCap = "round"
                ctx.lineJoin = "round"
                ctx.beginPath()
                ctx.moveTo(width * 0.24, height * 0.52)
                ctx.lineTo(width * 0.42, height * 0.70)
                ctx.lineTo(width * 0.76, height * 0.32)
                ctx.stroke()
            }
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
