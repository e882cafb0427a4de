<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_ES" sourcelanguage="pt_BR">
<context>
    <name>TF_RegistroAlterado</name>
    <message>
        <source>Registro alterado por outro usuário</source>
        <translation>Registro modificado por otro usuario</translation>
    </message>
    <message>
        <source>Campos que diferem (em destaque os alterados aqui e por outro usuário):</source>
        <translation>Campos que difieren (destacados los modificados aquí y por otro usuario):</translation>
    </message>
    <message>
        <source>Campo</source>
        <translation>Campo</translation>
    </message>
    <message>
        <source>Lido</source>
        <translation>Leído</translation>
    </message>
    <message>
        <source>Gravado agora</source>
        <translation>Grabado ahora</translation>
    </message>
    <message>
        <source>Digitado aqui</source>
        <translation>Digitado aquí</translation>
    </message>
    <message>
        <source>&amp;Manter o que digitei</source>
        <translation>&amp;Mantener lo que digité</translation>
    </message>
    <message>
        <source>&amp;Descartar o que digitei</source>
        <translation>&amp;Descartar lo que digité</translation>
    </message>
    <message>
        <source>&amp;Cancelar</source>
        <translation>&amp;Cancelar</translation>
    </message>
</context>
</TS>
