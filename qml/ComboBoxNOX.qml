import QtQuick
import QtQuick.Controls.Basic
import ThemeModule 1.0

// Drop-down selector. A model item may carry a boolean role "enabled"; items with it false
// are drawn faint and cannot be chosen, and one with a text role "reason" says beside its
// name why (drawn readable, in the disabled text colour). The open list is at least as wide as the selector and
// wider where an entry needs it, and it stays inside the window.
ComboBox {
    id: control

    property int buttonWidth: 137
    property int popupMaxHeight: 0
    readonly property int itemPadding: 12
    // What the closed selector needs besides its text: its paddings and those of its text, which
    // leave room for the arrow.
    readonly property int closedTextPadding: leftPadding + rightPadding + contentItem.leftPadding
                                             + contentItem.rightPadding
    // The reason an entry cannot be chosen, or empty.
    function reasonAt(aIndex) {
        const entry = Array.isArray(model) ? model[aIndex] : (model && model.get ? model.get(aIndex) : undefined)
        return entry && typeof entry === "object" && entry.enabled === false && entry.reason ? entry.reason : ""
    }
    function itemText(aText, aReason) {
        return aReason !== "" ? aText + " \u2013 " + aReason : aText
    }
    // The width that shows the current entry whole.
    readonly property int currentTextWidth: Math.ceil(contentItem.implicitWidth) + leftPadding + rightPadding

    implicitWidth: buttonWidth
    implicitHeight: 30

    // The font the widths are measured in: a binding that reads it is evaluated again once the
    // measuring follows a new font size, not before.
    readonly property font measuredFont: itemMetrics.font
    // Measured bold, as the current entry is drawn.
    function textWidth(aText) {
        return Math.ceil(itemMetrics.advanceWidth(aText))
    }
    function widestItemTextWidth() {
        let widest = 0
        for (let i = 0; i < count; ++i)
            widest = Math.max(widest, textWidth(itemText(textAt(i), reasonAt(i))))
        return widest
    }

    FontMetrics {
        id: itemMetrics
        font.family: control.font.family
        font.pixelSize: control.font.pixelSize
        font.bold: true
    }

    delegate: ItemDelegate {
        id: itemDelegate
        // Roles of ListModel items and fields of object arrays are both read through modelData/model.
        readonly property var entry: Array.isArray(control.model) ? modelData : model
        readonly property bool selectable: !(entry && typeof entry === "object" && entry.enabled === false)
        readonly property string reason: !selectable && entry.reason ? entry.reason : ""

        width: ListView.view ? ListView.view.width : control.width
        height: 40
        leftPadding: control.itemPadding
        rightPadding: control.itemPadding
        enabled: selectable
        highlighted: control.highlightedIndex === index
        // An entry that says why it cannot be chosen must stay readable.
        opacity: selectable ? 1.0 : reason !== "" ? 1.0 : 0.2

        contentItem: Text {
            text: control.itemText(control.textRole && itemDelegate.entry && typeof itemDelegate.entry === "object"
                                   ? itemDelegate.entry[control.textRole] : modelData, itemDelegate.reason)
            color: itemDelegate.reason !== "" ? Theme.textColorDisabled : Theme.inputText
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
        property int widestText: 0
        y: control.height + 1
        // The entries may be renamed while the list is closed: they are measured as it opens.
        onAboutToShow: widestText = control.widestItemTextWidth()
        width: Math.min(Math.max(control.width, widestText + 2 * control.itemPadding + 2 * padding),
                        control.Window.width > 0 ? control.Window.width : control.width)
        margins: 0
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
