#include "checklists/CheckListPneus.h"

#include "platform/db/Database.h"
#include "suite_database.h"
#include "suitedb/SuiteDb.h"

#include <gtest/gtest.h>
#include <optional>
#include <QLocale>
#include <QTemporaryDir>
#include <string>

namespace {

// A tractor (10) with two trailers (20, 21), a coupled unit without a fleet type (22) and one whose
// fleet type has no number (23); a lone truck (30); a unit without a fleet type (40). Tyres on the
// tractor: mounted, scrapped, away for maintenance with and without return, of an unknown brand.
const char *const kDados[] = {
    "INSERT INTO kelvo_fis__empresa (CODIGO_EMPRESA, RAZAO_SOCIAL) VALUES (1, 'Transportes Teste')",
    "INSERT INTO kelvo_fro__tipo_frota (CODIGO_TIPO, TIPO, DESCRICAO) VALUES (13, 12, 'CAVALO 6X4')",
    "INSERT INTO kelvo_fro__tipo_frota (CODIGO_TIPO, TIPO, DESCRICAO) VALUES (19, 18, 'SEMIRREBOQUE 3 "
    "EIXOS')",
    "INSERT INTO kelvo_fro__tipo_frota (CODIGO_TIPO, TIPO, DESCRICAO) VALUES (3, 2, 'CAMINHAO LEVE')",
    "INSERT INTO kelvo_fro__tipo_frota (CODIGO_TIPO, TIPO, DESCRICAO) VALUES (90, NULL, 'SEM NUMERO')",
    "INSERT INTO kelvo_fro__equipamento (CODIGO_EQUIPAMENTO, CODIGO_EMPRESA, NUMERO_PLACA, CODIGO_TIPO,"
    " MODELO, ULTIMO_ODOMETRO_HORIMETRO) VALUES (10, 1, 'ABC1D23', 13, 'CAVALO', 152340.5)",
    "INSERT INTO kelvo_fro__equipamento (CODIGO_EQUIPAMENTO, CODIGO_EMPRESA, NUMERO_PLACA, CODIGO_TIPO, "
    "MODELO)"
    " VALUES (20, 1, 'REB0001', 19, 'SEMIRREBOQUE BASCULANTE GRANELEIRO LONGO')",
    "INSERT INTO kelvo_fro__equipamento (CODIGO_EQUIPAMENTO, CODIGO_EMPRESA, NUMERO_PLACA, CODIGO_TIPO)"
    " VALUES (21, 1, 'REB0002', 19)",
    "INSERT INTO kelvo_fro__equipamento (CODIGO_EQUIPAMENTO, CODIGO_EMPRESA, NUMERO_PLACA) VALUES (22, 1, "
    "'DOLLY01')",
    "INSERT INTO kelvo_fro__equipamento (CODIGO_EQUIPAMENTO, CODIGO_EMPRESA, NUMERO_PLACA, CODIGO_TIPO)"
    " VALUES (23, 1, 'REB0003', 90)",
    "INSERT INTO kelvo_fro__equipamento (CODIGO_EQUIPAMENTO, CODIGO_EMPRESA, NUMERO_PLACA, CODIGO_TIPO)"
    " VALUES (30, 1, 'TRK0030', 3)",
    "INSERT INTO kelvo_fro__equipamento (CODIGO_EQUIPAMENTO, CODIGO_EMPRESA, NUMERO_PLACA) VALUES (40, 1, "
    "'MAQ0040')",
    "INSERT INTO kelvo_fro__equipamento_vinculado VALUES (10, 21)",
    "INSERT INTO kelvo_fro__equipamento_vinculado VALUES (10, 20)",
    "INSERT INTO kelvo_fro__equipamento_vinculado VALUES (10, 22)",
    "INSERT INTO kelvo_fro__equipamento_vinculado VALUES (10, 23)",
    "INSERT INTO kelvo_fro__marca_pneu VALUES (1, 'MARCA')",
    "INSERT INTO kelvo_fro__medida VALUES (1, '295/80 R22.5')",
    "INSERT INTO kelvo_fro__tipo_pneu VALUES (1, 'BORRACHUDO')",
    "INSERT INTO kelvo_fro__posicao VALUES (1, 'EIXO 1 - ESQUERDO', '1E')",
    "INSERT INTO kelvo_fro__posicao VALUES (2, 'EIXO 1 - DIREITO', '1D')",
    "INSERT INTO kelvo_fro__posicao VALUES (3, 'EIXO 2 - ESQUERDO EXTERNO', '2EE')",
    "INSERT INTO kelvo_fro__posicao VALUES (4, 'EIXO 2 - ESQUERDO INTERNO', '2EI')",
    "INSERT INTO kelvo_fro__posicao VALUES (5, 'EIXO 2 - DIREITO INTERNO', '2di')",
    "INSERT INTO kelvo_fro__posicao VALUES (6, 'EIXO 2 - DIREITO EXTERNO', '2DE')",
    "INSERT INTO kelvo_fro__posicao VALUES (9, 'ESTEPE 1', '0ET1')",
    // code, brand, size, kind, groove, min, max, scrapped
    "INSERT INTO kelvo_fro__pneu (CODIGO_PNEU, CODIGO_MARCA, CODIGO_MEDIDA, CODIGO_TIPO, SULCO_MINIMO,"
    " PRESSAO_MINIMA, PRESSAO_MAXIMA, DATA_SUCATEAMENTO) VALUES"
    " (101, 1, 1, 1, 3.5, 100, 110, NULL), (102, 1, 1, 1, 3, 100, 110, 46000),"
    " (103, 1, 1, 1, 3, 100, 110, NULL), (104, 1, 1, 1, 3, 100, 110, NULL),"
    " (105, 1, 1, 1, 3, 100, 110, NULL), (106, 7, 1, 1, 3, 100, 110, NULL),"
    " (107, 1, 1, 1, 4, 95, 105, NULL), (108, 1, 1, 1, 3, 100, 110, NULL)",
    // 101 1E, 102 1D scrapped, 103 2EE away, 104 2EI back, 105 2di away again, 106 2DE unknown brand,
    // 107 spare, 108 on the trailer
    "INSERT INTO kelvo_fro__pneu_equipamento (CODIGO_PNEU, CODIGO_EQUIPAMENTO, CODIGO_POSICAO) VALUES"
    " (107, 10, 9), (101, 10, 1), (102, 10, 2), (103, 10, 3), (104, 10, 4), (105, 10, 5), (106, 10, 6),"
    " (108, 20, 1)",
    "INSERT INTO kelvo_fro__manutencao_externa (SEQUENCIAL_MANUTENCAO_EXTERNA, CODIGO_PNEU, DATA_ENVIO) "
    "VALUES"
    " (1, 103, 46000), (2, 104, 46000), (3, 105, 45000), (4, 105, 46000)",
    "INSERT INTO kelvo_fro__retorno_manutencao_externa VALUES (1, 2, 46010), (2, 3, 45010)",
};

class CheckListPneusDb : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::Portuguese, QLocale::Brazil));
        // The data are a partial extract: the seeding connection (which got the suite's routines,
        // foreign keys on, when it opened) does not check references.
        std::string script = "PRAGMA foreign_keys = OFF;\n";
        for (const char *sql : kDados)
            script += std::string(sql) + ";\n";
        suite.emplace(script.c_str(), QStringLiteral("demo"));
        database = &suite->database();
    }

    std::optional<testsupport::SuiteDatabase> suite;
    db::Database *database = nullptr; // the suite's shared database
};

} // namespace

// One check-list page per unit: the equipment first, then the units coupled to it; a unit without a
// fleet type prints no page, a fleet type without a number is drawn as 0.
TEST_F(CheckListPneusDb, UnitsOfTheEquipment)
{
    struct Caso
    {
        qint64 equipamento;
        std::vector<std::pair<qint64, int>> unidades; // code, fleet type
    } casos[] = {
        {10, {{10, 12}, {20, 18}, {21, 18}, {23, 0}}},
        {30, {{30, 2}}},
        {20, {{20, 18}}}, // a trailer has nothing coupled to it
        {40, {}},
        {99, {}},
    };
    for (const Caso &c : casos) {
        const QVector<checklist::Unidade> unidades = checklist::unidadesDoEquipamento(c.equipamento);
        std::vector<std::pair<qint64, int>> obtidas;
        for (const auto &u : unidades)
            obtidas.emplace_back(u.codigoEquipamento, u.tipoFrota);
        EXPECT_EQ(obtidas, c.unidades) << "equipment " << c.equipamento;
    }

    const QVector<checklist::Unidade> unidades = checklist::unidadesDoEquipamento(10);
    ASSERT_EQ(unidades.size(), 4);
    EXPECT_EQ(unidades[0].numeroPlaca, QStringLiteral("ABC1D23"));
    EXPECT_EQ(unidades[0].ultimoOdometroHorimetro, QStringLiteral("152340,5"));
    EXPECT_EQ(unidades[1].descricaoEquipamento.size(), 30) << "descriptions are cut at 30 characters";
}

// Scrapped tyres and tyres away for maintenance without a return are left out, as are tyres whose
// brand, size or kind is unknown; the rest come by position.
TEST_F(CheckListPneusDb, TyresMountedOnAUnit)
{
    const QVector<checklist::PneuMontado> pneus = checklist::pneusMontados(10);
    QStringList codigos, siglas;
    for (const auto &p : pneus) {
        codigos << p.codigoPneu;
        siglas << p.siglaPosicao;
    }
    EXPECT_EQ(codigos.join(QLatin1Char(' ')), QStringLiteral("101 104 107"));
    EXPECT_EQ(siglas.join(QLatin1Char(' ')), QStringLiteral("1E 2EI 0ET1"));
    ASSERT_FALSE(pneus.isEmpty());
    EXPECT_EQ(pneus[0].sulcoMinimo, QStringLiteral("3,5"));
    EXPECT_EQ(pneus[0].pressaoMinima, QStringLiteral("100"));
    EXPECT_EQ(pneus[0].pressaoMaxima, QStringLiteral("110"));

    EXPECT_EQ(checklist::pneusMontados(20).size(), 1);
    EXPECT_TRUE(checklist::pneusMontados(30).isEmpty());

    // The positions the filtered tyres leave read "Vazio" on the tractor's view.
    const checklist::VistaEixos v = checklist::montaVistaEixos(eixos::Pagina::Posicoes, 12, pneus);
    for (const char *vazio : {"1DE", "2EE", "2DI", "2DE", "3EE", "ET2"})
        EXPECT_EQ(v.slot(QString::fromLatin1(vazio))->rotulo, QStringLiteral("Vazio")) << vazio;
    EXPECT_EQ(v.slot(QStringLiteral("2EI"))->rotulo, QStringLiteral("104"));
}

// The demo fleet mounts its tyres by the same layouts: on every unit of a fleet type 0 to 29, each
// tyre that comes back fills a slot on all three pages, and tractors bring their trailers along.
TEST(CheckListPneusDemo, EveryDemoTyreHasItsSlot)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("demo.db"));
    suitedb::DemoOptions options;
    options.orders = 10;
    suitedb::create(path, options, false);
    db::Database database(QStringLiteral("Data_Base"));
    database.setParams({QStringLiteral("SERVER NAME=") + path, QStringLiteral("USER NAME=demo")});

    const auto rows = database
                          .execute(QStringLiteral("SELECT codigo_equipamento FROM kelvo_fro.equipamento"
                                                  " ORDER BY codigo_equipamento"))
                          .rows;
    int unidadesComPneus = 0, comReboques = 0;
    for (const auto &row : rows) {
        const qint64 codigo = row.at(0).toLongLong();
        const QVector<checklist::Unidade> unidades = checklist::unidadesDoEquipamento(codigo);
        if (unidades.isEmpty() || unidades[0].codigoEquipamento != codigo) continue;
        comReboques += unidades.size() > 1;
        if (unidades[0].tipoFrota < 0 || unidades[0].tipoFrota > 29) continue;
        const QVector<checklist::PneuMontado> pneus = checklist::pneusMontados(codigo);
        unidadesComPneus += !pneus.isEmpty();
        for (eixos::Pagina pagina :
             {eixos::Pagina::Posicoes, eixos::Pagina::Sulco, eixos::Pagina::Calibragem}) {
            const checklist::VistaEixos v = checklist::montaVistaEixos(pagina, unidades[0].tipoFrota, pneus);
            QStringList naVista;
            for (const auto &s : v.posicoes)
                if (s.montado) naVista << s.rotulo;
            for (const auto &p : pneus)
                EXPECT_TRUE(naVista.contains(p.codigoPneu))
                    << "unit " << codigo << " fleet type " << unidades[0].tipoFrota << " tyre "
                    << p.codigoPneu.toStdString() << " at " << p.siglaPosicao.toStdString();
        }
    }
    EXPECT_GT(unidadesComPneus, 0);
    EXPECT_GT(comReboques, 0) << "the demo couples trailers to tractors";
}
