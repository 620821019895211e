import QtQuick
import QtQuick.Controls.Basic
import ThemeModule 1.0
import Module_viewModelsUtility 1.0

// The entry pages of the loaded plug-ins, one tab each (the tabs show only when there are
// several). Every page is created once and kept, like the program's own pages.
Rectangle {
    id: page
    objectName: "plugins.qml"
    color: Theme.backgroundColor

    property BroadcastingVM viewModel: appVMProvider.newBroadcastingVM()
    readonly property var entries: {
        const list = []
        const names = viewModel.getPluginNames()
        for (let i = 0; i < names.length; ++i) {
            const url = viewModel.getPluginEntryComponentByName(names[i])
            if (url !== "")
                list.push({ name: names[i], url: url })
        }
        return list
    }
    property int currentIndex: 0

    Row {
        id: tabRow
        objectName: "pluginTabs"
        visible: page.entries.length > 1
        height: visible ? 40 : 0
        x: 16
        y: visible ? 12 : 0
        spacing: 8

        Repeater {
            model: page.entries
            delegate: Button {
                id: tab
                required property var modelData
                required property int index
                objectName: "pluginTab_" + modelData.name
                height: 34
                hoverEnabled: true
                text: {
                    const loaded = pages.itemAt(index)
                    return loaded && loaded.item && loaded.item.title ? loaded.item.title : modelData.name
                }
                background: Rectangle {
                    radius: 4
                    color: page.currentIndex === tab.index ? Theme.menuSelected
                                                           : tab.hovered ? Theme.menuHover : Theme.menuBackground
                    border.width: 1
                    border.color: Theme.borderColor
                }
                contentItem: Text {
                    text: tab.text
                    color: Theme.textColor
                    font.pixelSize: Math.round(13 * Theme.fontSizeMultiplier)
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                onClicked: page.currentIndex = index
            }
        }
    }

    Item {
        id: content
        anchors.top: tabRow.bottom
        anchors.topMargin: tabRow.visible ? 8 : 0
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        Repeater {
            id: pages
            model: page.entries
            delegate: Loader {
                required property var modelData
                required property int index
                objectName: "pluginPage_" + modelData.name
                anchors.fill: parent
                visible: page.currentIndex === index
                source: modelData.url

                Text {
                    visible: parent.status === Loader.Error
                    anchors.centerIn: parent
                    color: Theme.warningText
                    font.pixelSize: Math.round(16 * Theme.fontSizeMultiplier)
                    text: qsTr("The page of the plug-in %1 could not be loaded.").arg(parent.modelData.name)
                }
            }
        }
    }
}
