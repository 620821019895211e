import QtQuick
import QtQuick.Controls.Basic

// Selector over a list of texts that may be renamed without moving its choice: a language
// switch or relabelled entries keep the current index (see TextListModel).
ComboBoxNOX {
    id: control

    property var texts: []
    // Entries that cannot be chosen, by index, with their reasons (see ComboBoxNOX).
    property var unavailable: ({})
    // The width that shows every entry whole when it is the chosen one.
    readonly property int fullWidth: {
        measuredFont
        let widest = 0
        for (let i = 0; i < texts.length; ++i)
            widest = Math.max(widest, textWidth(texts[i]))
        return widest + closedTextPadding
    }

    textRole: "text"
    model: TextListModel {
        texts: control.texts
        unavailable: control.unavailable
    }
}
