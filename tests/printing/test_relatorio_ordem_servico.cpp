// The printed service order read back from its PDF: order groups and page numbering, the header
// lines, the last interventions, the requested services, the check-lists by the order's plans, the
// tyre pages per coupled unit, and orders that cannot be printed. One case goes through the browser's
// button and the preview window.

#include "../report/PdfText.h"
#include "../serviceorders/BrowserFixture.h"
#include "CupsTestServer.h"
#include "PrintDialogAnswer.h"

#include "checklists/EixosTipoFrota.h"
#include "platform/db/Connection.h"
#include "platform/report/Document.h"
#include "platform/report/Output.h"
#include "printing/U_Preview.h"
#include "printing/U_RelatorioOrdemServico.h"

#include <QSet>
#include <QTimer>

#include <algorithm>

namespace {

// Orders of the print (on top of the demo's reference data, which has no orders):
//   500 tractor 9100 (fleet type 12) with trailers 9101, 9102 (18): item-list, groove, pressure and
//       positions plans and a free-text service; seven earlier closed orders (510..516)
//   501 truck 9200, hour meter, no driver: a pressure plan only; four earlier closed orders
//       (520..523), one more closed on 501's opening day (524)
//   502 machine 9300 without meter kind, no requested services
//   503 requester not found
const char *const kDados[] = {
    "INSERT INTO kelvo_fro.tipo_frota (codigo_tipo, tipo, descricao) VALUES (9912, 12, 'CAVALO 6X4')",
    "INSERT INTO kelvo_fro.tipo_frota (codigo_tipo, tipo, descricao) VALUES (9918, 18, 'SEMIRREBOQUE')",
    "INSERT INTO kelvo_fro.tipo_frota (codigo_tipo, tipo, descricao) VALUES (9902, 2, 'CAMINHAO')",
    "INSERT INTO kelvo_fro.equipamento (codigo_equipamento, codigo_empresa, numero_placa, codigo_tipo, "
    "marca, modelo,"
    " odometro_horimetro, ultimo_odometro_horimetro) VALUES (9100, 1, 'CAV9100', 9912, 'VOLVO', 'FH 540', "
    "'O', 152340)",
    "INSERT INTO kelvo_fro.equipamento (codigo_equipamento, codigo_empresa, numero_placa, codigo_tipo, "
    "modelo)"
    " VALUES (9101, 1, 'REB9101', 9918, 'SEMIRREBOQUE GRANELEIRO')",
    "INSERT INTO kelvo_fro.equipamento (codigo_equipamento, codigo_empresa, numero_placa, codigo_tipo, "
    "modelo)"
    " VALUES (9102, 1, 'REB9102', 9918, 'SEMIRREBOQUE BASCULANTE')",
    "INSERT INTO kelvo_fro.equipamento (codigo_equipamento, codigo_empresa, numero_placa, codigo_tipo, "
    "modelo,"
    " odometro_horimetro) VALUES (9200, 1, 'TRK9200', 9902, 'CAMINHAO MUNCK', 'H')",
    "INSERT INTO kelvo_fro.equipamento (codigo_equipamento, codigo_empresa, numero_placa, modelo)"
    " VALUES (9300, 1, 'MAQ9300', 'PA CARREGADEIRA')",
    "INSERT INTO kelvo_fro.equipamento_vinculado (codigo_equipamento, codigo_equipamento_vinculado) VALUES "
    "(9100, 9101)",
    "INSERT INTO kelvo_fro.equipamento_vinculado (codigo_equipamento, codigo_equipamento_vinculado) VALUES "
    "(9100, 9102)",
    "INSERT INTO kelvo_fro.marca_pneu VALUES (901, 'MARCA')",
    "INSERT INTO kelvo_fro.medida VALUES (901, '295/80 R22.5')",
    "INSERT INTO kelvo_fro.tipo_pneu VALUES (901, 'BORRACHUDO')",
    "INSERT INTO kelvo_fro.posicao VALUES (901, 'EIXO 1 - ESQUERDO', '1e')",
    "INSERT INTO kelvo_fro.posicao VALUES (902, 'EIXO 1 - DIREITO', '1D')",
    "INSERT INTO kelvo_fro.posicao VALUES (903, 'EIXO 2 - ESQUERDO EXTERNO', '2EE')",
    "INSERT INTO kelvo_fro.posicao VALUES (904, 'EIXO 2 - ESQUERDO INTERNO', '2EI')",
    "INSERT INTO kelvo_fro.posicao VALUES (905, 'EIXO 1 - DIREITO EXTERNO', '1DE')",
    "INSERT INTO kelvo_fro.pneu (codigo_pneu, codigo_marca, codigo_medida, codigo_tipo, sulco_minimo, "
    "pressao_minima,"
    " pressao_maxima, data_sucateamento) VALUES (97001, 901, 901, 901, 3.5, 100, 110, NULL),"
    " (97002, 901, 901, 901, 3, 100, 110, 46000), (97003, 901, 901, 901, 3, 100, 110, NULL),"
    " (97004, 901, 901, 901, 4, 95, 105, NULL), (97005, 901, 901, 901, 4, 95, 105, NULL)",
    // 97001 at 1e, 97002 scrapped at 1D, 97003 away at 2EE, 97004 at 2EI, 97005 on trailer 9101 at 1DE
    "INSERT INTO kelvo_fro.pneu_equipamento (codigo_pneu, codigo_equipamento, codigo_posicao) VALUES"
    " (97001, 9100, 901), (97002, 9100, 902), (97003, 9100, 903), (97004, 9100, 904), (97005, 9101, 905)",
    "INSERT INTO kelvo_fro.manutencao_externa (sequencial_manutencao_externa, codigo_pneu, data_envio)"
    " VALUES (9701, 97003, 46000)",
    "INSERT INTO kelvo_fro.setor_equipamento VALUES (9801, 1, 'MOTOR'), (9802, 2, 'FREIOS')",
    "INSERT INTO kelvo_fro.preventiva_tipo (codigo_preventiva, descricao, gatilho, checklist) VALUES"
    " (9001, 'REVISAO GERAL', 0, 0), (9002, 'MEDICAO SULCO', 0, 1), (9003, 'CALIBRAGEM', 0, 2),"
    " (9004, 'RODIZIO', 0, 3)",
    "INSERT INTO kelvo_fro.preventiva_tipo_item (codigo_preventiva, ordem, descricao, id_setor_equipamento,"
    " tempo_previsto, tipo_acao) VALUES (9001, 7, 'TROCAR OLEO DO MOTOR', 9801, 1.5, 1),"
    " (9001, 12, 'VERIFICAR PASTILHAS', 9802, 0.5, 0), (9001, 3, 'VERIFICAR CORREIA', 9801, 0.25, 0)",
};

const int kOrdemTrator = 500, kOrdemHorimetro = 501, kOrdemSemServico = 502, kOrdemSemSolicitante = 503;

struct PrintFixture : BrowserFixture
{
    void prepare()
    {
        open();
        for (const char *s : kDados) {
            try {
                sql(QString::fromUtf8(s));
            } catch (const std::exception &e) {
                throw std::runtime_error(std::string(e.what()) + " in " + s);
            }
        }
        const QString hoje = today(0.5);
        order(kOrdemTrator, 1, hoje, QStringLiteral("NULL"), QStringLiteral("NULL"), 9100);
        order(kOrdemHorimetro, 1, hoje, QStringLiteral("NULL"), QStringLiteral("NULL"), 9200);
        order(kOrdemSemServico, 1, hoje, QStringLiteral("NULL"), QStringLiteral("NULL"), 9300);
        order(kOrdemSemSolicitante, 1, hoje, QStringLiteral("NULL"), QStringLiteral("NULL"), 9300);
        sql(QStringLiteral("UPDATE kelvo_fro.ordem_servico SET codigo_motorista = NULL WHERE "
                           "sequencial_ordem_servico = 501"));
        sql(QStringLiteral("PRAGMA foreign_keys = OFF"));
        sql(QStringLiteral("UPDATE kelvo_fro.ordem_servico SET codigo_solicitante = 99999 "
                           "WHERE sequencial_ordem_servico = 503"));
        sql(QStringLiteral("PRAGMA foreign_keys = ON"));
        // Earlier closed orders: 510..516 closed 16..10 days ago; 520..523 closed 9..6 days ago, 524 today.
        for (int i = 0; i < 7; ++i)
            order(510 + i, 1, QStringLiteral("TRUNC(SYSDATE) - %1").arg(20 - i),
                  QStringLiteral("TRUNC(SYSDATE) - %1").arg(17 - i),
                  QStringLiteral("TRUNC(SYSDATE) - %1").arg(16 - i), 9100);
        for (int i = 0; i < 4; ++i)
            order(520 + i, 1, QStringLiteral("TRUNC(SYSDATE) - %1").arg(12 - i),
                  QStringLiteral("TRUNC(SYSDATE) - %1").arg(10 - i),
                  QStringLiteral("TRUNC(SYSDATE) - %1").arg(9 - i), 9200);
        order(524, 1, QStringLiteral("TRUNC(SYSDATE) - 1"), QStringLiteral("TRUNC(SYSDATE)"),
              QStringLiteral("TRUNC(SYSDATE) + 0.001"), 9200);
        int item = 95000;
        for (int plano : {9001, 9002, 9003, 9004})
            plan(++item, kOrdemTrator, plano);
        sql(QStringLiteral(
            "INSERT INTO kelvo_fro.item_ordem_servico (id_item_ordem_servico, sequencial_ordem_servico, "
            "numero_item, tipo, servico) VALUES (95100, 500, 5, 'S', 'Barulho   na\nsuspensão')"));
        plan(95200, kOrdemHorimetro, 9003);
    }

    pdftest::Document imprime(const QVector<qint64> &ordens, const QString &nome)
    {
        const QString pdf = QDir(pdftest::outputDir()).filePath(nome + QStringLiteral(".pdf"));
        imprimeOrdensServicoPdf(ordens, pdf);
        return pdftest::read(pdf);
    }
};

// The page as lines: words whose tops lie within 1 mm, left to right; lines top to bottom.
QString texto(const pdftest::Document &doc, int pagina)
{
    QVector<pdftest::Word> palavras = doc.onPage(pagina);
    std::sort(palavras.begin(), palavras.end(),
              [](const pdftest::Word &a, const pdftest::Word &b) { return a.mm.top() < b.mm.top(); });
    QStringList linhas;
    for (int i = 0; i < palavras.size();) {
        QVector<pdftest::Word> linha;
        const double topo = palavras[i].mm.top();
        while (i < palavras.size() && palavras[i].mm.top() - topo < 1.0)
            linha << palavras[i++];
        std::sort(linha.begin(), linha.end(),
                  [](const pdftest::Word &a, const pdftest::Word &b) { return a.mm.left() < b.mm.left(); });
        QStringList textos;
        for (const auto &w : linha)
            textos << w.text;
        linhas << textos.join(QLatin1Char(' '));
    }
    return linhas.join(QLatin1Char('\n'));
}

int paginaComTexto(const pdftest::Document &doc, const QString &frase, int desde = 0)
{
    for (int p = desde; p < doc.pages.size(); ++p)
        if (texto(doc, p).contains(frase)) return p;
    return -1;
}

} // namespace

class TestRelatorioOrdemServico : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        try {
            f.prepare();
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
    }
    void cleanup() { f.close(); }

    // Three orders, given in any order, print ascending, each from a new page with its own numbering.
    void ordersAndPageNumbering()
    {
        const pdftest::Document doc =
            f.imprime({kOrdemSemServico, kOrdemTrator, kOrdemHorimetro}, QStringLiteral("tres"));
        // 500: main page, items, 3 units x 3 tyre check-lists; 501: main page, pressure; 502: main page.
        struct Caso
        {
            int ordem;
            int paginas;
        } casos[] = {{kOrdemTrator, 11}, {kOrdemHorimetro, 2}, {kOrdemSemServico, 1}};
        int pagina = 0;
        for (const Caso &c : casos) {
            for (int n = 1; n <= c.paginas; ++n, ++pagina) {
                QVERIFY2(pagina < doc.pages.size(), "too few pages");
                const QString t = texto(doc, pagina);
                QVERIFY2(t.contains(QStringLiteral("Ordem de Serviço: %1").arg(c.ordem)), qPrintable(t));
                QVERIFY2(t.contains(QStringLiteral("Página %1 de %2").arg(n).arg(c.paginas)), qPrintable(t));
                // The order header only on the order's first page.
                QCOMPARE(t.contains(QStringLiteral("Resp. Manutenção:")), n == 1);
            }
        }
        QCOMPARE(doc.pages.size(), pagina);
        for (int p = 0; p < doc.pages.size(); ++p)
            pdftest::renderPng(QDir(pdftest::outputDir()).filePath(QStringLiteral("tres.pdf")), p + 1);
    }

    // Header lines by order: driver, meter kind, and the positions of labels and values.
    void headerLines()
    {
        const pdftest::Document doc =
            f.imprime({kOrdemTrator, kOrdemHorimetro, kOrdemSemServico}, QStringLiteral("cabecalho"));
        const int p500 = 0;
        const int p501 = paginaComTexto(doc, QStringLiteral("Ordem de Serviço: 501"));
        const int p502 = paginaComTexto(doc, QStringLiteral("Ordem de Serviço: 502"));
        QVERIFY(texto(doc, p500).contains(QStringLiteral("Odômetro: 28841")));
        QVERIFY(texto(doc, p500).contains(QStringLiteral("Motorista: 300 -")));
        QVERIFY(texto(doc, p501).contains(QStringLiteral("Horímetro: 28841")));
        QVERIFY2(texto(doc, p501).split(QLatin1Char('\n')).contains(QStringLiteral("Motorista: -")),
                 qPrintable(texto(doc, p501)));
        // Neither meter kind: the reading without a label.
        QVERIFY2(texto(doc, p502).split(QLatin1Char('\n')).contains(QStringLiteral("28841")),
                 qPrintable(texto(doc, p502)));

        // Left margin 6.35, page header 19.1: the order header starts at 25.45 mm.
        struct Caso
        {
            const char *palavra;
            double direita; // right edge, -1 when not checked
            double esquerda;
            double topo;
        } casos[] = {
            {"Abertura:", 6.35 + 37.8, -1, 25.45 + 14.6},    {"Manutenção:", 6.35 + 32.8, -1, 25.45 + 1.0},
            {"Solicitante:", 6.35 + 37.8, -1, 25.45 + 19.1}, {"Placa:", 6.35 + 37.8, -1, 25.45 + 32.8},
            {"Abertura", -1, 6.35 + 5.3, 25.45 + 8.2},
        };
        for (const Caso &c : casos) {
            const pdftest::Word *w = doc.find(QString::fromUtf8(c.palavra), p500);
            QVERIFY2(w, c.palavra);
            if (c.direita >= 0) QVERIFY2(qAbs(w->mm.right() - c.direita) < 0.8, c.palavra);
            if (c.esquerda >= 0) QVERIFY2(qAbs(w->mm.left() - c.esquerda) < 0.8, c.palavra);
            QVERIFY2(qAbs(w->mm.top() - c.topo) < 1.2,
                     qPrintable(QStringLiteral("%1 at %2").arg(c.palavra).arg(w->mm.top())));
        }
        // Values start at 39.2 on every header line.
        for (double y : {14.6, 19.1, 23.5, 28.3, 32.8, 37.6, 42.3}) {
            bool achou = false;
            for (const pdftest::Word &w : doc.onPage(p500))
                achou = achou ||
                        (qAbs(w.mm.top() - (25.45 + y)) < 1.2 && qAbs(w.mm.left() - (6.35 + 39.2)) < 0.8);
            QVERIFY2(achou, qPrintable(QString::number(y)));
        }
        // The title ends at the right edge of its box.
        const pdftest::Word *numero = doc.find(QStringLiteral("500"), p500);
        QVERIFY(numero);
        QVERIFY(qAbs(numero->mm.right() - (6.35 + 151.3 + 44.2)) < 0.8);
    }

    // The closing block's box holds a closed order's closing date-time, right-aligned; an open
    // order's box is empty for the mechanics to fill in.
    void closingDateBox_data()
    {
        QTest::addColumn<int>("ordem");
        QTest::newRow("open order") << kOrdemTrator;
        QTest::newRow("closed order") << 516;
    }

    void closingDateBox()
    {
        QFETCH(int, ordem);
        const pdftest::Document doc = f.imprime({ordem}, QStringLiteral("conclusao_%1").arg(ordem));
        const QString rotulo = QStringLiteral("Data / Hora Conclusão:");
        const int pagina = paginaComTexto(doc, rotulo);
        QVERIFY(pagina >= 0);
        QString linha;
        for (const QString &l : texto(doc, pagina).split(QLatin1Char('\n')))
            if (l.contains(rotulo)) linha = l;
        const QDateTime encerramento =
            f.value(QStringLiteral("SELECT data_encerramento FROM kelvo_fro.ordem_servico "
                                   "WHERE sequencial_ordem_servico = :1"),
                    {ordem})
                .toDateTime();
        if (!encerramento.isValid()) {
            QCOMPARE(linha, rotulo);
            return;
        }
        const QString data = encerramento.toString(QStringLiteral("dd/MM/yyyy"));
        QVERIFY2(linha.startsWith(rotulo + QLatin1Char(' ') + data), qPrintable(linha));
        const pdftest::Word *valor = doc.find(data, pagina);
        QVERIFY(valor);
        // The box runs from 137.3 to 194.2 past the left margin; the text ends just inside it.
        QVERIFY2(valor->mm.left() > 6.35 + 137.3 && valor->mm.right() < 6.35 + 194.2 &&
                     valor->mm.right() > 6.35 + 194.2 - 20,
                 qPrintable(QStringLiteral("%1 .. %2").arg(valor->mm.left()).arg(valor->mm.right())));
    }

    // Last interventions: five of seven, latest first; all four; not the one closed on the opening day.
    void lastInterventions()
    {
        const pdftest::Document doc =
            f.imprime({kOrdemTrator, kOrdemHorimetro}, QStringLiteral("intervencoes"));
        const int p501 = paginaComTexto(doc, QStringLiteral("Ordem de Serviço: 501"));
        struct Caso
        {
            int pagina;
            QList<int> listadas;
            QList<int> ausentes;
        } casos[] = {
            {0, {516, 515, 514, 513, 512}, {511, 510, 501}},
            {p501, {523, 522, 521, 520}, {524, 500, 516}},
        };
        for (const Caso &c : casos) {
            const QVector<pdftest::Word> palavras = doc.onPage(c.pagina);
            QList<int> vistas;
            for (const pdftest::Word &w : palavras)
                if (qAbs(w.mm.left() - (6.35 + 42.9)) < 0.8 && w.text.toInt() >= 500)
                    vistas << w.text.toInt();
            QCOMPARE(vistas, c.listadas);
            for (int n : c.ausentes)
                QVERIFY(!vistas.contains(n));
        }
    }

    // An order of the same run is never another's intervention: 516 prints, so 500 lists the five before it.
    void interventionOfTheSameRun()
    {
        const pdftest::Document doc = f.imprime({kOrdemTrator, 516}, QStringLiteral("mesma_impressao"));
        QList<int> vistas;
        for (const pdftest::Word &w : doc.onPage(0))
            if (qAbs(w.mm.left() - (6.35 + 42.9)) < 0.8 && w.text.toInt() >= 500) vistas << w.text.toInt();
        QCOMPARE(vistas, (QList<int>{515, 514, 513, 512, 511}));
    }

    // Every fleet type 0 to 29 draws its own axle view: its positions (all empty here), its axle
    // labels, "Estepe" only with spares, and its silhouette.
    void axleViewOfEveryFleetType()
    {
        for (int tipo = 0; tipo < 30; ++tipo) {
            f.sql(QStringLiteral("INSERT INTO kelvo_fro.tipo_frota (codigo_tipo, tipo, descricao) VALUES "
                                 "(:1, :2, 'TIPO')"),
                  {9950 + tipo, tipo});
            f.sql(QStringLiteral(
                      "INSERT INTO kelvo_fro.equipamento (codigo_equipamento, codigo_empresa, numero_placa, "
                      "codigo_tipo) VALUES (:1, 1, :2, :3)"),
                  {9400 + tipo, QStringLiteral("TIPO%1").arg(tipo, 2, 10, QLatin1Char('0')), 9950 + tipo});
            if (tipo > 0)
                f.sql(QStringLiteral("INSERT INTO kelvo_fro.equipamento_vinculado (codigo_equipamento, "
                                     "codigo_equipamento_vinculado) VALUES (9400, :1)"),
                      {9400 + tipo});
        }
        f.order(505, 1, f.today(0.5), QStringLiteral("NULL"), QStringLiteral("NULL"), 9400);
        f.plan(95300, 505, 9004);
        const QString pdf = QDir(pdftest::outputDir()).filePath(QStringLiteral("tipos_frota.pdf"));
        const pdftest::Document doc = f.imprime({505}, QStringLiteral("tipos_frota"));
        QCOMPARE(doc.pages.size(), 1 + 30);
        for (int tipo = 0; tipo < 30; ++tipo) {
            const int pagina = 1 + tipo;
            const eixos::LayoutEixos layout = eixos::layoutTipoFrota(tipo);
            const QString t = texto(doc, pagina);
            QVERIFY2(t.contains(QStringLiteral("TIPO%1").arg(tipo, 2, 10, QLatin1Char('0'))), qPrintable(t));
            int vazios = 0;
            QSet<QString> rotulos;
            for (const pdftest::Word &w : doc.onPage(pagina)) {
                vazios += w.text == QLatin1String("Vazio");
                // Axle labels of the view (the silhouette has its own, smaller, lower down).
                if (w.text.size() == 2 && w.text.startsWith(QLatin1Char('E')) &&
                    w.mm.top() < 6.35 + 19.1 + 10.6 + 133.9)
                    rotulos.insert(w.text);
            }
            QCOMPARE(vazios, int(eixos::posicoes(layout, eixos::Pagina::Posicoes).size()));
            QCOMPARE(int(rotulos.size()), layout.quantidadeEixos());
            QCOMPARE(t.contains(QStringLiteral("Estepe")), layout.estepes > 0);
        }
        for (int pagina : {2, 4, 18, 21, 30})
            pdftest::renderPng(pdf, pagina);
    }

    // Requested services and the check-lists they call for.
    void servicesAndCheckLists()
    {
        const pdftest::Document doc =
            f.imprime({kOrdemTrator, kOrdemHorimetro, kOrdemSemServico}, QStringLiteral("servicos"));
        const QString p0 = texto(doc, 0);
        QVERIFY(p0.contains(QStringLiteral("9001 - REVISAO GERAL Lista Itens")));
        QVERIFY(p0.contains(QStringLiteral("Serviço Solicitado Barulho na suspensão Não possui")));
        QVERIFY(p0.contains(QStringLiteral("Lançamento dos Serviços")));
        QVERIFY(p0.contains(QStringLiteral("Assinatura Responsável Manutenção")));

        // Items: plan header, two sectors, order as three digits.
        const int itens = paginaComTexto(doc, QStringLiteral("Chek-List: 9001 - REVISAO GERAL"));
        QCOMPARE(itens, 1);
        const QString t = texto(doc, itens);
        QVERIFY2(t.contains(QStringLiteral("Setor: 1 - MOTOR\n003 VERIFICAR CORREIA Verificação")),
                 qPrintable(t));
        QVERIFY(t.contains(QStringLiteral("007 TROCAR OLEO DO MOTOR Troca")));
        QVERIFY(t.contains(QStringLiteral("Setor: 2 - FREIOS\n012 VERIFICAR PASTILHAS")));

        // 501: pressure only; 502: no services, no check-list.
        const int p501 = paginaComTexto(doc, QStringLiteral("Ordem de Serviço: 501"));
        QVERIFY(texto(doc, p501 + 1).contains(QStringLiteral("Check-List Calibragem de Pneus")));
        QCOMPARE(paginaComTexto(doc, QStringLiteral("Check-List Medição Sulco Pneus"), p501), -1);
        const int p502 = paginaComTexto(doc, QStringLiteral("Ordem de Serviço: 502"));
        QVERIFY(!texto(doc, p502).contains(QStringLiteral("Serviços Solicitados")));
        QVERIFY(texto(doc, p502).contains(QStringLiteral("Encerramento")));
        QCOMPARE(p502, doc.pages.size() - 1);
    }

    // One page per unit for each tyre check-list; scrapped and away tyres leave "Vazio".
    void tyrePages()
    {
        const pdftest::Document doc = f.imprime({kOrdemTrator}, QStringLiteral("pneus"));
        const struct
        {
            const char *titulo;
        } paginas[] = {{"Check-List Manutenção de Pneus"},
                       {"Check-List Medição Sulco Pneus"},
                       {"Check-List Calibragem de Pneus"}};
        int inicio = 2;
        for (const auto &p : paginas) {
            const QStringList placas = {QStringLiteral("CAV9100"), QStringLiteral("REB9101"),
                                        QStringLiteral("REB9102")};
            for (int u = 0; u < 3; ++u) {
                const QString t = texto(doc, inicio + u);
                QVERIFY2(t.contains(QString::fromUtf8(p.titulo)), qPrintable(t));
                QVERIFY2(t.contains(QStringLiteral("Equipamento: ") + placas[u]), qPrintable(t));
                QVERIFY(t.contains(QStringLiteral("Silhueta")));
            }
            // The tractor: 97001 at "1e" (lower case) and 97004 at 2EI; 1D and 2EE empty.
            const QString trator = texto(doc, inicio);
            QVERIFY(trator.contains(QStringLiteral("97001")));
            QVERIFY(trator.contains(QStringLiteral("97004")));
            QVERIFY(!trator.contains(QStringLiteral("97002")));
            QVERIFY(!trator.contains(QStringLiteral("97003")));
            inicio += 3;
        }
        // Positions page of the tractor (fleet type 12: S D D, two spares): 12 positions, 10 empty.
        const QVector<pdftest::Word> palavras = doc.onPage(2);
        int vazios = 0;
        for (const auto &w : palavras)
            vazios += w.text == QLatin1String("Vazio");
        QCOMPARE(vazios, 10);
        // Tyre 97001 on slot 1EE: picture at (48.9, 24.3) in the view, below header 19.1 and unit
        // header 10.6.
        const pdftest::Word *pneu = doc.find(QStringLiteral("97001"), 2);
        QVERIFY(pneu);
        QVERIFY(qAbs(pneu->mm.center().x() - (6.35 + 48.9 + 0.5 + 5.8)) < 1.0);
        QVERIFY(qAbs(pneu->mm.top() - (6.35 + 19.1 + 10.6 + 24.3 + 7.1)) < 1.2);
        // Pressure page of the trailer 9101: the tyre's limits in its block.
        const pdftest::Word *pneuReboque = doc.find(QStringLiteral("97005"), 9);
        QVERIFY(pneuReboque);
        for (const char *limite : {"95", "105"}) {
            const pdftest::Word *w = doc.find(QLatin1String(limite), 9);
            QVERIFY2(w && w->mm.top() > pneuReboque->mm.bottom() &&
                         w->mm.right() < pneuReboque->mm.right() + 25,
                     limite);
        }
        for (int p : {2, 5, 8})
            pdftest::renderPng(QDir(pdftest::outputDir()).filePath(QStringLiteral("pneus.pdf")), p + 1);
    }

    // What an order's check-lists and last interventions cost in statements, each a round trip on a
    // server: 500 over 502 (no services, no earlier orders) adds its items, its units once for the
    // three tyre lists, each unit's tyres once for its three pages, and nothing for the five of its
    // seven earlier orders that it lists.
    void statementsOfAnOrder()
    {
        const auto statements = [this](qint64 ordem) {
            const quint64 before = db::statementCount();
            f.imprime({ordem}, QStringLiteral("contagem"));
            return db::statementCount() - before;
        };
        const quint64 semServico = statements(kOrdemSemServico);
        const quint64 trator = statements(kOrdemTrator);
        const quint64 unidades = 3; // the tractor and its two trailers
        QCOMPARE(trator - semServico, 1 /* items */ + 1 /* units */ + unidades);
    }

    // An order that cannot be printed is named with its reason, and nothing is written.
    void ordersThatCannotPrint_data()
    {
        QTest::addColumn<QVector<qint64>>("ordens");
        QTest::addColumn<QString>("mensagem");
        QTest::newRow("requester not found") << QVector<qint64>{kOrdemTrator, kOrdemSemSolicitante}
                                             << QStringLiteral("503: solicitante não encontrado");
        QTest::newRow("unknown order") << QVector<qint64>{kOrdemTrator, 999999}
                                       << QStringLiteral("999999: ordem de serviço não encontrada");
    }
    void ordersThatCannotPrint()
    {
        QFETCH(QVector<qint64>, ordens);
        QFETCH(QString, mensagem);
        const QString pdf = QDir(pdftest::outputDir()).filePath(QStringLiteral("recusa.pdf"));
        QFile::remove(pdf);
        try {
            imprimeOrdensServicoPdf(ordens, pdf);
            QFAIL("printed");
        } catch (const report::Error &e) {
            QVERIFY2(e.message().contains(mensagem), qPrintable(e.message()));
        }
        QVERIFY(!QFile::exists(pdf));
    }

    void unwritablePath()
    {
        try {
            imprimeOrdensServicoPdf({kOrdemSemServico}, QStringLiteral("/nao/existe/pasta/os.pdf"));
            QFAIL("written");
        } catch (const report::Error &e) {
            QVERIFY2(e.message().startsWith(QStringLiteral("Não foi possível gravar o arquivo")),
                     qPrintable(e.message()));
        }
    }

    // Through the browser: one marked order of the list opens the preview with that order only; an
    // order the report leaves out is named first; with nothing marked, the warning.
    void browserButton()
    {
        TF_OrdemServico *form = f.show();
        QVERIFY(form);
        ui::MessageResponder respostas;
        form->B_ImprimirOS->click();
        QCOMPARE(respostas.texts(),
                 QStringList{QStringLiteral("ATENÇÃO! Não Existem dados para impressão. Verifique se foram "
                                            "selecionados as Ordens de Serviço.")});
        respostas.clear();

        // Marks are the list's own: posted as the mark buttons post them, past the save checks.
        QVERIFY(markOrders(form, {kOrdemHorimetro, kOrdemSemSolicitante}));
        QStringList titulos;
        int paginas = -1;
        QString legenda;
        bool maximizada = false;
        QTimer::singleShot(0, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                auto *preview = qobject_cast<TF_Preview *>(w);
                if (!preview || !preview->isVisible()) continue;
                legenda = preview->windowTitle();
                maximizada = preview->isMaximized();
                preview->document()->produceAll();
                preview->document()->waitUntilProduced();
                paginas = preview->document()->pageCount();
                for (int i = 0; i < paginas; ++i)
                    for (const report::Item *item :
                         preview->document()->page(i)->findText(QStringLiteral("Ordem de Serviço: ")))
                        titulos << item->text;
                // For a person to look at: the preview window on the order's first page.
                preview->grab().save(QDir(pdftest::outputDir()).filePath(QStringLiteral("visualizacao.png")));
                preview->close();
            }
        });
        form->B_ImprimirOS->click();
        const QStringList avisos = respostas.texts();
        QCOMPARE(avisos.size(), 1);
        QVERIFY2(avisos[0].contains(QStringLiteral("503: solicitante não encontrado")),
                 qPrintable(avisos[0]));
        QCOMPARE(paginas, 2);
        QCOMPARE(legenda, QStringLiteral("Visualização"));
        QVERIFY(maximizada);
        QCOMPARE(titulos, (QStringList{QStringLiteral("Ordem de Serviço: 501"),
                                       QStringLiteral("Ordem de Serviço: 501")}));
    }

    // Through the browser's "Imprimir O.S." and the preview's "&Imprime", answered in the print
    // dialog: the queue gets the document the headless print writes for the same order (pages,
    // paper, orientation, text), named after the report.
    void browserPrintReachesTheQueue()
    {
        if (!test::CupsTestServer::installed()) QSKIP("CUPS is not installed (scripts/setup.sh installs it)");
        static test::CupsTestServer servidor;
        QVERIFY2(servidor.available(), qPrintable(servidor.reason()));
        const QString referencia = QDir(pdftest::outputDir()).filePath(QStringLiteral("os_referencia.pdf"));
        imprimeOrdensServicoPdf({kOrdemTrator}, referencia);
        TF_OrdemServico *form = f.show();
        QVERIFY(form);
        QVERIFY(markOrders(form, {kOrdemTrator}));
        const int antes = servidor.jobCount();
        ui::MessageResponder respostas;
        test::PrintDialogAnswer resposta;
        bool impresso = false;
        // Once the preview is on view: "&Imprime", answered in the dialog, then "&Sair".
        QTimer vigia;
        connect(&vigia, &QTimer::timeout, this, [&] {
            auto *preview = qobject_cast<TF_Preview *>(QApplication::activeModalWidget());
            if (!preview || !preview->isVisible() || impresso) return;
            impresso = true;
            QTest::mouseClick(preview->findChild<QToolButton *>(QStringLiteral("B_Imprime")), Qt::LeftButton);
            QTest::mouseClick(preview->findChild<QToolButton *>(QStringLiteral("B_Sair")), Qt::LeftButton);
        });
        vigia.start(20);
        form->findChild<QToolButton *>(QStringLiteral("B_ImprimirOS"))->click();
        vigia.stop();
        QVERIFY(impresso);
        QVERIFY(resposta.seen());
        QVERIFY2(respostas.texts().isEmpty(), qPrintable(respostas.texts().join(QLatin1Char('\n'))));
        const int trabalho = servidor.waitForJobAfter(antes);
        QVERIFY2(trabalho > 0, qPrintable(servidor.log()));

        static const QRegularExpression momento(QStringLiteral(R"(\d\d/\d\d/\d{4} \d{1,2}:\d\d(:\d\d)?)"));
        const auto folhas = [](const QString &pdf) {
            const pdftest::Document doc = pdftest::read(pdf);
            QStringList paginas;
            for (int p = 0; p < doc.pages.size(); ++p)
                paginas << QStringLiteral("%1x%2\n%3")
                               .arg(qRound(doc.pages[p].width()))
                               .arg(qRound(doc.pages[p].height()))
                               .arg(texto(doc, p).replace(momento, QStringLiteral("dd/mm/aaaa hh:mm")));
            return paginas;
        };
        const QStringList esperadas = folhas(referencia);
        QVERIFY(esperadas.size() > 2); // the order and its check-lists
        QCOMPARE(folhas(servidor.waitForJob(trabalho)), esperadas);
        QCOMPARE(servidor.jobInfo(trabalho).value(QStringLiteral("title")),
                 QStringLiteral("Ordem de Serviço"));
    }

private:
    PrintFixture f;
};

QTEST_MAIN(TestRelatorioOrdemServico)
#include "test_relatorio_ordem_servico.moc"
