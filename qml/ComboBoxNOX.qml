import QtQuick
import QtQuick.Controls.Basic
import ThemeModule 1.0

// Drop-down selector. A model item may carry a boolean role "enabled"; items with it false
// are drawn faint and cannot be chosen.
ComboBox {
    id: control

    property int buttonWidth: 137
    property int popupMaxHeight: 0

    implicitWidth: buttonWidth
    implicitHeight: 30

    delegate: ItemDelegate {
        id: itemDelegate
        // Roles of ListModel items and fields of object arrays are both read through modelData/model.
        readonly property var entry: Array.isArray(control.model) ? modelData : model
        readonly property bool selectable: !(entry && typeof entry === "object" && entry.enabled === false)

        width: control.width
        height: 40
        enabled: selectable
        highlighted: control.highlightedIndex === index
        opacity: selectable ? 1.0 : 0.2

        contentItem: Text {
            text: control.textRole && itemDelegate.entry && typeof itemDelegate.entry === "object"
                  ? itemDelegate.entry[control.textRole] : modelData
            color: Theme.inputText
            font.family: control.font.family
            font.pixelSize: control.font.pixelSize
            font.bold: control.currentIndex === index
            elide: Text.ElideRight
            verticalAlignment: Text.AlignVCenter
        }
        background: Rectangle {
            color: itemDelegate.highlighted ? Theme.comboHighlight : Theme.inputBackground
            opacity: itemDelegate.selectable ? 1.0 : 0.3
        }
    }

    indicator: Canvas {
        id: arrow
        x: control.width - width - control.rightPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        width: 12
        height: 8
        contextType: "2d"

        // Repainted on press, on enabling or disabling and on every theme change.
        readonly property bool pressedState: control.pressed
        readonly property bool enabledState: control.enabled
        readonly property int themeState: Theme.themeIndex
        onPressedStateChanged: requestPaint()
        onEnabledStateChanged: requestPaint()
        onThemeStateChanged: requestPaint()

        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.moveTo(0, 0)
            ctx.lineTo(width, 0)
            ctx.lineTo(width / 2, height)
            ctx.closePath()
            ctx.fillStyle = control.enabled ? Theme.textColorSecondary : Theme.textColorDisabled
            ctx.fill()
        }
    }

    contentItem: Text {
        leftPadding: 7
        rightPadding: control.indicator.width + control.spacing
        text: control.displayText
        font: control.font
        color: control.enabled ? Theme.inputText : Theme.textColorDisabled
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        implicitWidth: control.buttonWidth
        implicitHeight: 30
        radius: 2
        color: Theme.inputBackground
        border.color: Theme.inputBorder
        border.width: 1
    }

    popup: Popup {
        y: control.height + 1
        width: control.width
        implicitHeight: control.popupMaxHeight > 0 ? Math.min(contentItem.implicitHeight + 2, control.popupMaxHeight)
                                                   : contentItem.implicitHeight + 2
        padding: 1

        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: control.popup.visible ? control.delegateModel : null
            currentIndex: control.highlightedIndex
            interactive: control.popupMaxHeight > 0
            ScrollIndicator.vertical: ScrollIndicator {
                active: control.popupMaxHeight > 0
            }
        }

        background: Rectangle {
            color: Theme.inputBackground
            border.color: Theme.inputBorder
            border.width: 1
            radius: 2
        }
    }
}
