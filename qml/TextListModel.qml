import QtQuick

// Items of a selector made from a list of texts (role "text"). New texts are written into the
// items in place, so a selector on this model keeps its current index and raises no index
// change when its entries are renamed (a language switch, relabelled ranges); a longer or
// shorter list adds or drops items at its end. Items also carry "enabled" and "reason" (see
// ComboBoxNOX), so a selector on this model names its textRole "text".
ListModel {
    id: items

    property var texts: []
    // Entries that cannot be chosen, by index, with the reason each one gives.
    property var unavailable: ({})

    function applyTexts() {
        const wanted = texts ? texts : []
        const common = Math.min(count, wanted.length)
        for (let i = 0; i < common; ++i) {
            if (get(i).text !== wanted[i])
                setProperty(i, "text", wanted[i])
        }
        if (count > wanted.length)
            remove(wanted.length, count - wanted.length)
        for (let i = common; i < wanted.length; ++i)
            append({ text: wanted[i], enabled: true, reason: "" })
        for (let i = 0; i < count; ++i) {
            const reason = unavailable && unavailable[i] !== undefined ? unavailable[i] : ""
            if (get(i).reason !== reason) {
                setProperty(i, "reason", reason)
                setProperty(i, "enabled", reason === "")
            }
        }
    }

    onTextsChanged: applyTexts()
    onUnavailableChanged: applyTexts()
    Component.onCompleted: applyTexts()
}
