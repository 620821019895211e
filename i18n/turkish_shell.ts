<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="tr_TR">
<context>
    <name>mainWindow</name>
    <message>
        <source>KORVEX-4</source>
        <translation>KORVEX-4</translation>
    </message>
</context>
</TS>
