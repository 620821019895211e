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
        <source>Recording stopped: writing to %1 failed.
%2</source>
        <translation>Kayıt durduruldu: %1 dosyasına yazılamadı.
%2</translation>
    </message>
    <message>
        <source>Recording stopped: the next part %1 could not be created.
%2</source>
        <translation>Kayıt durduruldu: sonraki parça %1 oluşturulamadı.
%2</translation>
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
