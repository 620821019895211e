<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="tr_TR">
<context>
    <name>mainWindow</name>
    <message>
        <source>Plug-ins</source>
        <translation>Eklentiler</translation>
    </message>
</context>
<context>
    <name>plugins</name>
    <message>
        <source>The page of the plug-in %1 could not be loaded.</source>
        <translation>%1 eklentisinin sayfası yüklenemedi.</translation>
    </message>
</context>
<context>
    <name>StreamPage</name>
    <message>
        <source>Live Stream</source>
        <translation>Canlı Yayın</translation>
    </message>
    <message>
        <source>Publishes every sample of the running measurement as JSON over a WebSocket. Only programs on this computer can connect (127.0.0.1).</source>
        <translation>Süren ölçümün her örneğini WebSocket üzerinden JSON olarak yayınlar. Yalnızca bu bilgisayardaki programlar bağlanabilir (127.0.0.1).</translation>
    </message>
    <message>
        <source>Stream live samples</source>
        <translation>Canlı örnekleri yayınla</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>Address</source>
        <translation>Adres</translation>
    </message>
    <message>
        <source>Connected clients</source>
        <translation>Bağlı istemciler</translation>
    </message>
    <message>
        <source>Messages per second</source>
        <translation>Saniyedeki mesaj sayısı</translation>
    </message>
    <message>
        <source>Dropped messages</source>
        <translation>Atılan mesajlar</translation>
    </message>
</context>
<context>
    <name>StreamBroadcaster</name>
    <message>
        <source>Port %1 cannot be opened: %2</source>
        <translation>%1 portu açılamıyor: %2</translation>
    </message>
</context>
</TS>
