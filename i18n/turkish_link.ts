<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="tr_TR">
<context>
    <name>MainWindow</name>
    <message>
        <source>The connection to the device was lost at %1 and came back at %2.</source>
        <translation>Cihaz bağlantısı %1 saatinde koptu ve %2 saatinde geri geldi.</translation>
    </message>
    <message>
        <source>The recording goes on in the same file; the rows of that time are missing:
%1</source>
        <translation>Kayıt aynı dosyada sürüyor; o aralığın satırları eksik:
%1</translation>
    </message>
    <message>
        <source>The device port %1 could not be opened:
%2</source>
        <translation>Cihaz portu %1 açılamadı:
%2</translation>
    </message>
    <message>
        <source>unknown error</source>
        <translation>bilinmeyen hata</translation>
    </message>
    <message>
        <source>Your user may not use this port. Add it to the group &quot;%1&quot; that owns the port (for example: sudo usermod -aG %1 $USER), then log out and in again.</source>
        <translation>Kullanıcınız bu portu kullanamıyor. Kullanıcıyı portun sahibi olan &quot;%1&quot; grubuna ekleyin (örneğin: sudo usermod -aG %1 $USER), sonra oturumu kapatıp yeniden açın.</translation>
    </message>
    <message>
        <source>Connection lost - reconnecting...</source>
        <translation>Bağlantı koptu - yeniden bağlanılıyor...</translation>
    </message>
</context>
</TS>
