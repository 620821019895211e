/*
 * Operates the interface through real mouse clicks and key presses and reads the results back from
 * item properties, while static helpers build and filter the six-byte frames to compare with what
 * was sent. Items are looked up by object name through the harness on each call. The actions wait
 * for the interface to reach the needed state and return false if it does not, so a caller has to
 * check the result before it goes on.
 */
#include "channel_pages/PageDriver.h"

#include <QQuickWindow>
#include <QTest>
#include <QVariant>
#include <QtEndian>

#include <cstring>

namespace {
// Applies to each wait separately; pick() has three of them and can take about three times as long
// before it gives up.
constexpr int kPopupWaitMs = 3000;
constexpr int kListViewContain = 4;  // ListView.Contain
} // namespace

bool PageDriver::pick(const QString& aSelectorName, int aIndex)
{
    QQuickItem* selector = m_ui.item(aSelectorName);
    if (!selector || !m_ui.clickItem(selector))
        return false;
    auto* popup = selector->property("popup").value<QObject*>();
    // Waits for "opened", which Qt Quick Controls sets once the opening transition is over; a
    // click before that could miss an entry that is still moving.
    if (!popup || !QTest::qWaitFor([popup] { return popup->property("opened").toBool(); }, kPopupWaitMs))
        return false;
    auto* list = popup->property("contentItem").value<QQuickItem*>();
    QQuickItem* entry = nullptr;
    // A ListView creates items just for the part in and near its view, so a far entry has none at
    // first. Each round scrolls to the index and asks again until the item exists; an index
    // outside the list ends in the timeout.
    const bool found = QTest::qWaitFor(
        [&] {
            QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, aIndex), Q_ARG(int, kListViewContain));
            QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, entry), Q_ARG(int, aIndex));
            return entry != nullptr;
        },
        kPopupWaitMs);
    if (!found || !m_ui.clickItem(entry))
        return false;
    // Returning while the pop-up is still visible would let it catch the caller's next click.
    return QTest::qWaitFor([popup] { return !popup->property("visible").toBool(); }, kPopupWaitMs);
}

bool PageDriver::type(const QString& aFieldName, const QString& aText, bool aClearFirst)
{
    QQuickItem* field = m_ui.item(aFieldName);
    if (!field || !m_ui.clickItem(field))
        return false;
    // Key events go to the window, which passes them to the item with focus, so typing before the
    // field has it would lose characters or change another field.
    if (!QTest::qWaitFor([field] { return field->hasActiveFocus(); }, kPopupWaitMs))
        return false;
    if (aClearFirst) {
        QTest::keySequence(m_ui.window(), QKeySequence::SelectAll);
        QTest::keyClick(m_ui.window(), Qt::Key_Backspace);
    }
    // The text must stay within Latin-1, as toLatin1() yields 0 for other characters. The result
    // true means that the keys were sent, not that the field accepted them.
    for (const QChar character : aText)
        QTest::keyClick(m_ui.window(), character.toLatin1());
    return true;
}

QString PageDriver::text(const QString& aObjectName) const
{
    QObject* object = m_ui.find(aObjectName);
    return object ? object->property("text").toString() : QString();
}

int PageDriver::currentIndex(const QString& aSelectorName) const
{
    QObject* object = m_ui.find(aSelectorName);
    // -2 marks a selector that was not found, as -1 is the normal index of a selector with nothing
    // chosen.
    return object ? object->property("currentIndex").toInt() : -2;
}

QString PageDriver::displayText(const QString& aSelectorName) const
{
    QObject* object = m_ui.find(aSelectorName);
    return object ? object->property("displayText").toString() : QString();
}

QStringList PageDriver::entries(const QString& aSelectorName) const
{
    QObject* object = m_ui.find(aSelectorName);
    QStringList texts;
    if (!object)
        return texts;
    const int count = object->property("count").toInt();
    for (int i = 0; i < count; ++i) {
        QString entry;
        QMetaObject::invokeMethod(object, "textAt", Q_RETURN_ARG(QString, entry), Q_ARG(int, i));
        texts << entry;
    }
    return texts;
}

// Searches depth first and tests aRoot itself before its children, so with duplicate names the
// outer or earlier item wins.
QQuickItem* PageDriver::itemIn(QQuickItem* aRoot, const QString& aObjectName)
{
    if (!aRoot)
        return nullptr;
    if (aRoot->objectName() == aObjectName)
        return aRoot;
    const QList<QQuickItem*> children = aRoot->childItems();
    for (QQuickItem* child : children) {
        if (QQuickItem* found = itemIn(child, aObjectName))
            return found;
    }
    return nullptr;
}

QList<QByteArray> PageDriver::withOpcode(const QList<QByteArray>& aFrames, quint8 aOpcode)
{
    QList<QByteArray> matching;
    for (const QByteArray& frame : aFrames) {
        // The size test comes first and keeps at(0) from being called on an empty frame. The cast
        // matters where char is signed: an opcode of 0x80 or above would otherwise compare as a
        // negative number.
        if (frame.size() == 6 && quint8(frame.at(0)) == aOpcode)
            matching << frame;
    }
    return matching;
}

QByteArray PageDriver::frame(quint8 aOpcode, quint8 aMask, quint8 aValue)
{
    QByteArray bytes(6, '\0');
    bytes[0] = char(aOpcode);
    bytes[1] = char(aMask);
    bytes[5] = char(aValue);
    return bytes;
}

QByteArray PageDriver::floatFrame(quint8 aOpcode, quint8 aMask, float aValue)
{
    quint32 bits = 0;
    std::memcpy(&bits, &aValue, sizeof bits);
    QByteArray bytes(6, '\0');
    bytes[0] = char(aOpcode);
    bytes[1] = char(aMask);
    // Writes the float's bits lowest byte first, whatever the host's byte order: 1.0 is 0x3F800000
    // and fills bytes 2 to 5 with 00 00 80 3F.
    qToLittleEndian(bits, bytes.data() + 2);
    return bytes;
}
