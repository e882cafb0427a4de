<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="pt_BR">
<context>
    <name>TF_RegistroAlterado</name>
    <message>
        <source>Registro alterado por outro usuário</source>
        <translation>Record changed by another user</translation>
    </message>
    <message>
        <source>Campos que diferem (em destaque os alterados aqui e por outro usuário):</source>
        <translation>Fields that differ (highlighted: changed here and by another user):</translation>
    </message>
    <message>
        <source>Campo</source>
        <translation>Field</translation>
    </message>
    <message>
        <source>Lido</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>Gravado agora</source>
        <translation>Stored now</translation>
    </message>
    <message>
        <source>Digitado aqui</source>
        <translation>Typed here</translation>
    </message>
    <message>
        <source>&amp;Manter o que digitei</source>
        <translation>&amp;Keep what I typed</translation>
    </message>
    <message>
        <source>&amp;Descartar o que digitei</source>
        <translation>&amp;Discard what I typed</translation>
    </message>
    <message>
        <source>&amp;Cancelar</source>
        <translation>&amp;Cancel</translation>
    </message>
</context>
</TS>
