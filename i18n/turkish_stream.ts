<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="tr_TR">
<context>
    <name>CsvRecorder</name>
    <message>
        <source>Warning</source>
        <translation>Uyarı</translation>
    </message>
    <message>
        <source>Unable to access because file is open.</source>
        <translation>Dosya açık olduğu için erişilemiyor.</translation>
    </message>
    <message>
        <source>Unable to create the recording file %1.
%2</source>
        <translation>Kayıt dosyası %1 oluşturulamadı.
%2</translation>
    </message>
    <message>
        <source>Recording stopped: writing to %1 failed: %2. %3 rows are saved.</source>
        <translation>Kayıt durduruldu: %1 dosyasına yazılamadı: %2. %3 satır kaydedildi.</translation>
    </message>
    <message>
        <source>Recording stopped: the next part %1 could not be created: %2. %3 rows are saved.</source>
        <translation>Kayıt durduruldu: sonraki parça %1 oluşturulamadı: %2. %3 satır kaydedildi.</translation>
    </message>
    <message>
        <source>The disk holding %1 is full: the recording was stopped; %2 rows are saved.</source>
        <translation>%1 klasörünü tutan disk dolu: kayıt durduruldu; %2 satır kaydedildi.</translation>
    </message>
    <message>
        <source>The disk holding %1 is filling up: about %2 of recording fit on it at the current rate. The recording stops before the disk is full.</source>
        <translation>%1 klasörünü tutan disk doluyor: şu anki hızla yaklaşık %2 kayıt sığıyor. Kayıt, disk dolmadan önce durur.</translation>
    </message>
    <message>
        <source>%1 minutes</source>
        <translation>%1 dakika</translation>
    </message>
    <message>
        <source>%1 seconds</source>
        <translation>%1 saniye</translation>
    </message>
    <message>
        <source>Save time: </source>
        <translation>Kayıt zamanı: </translation>
    </message>
    <message>
        <source>Notes: </source>
        <translation>Notlar: </translation>
    </message>
    <message>
        <source>Time</source>
        <translation>Zaman</translation>
    </message>
    <message>
        <source>Sample</source>
        <translation>Örnek</translation>
    </message>
</context>
</TS>
