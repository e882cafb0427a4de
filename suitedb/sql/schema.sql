-- The suite's tables, views and sequences as the embedded engine holds them.
-- A schema-qualified Oracle name SCHEMA.NAME is the table schema__name here. Dates are day counts
-- since 1899-12-30 in columns declared DATE; numbers are NUMBER; the column names are upper case,
-- as Oracle reports them. Secondary indexes live in indexes.sql so that a bulk load can run
-- without them.

-- ora__sequences, the table behind Oracle sequences, is created first from the engine's own DDL.

-- Roles that a session enables with a password. Only a salted hash is kept.
CREATE TABLE IF NOT EXISTS ora__roles (
    ROLE_NAME      VARCHAR2(30) NOT NULL PRIMARY KEY COLLATE NOCASE,
    SALT           VARCHAR2(64) NOT NULL,
    PASSWORD_HASH  VARCHAR2(64) NOT NULL
);

------------------------------------------------------------------------------------------------
-- KELVO: users' rights and companies
------------------------------------------------------------------------------------------------

-- 1 in a column forbids the action to the user (read by kelvo.pkg_kelvo.get_NO_*).
CREATE TABLE IF NOT EXISTS kelvo__direito_usuario (
    USUARIO    VARCHAR2(30) NOT NULL PRIMARY KEY,
    NO_INSERT  NUMBER(1),
    NO_UPDATE  NUMBER(1),
    NO_DELETE  NUMBER(1)
);

-- Companies a user may work with (kelvo.permissao_empresa).
CREATE TABLE IF NOT EXISTS kelvo__usuario_empresa (
    USUARIO         VARCHAR2(30) NOT NULL,
    CODIGO_EMPRESA  NUMBER NOT NULL REFERENCES kelvo_fis__empresa(CODIGO_EMPRESA) ON DELETE CASCADE,
    PRIMARY KEY (USUARIO, CODIGO_EMPRESA)
);

------------------------------------------------------------------------------------------------
-- KELVO_FIS: companies, assets, accounting inconsistencies
------------------------------------------------------------------------------------------------

CREATE TABLE IF NOT EXISTS kelvo_fis__empresa (
    CODIGO_EMPRESA  NUMBER NOT NULL PRIMARY KEY,
    RAZAO_SOCIAL    VARCHAR2(60) NOT NULL,
    NOME_FANTASIA   VARCHAR2(40),
    CNPJ            VARCHAR2(18),
    CIDADE          VARCHAR2(40),
    UF              VARCHAR2(2),
    LOGOTIPO        BLOB
);

CREATE TABLE IF NOT EXISTS kelvo_fis__bem (
    ID_BEM          NUMBER NOT NULL PRIMARY KEY,
    CODIGO_EMPRESA  NUMBER NOT NULL REFERENCES kelvo_fis__empresa(CODIGO_EMPRESA),
    DESCRICAO       VARCHAR2(60) NOT NULL,
    DATA_AQUISICAO  DATE,
    VALOR_AQUISICAO NUMBER(15,2),
    DATA_BAIXA      DATE
);

CREATE TABLE IF NOT EXISTS kelvo_fis__inconsistencia_contabilizacao (
    CODIGO_EMPRESA  NUMBER,
    DATA            DATE,
    CHAVE           NUMBER,
    ESPECIE         VARCHAR2(30),
    DOCUMENTO       VARCHAR2(30),
    DESCRICAO_ERRO  VARCHAR2(4000)
);

------------------------------------------------------------------------------------------------
-- KELVO_RH: people
------------------------------------------------------------------------------------------------

CREATE TABLE IF NOT EXISTS kelvo_rh__funcionario (
    CODIGO_FUNCIONARIO  NUMBER NOT NULL PRIMARY KEY,
    NOME                VARCHAR2(60) NOT NULL,
    CPF                 VARCHAR2(14),
    CODIGO_EMPRESA      NUMBER REFERENCES kelvo_fis__empresa(CODIGO_EMPRESA),
    FUNCAO              VARCHAR2(40),
    DATA_ADMISSAO       DATE,
    DATA_DEMISSAO       DATE
);

-- Active employees: not dismissed.
CREATE VIEW IF NOT EXISTS kelvo_rh__v_funcionario_ativo AS
    SELECT CODIGO_FUNCIONARIO, NOME
      FROM kelvo_rh__funcionario
     WHERE DATA_DEMISSAO IS NULL;

------------------------------------------------------------------------------------------------
-- KELVO_FRO: fleet
------------------------------------------------------------------------------------------------

-- TIPO is the number (0..29) that picks the axle layout and the silhouette of a unit.
CREATE TABLE IF NOT EXISTS kelvo_fro__tipo_frota (
    CODIGO_TIPO  NUMBER NOT NULL PRIMARY KEY,
    TIPO         NUMBER,
    DESCRICAO    VARCHAR2(40) NOT NULL
);

CREATE TABLE IF NOT EXISTS kelvo_fro__equipamento (
    CODIGO_EQUIPAMENTO         NUMBER NOT NULL PRIMARY KEY,
    CODIGO_EMPRESA             NUMBER NOT NULL REFERENCES kelvo_fis__empresa(CODIGO_EMPRESA),
    NUMERO_PLACA               VARCHAR2(10),
    ID_BEM                     NUMBER REFERENCES kelvo_fis__bem(ID_BEM),
    CODIGO_TIPO                NUMBER REFERENCES kelvo_fro__tipo_frota(CODIGO_TIPO),
    MARCA                      VARCHAR2(30),
    MODELO                     VARCHAR2(40),
    ANO_FABRICACAO             NUMBER(4),
    ODOMETRO_HORIMETRO         VARCHAR2(1),
    ULTIMO_ODOMETRO_HORIMETRO  NUMBER(12,1),
    CONDICAO_EQUIPAMENTO       VARCHAR2(1) DEFAULT 'P' NOT NULL,
    ATIVO_INATIVO              VARCHAR2(1) DEFAULT 'A' NOT NULL,
    DATA_BAIXA                 DATE
);

-- Units coupled to a unit (a tractor's semi-trailers, a truck's trailer).
CREATE TABLE IF NOT EXISTS kelvo_fro__equipamento_vinculado (
    CODIGO_EQUIPAMENTO            NUMBER NOT NULL REFERENCES kelvo_fro__equipamento(CODIGO_EQUIPAMENTO) ON DELETE CASCADE,
    CODIGO_EQUIPAMENTO_VINCULADO  NUMBER NOT NULL REFERENCES kelvo_fro__equipamento(CODIGO_EQUIPAMENTO),
    PRIMARY KEY (CODIGO_EQUIPAMENTO, CODIGO_EQUIPAMENTO_VINCULADO)
);

CREATE TABLE IF NOT EXISTS kelvo_fro__tipo_manutencao (
    CODIGO_TIPO_MANUTENCAO  NUMBER NOT NULL PRIMARY KEY,
    DESCRICAO               VARCHAR2(50) NOT NULL
);

-- Gate passages. A later passage has a higher ID_PORTARIA; DATA_BAIXA is set when a later passage
-- of the same unit closes this one.
CREATE TABLE IF NOT EXISTS kelvo_fro__portaria (
    ID_PORTARIA                   NUMBER NOT NULL PRIMARY KEY,
    CODIGO_EMPRESA                NUMBER NOT NULL REFERENCES kelvo_fis__empresa(CODIGO_EMPRESA),
    OPERACAO                      VARCHAR2(1) NOT NULL CHECK (OPERACAO IN ('E', 'S')),
    DATA_PASSAGEM                 DATE NOT NULL,
    CODIGO_FUNCIONARIO            NUMBER REFERENCES kelvo_rh__funcionario(CODIGO_FUNCIONARIO),
    CODIGO_EQUIPAMENTO_PRINCIPAL  NUMBER NOT NULL REFERENCES kelvo_fro__equipamento(CODIGO_EQUIPAMENTO),
    CODIGO_EQUIPAMENTO2           NUMBER REFERENCES kelvo_fro__equipamento(CODIGO_EQUIPAMENTO),
    CODIGO_EQUIPAMENTO3           NUMBER REFERENCES kelvo_fro__equipamento(CODIGO_EQUIPAMENTO),
    CODIGO_EQUIPAMENTO4           NUMBER REFERENCES kelvo_fro__equipamento(CODIGO_EQUIPAMENTO),
    LEITURA_KM                    NUMBER(12,1),
    DATA_BAIXA                    DATE
); -- a rowid table: the lookup ORs the four unit columns, which needs rowids to combine indexes

CREATE TABLE IF NOT EXISTS kelvo_fro__setor_equipamento (
    ID_SETOR_EQUIPAMENTO  NUMBER NOT NULL PRIMARY KEY,
    CODIGO                NUMBER NOT NULL,
    DESCRICAO             VARCHAR2(40) NOT NULL
);

-- Maintenance plans. GATILHO: 0 on demand, 1 km/hour meter, 2 workshop entry, other time.
-- CHECKLIST: 0 item list, 1 tyre grooves, 2 tyre pressure, 3 tyre positions.
CREATE TABLE IF NOT EXISTS kelvo_fro__preventiva_tipo (
    CODIGO_PREVENTIVA   NUMBER NOT NULL PRIMARY KEY,
    DESCRICAO           VARCHAR2(60) NOT NULL,
    GATILHO             NUMBER(1) NOT NULL,
    GATILHO_AUTOMATICO  NUMBER(1),
    CHECKLIST           NUMBER(1),
    UNIDADE_MEDIDA      VARCHAR2(10),
    INTERVALO           NUMBER
);

-- TEMPO_PREVISTO in days (fractions of a day); TIPO_ACAO 0 check, otherwise replacement.
CREATE TABLE IF NOT EXISTS kelvo_fro__preventiva_tipo_item (
    CODIGO_PREVENTIVA     NUMBER NOT NULL REFERENCES kelvo_fro__preventiva_tipo(CODIGO_PREVENTIVA) ON DELETE CASCADE,
    ORDEM                 NUMBER NOT NULL,
    DESCRICAO             VARCHAR2(80) NOT NULL,
    ID_SETOR_EQUIPAMENTO  NUMBER NOT NULL REFERENCES kelvo_fro__setor_equipamento(ID_SETOR_EQUIPAMENTO),
    TEMPO_PREVISTO        NUMBER,
    TIPO_ACAO             NUMBER(1) DEFAULT 0 NOT NULL,
    PRIMARY KEY (CODIGO_PREVENTIVA, ORDEM)
);

-- Plan models tie a plan to the equipment it serves.
CREATE TABLE IF NOT EXISTS kelvo_fro__preventiva_plano_modelo (
    ID_PREVENTIVA_PLANO_MODELO  NUMBER NOT NULL PRIMARY KEY,
    CODIGO_PREVENTIVA           NUMBER NOT NULL REFERENCES kelvo_fro__preventiva_tipo(CODIGO_PREVENTIVA) ON DELETE CASCADE,
    DESCRICAO                   VARCHAR2(60) NOT NULL
);

CREATE TABLE IF NOT EXISTS kelvo_fro__preventiva_plano_modelo_item (
    ID_PREVENTIVA_PLANO_MODELO_ITEM  NUMBER NOT NULL PRIMARY KEY,
    ID_PREVENTIVA_PLANO_MODELO       NUMBER NOT NULL REFERENCES kelvo_fro__preventiva_plano_modelo(ID_PREVENTIVA_PLANO_MODELO) ON DELETE CASCADE,
    CODIGO_EQUIPAMENTO               NUMBER NOT NULL REFERENCES kelvo_fro__equipamento(CODIGO_EQUIPAMENTO) ON DELETE CASCADE
);

CREATE TABLE IF NOT EXISTS kelvo_fro__ordem_servico (
    SEQUENCIAL_ORDEM_SERVICO   NUMBER NOT NULL PRIMARY KEY,
    CODIGO_EMPRESA             NUMBER NOT NULL REFERENCES kelvo_fis__empresa(CODIGO_EMPRESA),
    DATA_ABERTURA              DATE,
    DATA_DIGITACAO             DATE,
    DATA_PRE_ENCERRAMENTO      DATE,
    DATA_ENCERRAMENTO          DATE,
    TIPO_SERVICO               VARCHAR2(1),
    CODIGO_SOLICITANTE         NUMBER REFERENCES kelvo_rh__funcionario(CODIGO_FUNCIONARIO),
    CODIGO_EQUIPAMENTO         NUMBER REFERENCES kelvo_fro__equipamento(CODIGO_EQUIPAMENTO),
    CODIGO_TIPO_MANUTENCAO     NUMBER REFERENCES kelvo_fro__tipo_manutencao(CODIGO_TIPO_MANUTENCAO),
    CODIGO_FUNCIONARIO         NUMBER REFERENCES kelvo_rh__funcionario(CODIGO_FUNCIONARIO),
    OBSERVACAO_ENCERRAMENTO    VARCHAR2(4000),
    CODIGO_MOTORISTA           NUMBER REFERENCES kelvo_rh__funcionario(CODIGO_FUNCIONARIO),
    ID_PORTARIA                NUMBER REFERENCES kelvo_fro__portaria(ID_PORTARIA),
    ULTIMO_ODOMETRO_HORIMETRO  NUMBER(12,1)
) WITHOUT ROWID;

-- Requested services; they go with their order.
CREATE TABLE IF NOT EXISTS kelvo_fro__item_ordem_servico (
    ID_ITEM_ORDEM_SERVICO     NUMBER NOT NULL PRIMARY KEY,
    SEQUENCIAL_ORDEM_SERVICO  NUMBER NOT NULL REFERENCES kelvo_fro__ordem_servico(SEQUENCIAL_ORDEM_SERVICO) ON DELETE CASCADE,
    NUMERO_ITEM               NUMBER NOT NULL,
    TIPO                      VARCHAR2(1) NOT NULL CHECK (TIPO IN ('P', 'S')),
    CODIGO_PREVENTIVA         NUMBER REFERENCES kelvo_fro__preventiva_tipo(CODIGO_PREVENTIVA),
    SERVICO                   VARCHAR2(512),
    KM_ATUAL                  NUMBER(12,1)
) WITHOUT ROWID;

-- Service bulletins. A bulletin item holds its order: an order with work booked cannot be deleted.
CREATE TABLE IF NOT EXISTS kelvo_fro__tipo_servico_bis (
    SEQUENCIAL_CODIGO_SERVICO  NUMBER NOT NULL PRIMARY KEY,
    DESCRICAO                  VARCHAR2(60) NOT NULL
);

CREATE TABLE IF NOT EXISTS kelvo_fro__motivo_parada_bis (
    CODIGO_MOTIVO_PARADA_BIS  NUMBER NOT NULL PRIMARY KEY,
    DESCRICAO                 VARCHAR2(60) NOT NULL
);

CREATE TABLE IF NOT EXISTS kelvo_fro__bis (
    SEQUENCIAL_BIS      NUMBER NOT NULL PRIMARY KEY,
    CODIGO_EMPRESA      NUMBER NOT NULL REFERENCES kelvo_fis__empresa(CODIGO_EMPRESA),
    DATA_ABERTURA       DATE NOT NULL,
    CODIGO_FUNCIONARIO  NUMBER NOT NULL REFERENCES kelvo_rh__funcionario(CODIGO_FUNCIONARIO)
) WITHOUT ROWID;

CREATE TABLE IF NOT EXISTS kelvo_fro__item_bis (
    SEQUENCIAL_ITEM_BIS        NUMBER NOT NULL PRIMARY KEY,
    SEQUENCIAL_BIS             NUMBER NOT NULL REFERENCES kelvo_fro__bis(SEQUENCIAL_BIS) ON DELETE CASCADE,
    SEQUENCIAL_ORDEM_SERVICO   NUMBER NOT NULL REFERENCES kelvo_fro__ordem_servico(SEQUENCIAL_ORDEM_SERVICO),
    SEQUENCIAL_CODIGO_SERVICO  NUMBER REFERENCES kelvo_fro__tipo_servico_bis(SEQUENCIAL_CODIGO_SERVICO),
    CODIGO_MOTIVO_PARADA_BIS   NUMBER REFERENCES kelvo_fro__motivo_parada_bis(CODIGO_MOTIVO_PARADA_BIS),
    HORA_INICIAL               DATE NOT NULL,
    HORA_FINAL                 DATE,
    OBSERVACAO                 VARCHAR2(2000)
) WITHOUT ROWID;

-- Closing permissions: one parameter row per company and two lists of database users.
CREATE TABLE IF NOT EXISTS kelvo_fro__parametro_empresa (
    ID_PARAMETRO_EMPRESA  NUMBER NOT NULL PRIMARY KEY,
    CODIGO_EMPRESA        NUMBER NOT NULL UNIQUE REFERENCES kelvo_fis__empresa(CODIGO_EMPRESA)
);

CREATE TABLE IF NOT EXISTS kelvo_fro__parametro_usuario_pre_encer (
    ID_PARAMETRO_EMPRESA  NUMBER NOT NULL REFERENCES kelvo_fro__parametro_empresa(ID_PARAMETRO_EMPRESA) ON DELETE CASCADE,
    USUARIO               VARCHAR2(30) NOT NULL,
    PRIMARY KEY (ID_PARAMETRO_EMPRESA, USUARIO)
);

CREATE TABLE IF NOT EXISTS kelvo_fro__parametro_usuario_encerramento (
    ID_PARAMETRO_EMPRESA  NUMBER NOT NULL REFERENCES kelvo_fro__parametro_empresa(ID_PARAMETRO_EMPRESA) ON DELETE CASCADE,
    USUARIO               VARCHAR2(30) NOT NULL,
    PRIMARY KEY (ID_PARAMETRO_EMPRESA, USUARIO)
);

-- Tyres
CREATE TABLE IF NOT EXISTS kelvo_fro__marca_pneu (
    CODIGO_MARCA  NUMBER NOT NULL PRIMARY KEY,
    DESCRICAO     VARCHAR2(40) NOT NULL
);

CREATE TABLE IF NOT EXISTS kelvo_fro__medida (
    CODIGO_MEDIDA  NUMBER NOT NULL PRIMARY KEY,
    DESCRICAO      VARCHAR2(40) NOT NULL
);

CREATE TABLE IF NOT EXISTS kelvo_fro__tipo_pneu (
    CODIGO_TIPO  NUMBER NOT NULL PRIMARY KEY,
    DESCRICAO    VARCHAR2(40) NOT NULL
);

CREATE TABLE IF NOT EXISTS kelvo_fro__pneu (
    CODIGO_PNEU        NUMBER NOT NULL PRIMARY KEY,
    CODIGO_MARCA       NUMBER NOT NULL REFERENCES kelvo_fro__marca_pneu(CODIGO_MARCA),
    CODIGO_MEDIDA      NUMBER NOT NULL REFERENCES kelvo_fro__medida(CODIGO_MEDIDA),
    CODIGO_TIPO        NUMBER NOT NULL REFERENCES kelvo_fro__tipo_pneu(CODIGO_TIPO),
    NUMERO_FOGO        VARCHAR2(20),
    SULCO_MINIMO       NUMBER(5,1),
    PRESSAO_MINIMA     NUMBER(5,1),
    PRESSAO_MAXIMA     NUMBER(5,1),
    DATA_COMPRA        DATE,
    DATA_SUCATEAMENTO  DATE
);

-- SIGLA_POSICAO places a tyre in the axle view: 1E, 1D, 2EE, 2EI, 2DI, 2DE, 1U, 0ET1, 0ET2 ...
CREATE TABLE IF NOT EXISTS kelvo_fro__posicao (
    CODIGO_POSICAO     NUMBER NOT NULL PRIMARY KEY,
    DESCRICAO_POSICAO  VARCHAR2(40) NOT NULL,
    SIGLA_POSICAO      VARCHAR2(6) NOT NULL
);

-- A tyre is mounted on one unit at a time.
CREATE TABLE IF NOT EXISTS kelvo_fro__pneu_equipamento (
    CODIGO_PNEU         NUMBER NOT NULL PRIMARY KEY REFERENCES kelvo_fro__pneu(CODIGO_PNEU),
    CODIGO_EQUIPAMENTO  NUMBER NOT NULL REFERENCES kelvo_fro__equipamento(CODIGO_EQUIPAMENTO),
    CODIGO_POSICAO      NUMBER NOT NULL REFERENCES kelvo_fro__posicao(CODIGO_POSICAO),
    DATA_MONTAGEM       DATE
);

-- Tyres sent out for maintenance, and their returns.
CREATE TABLE IF NOT EXISTS kelvo_fro__manutencao_externa (
    SEQUENCIAL_MANUTENCAO_EXTERNA  NUMBER NOT NULL PRIMARY KEY,
    CODIGO_PNEU                    NUMBER NOT NULL REFERENCES kelvo_fro__pneu(CODIGO_PNEU),
    CODIGO_FORNECEDOR              NUMBER REFERENCES kelvo_mat__fornecedor(CODIGO_FORNECEDOR),
    DATA_ENVIO                     DATE NOT NULL,
    SERVICO                        VARCHAR2(60)
);

CREATE TABLE IF NOT EXISTS kelvo_fro__retorno_manutencao_externa (
    SEQUENCIAL_RETORNO             NUMBER NOT NULL PRIMARY KEY,
    SEQUENCIAL_MANUTENCAO_EXTERNA  NUMBER NOT NULL REFERENCES kelvo_fro__manutencao_externa(SEQUENCIAL_MANUTENCAO_EXTERNA),
    DATA_RETORNO                   DATE NOT NULL
);

------------------------------------------------------------------------------------------------
-- KELVO_MAT: materials issued to and returned from orders
------------------------------------------------------------------------------------------------

CREATE TABLE IF NOT EXISTS kelvo_mat__material (
    CODIGO_MATERIAL        NUMBER NOT NULL PRIMARY KEY,
    NOME                   VARCHAR2(60) NOT NULL,
    CODIGO_UNIDADE_MEDIDA  VARCHAR2(6) NOT NULL
);

CREATE TABLE IF NOT EXISTS kelvo_mat__fornecedor (
    CODIGO_FORNECEDOR  NUMBER NOT NULL PRIMARY KEY,
    RAZAO_SOCIAL       VARCHAR2(60) NOT NULL,
    CNPJ               VARCHAR2(18)
);

CREATE TABLE IF NOT EXISTS kelvo_mat__requisicao (
    ANO_REQUISICAO            NUMBER(4) NOT NULL,
    NUMERO_REQUISICAO         NUMBER NOT NULL,
    CODIGO_EMPRESA            NUMBER NOT NULL REFERENCES kelvo_fis__empresa(CODIGO_EMPRESA),
    DATA_REQUISICAO           DATE NOT NULL,
    CODIGO_FUNCIONARIO        NUMBER REFERENCES kelvo_rh__funcionario(CODIGO_FUNCIONARIO),
    SEQUENCIAL_ORDEM_SERVICO  NUMBER REFERENCES kelvo_fro__ordem_servico(SEQUENCIAL_ORDEM_SERVICO),
    PRIMARY KEY (ANO_REQUISICAO, NUMERO_REQUISICAO)
) WITHOUT ROWID;

CREATE TABLE IF NOT EXISTS kelvo_mat__item_requisicao (
    ANO_REQUISICAO               NUMBER(4) NOT NULL,
    NUMERO_REQUISICAO            NUMBER NOT NULL,
    ITEM                         NUMBER NOT NULL,
    CODIGO_MATERIAL              NUMBER NOT NULL REFERENCES kelvo_mat__material(CODIGO_MATERIAL),
    QUANTIDADE_SOLICITADA        NUMBER(12,3),
    QUANTIDADE_RETIRADA          NUMBER(12,3),
    CODIGO_UNIDADE_DIGITADA_RET  VARCHAR2(6),
    PRIMARY KEY (ANO_REQUISICAO, NUMERO_REQUISICAO, ITEM),
    FOREIGN KEY (ANO_REQUISICAO, NUMERO_REQUISICAO)
        REFERENCES kelvo_mat__requisicao(ANO_REQUISICAO, NUMERO_REQUISICAO) ON DELETE CASCADE
) WITHOUT ROWID;

CREATE TABLE IF NOT EXISTS kelvo_mat__nota_entrada (
    SEQUENCIAL_NOTA_ENTRADA  NUMBER NOT NULL PRIMARY KEY,
    CODIGO_EMPRESA           NUMBER NOT NULL REFERENCES kelvo_fis__empresa(CODIGO_EMPRESA),
    CODIGO_FORNECEDOR        NUMBER NOT NULL REFERENCES kelvo_mat__fornecedor(CODIGO_FORNECEDOR),
    NUMERO_NOTA              NUMBER NOT NULL,
    SERIE                    VARCHAR2(3),
    DATA_ENTRADA             DATE NOT NULL
);

-- The invoice item table: one material of one store (almoxarifado) on an invoice.
CREATE TABLE IF NOT EXISTS kelvo_mat__item_nota_entrada (
    SEQUENCIAL_NOTA_ENTRADA  NUMBER NOT NULL REFERENCES kelvo_mat__nota_entrada(SEQUENCIAL_NOTA_ENTRADA) ON DELETE CASCADE,
    CODIGO_MATERIAL          NUMBER NOT NULL REFERENCES kelvo_mat__material(CODIGO_MATERIAL),
    CODIGO_ALMOXARIFADO      NUMBER NOT NULL,
    QUANTIDADE               NUMBER(12,3) NOT NULL,
    VALOR_UNITARIO           NUMBER(15,4),
    CODIGO_UNIDADE_MEDIDA    VARCHAR2(6) NOT NULL,
    APLICACAO_DIRETA         NUMBER(1) DEFAULT 0 NOT NULL,
    PRIMARY KEY (SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, CODIGO_ALMOXARIFADO)
);

-- The part of an invoice item applied straight to a service order (NUM_OS_FROTAS).
CREATE TABLE IF NOT EXISTS kelvo_mat__objeto_custo_item_entrada (
    ID_OBJETO_CUSTO_ITEM_ENTRADA  NUMBER NOT NULL PRIMARY KEY,
    SEQUENCIAL_NOTA_ENTRADA       NUMBER NOT NULL,
    CODIGO_MATERIAL               NUMBER NOT NULL,
    CODIGO_ALMOXARIFADO           NUMBER NOT NULL,
    NUM_OS_FROTAS                 NUMBER REFERENCES kelvo_fro__ordem_servico(SEQUENCIAL_ORDEM_SERVICO),
    QUANTIDADE_OS_MANUTENCAO      NUMBER(12,3),
    FOREIGN KEY (SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, CODIGO_ALMOXARIFADO)
        REFERENCES kelvo_mat__item_nota_entrada(SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, CODIGO_ALMOXARIFADO)
        ON DELETE CASCADE
);

-- Returns of materials taken by a requisition.
CREATE TABLE IF NOT EXISTS kelvo_mat__devolucao (
    ANO_DEVOLUCAO      NUMBER(4) NOT NULL,
    NUMERO_DEVOLUCAO   NUMBER NOT NULL,
    CODIGO_EMPRESA     NUMBER NOT NULL REFERENCES kelvo_fis__empresa(CODIGO_EMPRESA),
    DATA_DEVOLUCAO     DATE NOT NULL,
    ANO_REQUISICAO     NUMBER(4) NOT NULL,
    NUMERO_REQUISICAO  NUMBER NOT NULL,
    PRIMARY KEY (ANO_DEVOLUCAO, NUMERO_DEVOLUCAO),
    FOREIGN KEY (ANO_REQUISICAO, NUMERO_REQUISICAO)
        REFERENCES kelvo_mat__requisicao(ANO_REQUISICAO, NUMERO_REQUISICAO)
);

CREATE TABLE IF NOT EXISTS kelvo_mat__item_devolucao (
    ANO_DEVOLUCAO             NUMBER(4) NOT NULL,
    NUMERO_DEVOLUCAO          NUMBER NOT NULL,
    ITEM                      NUMBER NOT NULL,
    CODIGO_MATERIAL           NUMBER NOT NULL REFERENCES kelvo_mat__material(CODIGO_MATERIAL),
    QUANTIDADE_DEVOLVIDA      NUMBER(12,3) NOT NULL,
    CODIGO_UNIDADE_DEVOLVIDA  VARCHAR2(6),
    PRIMARY KEY (ANO_DEVOLUCAO, NUMERO_DEVOLUCAO, ITEM),
    FOREIGN KEY (ANO_DEVOLUCAO, NUMERO_DEVOLUCAO)
        REFERENCES kelvo_mat__devolucao(ANO_DEVOLUCAO, NUMERO_DEVOLUCAO) ON DELETE CASCADE
);

INSERT OR IGNORE INTO ora__sequences(name, last_value, increment) VALUES ('kelvo_fro.sq_item_ordem_servico', 0, 1);
