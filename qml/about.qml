import QtQuick
import QtQuick.Controls.Basic
import ThemeModule 1.0

Rectangle {
    id: page
    objectName: "about.qml"
    color: Theme.backgroundColor

    Component.onDestruction: console.log("!!!Destroyed --> about.qml")

    Item {
        id: headerArea
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: parent.height / 5

        Image {
            id: logo
            objectName: "aboutLogo"
            anchors.left: parent.left
            anchors.leftMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            width: 240
            height: 120
            sourceSize.width: 240
            sourceSize.height: 120
            fillMode: Image.PreserveAspectFit
            source: "qrc:/My_resource/Files/korvex_logo_2.svg"
            // Without an SVG decoder the bitmap copy of the same picture stands in.
            onStatusChanged: if (status === Image.Error) source = "qrc:/images/korvex_logo_2.png"
        }

        Column {
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            Text {
                anchors.right: parent.right
                text: qsTr("GUI Version:")
                color: Theme.textColor
                font.pixelSize: Math.round(14 * Theme.fontSizeMultiplier)
            }
            Text {
                objectName: "aboutVersionText"
                anchors.right: parent.right
                text: rootQmlWindow.appGUIVersion
                color: Theme.textColor
                font.pixelSize: Math.round(18 * Theme.fontSizeMultiplier)
                font.bold: true
            }
        }
    }

    Rectangle {
        id: separator
        anchors.top: headerArea.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        height: 1
        color: Theme.borderColor
    }

    Flickable {
        anchors.top: separator.bottom
        anchors.topMargin: 12
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        width: parent.width * 0.96
        contentHeight: aboutText.height + 20
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Text {
            id: aboutText
            objectName: "aboutText"
            width: parent.width
            wrapMode: Text.WordWrap
            textFormat: Text.RichText
            color: Theme.textColor
            linkColor: Theme.linkText
            font.pixelSize: Math.round(13 * Theme.fontSizeMultiplier)
            onLinkActivated: function(link) { Qt.openUrlExternally(link) }
            // Rich text takes link colours from its own style sheet, not from linkColor.
            text: "<html><head><style>a { color: " + Theme.linkText + "; }</style></head><body>"
                  + "<h3>KORVEX-4 &mdash; Donanım / Hardware</h3>"
                  + "<p><b>TR:</b> KORVEX-4, dört kanallı hassas bir veri toplama cihazıdır. Her kanal ±10 V giriş "
                  + "aralığında 32 bit çözünürlükle, saniyede 1000 örneğe kadar ölçüm yapar. DC gerilim, bilinen bir "
                  + "şönt direnç üzerinden akım, PT100/PT1000 sıcaklık sensörleri ve tam köprü yük hücreleri "
                  + "ölçülebilir. Kalibrasyon verileri cihazın kalıcı belleğinde saklanır.</p>"
                  + "<p><b>EN:</b> KORVEX-4 is a four-channel precision data acquisition device. Each channel samples "
                  + "at up to 1000 samples per second with 32-bit resolution over a ±10 V input range. It measures "
                  + "DC voltage, current through a known shunt resistor, PT100/PT1000 temperature sensors and "
                  + "full-bridge load cells, and keeps its calibration data in the device's permanent memory.</p>"
                  + "<h3>Yazılım / Software</h3>"
                  + "<p><b>TR:</b> Bu program ölçümleri canlı izlemenizi, yüksek hızda kesintisiz kaydetmenizi, "
                  + "verinin cihazdan dosyaya kadar bütünlüğünü doğrulamanızı ve cihazın kalibrasyonunu "
                  + "yönetmenizi sağlar.</p>"
                  + "<p><b>EN:</b> This program lets you watch measurements live, record them continuously at high "
                  + "speed, verify the integrity of the data from the device to the file, and manage the device's "
                  + "calibration.</p>"
                  + "<h3>Yasal Bildirimler / Legal Notices</h3>"
                  + "<p>© Telmora Measurement Technologies. Tüm hakları saklıdır. / All rights reserved.</p>"
                  + "<p>Bu yazılım Qt çatısını LGPL v3 lisansı altında kullanır / This software uses the Qt framework "
                  + "under the LGPL v3: <a href=\"https://www.qt.io/licensing/\">qt.io/licensing</a>.</p>"
                  + "<p>Grafikler QCustomPlot ile çizilir (GPL v3) / Plots are drawn with QCustomPlot (GPL v3): "
                  + "<a href=\"https://www.qcustomplot.com/\">qcustomplot.com</a>.</p>"
                  + "<p>Yazılım \"olduğu gibi\" sunulur; ölçüm sonuçlarının uygunluğu kullanıcının sorumluluğundadır. / "
                  + "The software is provided \"as is\"; judging whether measurement results are fit for a purpose "
                  + "is the user's responsibility.</p></body></html>"
        }
    }
}
