#!/usr/bin/env bash
# Builds, creates the demo database on first use, shows what it holds and opens the workbench.
# Extra arguments go to the host program (--language 2, --user CONSULTA, --modeless, ...).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
build_dir=${BUILD_DIR:-build}
db=${DEMO_DB:-$build_dir/demo.db}
[ -f "$db" ] || "$build_dir/suitedb/suitedb" create --path "$db"
sql() { "$build_dir/suitedb/suitedb" sql --path "$db" --user DEMO "$@"; }
echo "== Empresas"
sql "SELECT codigo_empresa, razao_social FROM kelvo_fis.empresa ORDER BY codigo_empresa"
echo "== Equipamentos por tipo de frota"
sql "SELECT tf.tipo, COUNT(*) equipamentos FROM kelvo_fro.equipamento e JOIN kelvo_fro.tipo_frota tf ON tf.codigo_tipo = e.codigo_tipo GROUP BY tf.tipo ORDER BY tf.tipo"
echo "== Ordens de serviço por situação"
sql "SELECT situacao, COUNT(*) ordens FROM (SELECT CASE WHEN os.data_encerramento IS NOT NULL THEN 'E' WHEN os.data_pre_encerramento IS NOT NULL THEN 'P' WHEN (SELECT NVL(MAX(1), 0) FROM kelvo_fro.item_bis ib WHERE ib.sequencial_ordem_servico = os.sequencial_ordem_servico) = 0 THEN 'N' ELSE 'A' END situacao FROM kelvo_fro.ordem_servico os) GROUP BY situacao ORDER BY situacao"
echo "== Abrindo a tela Ordem Serviço"
exec "$build_dir/bin/ordemservico-host" --db "$db" "$@"
