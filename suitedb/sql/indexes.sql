-- Secondary indexes: what the browser list, the editors' lookups, the closing checks and the print
-- search by, and the child side of every foreign key that a delete has to check.

-- Browser list: company and opening period, period alone (all companies), equipment filter;
-- last interventions of an equipment by closing date.
CREATE INDEX IF NOT EXISTS kelvo_fro__ordem_servico_empresa_abertura
    ON kelvo_fro__ordem_servico(CODIGO_EMPRESA, DATA_ABERTURA);
CREATE INDEX IF NOT EXISTS kelvo_fro__ordem_servico_abertura
    ON kelvo_fro__ordem_servico(DATA_ABERTURA);
CREATE INDEX IF NOT EXISTS kelvo_fro__ordem_servico_equipamento
    ON kelvo_fro__ordem_servico(CODIGO_EQUIPAMENTO, DATA_ENCERRAMENTO);

-- What the browser list and kelvo_fro.descricao_equipamento read of an order's people, equipment
-- and maintenance type, for every row: covering indexes, so that each lookup is one search (through
-- the key's own index it is two, the index and then the table row).
CREATE INDEX IF NOT EXISTS kelvo_rh__funcionario_nome
    ON kelvo_rh__funcionario(CODIGO_FUNCIONARIO, NOME);
CREATE INDEX IF NOT EXISTS kelvo_fro__equipamento_descricao
    ON kelvo_fro__equipamento(CODIGO_EQUIPAMENTO, NUMERO_PLACA, MARCA, MODELO, CODIGO_TIPO, ID_BEM,
                              ODOMETRO_HORIMETRO);
CREATE INDEX IF NOT EXISTS kelvo_fro__tipo_manutencao_descricao
    ON kelvo_fro__tipo_manutencao(CODIGO_TIPO_MANUTENCAO, DESCRICAO);
CREATE INDEX IF NOT EXISTS kelvo_fro__tipo_frota_descricao
    ON kelvo_fro__tipo_frota(CODIGO_TIPO, DESCRICAO);

-- Requested services of an order, and orders holding a plan.
CREATE INDEX IF NOT EXISTS kelvo_fro__item_ordem_servico_ordem
    ON kelvo_fro__item_ordem_servico(SEQUENCIAL_ORDEM_SERVICO, NUMERO_ITEM);
CREATE INDEX IF NOT EXISTS kelvo_fro__item_ordem_servico_preventiva
    ON kelvo_fro__item_ordem_servico(CODIGO_PREVENTIVA) WHERE CODIGO_PREVENTIVA IS NOT NULL;

-- Bulletin items of an order (the status), and of a bulletin.
CREATE INDEX IF NOT EXISTS kelvo_fro__item_bis_ordem
    ON kelvo_fro__item_bis(SEQUENCIAL_ORDEM_SERVICO);
CREATE INDEX IF NOT EXISTS kelvo_fro__item_bis_bis
    ON kelvo_fro__item_bis(SEQUENCIAL_BIS);

-- Gate passages of an equipment, in any of the four columns, latest first. The coupled units'
-- columns are mostly empty; "= :codigo" still uses their partial indexes.
CREATE INDEX IF NOT EXISTS kelvo_fro__portaria_equipamento1
    ON kelvo_fro__portaria(CODIGO_EQUIPAMENTO_PRINCIPAL, ID_PORTARIA);
CREATE INDEX IF NOT EXISTS kelvo_fro__portaria_equipamento2
    ON kelvo_fro__portaria(CODIGO_EQUIPAMENTO2, ID_PORTARIA) WHERE CODIGO_EQUIPAMENTO2 IS NOT NULL;
CREATE INDEX IF NOT EXISTS kelvo_fro__portaria_equipamento3
    ON kelvo_fro__portaria(CODIGO_EQUIPAMENTO3, ID_PORTARIA) WHERE CODIGO_EQUIPAMENTO3 IS NOT NULL;
CREATE INDEX IF NOT EXISTS kelvo_fro__portaria_equipamento4
    ON kelvo_fro__portaria(CODIGO_EQUIPAMENTO4, ID_PORTARIA) WHERE CODIGO_EQUIPAMENTO4 IS NOT NULL;

-- Equipment: its asset (reopen check), fleet type, coupled units.
CREATE INDEX IF NOT EXISTS kelvo_fro__equipamento_bem
    ON kelvo_fro__equipamento(ID_BEM);
CREATE INDEX IF NOT EXISTS kelvo_fro__equipamento_tipo
    ON kelvo_fro__equipamento(CODIGO_TIPO);
CREATE INDEX IF NOT EXISTS kelvo_fro__equipamento_vinculado_vinculado
    ON kelvo_fro__equipamento_vinculado(CODIGO_EQUIPAMENTO_VINCULADO);

-- Plan models of a plan, and the equipment they list.
CREATE INDEX IF NOT EXISTS kelvo_fro__preventiva_plano_modelo_plano
    ON kelvo_fro__preventiva_plano_modelo(CODIGO_PREVENTIVA);
CREATE INDEX IF NOT EXISTS kelvo_fro__preventiva_plano_modelo_item_modelo
    ON kelvo_fro__preventiva_plano_modelo_item(ID_PREVENTIVA_PLANO_MODELO, CODIGO_EQUIPAMENTO);
CREATE INDEX IF NOT EXISTS kelvo_fro__preventiva_plano_modelo_item_equipamento
    ON kelvo_fro__preventiva_plano_modelo_item(CODIGO_EQUIPAMENTO);
CREATE INDEX IF NOT EXISTS kelvo_fro__preventiva_tipo_item_setor
    ON kelvo_fro__preventiva_tipo_item(ID_SETOR_EQUIPAMENTO);

-- Tyres mounted on a unit, by position; external maintenance of a tyre and its return.
CREATE INDEX IF NOT EXISTS kelvo_fro__pneu_equipamento_equipamento
    ON kelvo_fro__pneu_equipamento(CODIGO_EQUIPAMENTO, CODIGO_POSICAO);
CREATE INDEX IF NOT EXISTS kelvo_fro__manutencao_externa_pneu
    ON kelvo_fro__manutencao_externa(CODIGO_PNEU);
CREATE INDEX IF NOT EXISTS kelvo_fro__retorno_manutencao_externa_manutencao
    ON kelvo_fro__retorno_manutencao_externa(SEQUENCIAL_MANUTENCAO_EXTERNA);

-- Materials of an order.
CREATE INDEX IF NOT EXISTS kelvo_mat__requisicao_ordem
    ON kelvo_mat__requisicao(SEQUENCIAL_ORDEM_SERVICO);
CREATE INDEX IF NOT EXISTS kelvo_mat__objeto_custo_item_entrada_ordem
    ON kelvo_mat__objeto_custo_item_entrada(NUM_OS_FROTAS);
CREATE INDEX IF NOT EXISTS kelvo_mat__objeto_custo_item_entrada_item
    ON kelvo_mat__objeto_custo_item_entrada(SEQUENCIAL_NOTA_ENTRADA, CODIGO_MATERIAL, CODIGO_ALMOXARIFADO);
CREATE INDEX IF NOT EXISTS kelvo_mat__devolucao_requisicao
    ON kelvo_mat__devolucao(ANO_REQUISICAO, NUMERO_REQUISICAO);

-- Users allowed to work with a company.
CREATE INDEX IF NOT EXISTS kelvo__usuario_empresa_empresa
    ON kelvo__usuario_empresa(CODIGO_EMPRESA);
