<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="tr_TR">
<context>
    <name>ChannelTexts</name>
    <message>
        <source>DC Voltage</source>
        <translation>DC Gerilim</translation>
    </message>
    <message>
        <source>Current</source>
        <translation>Akım</translation>
    </message>
    <message>
        <source>Bridge</source>
        <translation>Köprü</translation>
    </message>
    <message>
        <source>Thermocouple</source>
        <translation>Termokupl</translation>
    </message>
    <message>
        <source>RTD - Resistor</source>
        <translation>RTD - Direnç</translation>
    </message>
    <message>
        <source>Resistor</source>
        <translation>Direnç</translation>
    </message>
    <message>
        <source>Ratiometric</source>
        <translation>Oransal</translation>
    </message>
    <message>
        <source>Strain Gage</source>
        <translation>Gerinim Ölçer</translation>
    </message>
    <message>
        <source>Quarter Bridge – Axial &amp; Bending</source>
        <translation>Çeyrek Köprü – Eksenel ve Eğilme</translation>
    </message>
    <message>
        <source>Quarter Bridge - With Dummy Gauge - Axial &amp; Bending</source>
        <translation>Çeyrek Köprü - Kukla Ölçerli - Eksenel ve Eğilme</translation>
    </message>
    <message>
        <source>Half Bridge – Poisson – Axial &amp; Bending</source>
        <translation>Yarım Köprü – Poisson – Eksenel ve Eğilme</translation>
    </message>
    <message>
        <source>Half Bridge - Bending</source>
        <translation>Yarım Köprü - Eğilme</translation>
    </message>
    <message>
        <source>Half Bridge - Axial</source>
        <translation>Yarım Köprü - Eksenel</translation>
    </message>
    <message>
        <source>Half Bridge - With Dummy Gauges - Axial</source>
        <translation>Yarım Köprü - Kukla Ölçerli - Eksenel</translation>
    </message>
    <message>
        <source>Full Bridge – Poisson – Axial &amp; Bending</source>
        <translation>Tam Köprü – Poisson – Eksenel ve Eğilme</translation>
    </message>
    <message>
        <source>Full Bridge - Bending</source>
        <translation>Tam Köprü - Eğilme</translation>
    </message>
    <message>
        <source>Full Bridge - Poisson - Axial</source>
        <translation>Tam Köprü - Poisson - Eksenel</translation>
    </message>
    <message>
        <source>Full Bridge – Poisson – Bending</source>
        <translation>Tam Köprü – Poisson – Eğilme</translation>
    </message>
    <message>
        <source>Full Bridge - Torsion</source>
        <translation>Tam Köprü - Burulma</translation>
    </message>
    <message>
        <source>Disable</source>
        <translation>Devre Dışı</translation>
    </message>
    <message>
        <source>50 Hz Rejection</source>
        <translation>50 Hz Bastırma</translation>
    </message>
    <message>
        <source>FIR Low Pass</source>
        <translation>FIR Alçak Geçiren</translation>
    </message>
    <message>
        <source>Moving Average</source>
        <translation>Hareketli Ortalama</translation>
    </message>
</context>
<context>
    <name>ConfigurationFile</name>
    <message>
        <source>%1=%2 is not a number the device can hold (at most %3)</source>
        <translation>%1=%2 cihazın tutabileceği bir sayı değil (en fazla %3)</translation>
    </message>
</context>
</TS>
