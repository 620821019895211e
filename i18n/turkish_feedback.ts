<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="tr_TR">
<context>
    <name>MainWindow</name>
    <message>
        <source>Configuration saved to %1</source>
        <translation>Yapılandırma şuraya kaydedildi: %1</translation>
    </message>
    <message>
        <source>The configuration could not be saved to
%1</source>
        <translation>Yapılandırma şuraya kaydedilemedi:
%1</translation>
    </message>
    <message>
        <source>There is no configuration file
%1</source>
        <translation>Böyle bir yapılandırma dosyası yok:
%1</translation>
    </message>
    <message>
        <source>The configuration file %1 was not loaded: %2</source>
        <translation>%1 yapılandırma dosyası yüklenmedi: %2</translation>
    </message>
    <message>
        <source>Configuration loaded from %1</source>
        <translation>Yapılandırma şuradan yüklendi: %1</translation>
    </message>
    <message>
        <source>Connection lost for %1 s - reconnecting...
Check the cable and the device&apos;s power.</source>
        <translation>Bağlantı %1 sn&apos;dir kopuk - yeniden bağlanılıyor...
Kabloyu ve cihazın güç beslemesini kontrol edin.</translation>
    </message>
</context>
<context>
    <name>MeasurementsVM</name>
    <message>
        <source>The picture could not be saved to &quot;%1&quot;.</source>
        <translation>Resim &quot;%1&quot; olarak kaydedilemedi.</translation>
    </message>
    <message>
        <source>The folder does not exist.</source>
        <translation>Klasör yok.</translation>
    </message>
    <message>
        <source>The folder cannot be written to.</source>
        <translation>Klasöre yazılamıyor.</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Uyarı</translation>
    </message>
</context>
<context>
    <name>RecordingReport</name>
    <message>
        <source>Recording to %1 in %2 - %3, %4</source>
        <translation>Kayıt: %1 (%2) - %3, %4</translation>
    </message>
    <message numerus="yes">
        <source>Saved to %1 (%n rows)</source>
        <translation>
            <numerusform>Şuraya kaydedildi: %1 (%n satır)</numerusform>
        </translation>
    </message>
    <message>
        <source>%1–end of recording</source>
        <translation>%1–kaydın sonu</translation>
    </message>
    <message>
        <source>%1–%2 (%3 s)</source>
        <translation>%1–%2 (%3 sn)</translation>
    </message>
</context>
<context>
    <name>ViewModelBase</name>
    <message>
        <source>Graph saved to %1</source>
        <translation>Grafik şuraya kaydedildi: %1</translation>
    </message>
</context>
<context>
    <name>mainWindow</name>
    <message>
        <source>A recording is running and will be closed.</source>
        <translation>Süren bir kayıt var; kayıt kapatılacak.</translation>
    </message>
</context>
<context>
    <name>measurements</name>
    <message>
        <source>Recording is off. Enable it on the Recording page.</source>
        <translation>Kayıt kapalı. Kayıt sayfasından açabilirsiniz.</translation>
    </message>
    <message>
        <source>Gaps in this recording (%1): %2</source>
        <translation>Bu kayıttaki boşluklar (%1): %2</translation>
    </message>
    <message>
        <source>Dismiss</source>
        <translation>Kapat</translation>
    </message>
</context>
<context>
    <name>recordNOX</name>
    <message>
        <source>Recordings have no temperature column: the internal temperature is not written to the file.</source>
        <translation>Kayıtlarda sıcaklık sütunu yoktur: iç sıcaklık dosyaya yazılmaz.</translation>
    </message>
</context>
</TS>
