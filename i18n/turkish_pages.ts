<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="tr_TR">
<context>
    <name>measurements</name>
    <message>
        <source>Zoom Axis:</source>
        <translation>Yakınlaştırma Ekseni:</translation>
    </message>
    <message>
        <source>No signal is selected for recording. Tick one on the Recording page.</source>
        <translation>Kayıt için sinyal seçilmedi. Kayıt sayfasından en az birini işaretleyin.</translation>
    </message>
    <message>
        <source>Clear the notes of the next recording</source>
        <translation>Sonraki kaydın notlarını temizle</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Temizle</translation>
    </message>
    <message>
        <source>Channel %1</source>
        <translation>Kanal %1</translation>
    </message>
    <message>
        <source>All</source>
        <translation>Tümü</translation>
    </message>
    <message>
        <source>Auto Scale</source>
        <translation>Otomatik Ölçek</translation>
    </message>
    <message>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>X-Y</source>
        <translation>X-Y</translation>
    </message>
    <message>
        <source>Save to File</source>
        <translation>Dosyaya Kaydet</translation>
    </message>
    <message>
        <source>Stop Saving</source>
        <translation>Kaydı Durdur</translation>
    </message>
    <message>
        <source>Pause</source>
        <translation>Duraklat</translation>
    </message>
    <message>
        <source>Play</source>
        <translation>Devam</translation>
    </message>
    <message>
        <source>Save Graphic</source>
        <translation>Grafiği Kaydet</translation>
    </message>
    <message>
        <source>Record Notes:</source>
        <translation>Kayıt Notları:</translation>
    </message>
    <message>
        <source>Analog Channels</source>
        <translation>Analog Kanallar</translation>
    </message>
    <message>
        <source>Reset
Statistics</source>
        <translation>İstatistikleri
Sıfırla</translation>
    </message>
    <message>
        <source>Info</source>
        <translation>Bilgi</translation>
    </message>
    <message>
        <source>Save status:</source>
        <translation>Kayıt durumu:</translation>
    </message>
    <message>
        <source>Sample rate:</source>
        <translation>Örnekleme hızı:</translation>
    </message>
    <message>
        <source>10V Enable:</source>
        <translation>10V Etkin:</translation>
    </message>
    <message>
        <source>enabled</source>
        <translation>etkin</translation>
    </message>
    <message>
        <source>disabled</source>
        <translation>devre dışı</translation>
    </message>
    <message>
        <source>GUI version:</source>
        <translation>Arayüz sürümü:</translation>
    </message>
    <message>
        <source>Firmware ver.:</source>
        <translation>Yazılım sür.:</translation>
    </message>
    <message>
        <source>Time:</source>
        <translation>Zaman:</translation>
    </message>
    <message>
        <source>Value:</source>
        <translation>Değer:</translation>
    </message>
    <message>
        <source>Save File</source>
        <translation>Dosyayı Kaydet</translation>
    </message>
    <message>
        <source>Please connect to a device first.</source>
        <translation>Lütfen önce bir cihaza bağlanın.</translation>
    </message>
</context>
<context>
    <name>ChannelStatisticsBox</name>
    <message>
        <source>Value:</source>
        <translation>Değer:</translation>
    </message>
    <message>
        <source>Max:</source>
        <translation>Maks:</translation>
    </message>
    <message>
        <source>Mean:</source>
        <translation>Ort:</translation>
    </message>
    <message>
        <source>Min:</source>
        <translation>Min:</translation>
    </message>
    <message>
        <source>Filter:</source>
        <translation>Filtre:</translation>
    </message>
</context>
<context>
    <name>recordNOX</name>
    <message>
        <source>Recording</source>
        <translation>Kayıt</translation>
    </message>
    <message>
        <source>Stop recording</source>
        <translation>Kaydı durdur</translation>
    </message>
    <message>
        <source>Start recording</source>
        <translation>Kaydı başlat</translation>
    </message>
    <message>
        <source>Recording is switched off. Tick &quot;Enable recording&quot; to record.</source>
        <translation>Kayıt kapalı. Kayıt için &quot;Kaydı etkinleştir&quot; kutusunu işaretleyin.</translation>
    </message>
    <message>
        <source>Record Notes:</source>
        <translation>Kayıt Notları:</translation>
    </message>
    <message>
        <source>No signal is selected for recording. Tick at least one in &quot;Save Signal Selection&quot;.</source>
        <translation>Kayıt için sinyal seçilmedi. &quot;Kaydedilecek Sinyaller&quot; bölümünde en az birini işaretleyin.</translation>
    </message>
    <message>
        <source>Next file:</source>
        <translation>Sonraki dosya:</translation>
    </message>
    <message>
        <source>Folder:</source>
        <translation>Klasör:</translation>
    </message>
    <message>
        <source>Files are named by the date and time the recording starts.</source>
        <translation>Dosyalar, kaydın başladığı tarih ve saatle adlandırılır.</translation>
    </message>
    <message>
        <source>Connect to a device to record.</source>
        <translation>Kayıt için bir cihaza bağlanın.</translation>
    </message>
    <message>
        <source>Clear the notes of the next recording</source>
        <translation>Sonraki kaydın notlarını temizle</translation>
    </message>
    <message>
        <source>Clear</source>
        <translation>Temizle</translation>
    </message>
    <message>
        <source>Enable recording</source>
        <translation>Kaydı etkinleştir</translation>
    </message>
    <message>
        <source>Save Signal Selection</source>
        <translation>Kaydedilecek Sinyaller</translation>
    </message>
    <message>
        <source>Ch%1</source>
        <translation>Ch%1</translation>
    </message>
    <message>
        <source>Internal Temperature</source>
        <translation>İç Sıcaklık</translation>
    </message>
</context>
</TS>
