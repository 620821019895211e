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
<context>
    <name>MqttPage</name>
    <message>
        <source>MQTT Publishing</source>
        <translation>MQTT Yayını</translation>
    </message>
    <message>
        <source>Publishes every sample to an MQTT broker under the topic prefix: &lt;prefix&gt;/samples, &lt;prefix&gt;/meta and &lt;prefix&gt;/status. While the broker cannot be reached the samples wait on disk and are sent in order when it is back.</source>
        <translation>Her örneği bir MQTT broker&apos;ına, konu önekinin altında yayınlar: &lt;prefix&gt;/samples, &lt;prefix&gt;/meta ve &lt;prefix&gt;/status. Broker&apos;a ulaşılamadığı sürece örnekler diskte bekler ve broker geri geldiğinde sırayla gönderilir.</translation>
    </message>
    <message>
        <source>Publish live samples</source>
        <translation>Canlı örnekleri yayınla</translation>
    </message>
    <message>
        <source>Broker host</source>
        <translation>Broker sunucusu</translation>
    </message>
    <message>
        <source>Port</source>
        <translation>Port</translation>
    </message>
    <message>
        <source>TLS (the broker&apos;s certificate is checked)</source>
        <translation>TLS (broker&apos;ın sertifikası doğrulanır)</translation>
    </message>
    <message>
        <source>CA file</source>
        <translation>CA dosyası</translation>
    </message>
    <message>
        <source>empty: the system&apos;s certificate authorities</source>
        <translation>boş: sistemin sertifika yetkilileri</translation>
    </message>
    <message>
        <source>User name</source>
        <translation>Kullanıcı adı</translation>
    </message>
    <message>
        <source>empty: no login</source>
        <translation>boş: oturum açılmaz</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Şifre</translation>
    </message>
    <message>
        <source>stored (type to replace)</source>
        <translation>kayıtlı (değiştirmek için yazın)</translation>
    </message>
    <message>
        <source>none stored</source>
        <translation>kayıtlı şifre yok</translation>
    </message>
    <message>
        <source>Device name</source>
        <translation>Cihaz adı</translation>
    </message>
    <message>
        <source>Topic prefix</source>
        <translation>Konu öneki</translation>
    </message>
    <message>
        <source>Topics</source>
        <translation>Konular</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Durum</translation>
    </message>
</context>
<context>
    <name>MqttSampleFeed</name>
    <message>
        <source>Off</source>
        <translation>Kapalı</translation>
    </message>
    <message>
        <source>Off: %1</source>
        <translation>Kapalı: %1</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>Bağlanıyor</translation>
    </message>
    <message>
        <source>Connected, %1 messages/s</source>
        <translation>Bağlı, %1 mesaj/sn</translation>
    </message>
    <message>
        <source>Reconnecting: %1</source>
        <translation>Yeniden bağlanıyor: %1</translation>
    </message>
    <message>
        <source>; %1 samples waiting</source>
        <translation>; %1 örnek bekliyor</translation>
    </message>
    <message>
        <source>, oldest %1 s</source>
        <translation>, en eskisi %1 sn</translation>
    </message>
    <message>
        <source>; %1 samples dropped</source>
        <translation>; %1 örnek atıldı</translation>
    </message>
</context>
<context>
    <name>InfluxPage</name>
    <message>
        <source>InfluxDB Writing</source>
        <translation>InfluxDB&apos;ye Yazma</translation>
    </message>
    <message>
        <source>Writes every sample to an InfluxDB server as a point of the measurement korvex4, tagged with the device name, one field per recorded channel. While the server cannot take them the points wait on disk and are written in order when it is back.</source>
        <translation>Her örneği bir InfluxDB sunucusuna korvex4 ölçümünün bir noktası olarak, cihaz adıyla etiketlenmiş ve kaydedilen her kanal için bir alanla yazar. Sunucu noktaları alamadığı sürece noktalar diskte bekler ve sunucu geri geldiğinde sırayla yazılır.</translation>
    </message>
    <message>
        <source>Write live samples</source>
        <translation>Canlı örnekleri yaz</translation>
    </message>
    <message>
        <source>Write URL</source>
        <translation>Yazma URL&apos;si</translation>
    </message>
    <message>
        <source>Token</source>
        <translation>Belirteç</translation>
    </message>
    <message>
        <source>stored (type to replace)</source>
        <translation>kayıtlı (değiştirmek için yazın)</translation>
    </message>
    <message>
        <source>none stored</source>
        <translation>kayıtlı değil</translation>
    </message>
    <message>
        <source>CA file</source>
        <translation>CA dosyası</translation>
    </message>
    <message>
        <source>empty: the system&apos;s certificate authorities</source>
        <translation>boş: sistemin sertifika yetkilileri</translation>
    </message>
    <message>
        <source>Device name</source>
        <translation>Cihaz adı</translation>
    </message>
    <message>
        <source>Fields</source>
        <translation>Alanlar</translation>
    </message>
    <message>
        <source>none: no channel is in use</source>
        <translation>yok: kullanımda kanal yok</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Durum</translation>
    </message>
</context>
<context>
    <name>InfluxWriter</name>
    <message>
        <source>Off</source>
        <translation>Kapalı</translation>
    </message>
    <message>
        <source>Connecting</source>
        <translation>Bağlanıyor</translation>
    </message>
    <message>
        <source>Connected, %1 points/s</source>
        <translation>Bağlı, %1 nokta/sn</translation>
    </message>
    <message>
        <source>Waiting: %1</source>
        <translation>Bekliyor: %1</translation>
    </message>
    <message>
        <source>Refused by the server: %1</source>
        <translation>Sunucu tarafından reddedildi: %1</translation>
    </message>
    <message>
        <source>; %1 points waiting</source>
        <translation>; %1 nokta bekliyor</translation>
    </message>
    <message>
        <source>, oldest %1 s</source>
        <translation>, en eskisi %1 sn</translation>
    </message>
    <message>
        <source>; %1 points refused</source>
        <translation>; %1 nokta reddedildi</translation>
    </message>
    <message>
        <source>; %1 points dropped</source>
        <translation>; %1 nokta atıldı</translation>
    </message>
</context>
<context>
    <name>InfluxWriteControl</name>
    <message>
        <source>Not started: %1</source>
        <translation>Başlatılmadı: %1</translation>
    </message>
</context>
</TS>
